// The script executor on embedded Firebird: CREATE DATABASE, DDL, procedures
// and EXECUTE BLOCK, DML with parameters and BLOB files, failures with and
// without break on error, and what a failed DML statement undoes.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/connection/xdsDB_IBX.h"
#include "core/xdsSQL_Exec.h"
#include "tests/fixtures/Firebird.h"

namespace xds {
namespace {

// The connection's password: in no other text of these tests, so any piece
// of it in a log line or error is a leak. Its quote makes it appear doubled
// in SQL text.
const char* const kPassword = "Xq'9zW4";
// The part after the quote. SQL text holds the password as Xq''9zW4 and other text as Xq'9zW4;
// this piece is found in both.
const char* const kPasswordPiece = "9zW4";

class FirebirdExec : public ::testing::Test {
 protected:
  // Some tests call this again after Exec.Clear(), which drops the options. It puts back the
  // options and the error and log handlers, but leaves Errors, Log and OnGetParamValue as they
  // are. It creates no database: CreateDb or a script does.
  void SetUp() override {
    Path = Dir.File("exec.fdb");
    Conn.SetDatabaseType(dbInterBase);
    Conn.SetConnectionType(cnIBX);
    Exec.SetName("Exec");
    Exec.DatabaseType = dbInterBase;
    Exec.SetXDSConnection(&Conn);
    TConnectionOptions* o = Exec.GetConnectionOptions();
    o->DatabaseName = Path;
    o->UserName = "SYSDBA";
    o->Password = kPassword;
    o->Protocol = ptLocal;
    Exec.GetIBServerOptions()->SetDBCharSet("UTF8");
    Conn.SetConnectionOptions(o);
    // A copy of the fixture's own, so that Rows can still connect after Exec.Clear() has emptied
    // the executor's options.
    Opts.Assign(o);
    Exec.OnErrorMessage = [this](TObject*, const std::string& t) { Errors.push_back(t); };
    Exec.OnLogNextLine = [this](TObject*, const std::string& t) { Log.push_back(t); };
  }

  void CreateDb() { Dir.CreateDatabase("exec.fdb"); }

  // The first column of every row, read on a connection of its own.
  std::vector<std::string> Rows(const std::string& sql) {
    // Firebird shows a transaction no uncommitted work of another, so a row read here has been
    // committed by the executor.
    TXDSConnection c;
    c.SetDatabaseType(dbInterBase);
    c.SetConnectionType(cnIBX);
    c.SetConnectionOptions(&Opts);
    c.SetConnected(true);
    EXPECT_TRUE(c.GetConnected());
    std::unique_ptr<TXDSQuery> q(c.CreateQuery(nullptr));
    q->GetSQL()->SetText(sql);
    q->Open();
    std::vector<std::string> r;
    for (; !q->GetEof(); q->Next()) r.push_back(q->GetFields()->Fields(0)->IsNull() ? "<null>" : q->GetFields()->Fields(0)->AsBytes());
    q->Close();
    return r;
  }

  // Neither the secret nor a piece of it in any log line, error or
  // statement error text.
  void ExpectNeverShown(const std::string& Piece) {
    for (const std::string& l : Log) EXPECT_EQ(l.find(Piece), std::string::npos) << l;
    for (const std::string& e : Errors) EXPECT_EQ(e.find(Piece), std::string::npos) << e;
    for (int i = 0; i < Exec.GetStatementsCount(); ++i)
      EXPECT_EQ(Exec.GetStatements(i)->ErrMsg.find(Piece), std::string::npos) << Exec.GetStatements(i)->ErrMsg;
  }
  void ExpectPasswordNeverLogged() { ExpectNeverShown(kPasswordPiece); }

  bool Contains(const std::vector<std::string>& v, const std::string& s) {
    for (const std::string& x : v)
      if (x.find(s) != std::string::npos) return true;
    return false;
  }

  // Members are destroyed in reverse order: Exec goes before the Conn it points to, and Dir, which
  // gave the database path, goes last.
  test::FirebirdDir Dir;
  std::string Path;
  TConnectionOptions Opts;
  TXDSConnection Conn;
  TSQLExec Exec;
  std::vector<std::string> Errors, Log;
};

// The statements build on one another: the file does not exist until the first has run, and the
// block calls ADD_TWO(10), which inserts 10 and 11 through ADD_ROW. Row 1 goes in as 'one' and the
// update turns it into 'uno'.
TEST_F(FirebirdExec, ScriptCreatesTheDatabaseAndRunsDDLProceduresBlocksAndDML) {
  Exec.Add("CREATE DATABASE '" + Path + "'", stCreateDb);
  Exec.Add("CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(20))", stStatement, "T", dboTable,
           odbCreate);
  Exec.Add("CREATE PROCEDURE ADD_ROW (A INTEGER)\r\nAS\r\nBEGIN\r\n  INSERT INTO T (ID, NAME) VALUES (:A, 'proc');\r\nEND",
           stProcedure, "ADD_ROW", dboProcedure, odbCreate);
  Exec.Add("CREATE PROCEDURE ADD_TWO (A INTEGER)\r\nAS\r\nBEGIN\r\n  EXECUTE PROCEDURE ADD_ROW(:A);\r\n"
           "  EXECUTE PROCEDURE ADD_ROW(:A + 1);\r\nEND",
           stProcedure, "ADD_TWO", dboProcedure, odbCreate);
  Exec.Add("EXECUTE BLOCK AS\r\nDECLARE I INTEGER = 10;\r\nBEGIN\r\n  EXECUTE PROCEDURE ADD_TWO(:I);\r\nEND",
           stExecuteBlock);
  Exec.Add("INSERT INTO T (ID, NAME) VALUES (1, 'one')", stInsert, "T", dboTable, odbInsert);
  Exec.Add("UPDATE T SET NAME = :NEWNAME WHERE ID = 1", stUpdate, "T", dboTable, odbUpdate);
  Exec.Add("COMMENT ON TABLE T IS 'rows'", stDescription, "T", dboTable, odbDescription);
  Exec.OnGetParamValue = [](TObject*, db::TParam* p) {
    if (p->Name == "NEWNAME") p->SetAsString("uno");
  };

  EXPECT_TRUE(Exec.ExecuteScript()) << (Errors.empty() ? "" : Errors[0]);
  EXPECT_EQ(Exec.Errors, 0);
  EXPECT_FALSE(Conn.GetConnected());  // it was not connected before the run
  EXPECT_EQ(Rows("SELECT ID || ':' || NAME FROM T ORDER BY ID"),
            (std::vector<std::string>{"1:uno", "10:proc", "11:proc"}));
  EXPECT_EQ(Rows("SELECT TRIM(RDB$DESCRIPTION) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'T'"),
            std::vector<std::string>{"rows"});
  EXPECT_TRUE(Contains(Log, "Updating target database..."));
  EXPECT_TRUE(Contains(Log, "< Exec SQL >: ADD_ROW: create"));
  EXPECT_TRUE(Contains(Log, "<Update Description>"));
  EXPECT_EQ(Log.back(), "< Script executed succesfully! >");
  ExpectPasswordNeverLogged();
}

// The second statement repeats the first and fails. Both rounds use one database, so the second
// takes the names A2 and B2; A1 is already there. Going on, the third table is created as well;
// breaking, the run ends after the failure.
TEST_F(FirebirdExec, FailedStatementWithBreakOnErrorOffAndOn) {
  CreateDb();
  for (bool breakOnError : {false, true}) {
    SCOPED_TRACE(breakOnError ? "break on error" : "go on");
    Exec.Clear();  // clears the options too
    SetUp();
    // SetUp leaves both lists filled, and the count of exactly one error below needs them empty.
    Errors.clear();
    Log.clear();
    std::string a = breakOnError ? "A2" : "A1", b = breakOnError ? "B2" : "B1";
    Exec.BreakOnError = breakOnError;
    Exec.Add("CREATE TABLE " + a + " (X INTEGER)", stStatement, a, dboTable, odbCreate);
    Exec.Add("CREATE TABLE " + a + " (X INTEGER)", stStatement, a, dboTable, odbCreate);
    Exec.Add("CREATE TABLE " + b + " (X INTEGER)", stStatement, b, dboTable, odbCreate);
    int after = 0;
    // Also called for the statement that failed: 2 calls with the break (created, failed), 3
    // without.
    Exec.OnAfterStatementExecute = [&](TObject*, int) { ++after; };
    // Connected before the run: stays connected.
    Conn.SetConnected(breakOnError);
    EXPECT_FALSE(Exec.ExecuteScript());
    EXPECT_EQ(Conn.GetConnected(), breakOnError);
    Conn.SetConnected(false);
    EXPECT_EQ(Exec.Errors, 1);
    ASSERT_EQ(Errors.size(), 1u);
    // The server's own text, as it is.
    EXPECT_EQ(Errors[0].rfind("unsuccessful metadata update", 0), 0u) << Errors[0];
    EXPECT_EQ(Exec.GetStatements(1)->ErrMsg, Errors[0]);
    EXPECT_EQ(Exec.GetStatements(0)->ErrMsg, "");
    EXPECT_TRUE(Contains(Log, "< Script executed: 1 errors... >"));
    std::vector<std::string> made =
        Rows("SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME IN ('" + a + "', '" + b +
             "') ORDER BY 1");
    if (breakOnError) {
      EXPECT_EQ(made, std::vector<std::string>{a});
      EXPECT_TRUE(Contains(Log, "< Break on Error! >"));
      EXPECT_EQ(after, 2);
    } else {
      EXPECT_EQ(made, (std::vector<std::string>{a, b}));
      EXPECT_EQ(after, 3);
    }
  }
}

// The third insert repeats the key 1. Just that statement is undone, so 1, 2, 4 and 5 stay and
// ErrMsg is filled at index 2 alone.
TEST_F(FirebirdExec, FailedDMLInTheMiddleOfFiveLeavesTheOtherFour) {
  CreateDb();
  test::FirebirdDir::Execute(Path, {"CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY)"});
  for (int id : {1, 2, 1, 4, 5})
    Exec.Add("INSERT INTO T (ID) VALUES (" + std::to_string(id) + ")", stInsert, "T", dboTable, odbInsert);
  EXPECT_FALSE(Exec.ExecuteScript());
  EXPECT_EQ(Exec.Errors, 1);
  ASSERT_EQ(Errors.size(), 1u);
  EXPECT_NE(Errors[0].find("PRIMARY"), std::string::npos) << Errors[0];
  EXPECT_EQ(Rows("SELECT ID FROM T ORDER BY ID"), (std::vector<std::string>{"1", "2", "4", "5"}));
  for (int i = 0; i < 5; ++i) EXPECT_EQ(Exec.GetStatements(i)->ErrMsg.empty(), i != 2) << i;
}

// The failure between the two inserts must not roll back the first: both rows are there afterwards
// and one error is counted.
TEST_F(FirebirdExec, DMLPendingBeforeAFailedDDLStatementIsKept) {
  CreateDb();
  test::FirebirdDir::Execute(Path, {"CREATE TABLE T (ID INTEGER)"});
  Exec.Add("INSERT INTO T (ID) VALUES (1)", stInsert);
  Exec.Add("CREATE TABLE T (ID INTEGER)", stStatement, "T", dboTable, odbCreate);  // fails: exists
  Exec.Add("INSERT INTO T (ID) VALUES (2)", stInsert);
  EXPECT_FALSE(Exec.ExecuteScript());
  EXPECT_EQ(Exec.Errors, 1);
  EXPECT_EQ(Rows("SELECT ID FROM T ORDER BY ID"), (std::vector<std::string>{"1", "2"}));
}

// Two values lie one after the other in one file and are read by offset and length. The file has
// 3015 bytes, 3000 for the first value and 15 for the second. The fourth insert asks for 16 bytes
// from 3000, one past the end.
TEST_F(FirebirdExec, BlobValuesRoundTripFromTheBlobFile) {
  CreateDb();
  test::FirebirdDir::Execute(Path, {"CREATE TABLE B (ID INTEGER, DATA BLOB SUB_TYPE 0)"});
  std::string first;
  // 7 shares no factor with 256, so i * 7 takes 256 different low bytes before it repeats.
  for (int i = 0; i < 3000; ++i) first += static_cast<char>((i * 7) & 0xFF);  // every byte value, zeros included
  std::string second = "second value \xc3\xa9";
  rtl::TMemoryStream lob;
  lob.WriteString(first);
  lob.WriteString(second);
  lob.SaveToFile(Dir.File("data.LOB"));
  // The relative name in SET BLOBFILE is resolved against the folder of this script; the script
  // file itself is not written.
  Exec.ScriptFileName = Dir.File("data.sql");
  // A reference is h, the offset and the length, both as eight hex digits: ref(0, 3000) gives
  // :h00000000_00000BB8, and the second value's is :h00000BB8_0000000F. The second insert uses it
  // in lower case, so both cases have to be read.
  auto ref = [](size_t off, size_t len) {
    return ":h" + rtl::IntToHex(off, 8) + "_" + rtl::IntToHex(len, 8);
  };
  Exec.Add("SET BLOBFILE 'data.LOB'", stSetBlobFile, "data.LOB");
  Exec.Add("INSERT INTO B (ID, DATA) VALUES (1, " + ref(0, first.size()) + ")", stInsert);
  Exec.Add("INSERT INTO B (ID, DATA) VALUES (2, " + rtl::LowerCase(ref(first.size(), second.size())) + ")",
           stInsert);
  // A length of zero is within bounds even though it reads nothing; the check below takes either
  // an empty value or null for it.
  Exec.Add("INSERT INTO B (ID, DATA) VALUES (3, " + ref(first.size(), 0) + ")", stInsert);
  // Beyond the end of the file: not run, counted.
  Exec.Add("INSERT INTO B (ID, DATA) VALUES (4, " + ref(first.size(), second.size() + 1) + ")", stInsert);
  EXPECT_FALSE(Exec.ExecuteScript());
  EXPECT_EQ(Exec.Errors, 1);
  ASSERT_EQ(Errors.size(), 1u);
  EXPECT_NE(Errors[0].find("beyond the end"), std::string::npos) << Errors[0];
  std::vector<std::string> rows = Rows("SELECT DATA FROM B ORDER BY ID");
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0], first);
  EXPECT_EQ(rows[1], second);
  EXPECT_TRUE(rows[2].empty() || rows[2] == "<null>") << rows[2];
  EXPECT_EQ(Rows("SELECT COUNT(*) FROM B WHERE ID = 4"), std::vector<std::string>{"0"});
}

// Two errors are counted: the file that is not found and the insert that refers to it. The insert
// without a reference still runs. The first message shows the full path, made from the folder of
// ScriptFileName.
TEST_F(FirebirdExec, MissingBlobFileStopsTheStatementsThatNeedIt) {
  CreateDb();
  test::FirebirdDir::Execute(Path, {"CREATE TABLE B (ID INTEGER, DATA BLOB SUB_TYPE 0)"});
  Exec.ScriptFileName = Dir.File("data.sql");
  Exec.Add("SET BLOBFILE 'absent.LOB'", stSetBlobFile, "absent.LOB");
  Exec.Add("INSERT INTO B (ID, DATA) VALUES (1, :h00000000_00000004)", stInsert);
  Exec.Add("INSERT INTO B (ID, DATA) VALUES (2, NULL)", stInsert);
  EXPECT_FALSE(Exec.ExecuteScript());
  EXPECT_EQ(Exec.Errors, 2);
  ASSERT_EQ(Errors.size(), 2u);
  EXPECT_EQ(Errors[0], "BlobFile not found: " + Dir.File("absent.LOB"));
  EXPECT_NE(Errors[1].find("h00000000_00000004"), std::string::npos) << Errors[1];
  EXPECT_EQ(Rows("SELECT ID FROM B ORDER BY ID"), std::vector<std::string>{"2"});
}

// Three runs on one executor. CreateDb has to stay between the first and the second: the first
// needs the file absent, the second needs it in the way, and the third connects to it.
TEST_F(FirebirdExec, ConnectAndCreateFailuresCarryTheServerText) {
  // CONNECT to a missing database.
  Exec.Add("CONNECT '" + Path + "' USER 'SYSDBA'", stConnect);
  Exec.Add("CREATE TABLE T (A INTEGER)", stStatement, "T", dboTable, odbCreate);
  Exec.BreakOnError = true;
  EXPECT_FALSE(Exec.ExecuteScript());
  ASSERT_GE(Errors.size(), 1u);
  EXPECT_NE(Errors[0].find("exec.fdb"), std::string::npos) << Errors[0];
  EXPECT_FALSE(Contains(Log, "Connect: \""));
  EXPECT_FALSE(Conn.GetConnected());

  // CREATE DATABASE over an existing file.
  CreateDb();
  Errors.clear();
  Exec.Clear();
  SetUp();
  Errors.clear();
  Exec.Add("CREATE DATABASE '" + Path + "'", stCreateDb);
  EXPECT_FALSE(Exec.ExecuteScript());
  ASSERT_EQ(Errors.size(), 1u);
  // rfind with position 0 can match at the start alone, so this tests for a prefix. The length
  // check after it shows that more text follows.
  EXPECT_EQ(Errors[0].rfind("Cann't create database.", 0), 0u) << Errors[0];
  EXPECT_GT(Errors[0].size(), std::string("Cann't create database.").size());

  // A good CONNECT logs the database, dialect and character set, never the password.
  Exec.Clear();
  SetUp();
  Log.clear();
  Errors.clear();
  Exec.Add("CONNECT '" + Path + "' USER 'SYSDBA'", stConnect);
  Exec.Add("RECONNECT", stReconnect);
  EXPECT_TRUE(Exec.ExecuteScript()) << (Errors.empty() ? "" : Errors[0]);
  EXPECT_TRUE(Contains(Log, "Connect: \"" + Path + "\""));
  EXPECT_TRUE(Contains(Log, "Dialect: 3. DBCharSet: UTF8."));
  EXPECT_TRUE(Contains(Log, "ReConnect..."));
  EXPECT_FALSE(Conn.GetConnected());
  ExpectPasswordNeverLogged();
}

// The connection is closed before the two calls and closed after them, with no query left behind.
// Rows finds the 5 on another connection, so the insert was committed without a whole script run.
TEST_F(FirebirdExec, SingleStatementRunRestoresTheConnectionState) {
  CreateDb();
  Exec.Add("CREATE TABLE S (A INTEGER)", stStatement, "S", dboTable, odbCreate);
  Exec.Add("INSERT INTO S (A) VALUES (5)", stInsert);
  Exec.ExecuteStatement(Exec.GetStatements(0));
  Exec.ExecuteStatement(Exec.GetStatements(1));
  EXPECT_TRUE(Errors.empty()) << Errors[0];
  EXPECT_FALSE(Conn.GetConnected());
  EXPECT_EQ(Exec.GetQuery(), nullptr);
  EXPECT_EQ(Rows("SELECT A FROM S"), std::vector<std::string>{"5"});
}

TEST_F(FirebirdExec, HandlersThatEmptyTheListOrStopTheRun) {
  CreateDb();
  Exec.Add("CREATE TABLE X1 (A INTEGER)", stStatement, "X1", dboTable, odbCreate);
  Exec.Add("CREATE TABLE X1 (A INTEGER)", stStatement, "X1", dboTable, odbCreate);
  Exec.Add("CREATE TABLE X2 (A INTEGER)", stStatement, "X2", dboTable, odbCreate);
  // An error handler that clears the list: the run ends without touching freed statements.
  Exec.OnErrorMessage = [this](TObject*, const std::string& t) {
    Errors.push_back(t);
    Exec.Clear();
  };
  EXPECT_FALSE(Exec.ExecuteScript());
  EXPECT_EQ(Exec.GetStatementsCount(), 0);
  // X2 was still in the list when the handler emptied it, so it must not be created.
  EXPECT_EQ(Rows("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'X2'"), std::vector<std::string>{"0"});

  // The stop flag ends the run before the next statement.
  Exec.Add("CREATE TABLE X3 (A INTEGER)", stStatement, "X3", dboTable, odbCreate);
  // The flag lies outside the executor, so it is reset right after the run, before the checks;
  // left set, it would stop later runs as well.
  rtl::StopRequest() = true;
  bool r = Exec.ExecuteScript();
  rtl::StopRequest() = false;
  EXPECT_FALSE(r);
  EXPECT_EQ(Rows("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'X3'"), std::vector<std::string>{"0"});
  EXPECT_FALSE(Conn.GetConnected());
}

}  // namespace
}  // namespace xds

namespace xds {
namespace {

// A server kind without savepoints: the failure's rollback takes the earlier
// statements of the transaction with it, and each of them is reported.
TEST_F(FirebirdExec, WithoutSavepointsTheUndoneStatementsAreReported) {
  CreateDb();
  test::FirebirdDir::Execute(Path, {"CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY)"});
  Exec.DatabaseType = dbDB2;  // runs DML without savepoints
  for (int id : {1, 2, 1, 4})
    Exec.Add("INSERT INTO T (ID) VALUES (" + std::to_string(id) + ")", stInsert, "T", dboTable, odbInsert);
  EXPECT_FALSE(Exec.ExecuteScript());
  // The third insert fails on the key 1 and takes 1 and 2 with it; 4 runs after the rollback and
  // stays. That makes three errors: the failure and the two undone statements.
  EXPECT_EQ(Rows("SELECT ID FROM T ORDER BY ID"), std::vector<std::string>{"4"});
  EXPECT_EQ(Exec.Errors, 3);
  ASSERT_EQ(Errors.size(), 3u);
  EXPECT_NE(Errors[0].find("PRIMARY"), std::string::npos) << Errors[0];
  for (int i : {0, 1}) {
    EXPECT_EQ(Exec.GetStatements(i)->ErrMsg, "Rolled back with a later failed statement: T: insert");
    // The failure is reported first, then the undone statements in script order, so statement i
    // has entry i + 1.
    EXPECT_EQ(Errors[static_cast<size_t>(i) + 1], Exec.GetStatements(i)->ErrMsg);
  }
  EXPECT_TRUE(Exec.GetStatements(3)->ErrMsg.empty());
}

}  // namespace
}  // namespace xds

namespace xds {
namespace {

// Line breaks inside a literal are data: stored as they were written.
TEST_F(FirebirdExec, LineBreaksInsideLiteralsReachTheServerAsWritten) {
  CreateDb();
  test::FirebirdDir::Execute(Path, {"CREATE TABLE T (ID INTEGER, S VARCHAR(40))"});
  Exec.Add("INSERT INTO T (ID, S)\nVALUES (1, 'l1\nl2')", stInsert);
  // A lone CR and a CRLF in one value: joining the text's lines with one kind of break would
  // change at least one of them.
  Exec.Add("INSERT INTO T (ID, S) VALUES (2, 'a\rb|c\r\nd')", stInsert);
  Exec.Add("EXECUTE BLOCK AS\nBEGIN\n  INSERT INTO T (ID, S) VALUES (3, 'x\ny');\nEND", stExecuteBlock);
  EXPECT_TRUE(Exec.ExecuteScript()) << (Errors.empty() ? "" : Errors[0]);
  EXPECT_EQ(Rows("SELECT S FROM T ORDER BY ID"), (std::vector<std::string>{"l1\nl2", "a\rb|c\r\nd", "x\ny"}));
}

// No SET BLOBFILE has run, so there is nothing to read the value from. That insert is the one
// error counted; the next one has no reference and runs.
TEST_F(FirebirdExec, ABlobReferenceWithoutABlobFileIsAnErrorAndNotRun) {
  CreateDb();
  test::FirebirdDir::Execute(Path, {"CREATE TABLE B (ID INTEGER, DATA BLOB SUB_TYPE 0)"});
  Exec.Add("INSERT INTO B (ID, DATA) VALUES (1, :h00000000_00000004)", stInsert);
  Exec.Add("INSERT INTO B (ID, DATA) VALUES (2, NULL)", stInsert);
  EXPECT_FALSE(Exec.ExecuteScript());
  EXPECT_EQ(Exec.Errors, 1);
  ASSERT_EQ(Errors.size(), 1u);
  EXPECT_EQ(Errors[0], "Cannot load BLOB parameter h00000000_00000004: no BlobFile open (SET BLOBFILE).");
  EXPECT_EQ(Exec.GetStatements(0)->ErrMsg, Errors[0]);
  EXPECT_EQ(Rows("SELECT ID FROM B ORDER BY ID"), std::vector<std::string>{"2"});
}

TEST_F(FirebirdExec, PackagesOnAClosedConnectionConnectFirst) {
  CreateDb();
  Exec.Add("CREATE PACKAGE PK AS\r\nBEGIN\r\n  FUNCTION F RETURNS INTEGER;\r\nEND", stPackage, "PK", dboPackage,
           odbCreate);
  Exec.Add("CREATE PACKAGE BODY PK AS\r\nBEGIN\r\n  FUNCTION F RETURNS INTEGER AS BEGIN RETURN 7; END\r\nEND",
           stPackage, "PK", dboPackage, odbCreate);
  // The case depends on this: the first statement to run is a package, so the connection has to be
  // opened for it.
  ASSERT_FALSE(Conn.GetConnected());
  EXPECT_TRUE(Exec.ExecuteScript()) << (Errors.empty() ? "" : Errors[0]);
  EXPECT_FALSE(Conn.GetConnected());
  EXPECT_EQ(Rows("SELECT PK.F() FROM RDB$DATABASE"), std::vector<std::string>{"7"});
}

// A statement's password never shows: not in the caption of a skipped or an
// unnamed statement, not in the error the server gives for it.
TEST_F(FirebirdExec, PasswordsOfStatementsNeverShow) {
  CreateDb();
  const std::string secret = "Kp3vZ8q";  // in the statement texts alone
  TStatement* connect =
      Exec.Add("CONNECT '" + Path + "' USER 'SYSDBA' PASSWORD '" + secret + "'", stConnect);
  // Disabled, so it is skipped and no error is counted; its caption still goes to the log, with
  // the password masked.
  connect->Disabled = true;
  // The plugin does not exist, so the server refuses the statement and its error text is checked
  // too.
  Exec.Add("CREATE USER XDS_BOB PASSWORD '" + secret + "' USING PLUGIN NO_SUCH_PLUGIN", stStatement);
  EXPECT_FALSE(Exec.ExecuteScript());
  EXPECT_TRUE(Contains(Log, "< Skipping statement >: CONNECT '" + Path + "' USER 'SYSDBA' PASSWORD '*******'"));
  EXPECT_TRUE(Contains(Log, "< Exec SQL >: CREATE USER XDS_BOB PASSWORD '*******' USING PLUGIN NO_SUCH_PLUGIN"));
  EXPECT_EQ(Errors.size(), 1u);
  // The texts themselves keep it: the checks below look where it could leak.
  EXPECT_NE(Exec.GetStatements(1)->Text.Text().find(secret), std::string::npos);
  // Searching for 3vZ8q, the secret without its first two characters, also finds a text that was
  // masked in part.
  ExpectNeverShown(secret.substr(2));
  ExpectPasswordNeverLogged();
}

// Handlers that free what the run works on: the run goes on without it.
TEST_F(FirebirdExec, HandlersThatClearTheListWhileAStatementRuns) {
  CreateDb();
  test::FirebirdDir::Execute(Path, {"CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, S VARCHAR(10))"});
  struct Case {
    const char* What;
    // Installs the case's handler and adds its statements. It has to run after SetUp, which would
    // put the usual log and error handlers back.
    std::function<void()> Arm;
  };
  const Case cases[] = {
      {"log handler during DDL",
       [this] {
         // The caption is logged before the statement runs, so the list is emptied while the
         // CREATE TABLE is still to be sent; X1 must not appear.
         Exec.OnLogNextLine = [this](TObject*, const std::string& t) {
           if (t.rfind("< Exec SQL >", 0) == 0) Exec.Clear();
         };
         Exec.Add("CREATE TABLE X1 (A INTEGER)", stStatement, "X1", dboTable, odbCreate);
       }},
      {"parameter handler during DML",
       [this] {
         // Called while the parameter is being given its value, so the insert's own statement is
         // freed before it is executed; T stays empty.
         Exec.OnGetParamValue = [this](TObject*, db::TParam* p) {
           p->SetAsString("v");
           Exec.Clear();
         };
         Exec.Add("INSERT INTO T (ID, S) VALUES (1, :S)", stInsert, "T", dboTable, odbInsert);
       }},
      {"error handler while the undone statements are reported",
       [this] {
         Exec.DatabaseType = dbDB2;  // no savepoints: a failure undoes the earlier ones
         Exec.OnErrorMessage = [this](TObject*, const std::string& t) {
           Errors.push_back(t);
           // The fourth insert repeats the key 1 and undoes the three before it. Reporting them
           // calls this handler, which deletes entry 1 while further reports are still to come.
           if (t.rfind("Rolled back", 0) == 0) Exec.Delete(1);
         };
         for (int id : {1, 2, 3, 1})
           Exec.Add("INSERT INTO T (ID) VALUES (" + std::to_string(id) + ")", stInsert, "T", dboTable, odbInsert);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    Exec.Clear();
    SetUp();
    Errors.clear();
    c.Arm();
    EXPECT_FALSE(Exec.ExecuteScript());
    EXPECT_FALSE(Conn.GetConnected());
    // SetUp does not reset this handler, and the next case would otherwise still have it.
    Exec.OnGetParamValue = nullptr;
  }
  EXPECT_EQ(Rows("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'X1'"), std::vector<std::string>{"0"});
  // The second case adds no row because its insert was not run, the third because the failure
  // rolled back the earlier inserts.
  EXPECT_EQ(Rows("SELECT COUNT(*) FROM T"), std::vector<std::string>{"0"});
}

}  // namespace
}  // namespace xds
