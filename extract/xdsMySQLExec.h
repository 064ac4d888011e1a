// TMySQLExec: the script executor of MySQL and MariaDB. Loads a script
// through the MySQL parser into statements, connects before a run and
// leaves the connection connected at its end.
//
// Extraction layer: derives from the core executor (core/xdsSQL_Exec.h) and
// uses the MySQL parser (parsing/xdsMySQLParser.h) to load scripts.
#pragma once

#include <string>

#include "core/xdsSQL_Exec.h"

namespace xds {

class TMySQLExec : public TSQLExec {
 public:
  // DatabaseType dbMySQL.
  explicit TMySQLExec(rtl::TComponent* AOwner = nullptr);
  const char* ClassName() const override { return "TMySQLExec"; }

  // Replaces the statement list and the message list with what the MySQL
  // parser reports for the lines. A database the script names (USE) becomes
  // the executor's database name; parse errors go to the message list (the
  // first one also through the error event), and every reported statement
  // is still added.
  void ParseScript(rtl::TStringList* Lines) override;
  // USE on a connection made from a connection string runs on the server
  // (the string names the database the connection reaches, so connecting
  // again would not change it); every other kind runs as in TSQLExec.
  bool ExecStatement(TStatement* Statement) override;
  // The parser's report of one statement: added with the executor's
  // default terminator (OnStatementAdd may refuse it: null then).
  void HandleParserStatement(TObject* Sender, const std::string& SQL, TStatType StatType,
                             const std::string& ObjName, TDbObject ObjType, TDbOperation Operation,
                             const std::string& OwnName, TStatement*& Statement);
  // Connects the linked connection first (a failure is reported and ends
  // the run with false), then the inherited run; the connection stays
  // connected afterwards.
  bool ExecuteScript() override;
};

}  // namespace xds
