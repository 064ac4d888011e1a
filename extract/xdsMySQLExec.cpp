// The MySQL executor: script loading through the MySQL parser, USE on a
// connection string, connect before a run.
#include "extract/xdsMySQLExec.h"

#include "extract/xdsExecSupport.h"
#include "parsing/xdsMySQLParser.h"
#include "schema/xdsCompObj.h"

namespace xds {

TMySQLExec::TMySQLExec(rtl::TComponent* AOwner) : TSQLExec(AOwner) { DatabaseType = dbMySQL; }

void TMySQLExec::ParseScript(rtl::TStringList* Lines) {
  exec_support::ClearForLoad(*this);
  TObjs scratch;
  scratch.SetDatabaseType(dbMySQL);
  TMySQLParser parser;
  exec_support::HandParserTo(*this, parser);
  DoLogNextLine("Loading script...");
  parser.ParseScript(Lines, &scratch);
  exec_support::TakeScriptConnection(*GetConnectionOptions(), parser.ConnectionOptions);
  Messages.AppendMessages(&parser.Messages);
  DoLogNextLine("Script loaded.");
}

void TMySQLExec::HandleParserStatement(TObject* /*Sender*/, const std::string& SQL, TStatType StatType,
                                       const std::string& ObjName, TDbObject ObjType, TDbOperation Operation,
                                       const std::string& OwnName, TStatement*& Statement) {
  Statement = Add(SQL, StatType, ObjName, ObjType, Operation, OwnName, std::string());
}

bool TMySQLExec::ExecStatement(TStatement* Statement) {
  TXDSCustomConnection* c = GetXDSConnection();
  if (Statement != nullptr && Statement->Typ == stConnect && c != nullptr &&
      !c->GetConnectionOptions()->ConnectionString.empty() && rtl::StartsText("USE", rtl::Trim(Statement->Text.Text()))) {
    // Run as a statement (the dispatch goes by kind); a handler may have
    // freed the statement meanwhile.
    Statement->Typ = stStatement;
    const bool ok = TSQLExec::ExecStatement(Statement);
    if (IndexOf(Statement) >= 0) Statement->Typ = stConnect;
    return ok;
  }
  return TSQLExec::ExecStatement(Statement);
}

bool TMySQLExec::ExecuteScript() {
  if (!exec_support::ConnectLinked(*this, "Connect")) return false;
  return TSQLExec::ExecuteScript();
}

}  // namespace xds
