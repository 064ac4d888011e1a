// The InterBase/Firebird executor: CONNECT texts, connect and disconnect,
// the single-statement run, descriptions and SET NAMES; script loading
// through the dialect's parser.
#include "extract/xdsIBSQLExec.h"

#include <memory>

#include "core/connection/xdsDB_ADO.h"
#include "core/xdsSQLText.h"
#include "extract/xdsExecSupport.h"
#include "parsing/xdsIBExParser.h"
#include "schema/xdsCompObj.h"

namespace xds {

namespace {

// Covers the space and every control character. The cast matters: where char is signed, bytes from
// 0x80 up would compare as negative and count as blanks.
bool IsBlank(char c) { return static_cast<unsigned char>(c) <= 0x20; }

// Bytes from 0x80 up count as word characters, so a name with non-ASCII letters stays one word
// instead of breaking into single characters.
bool IsWordChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '$' ||
         static_cast<unsigned char>(c) >= 0x80;
}

// Reads the CONNECT text as words and quoted values, skipping comments.
class ConnectScanner {
 public:
  // Keeps a reference, not a copy, so the text must outlive the scanner; a temporary string passed
  // here would dangle after this line.
  explicit ConnectScanner(const std::string& Text) : S(Text) {}

  enum Kind { End, Word, Quoted, Other };
  // The next item; Value holds the word or the quoted value (doubled quotes
  // made single). An unclosed quote runs to the end of the text.
  Kind Next(std::string& Value) {
    // Cleared on each call, so after End the caller holds an empty value, not the previous item.
    Value.clear();
    SkipBlanks();
    if (P >= S.size()) return End;
    const char c = S[P];
    if (c == '\'' || c == '"') {
      for (++P; P < S.size(); ++P) {
        if (S[P] != c) {
          Value += S[P];
        } else if (P + 1 < S.size() && S[P + 1] == c) {
          // A doubled quote stands for one quote character: 'O''Neil' yields O'Neil. Both
          // characters are consumed here, one by this step and one by the loop. Only the quote
          // kind that opened the value counts, so a " inside '...' is plain text.
          Value += c;
          ++P;
        } else {
          ++P;
          break;
        }
      }
      return Quoted;
    }
    if (IsWordChar(c)) {
      while (P < S.size() && IsWordChar(S[P])) Value += S[P++];
      return Word;
    }
    // One character is consumed even when it means nothing to the scanner, such as a semicolon, so
    // repeated calls always reach End.
    Value = c;
    ++P;
    return Other;
  }

 private:
  // Loops until neither a blank nor a comment follows, so any mix of them is passed over in one
  // call. It runs only between items, which is why comment marks inside a quoted value stay part
  // of that value.
  void SkipBlanks() {
    while (P < S.size()) {
      if (IsBlank(S[P])) {
        ++P;
      } else if (S.compare(P, 2, "/*") == 0) {
        size_t e = S.find("*/", P + 2);
        P = e == std::string::npos ? S.size() : e + 2;
      } else if (S.compare(P, 2, "--") == 0) {
        size_t e = S.find('\n', P);
        P = e == std::string::npos ? S.size() : e + 1;
      } else {
        break;
      }
    }
  }
  const std::string& S;
  size_t P = 0;
};

// The password values a statement gives, masked in a text that may quote it.
std::string MaskStatementSecrets(std::string Text, const TStatement& St) {
  // General masking by pattern comes first. The loop then removes the statement's own password
  // values, which an error message may repeat in a form the pattern does not match.
  Text = MaskPasswords(Text, dbInterBase);
  for (const std::string& v : PasswordValues(St.Text.Text(), dbInterBase)) {
    if (v.empty()) continue;
    Text = rtl::StringReplace(Text, "'" + v + "'", "'*******'", rtl::rfReplaceAll);
    // The bare value is replaced only from four characters up, because a short one such as "on"
    // would also hit ordinary words like "connection" and garble the message.
    if (v.size() >= 4) Text = rtl::StringReplace(Text, v, "*******", rtl::rfReplaceAll);
  }
  return Text;
}

}  // namespace

TIBSQLExec::TIBSQLExec(rtl::TComponent* AOwner) : TSQLExec(AOwner) { DatabaseType = dbInterBase; }

void TIBSQLExec::ReportMissingConnection() {
  DoErrorMessage(std::string(ClassName()) + "(" + GetName() + "): Connection property not assigned.");
}

// ---------------------------------------------------------------------------
// CONNECT

void TIBSQLExec::ParseConnect(const std::string& Text) {
  TConnectionOptions& o = *GetConnectionOptions();
  o.DatabaseName.clear();
  o.UserName.clear();
  o.RoleName.clear();
  ConnectScanner s(Text);
  std::string v;
  ConnectScanner::Kind k = s.Next(v);
  // Both leading words are optional. Each test reads on only when its word matched, so k holds the
  // first unused item when the loop below starts, which is why that loop has no initial step.
  if (k == ConnectScanner::Word && rtl::SameText(v, "CONNECT")) k = s.Next(v);
  if (k == ConnectScanner::Word && rtl::SameText(v, "DATABASE")) k = s.Next(v);
  bool haveDatabase = false;
  std::string* pending = nullptr;  // the field the next quoted value fills
  for (; k != ConnectScanner::End; k = s.Next(v)) {
    if (k == ConnectScanner::Quoted) {
      // For CONNECT 'srv:db' USER 'ANN' the first quoted value finds nothing pending and becomes
      // the database; USER then sets pending, so 'ANN' goes to the user name. A further quoted
      // value with no keyword before it is dropped once the database is known.
      if (pending != nullptr) {
        *pending = v;
      } else if (!haveDatabase) {
        o.DatabaseName = v;
        haveDatabase = true;
      }
      pending = nullptr;
      continue;
    }
    // A keyword claims only the item directly after it; any word or other character in between
    // cancels the claim.
    pending = nullptr;
    if (k != ConnectScanner::Word) continue;
    if (rtl::SameText(v, "USER"))
      pending = &o.UserName;
    else if (rtl::SameText(v, "PASSWORD"))
      pending = &o.Password;
    else if (rtl::SameText(v, "ROLE"))
      pending = &o.RoleName;
  }
}

// ---------------------------------------------------------------------------
// Connect and disconnect

void TIBSQLExec::ConnectToDatabase() {
  TXDSCustomConnection* c = GetXDSConnection();
  if (c == nullptr) {
    ReportMissingConnection();
    return;
  }
  try {
    // An open connection is closed before the new settings are handed over, so the connect below
    // starts from them and not from the old session.
    if (c->GetConnected()) c->SetConnected(false);
    c->SetConnectionOptions(GetConnectionOptions());
    c->SetIBServerOptions(GetIBServerOptions());
    // The helper returns the failure as text and an empty string for success, so the "Connect"
    // line is logged only once the connection stands.
    const std::string failure = exec_support::SwitchConnection(c, true, "Connect");
    if (!failure.empty()) {
      DoErrorMessage(failure);
      return;
    }
    DoLogNextLine("Connect: \"" + MaskADOConnectionString(GetConnectionOptions()->DatabaseName) + "\"");
  } catch (const std::exception& e) {
    DoErrorMessage(e.what());
  }
}

void TIBSQLExec::DisconnectFromDatabase() {
  TXDSCustomConnection* c = GetXDSConnection();
  if (c == nullptr) {
    ReportMissingConnection();
    return;
  }
  try {
    if (!c->GetConnected()) return;
    // Logged while still connected, with the name from the connection's own settings: the
    // executor's settings may already hold a different database, for instance after ParseConnect.
    DoLogNextLine("Disconnect: \"" + MaskADOConnectionString(c->GetConnectionOptions()->DatabaseName) + "\"");
    if (GetXDSConnection() == nullptr) return;  // a log handler took it
    const std::string failure = exec_support::SwitchConnection(c, false, "Disconnect");
    if (!failure.empty()) DoErrorMessage(failure);
  } catch (const std::exception& e) {
    DoErrorMessage(e.what());
  }
}

// ---------------------------------------------------------------------------
// One statement for a client

void TIBSQLExec::ExecuteStatement(TStatement* Statement) {
  if (Statement == nullptr) return;
  TXDSCustomConnection* c = GetXDSConnection();
  if (c == nullptr) {
    ReportMissingConnection();
    return;
  }
  if (!IsUpdateStatType(Statement->Typ)) return;  // the kinds that run for a client
  std::unique_ptr<TXDSQuery> own;
  TXDSQuery* q = GetQuery();
  if (q == nullptr) {
    // Created without an owner, so the unique_ptr is the only one to delete it. The executor's own
    // query is used when there is one and is never put into own.
    own.reset(c->CreateQuery(nullptr));
    q = own.get();
  }
  if (q == nullptr) {
    DoErrorMessage(std::string(ClassName()) + "(" + GetName() + "): the connection made no query (no back end chosen).");
    return;
  }
  bool ok = false;
  try {
    q->Close();
    q->GetSQL()->Clear();
    // Switched off before the text is assigned, so a colon in a trigger or procedure body, as in
    // :NEW_ID, is not taken for a query parameter. It is switched on again after the run, since
    // the query may be shared.
    q->SetParamCheck(false);
    q->GetSQL()->Assign(&Statement->Text);
    if (GetShowFullLog()) {
      DoLogNextLine("< Exec SQL >:");
      DoLogNextLine(rtl::Trim(Statement->Text.Text()));
    } else {
      DoLogNextLine("< Exec SQL >: " + Statement->GetCaption());
    }
    if (GetXDSConnection() != c) return;  // a log handler took the connection
    // An open transaction is joined, not nested, so the commit or rollback below also settles work
    // that was already pending in it.
    if (!c->InTransaction()) c->StartTransaction();
    q->ExecSQL();
    q->SetParamCheck(true);
    q->Close();
    q->GetSQL()->Clear();
    Statement->Disabled = true;
    ok = true;
  } catch (const std::exception& e) {
    // Server messages can quote the failing SQL, so the text is masked before it reaches either
    // ErrMsg or the error event.
    const std::string text = MaskStatementSecrets(e.what(), *Statement);
    Statement->ErrMsg = text;
    DoErrorMessage(text);
  } catch (...) {
    Statement->ErrMsg = "Statement failed.";
    DoErrorMessage(Statement->ErrMsg);
  }
  if (GetXDSConnection() != c) return;  // an error handler took the connection
  try {
    q->SetParamCheck(true);
    // After a success the query was already closed and emptied inside the first try; only the
    // failure path still has to do it.
    if (!ok) {
      q->Close();
      q->GetSQL()->Clear();
    }
    // Tested again because the transaction may never have started, or may already have ended. With
    // none open there is nothing to commit or roll back.
    if (c->InTransaction()) {
      if (ok)
        c->Commit();
      else
        c->Rollback();
    }
    if (c->GetConnected()) c->StartTransaction();
  } catch (const std::exception& e) {
    DoErrorMessage(e.what());
  }
}

// ---------------------------------------------------------------------------
// Descriptions

TIBSQLExec::TDescriptionUpdate TIBSQLExec::SysTableDescriptionUpdate(TDbObject ObjType, const std::string& ObjName,
                                                                     const std::string& OwnName) {
  // Builds the text and the parameter values together. For an object with a name of its own,
  // ObjName is the key. For a field or parameter ObjName goes to FldName, and OwnName, the table
  // or procedure, becomes the other key. A kind not listed leaves SQL empty, which
  // UpdateDescription treats as an error.
  TDescriptionUpdate r;
  const char* table = nullptr;
  const char* where = nullptr;
  bool tblName = false;  // the name parameter is TBLNAME (else OBJNAME)
  switch (ObjType) {
    case dboTable:
    case dboView: table = "update rdb$relations", where = "where Rdb$relation_name = :TBLNAME", tblName = true; break;
    case dboProcedure: table = "update rdb$procedures", where = "where Rdb$procedure_name = :OBJNAME"; break;
    case dboTrigger: table = "update rdb$triggers", where = "where Rdb$trigger_name = :OBJNAME"; break;
    case dboFunction: table = "update rdb$functions", where = "where Rdb$function_name = :OBJNAME"; break;
    case dboException: table = "update rdb$exceptions", where = "where Rdb$exception_name = :OBJNAME"; break;
    case dboIndex: table = "update rdb$indices", where = "where Rdb$index_name = :OBJNAME"; break;
    case dboDomain: table = "update rdb$fields", where = "where Rdb$field_name = :OBJNAME"; break;
    case dboGenerator: table = "update Rdb$Generators", where = "where Rdb$Generator_name = :OBJNAME"; break;
    case dboRole: table = "update rdb$Roles", where = "where Rdb$Role_name = :OBJNAME"; break;
    case dboField:
      r.SQL = "update rdb$relation_fields\r\nset rdb$description = :DESCRIPTION\r\n"
              "where Rdb$relation_name = :TBLNAME\r\nand Rdb$field_name = :FLDNAME";
      r.TblName = OwnName;
      r.FldName = ObjName;
      return r;
    case dboParam:
      r.SQL = "update rdb$procedure_parameters\r\nset rdb$description = :DESCRIPTION\r\n"
              "where Rdb$procedure_name = :OBJNAME\r\nand Rdb$parameter_name = :FLDNAME";
      r.ObjName = OwnName;
      r.FldName = ObjName;
      return r;
    case dboDatabase:
      r.SQL = "update rdb$database\r\nset rdb$description = :DESCRIPTION";
      return r;
    default:
      return r;
  }
  // For dboTable and ORDERS this gives "update rdb$relations", the set line and the where line
  // with :TBLNAME, and ORDERS lands in TblName. The name travels as a parameter value and is not
  // quoted into the text.
  r.SQL = std::string(table) + "\r\nset rdb$description = :DESCRIPTION\r\n" + where;
  (tblName ? r.TblName : r.ObjName) = ObjName;
  return r;
}

std::string TIBSQLExec::CommentOnStatement(TDbObject ObjType, const std::string& ObjName, const std::string& OwnName,
                                           const std::string& Description) const {
  const char* word = nullptr;
  switch (ObjType) {
    case dboTable: word = "TABLE"; break;
    case dboView: word = "VIEW"; break;
    case dboProcedure: word = "PROCEDURE"; break;
    case dboTrigger: word = "TRIGGER"; break;
    case dboFunction: word = "EXTERNAL FUNCTION"; break;
    case dboException: word = "EXCEPTION"; break;
    case dboIndex: word = "INDEX"; break;
    case dboDomain: word = "DOMAIN"; break;
    case dboGenerator: word = "GENERATOR"; break;
    case dboRole: word = "ROLE"; break;
    case dboField: word = "COLUMN"; break;
    case dboParam: word = "PARAMETER"; break;
    // The database has no name in this syntax, so it returns before the name is built.
    case dboDatabase: return "COMMENT ON DATABASE IS " + QuoteLiteral(Description, dbInterBase);
    default: return std::string();
  }
  std::string name = QuoteName(ObjName);
  // Columns and parameters are addressed through their owner: ID of ORDERS becomes the quoted
  // ORDERS, a dot and the quoted ID.
  if (ObjType == dboField || ObjType == dboParam) name = QuoteName(OwnName) + "." + name;
  return std::string("COMMENT ON ") + word + " " + name + " IS " + QuoteLiteral(Description, dbInterBase);
}

bool TIBSQLExec::UsesCommentOn() const {
  const TIBServerOptions& ib = *GetIBServerOptions();
  // The tests go from configured to observed: the chosen mode, then the configured server version,
  // then what the connection found. The first that holds decides, so the last matters when the
  // configured version is not one of the two listed.
  if (ib.GetIBCompareOptions()->UpdateDescriptionMode == udComment) return true;
  if (ib.SQLServerVersion == st_Firebird_30 || ib.SQLServerVersion == st_Firebird_40) return true;
  // The database the connection reached: Firebird from ODS 12 on.
  TXDSCustomConnection* c = GetXDSConnection();
  if (c == nullptr) return false;
  const TIBDatabaseOptions& facts = *c->GetIBServerOptions()->GetIBDatabaseOptions();
  // The ODS number alone is not enough, because InterBase numbers its own on-disk structures and
  // also reaches 12 and above; the server must name itself Firebird too.
  return facts.ODSMajorVersion >= 12 && rtl::PosText("Firebird", facts.ServerVersion) > 0;
}

bool TIBSQLExec::UpdateDescription() {
  TXDSCustomConnection* c = GetXDSConnection();
  TStatement* st = GetCurrentStatement();
  if (c == nullptr) {
    ReportMissingConnection();
    return false;
  }
  if (st == nullptr) return false;
  std::unique_ptr<TXDSQuery> own;
  TXDSQuery* q = GetQuery();
  if (q == nullptr) {
    own.reset(c->CreateQuery(nullptr));
    q = own.get();
    if (q == nullptr) return false;
  }
  bool ok = false;
  try {
    // Must be on before the system-table update is set, since the parameters that ParamByName
    // looks up come from parsing that text.
    q->SetParamCheck(true);
    if (!c->InTransaction()) c->StartTransaction();
    q->GetParams()->Clear();
    if (UsesCommentOn()) {
      std::string text = rtl::Trim(st->Text.Text());
      // Position 1 means the statement already starts with COMMENT ON, in any case, and runs as it
      // is; otherwise the text is built from kind, names and description.
      if (rtl::PosText("COMMENT ON", text) != 1)
        text = CommentOnStatement(st->ObjType, st->ObjName, st->OwnName, st->Description);
      // Thrown inside the try on purpose: the handler below reports it and the rollback step ends
      // the transaction opened above.
      if (text.empty()) throw rtl::Exception("No COMMENT ON statement for the description of " + st->GetCaption());
      // The description is a literal inside this text, so a colon in it must not be read as a
      // parameter.
      q->SetParamCheck(false);
      q->GetSQL()->SetText(text);
    } else {
      const TDescriptionUpdate u = SysTableDescriptionUpdate(st->ObjType, st->ObjName, st->OwnName);
      if (u.SQL.empty()) throw rtl::Exception("No description statement for " + st->GetCaption());
      q->GetSQL()->SetText(u.SQL);
      q->ParamByName("DESCRIPTION")->SetAsString(st->Description);
      // Only parameters that occur in the text are bound; a table update, for example, has TBLNAME
      // but neither OBJNAME nor FLDNAME.
      if (rtl::Pos(":TBLNAME", u.SQL) > 0) q->ParamByName("TBLNAME")->SetAsString(u.TblName);
      if (rtl::Pos(":OBJNAME", u.SQL) > 0) q->ParamByName("OBJNAME")->SetAsString(u.ObjName);
      if (rtl::Pos(":FLDNAME", u.SQL) > 0) q->ParamByName("FLDNAME")->SetAsString(u.FldName);
    }
    q->ExecSQL();
    // The commit comes before ok is set, so a failing commit counts as a failure and returns
    // false. Unlike ExecuteStatement, no new transaction is started afterwards.
    if (c->InTransaction()) c->Commit();
    ok = true;
  } catch (const std::exception& e) {
    DoErrorMessage(e.what());
  } catch (...) {
    DoErrorMessage("Description update failed.");
  }
  // The error handler ran just before and may have changed the connection, so c is touched only if
  // it is still the current one.
  if (!ok && GetXDSConnection() == c) {
    try {
      if (c->InTransaction()) c->Rollback();
    } catch (const std::exception& e) {
      DoErrorMessage(e.what());
    }
  }
  // A borrowed query is reset only while it is still the executor's query, because a handler may
  // have replaced it; one created here is certain to be alive.
  if (GetQuery() == q || own) {
    q->GetSQL()->Clear();
    q->SetParamCheck(true);
  }
  return ok;
}

// ---------------------------------------------------------------------------
// SET NAMES

bool TIBSQLExec::ExecStatement(TStatement* Statement) {
  if (Statement != nullptr && Statement->Typ == stSetNames) {
    // The character set arrives as the statement's object name. ConnectToDatabase passes these
    // same options to the connection.
    GetIBServerOptions()->SetDBCharSet(Statement->ObjName);
    return true;
  }
  return TSQLExec::ExecStatement(Statement);
}

// ---------------------------------------------------------------------------
// Loading a script

void TIBSQLExec::ParseScript(rtl::TStringList* Lines) {
  exec_support::ClearForLoad(*this);
  // Declared before the parser, which keeps a pointer to it, so it is destroyed after the parser.
  // It serves this load only.
  TObjs scratch;
  scratch.SetDatabaseType(dbInterBase);
  TIbExParser parser;
  parser.Objs = &scratch;
  // Read as dialect 1 until the script sets another.
  TIBServerOptions& ib = *parser.GetServerOptions();
  // Copied in first because the parser's options are assigned back over the executor's after
  // parsing; without this the configured server version would be lost.
  ib.SQLServerVersion = GetIBServerOptions()->SQLServerVersion;
  ib.SQLDialect = 1;
  exec_support::HandParserTo(*this, parser);
  DoLogNextLine("Loading script...");
  parser.ParseScript(Lines, &scratch);
  // Settings and messages are taken over only after parsing has finished, when the parser holds
  // what the whole script set.
  exec_support::TakeScriptConnection(*GetConnectionOptions(), parser.ConnectionOptions);
  GetIBServerOptions()->Assign(parser.GetServerOptions());
  Messages.AppendMessages(&parser.Messages);
  DoLogNextLine("Script loaded.");
}

void TIBSQLExec::HandleParserStatement(TObject* /*Sender*/, const std::string& SQL, TStatType StatType,
                                       const std::string& ObjName, TDbObject ObjType, TDbOperation Operation,
                                       const std::string& OwnName, TStatement*& Statement) {
  Statement = Add(SQL, StatType, ObjName, ObjType, Operation, OwnName, std::string());
}

}  // namespace xds
