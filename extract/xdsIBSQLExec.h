// TIBSQLExec: the script executor of InterBase and Firebird. Loads a script
// through the dialect's parser into statements, reads CONNECT texts into its
// connection settings, connects and disconnects on request, runs single
// statements for a client in their own transaction, writes descriptions into
// the system tables (or with COMMENT ON) and takes SET NAMES as a setting.
//
// Extraction layer: derives from the core executor (core/xdsSQL_Exec.h) and
// uses the InterBase/Firebird parser (parsing/) to load scripts.
#pragma once

#include <string>

#include "core/xdsSQL_Exec.h"

namespace xds {

class TIBSQLExec : public TSQLExec {
 public:
  // DatabaseType dbInterBase.
  explicit TIBSQLExec(rtl::TComponent* AOwner = nullptr);
  const char* ClassName() const override { return "TIBSQLExec"; }

  // Disconnects the connection when it is connected, gives it this
  // executor's connection and InterBase settings and connects ("Connect:
  // "db"" is logged). Failures (also a missing connection) are reported
  // through DoErrorMessage with the connection's own text.
  void ConnectToDatabase() override;
  // Disconnects a connected connection ("Disconnect: "db"" is logged);
  // failures are reported through DoErrorMessage.
  void DisconnectFromDatabase() override;
  // Runs one statement for a client: statements, bodies, descriptions and
  // DML only (other kinds do nothing), on the connection as it is, then
  // commits (rolls back after a failure) and starts a new transaction. A
  // statement that ran is disabled; a failure goes to its ErrMsg and
  // through DoErrorMessage.
  void ExecuteStatement(TStatement* Statement) override;
  // Replaces the statement list and the message list with what the parser
  // reports for the lines (see the class comment). The script's CONNECT or
  // CREATE DATABASE settings become this executor's (its password only when
  // the script gives one) and so do its InterBase settings: the server
  // version, SQL dialect 1 unless the script sets one, the script's
  // character set. Parse errors go to the message list (the first one also
  // through the error event); every reported statement is still added.
  void ParseScript(rtl::TStringList* Lines) override;
  // Reads a CONNECT text into the connection settings: the first quoted
  // value is the database, the quoted values after the words USER,
  // PASSWORD and ROLE (any case, any order, outside quoted values) the user,
  // password and role. User and role are emptied first; the password stays
  // unless the text gives one.
  void ParseConnect(const std::string& Text) override;
  // Stores the current description statement's text. With COMMENT ON mode,
  // and always on Firebird 3 and later (whose system tables are read-only),
  // a COMMENT ON statement: the statement's own when it is one, else built
  // from its kind and names. Otherwise an update of the system table of the
  // kind with parameters. True on success; a failure is reported.
  bool UpdateDescription() override;
  // SET NAMES sets IBServerOptions' DBCharSet to the statement's character
  // set without a database call; every other kind runs as in TSQLExec.
  bool ExecStatement(TStatement* Statement) override;

  // The parser's report of one statement: added with the executor's
  // default terminator (OnStatementAdd may refuse it: null then).
  void HandleParserStatement(TObject* Sender, const std::string& SQL, TStatType StatType,
                             const std::string& ObjName, TDbObject ObjType, TDbOperation Operation,
                             const std::string& OwnName, TStatement*& Statement);

  // The system-table update of a description of that kind (empty for a
  // kind without one); its parameters are DESCRIPTION and, as Names
  // returns them, TBLNAME, OBJNAME or FLDNAME.
  struct TDescriptionUpdate {
    std::string SQL;
    std::string TblName, ObjName, FldName;  // empty when the statement has no such parameter
  };
  static TDescriptionUpdate SysTableDescriptionUpdate(TDbObject ObjType, const std::string& ObjName,
                                                      const std::string& OwnName);
  // COMMENT ON for a description of that kind (empty for a kind without
  // one); names quoted for SQL dialect 3, the text as a literal.
  std::string CommentOnStatement(TDbObject ObjType, const std::string& ObjName, const std::string& OwnName,
                                 const std::string& Description) const;

 private:
  void ReportMissingConnection();
  // True when descriptions must be written with COMMENT ON on the server.
  bool UsesCommentOn() const;
};

}  // namespace xds
