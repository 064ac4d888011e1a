// The InterBase/Firebird executor: CONNECT texts read as clauses, the
// system-table description statements, and on embedded Firebird 3 the
// connect and disconnect operations, single statements run for a client,
// descriptions written with COMMENT ON whatever the mode, and SET NAMES
// taken as a setting; the MySQL and MS SQL Server executors' connect before
// a run and their report of scripts they cannot load.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/connection/xdsDBEngine.h"
#include "extract/xdsIBSQLExec.h"
#include "extract/xdsMSSQLExec.h"
#include "extract/xdsMySQLExec.h"
#include "tests/extract_script/IBExecRig.h"

namespace xds {
namespace {

// Checks the executor first as plain text handling and then against a real database. The two text
// tests call ParseConnect and SysTableDescriptionUpdate with no connection at all. The fixture
// tests then change the options of the rig's Exec, add statements by hand, and run them one at a
// time or as a script. What a run did is read back through Column on a separate connection, so
// only committed work counts, while messages are judged from the rig's Log and Errors lists. The
// last test needs no server, because it checks only a refused load and a refused connection.
const char* const kPassword = "kept-Pw-41";

// A missing clause does not mean the same for every field: user and role become empty, but the
// password keeps its earlier value. So "CONNECT 'db.fdb'" ends with no user, no role and the
// password set beforehand.
TEST(IBConnectText, ClausesFillTheirFieldsWhereverTheyStand) {
  struct Case {
    const char* Text;
    const char* Database;
    const char* User;
    const char* Password;  // kPassword: kept
    const char* Role;
  };
  // Clauses are accepted in either order and in any letter case, with single or double quotes. A
  // doubled quote inside a value stands for one, so 'it''s me' gives it's me, and a USER inside a
  // block comment is not read.
  const Case cases[] = {
      {"CONNECT 'db.fdb' USER 'SYSDBA' PASSWORD 'pw'", "db.fdb", "SYSDBA", "pw", ""},
      {"CONNECT 'db.fdb' USER 'SYSDBA' PASSWORD 'pw' ROLE 'R1'", "db.fdb", "SYSDBA", "pw", "R1"},
      {"CONNECT 'db.fdb'", "db.fdb", "", kPassword, ""},
      {"CONNECT 'h:/x/db.fdb' USER 'SYSDBA' ROLE 'ADMIN'", "h:/x/db.fdb", "SYSDBA", kPassword, "ADMIN"},
      {"connect 'db.fdb' password 'pw' user 'ME'", "db.fdb", "ME", "pw", ""},
      // Words inside quoted values are no clauses.
      {"CONNECT 'user password role.fdb' USER 'ROLE' ROLE 'PASSWORD'", "user password role.fdb", "ROLE", kPassword,
       "PASSWORD"},
      {"CONNECT 'db.fdb' USER 'it''s me' PASSWORD 'p''w'", "db.fdb", "it's me", "p'w", ""},
      {"CONNECT DATABASE 'db.fdb' /* USER 'NOT' */ USER 'YES'", "db.fdb", "YES", kPassword, ""},
      {"CONNECT \"db.fdb\" USER \"SYSDBA\"", "db.fdb", "SYSDBA", kPassword, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Text);
    TIBSQLExec e;
    TConnectionOptions& o = *e.GetConnectionOptions();
    // The seeds make a cleared field differ from one left alone: a user or role still reading
    // "old" would mean ParseConnect skipped the reset.
    o.UserName = "old";
    o.RoleName = "old";
    o.Password = kPassword;
    e.ParseConnect(c.Text);
    EXPECT_EQ(o.DatabaseName, c.Database);
    EXPECT_EQ(o.UserName, c.User);
    EXPECT_EQ(o.Password, c.Password);
    EXPECT_EQ(o.RoleName, c.Role);
  }
}

// The texts are compared character for character, so the CR LF line ends and the letter case of
// the system names are part of what is checked.
TEST(IBDescriptionText, SystemTableUpdatesByKind) {
  struct Case {
    TDbObject Kind;
    const char* Sql;
    // These three are the values expected for :TBLNAME, :OBJNAME and :FLDNAME; each is empty where
    // the statement has no such parameter.
    const char* Tbl;
    const char* Obj;
    const char* Fld;
  };
  // The same name "N" and owner "OWNER" go in for every kind, and the kind decides where they
  // land. A field puts its owner in TblName, a parameter puts it in ObjName, and both put their
  // own name in FldName. The database needs no name, and a grant has no update, so its SQL is
  // empty.
  const Case cases[] = {
      {dboTable, "update rdb$relations\r\nset rdb$description = :DESCRIPTION\r\nwhere Rdb$relation_name = :TBLNAME",
       "N", "", ""},
      {dboView, "update rdb$relations\r\nset rdb$description = :DESCRIPTION\r\nwhere Rdb$relation_name = :TBLNAME",
       "N", "", ""},
      {dboGenerator,
       "update Rdb$Generators\r\nset rdb$description = :DESCRIPTION\r\nwhere Rdb$Generator_name = :OBJNAME", "", "N",
       ""},
      {dboField,
       "update rdb$relation_fields\r\nset rdb$description = :DESCRIPTION\r\nwhere Rdb$relation_name = "
       ":TBLNAME\r\nand Rdb$field_name = :FLDNAME",
       "OWNER", "", "N"},
      {dboParam,
       "update rdb$procedure_parameters\r\nset rdb$description = :DESCRIPTION\r\nwhere Rdb$procedure_name = "
       ":OBJNAME\r\nand Rdb$parameter_name = :FLDNAME",
       "", "OWNER", "N"},
      {dboDatabase, "update rdb$database\r\nset rdb$description = :DESCRIPTION", "", "", ""},
      {dboRole, "update rdb$Roles\r\nset rdb$description = :DESCRIPTION\r\nwhere Rdb$Role_name = :OBJNAME", "", "N",
       ""},
      {dboGrant, "", "", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.Kind));
    const TIBSQLExec::TDescriptionUpdate u = TIBSQLExec::SysTableDescriptionUpdate(c.Kind, "N", "OWNER");
    EXPECT_EQ(u.SQL, c.Sql);
    EXPECT_EQ(u.TblName, c.Tbl);
    EXPECT_EQ(u.ObjName, c.Obj);
    EXPECT_EQ(u.FldName, c.Fld);
  }
}

class IBExecOnFirebird : public test::IBExecRig {
 protected:
  IBExecOnFirebird() : IBExecRig(kPassword) {}
};

// The steps build on each other: a good connect and disconnect must leave Errors empty, so that
// the single message counted later can only come from the missing file.
TEST_F(IBExecOnFirebird, ConnectAndDisconnectLogTheDatabaseAndReportFailures) {
  Exec.ConnectToDatabase();
  EXPECT_TRUE(Conn.GetConnected());
  EXPECT_TRUE(Logged("Connect: \"" + Path + "\""));
  EXPECT_EQ(Conn.GetConnectionOptions()->Password, kPassword);
  Exec.DisconnectFromDatabase();
  EXPECT_FALSE(Conn.GetConnected());
  EXPECT_TRUE(Logged("Disconnect: \"" + Path + "\""));
  EXPECT_TRUE(Errors.empty());

  // Only the executor's own options change here, yet the error must name the new file, so
  // ConnectToDatabase has to work from the options as they stand at the call.
  Exec.GetConnectionOptions()->DatabaseName = Dir.File("missing.fdb");
  Exec.ConnectToDatabase();
  EXPECT_FALSE(Conn.GetConnected());
  ASSERT_EQ(Errors.size(), 1u);
  EXPECT_NE(Errors[0].find("missing.fdb"), std::string::npos) << Errors[0];
  EXPECT_EQ(Exec.Errors, 1);
  // The log now covers the good and the failed connect, and neither may show the password.
  for (const std::string& t : Log) EXPECT_EQ(t.find(kPassword), std::string::npos) << t;

  // An executor without a name or a connection reports the problem as a message. The brackets in
  // the expected text are empty because no name was set; a named one shows it there, as
  // TMSSQLExec(E) does further down.
  TIBSQLExec alone;
  alone.OnErrorMessage = [this](TObject*, const std::string& t) { Errors.push_back(t); };
  alone.ConnectToDatabase();
  EXPECT_EQ(Errors.back(), "TIBSQLExec(): Connection property not assigned.");
}

// A statement that ran is marked Disabled, while one that failed stays enabled and keeps its error
// text in ErrMsg.
TEST_F(IBExecOnFirebird, SingleStatementsRunInTheirOwnTransactionAndAreDisabled) {
  Exec.ConnectToDatabase();
  ASSERT_TRUE(Conn.GetConnected());
  TStatement* create = Exec.Add("CREATE TABLE T (ID INTEGER)", stStatement, "T", dboTable, odbCreate);
  TStatement* connect = Exec.Add("CONNECT 'elsewhere.fdb'", stConnect);
  TStatement* bad = Exec.Add("INSERT INTO NOWHERE VALUES (1)", stInsert, "NOWHERE", dboTable, odbInsert);
  TStatement* insert = Exec.Add("INSERT INTO T VALUES (7)", stInsert, "T", dboTable, odbInsert);
  // The order matters: the table must be committed before the last insert uses it, and the failing
  // insert stands between them to show that an error does not spoil the statement after it.
  for (TStatement* s : {create, connect, bad, insert}) Exec.ExecuteStatement(s);
  EXPECT_TRUE(create->Disabled);
  EXPECT_FALSE(connect->Disabled);  // passed over: nothing is run for a CONNECT
  EXPECT_FALSE(bad->Disabled);
  EXPECT_NE(bad->ErrMsg.find("NOWHERE"), std::string::npos) << bad->ErrMsg;
  EXPECT_TRUE(insert->Disabled);
  EXPECT_EQ(Exec.Errors, 1);
  // ExecuteStatement must not take over 'elsewhere.fdb' from the CONNECT either.
  EXPECT_EQ(Conn.GetConnectionOptions()->DatabaseName, Path);
  Exec.DisconnectFromDatabase();
  // The connection that wrote the row is closed by now, so the 7 is found only if its transaction
  // was committed.
  EXPECT_EQ(Column("SELECT ID FROM T"), (std::vector<std::string>{"7"}));
  // A run of the whole script passes over what ran already.
  Exec.Delete(Exec.IndexOf(connect));
  // Emptied so that the skip line looked for below must come from this run.
  Log.clear();
  EXPECT_FALSE(Exec.ExecuteScript());  // the bad insert fails again
  EXPECT_TRUE(Logged("< Skipping statement >: "));
  // T has no key, so running the good insert a second time would succeed and give 2; a count of 1
  // proves it was skipped.
  EXPECT_EQ(Column("SELECT COUNT(*) FROM T"), (std::vector<std::string>{"1"}));
}

TEST_F(IBExecOnFirebird, DescriptionsUseCommentOnWhateverTheMode) {
  test::FirebirdDir::Execute(Path, {"CREATE TABLE T (ID INTEGER, NOTE VARCHAR(10))", "CREATE GENERATOR G"});
  Exec.GetIBServerOptions()->SQLServerVersion = st_FireBird_15;  // the database tells it is Firebird 3
  Exec.GetIBServerOptions()->GetIBCompareOptions()->UpdateDescriptionMode = udSysTables;
  // Each statement gets the same UPDATE text, aimed at table T with the value 'x'. The field and
  // generator descriptions can therefore come only from the kind, name, owner and Description
  // given here, not from running the text.
  auto describe = [this](TDbObject Kind, const std::string& Name, const std::string& Owner, const std::string& Text) {
    TStatement* s = Exec.Add("UPDATE RDB$RELATIONS SET RDB$DESCRIPTION = 'x' WHERE RDB$RELATION_NAME = 'T'",
                             stDescription, Name, Kind, odbDescription, Owner);
    s->Description = Text;
  };
  // The quotes inside this text must survive being written as an SQL literal and come back
  // unchanged.
  describe(dboTable, "T", "", "Table 'one'");
  describe(dboField, "NOTE", "T", "A note");
  describe(dboGenerator, "G", "", "Numbers");
  // A COMMENT ON statement runs as it stands.
  TStatement* own = Exec.Add("COMMENT ON COLUMN T.ID IS 'The key'", stDescription, "ID", dboField, odbDescription, "T");
  // Differs from the statement's own text on purpose: reading back "The key" shows that
  // Description is not used when the text is already a COMMENT ON.
  own->Description = "not this";
  EXPECT_TRUE(Exec.ExecuteScript()) << (Errors.empty() ? "" : Errors[0]);
  EXPECT_EQ(Column("SELECT RDB$DESCRIPTION FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'T'"),
            (std::vector<std::string>{"Table 'one'"}));
  EXPECT_EQ(Column("SELECT RDB$DESCRIPTION FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = 'T' ORDER BY "
                   "RDB$FIELD_POSITION"),
            (std::vector<std::string>{"The key", "A note"}));
  EXPECT_EQ(Column("SELECT RDB$DESCRIPTION FROM RDB$GENERATORS WHERE RDB$GENERATOR_NAME = 'G'"),
            (std::vector<std::string>{"Numbers"}));
}

TEST_F(IBExecOnFirebird, SetNamesIsASettingWithoutADatabaseCall) {
  // No such file exists, so any attempt to connect during the run would fail and show up in
  // Errors.
  Exec.GetConnectionOptions()->DatabaseName = Dir.File("never-opened.fdb");
  Exec.Add("SET NAMES WIN1252", stSetNames, "WIN1252", dboUnknown, odbSet);
  EXPECT_TRUE(Exec.ExecuteScript());
  EXPECT_EQ(Exec.GetIBServerOptions()->GetDBCharSet(), "WIN1252");
  EXPECT_FALSE(Conn.GetConnected());
  EXPECT_TRUE(Errors.empty());
}

TEST(OtherServerExecutors, ConnectBeforeARunAndMSSQLScriptsCannotBeLoaded) {
  TMySQLExec my;
  TMSSQLExec ms;
  EXPECT_EQ(my.DatabaseType, dbMySQL);
  EXPECT_EQ(ms.DatabaseType, dbMSSQL);
  std::vector<std::string> errors;
  ms.SetName("E");
  ms.OnErrorMessage = [&](TObject*, const std::string& t) { errors.push_back(t); };
  // Added before the load so that the count of 0 below shows ParseScript dropping earlier
  // statements even when it cannot read the script.
  ms.Add("SELECT 1", stStatement);
  rtl::TStringList lines;
  lines.Add("CREATE TABLE T (ID INT);");
  ms.ParseScript(&lines);
  EXPECT_EQ(ms.GetStatementsCount(), 0);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0], "TMSSQLExec(E): MS SQL Server scripts cannot be loaded: the library has no MS SQL Server script "
                       "parser yet.");
  EXPECT_TRUE(ms.Messages.HasErrors());

  for (TSQLExec* e : std::initializer_list<TSQLExec*>{&my, &ms}) {
    SCOPED_TRACE(e->ClassName());
    errors.clear();
    e->OnErrorMessage = [&](TObject*, const std::string& t) { errors.push_back(t); };
    // A refused connection at the start of a run ends it with its own text.
    TXDSConnection c;
    c.SetDatabaseType(e->DatabaseType);
    c.SetConnectionType(cnADO);
    // Nothing is expected to listen on port 1 of the local host, so the connect fails quickly
    // without a server. The same string serves both executors, since only the refusal matters.
    c.GetConnectionOptions()->ConnectionString = "DRIVER={MariaDB Unicode};SERVER=127.0.0.1;PORT=1;UID=u;PWD=p";
    e->SetXDSConnection(&c);
    e->Add("CREATE TABLE T (ID INT)", stStatement);
    EXPECT_FALSE(e->ExecuteScript());
    ASSERT_FALSE(errors.empty());
    // The first message must name the host, which shows that the connect error is reported ahead
    // of any error from the CREATE TABLE.
    EXPECT_NE(errors[0].find("127.0.0.1"), std::string::npos) << errors[0];
    EXPECT_FALSE(c.GetConnected());
  }
}

}  // namespace
}  // namespace xds
