// The script executor on the private MariaDB and PostgreSQL servers through
// the ODBC back end: DDL and DML runs, a failed DML statement among good
// ones, break on error, parameters and BLOB values from a BLOB file.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/connection/xdsDB_ADO.h"
#include "core/xdsSQL_Exec.h"
#include "tests/fixtures/OdbcServers.h"

namespace xds {
namespace {

using test::OdbcServer;

struct Server {
  const char* Name;
  OdbcServer Which;
  TDatabaseType Kind;
  const char* BlobType;
};

const Server kServers[] = {{"MariaDB", OdbcServer::MySQL, dbMySQL, "LONGBLOB"},
                           {"PostgreSQL", OdbcServer::PostgreSQL, dbPostgreSQL, "BYTEA"}};

class OdbcExec {
 public:
  OdbcExec(const Server& S, const std::string& ConnectionString, const std::string& Password = "")
      : Srv(S), CS(ConnectionString) {
    Conn.SetConnectionType(cnADO);
    Conn.SetDatabaseType(S.Kind);
    Conn.GetConnectionOptions()->ConnectionString = CS;
    Conn.OnLogNextLine = [this](TObject*, const std::string& t) { Log.push_back(t); };
    Conn.OnErrorMessage = [this](TObject*, const std::string& t) { ConnErrors.push_back(t); };
    Exec.DatabaseType = S.Kind;
    Exec.GetConnectionOptions()->ConnectionString = CS;
    Exec.GetConnectionOptions()->Password = Password.empty() ? test::ServerSetting(S.Which, "PASSWORD") : Password;
    Exec.SetXDSConnection(&Conn);
    Exec.OnErrorMessage = [this](TObject*, const std::string& t) { Errors.push_back(t); };
    Exec.OnLogNextLine = [this](TObject*, const std::string& t) { Log.push_back(t); };
  }

  // Runs statements on a connection of its own; the first column of the last.
  std::vector<std::string> Query(const std::vector<std::string>& Setup, const std::string& Select = "") {
    TXDSConnection c;
    c.SetConnectionType(cnADO);
    c.SetDatabaseType(Srv.Kind);
    c.GetConnectionOptions()->ConnectionString = CS;
    c.OnErrorMessage = [](TObject*, const std::string&) {};
    c.SetConnected(true);
    EXPECT_TRUE(c.GetConnected());
    std::unique_ptr<TXDSQuery> q(c.CreateQuery(nullptr));
    for (const std::string& s : Setup) {
      q->GetSQL()->SetText(s);
      q->ExecSQL();
    }
    std::vector<std::string> r;
    if (Select.empty()) return r;
    q->GetSQL()->SetText(Select);
    q->Open();
    for (; !q->GetEof(); q->Next())
      r.push_back(q->GetFields()->Fields(0)->IsNull() ? "<null>" : q->GetFields()->Fields(0)->AsBytes());
    q->Close();
    return r;
  }

  // Nothing logged or reported holds the password (Password as given, or
  // the options' password).
  void ExpectPasswordNeverLogged(const std::string& Password = "") {
    const std::string pwd = Password.empty() ? Exec.GetConnectionOptions()->Password : Password;
    for (const auto* lines : {&Log, &Errors, &ConnErrors})
      for (const std::string& l : *lines) EXPECT_EQ(l.find(pwd), std::string::npos) << l;
    for (int i = 0; i < Exec.GetStatementsCount(); ++i)
      EXPECT_EQ(Exec.GetStatements(i)->ErrMsg.find(pwd), std::string::npos) << Exec.GetStatements(i)->ErrMsg;
  }

  const Server& Srv;
  std::string CS;
  TXDSConnection Conn;
  TSQLExec Exec;
  std::vector<std::string> Errors, Log, ConnErrors;
};

// An account of its own, made and dropped through the test account, whose
// password appears nowhere else (the test account's password is its user
// name, so a leak of it could not be told from the name).
class PrivateAccount {
 public:
  static constexpr const char* Password = "Hq4Tz9Wm2K";

  PrivateAccount(const Server& S, OdbcExec& Admin) : Srv(S), Admin(Admin) {
    Drop();
    if (S.Kind == dbMySQL)
      Admin.Query({"CREATE USER 'xds_exec_pw'@'%' IDENTIFIED BY '" + std::string(Password) + "'",
                   "GRANT ALL PRIVILEGES ON `" + test::ServerSetting(S.Which, "DATABASE") +
                       "`.* TO 'xds_exec_pw'@'%'"});
    else
      Admin.Query({"CREATE ROLE xds_exec_pw LOGIN PASSWORD '" + std::string(Password) + "'",
                   "GRANT CREATE, USAGE ON SCHEMA public TO xds_exec_pw"});
  }
  ~PrivateAccount() { Drop(); }

  std::string ConnectionString() const {
    const std::string& cs = Admin.CS;
    return cs.substr(0, cs.find(";UID=")) + ";UID=xds_exec_pw;PWD=" + Password;
  }

 private:
  void Drop() {
    if (Srv.Kind == dbMySQL)
      Admin.Query({"DROP USER IF EXISTS 'xds_exec_pw'@'%'"});
    else
      Admin.Query({"DO $$BEGIN IF EXISTS (SELECT 1 FROM pg_roles WHERE rolname = 'xds_exec_pw') THEN "
                   "EXECUTE 'DROP OWNED BY xds_exec_pw'; END IF; END$$",
                   "DROP ROLE IF EXISTS xds_exec_pw"});
  }
  const Server& Srv;
  OdbcExec& Admin;
};

// Runs Body (server, executor fixture) for each server; an absent server is
// skipped (a failure when CI=true).
template <class F>
void ForEachServer(F Body) {
  test::ForEachOdbcServer(kServers, [&](const Server& s, const std::string& cs) {
    OdbcExec x(s, cs);
    Body(s, x);
  });
}

TEST(OdbcExecRuns, FailedDMLInTheMiddleOfFiveLeavesTheOtherFour) {
  ForEachServer([&](const Server& s, OdbcExec& admin) {
    admin.Query({"DROP TABLE IF EXISTS xe_dml"});
    PrivateAccount account(s, admin);
    OdbcExec x(s, account.ConnectionString(), PrivateAccount::Password);
    // A CONNECT whose database name is the whole connection string: logged masked.
    x.Exec.GetConnectionOptions()->DatabaseName = x.CS;
    x.Exec.Add("CONNECT", stConnect);
    x.Exec.Add("CREATE TABLE xe_dml (id INTEGER NOT NULL PRIMARY KEY, name VARCHAR(20))", stStatement, "xe_dml",
               dboTable, odbCreate);
    for (int id : {1, 2, 1, 4, 5})
      x.Exec.Add("INSERT INTO xe_dml (id, name) VALUES (" + std::to_string(id) + ", 'n')", stInsert, "xe_dml",
                 dboTable, odbInsert);
    x.Exec.Add("UPDATE xe_dml SET name = :newname WHERE id = 5", stUpdate, "xe_dml", dboTable, odbUpdate);
    x.Exec.OnGetParamValue = [](TObject*, db::TParam* p) {
      if (p->Name == "newname") p->SetAsString("five");
    };
    EXPECT_FALSE(x.Exec.ExecuteScript());
    EXPECT_EQ(x.Exec.Errors, 1);
    ASSERT_EQ(x.Errors.size(), 1u);
    EXPECT_EQ(x.Errors[0].find("xe_dml: insert"), std::string::npos) << x.Errors[0];  // the server's text alone
    EXPECT_FALSE(x.Exec.GetStatements(4)->ErrMsg.empty());
    bool masked = false;
    for (const std::string& l : x.Log) masked = masked || (l.rfind("Connect: \"", 0) == 0 && l.find("*******") != std::string::npos);
    EXPECT_TRUE(masked);
    EXPECT_FALSE(x.Conn.GetConnected());
    EXPECT_EQ(x.Query({}, "SELECT CONCAT(CAST(id AS CHAR(3)), name) FROM xe_dml ORDER BY id").size(), 4u);
    EXPECT_EQ(x.Query({}, "SELECT name FROM xe_dml WHERE id = 5"), std::vector<std::string>{"five"});
    x.ExpectPasswordNeverLogged();
    x.Query({"DROP TABLE xe_dml"});
  });
}

TEST(OdbcExecRuns, FailedDDLWithBreakOnErrorOffAndOn) {
  for (bool breakOnError : {false, true}) {
    SCOPED_TRACE(breakOnError ? "break on error" : "go on");
    ForEachServer([&](const Server& s, OdbcExec& x) {
      x.Query({"DROP TABLE IF EXISTS xe_a", "DROP TABLE IF EXISTS xe_b", "CREATE TABLE xe_a (x INTEGER)"});
      x.Exec.BreakOnError = breakOnError;
      x.Exec.Add("INSERT INTO xe_a (x) VALUES (1)", stInsert);
      x.Exec.Add("CREATE TABLE xe_a (x INTEGER)", stStatement, "xe_a", dboTable, odbCreate);  // exists
      x.Exec.Add("CREATE TABLE xe_b (x INTEGER)", stStatement, "xe_b", dboTable, odbCreate);
      x.Conn.SetConnected(true);  // connected before: stays connected
      EXPECT_FALSE(x.Exec.ExecuteScript());
      EXPECT_TRUE(x.Conn.GetConnected());
      x.Conn.SetConnected(false);
      EXPECT_EQ(x.Exec.Errors, 1);
      ASSERT_EQ(x.Errors.size(), 1u);
      EXPECT_EQ(x.Errors[0].find("xe_a: create"), std::string::npos) << x.Errors[0];  // the server's text alone
      // The insert before the failed DDL statement stays.
      EXPECT_EQ(x.Query({}, "SELECT x FROM xe_a"), std::vector<std::string>{"1"});
      std::vector<std::string> b =
          x.Query({}, "SELECT COUNT(*) FROM information_schema.tables WHERE table_name = 'xe_b'");
      EXPECT_EQ(b, std::vector<std::string>{breakOnError ? "0" : "1"});
      x.Query({"DROP TABLE IF EXISTS xe_a", "DROP TABLE IF EXISTS xe_b"});
    });
  }
}

TEST(OdbcExecRuns, BlobValuesFromTheBlobFile) {
  ForEachServer([&](const Server& s, OdbcExec& x) {
    test::TempDir dir;
    std::string first;
    for (int i = 0; i < 2000; ++i) first += static_cast<char>((i * 13) & 0xFF);
    std::string second = "second";
    rtl::TMemoryStream lob;
    lob.WriteString(first);
    lob.WriteString(second);
    lob.SaveToFile(dir.File("d.LOB"));
    x.Query({"DROP TABLE IF EXISTS xe_blob", std::string("CREATE TABLE xe_blob (id INTEGER, data ") + s.BlobType + ")"});
    x.Exec.ScriptFileName = dir.File("d.sql");
    x.Exec.Add("SET BLOBFILE 'd.LOB'", stSetBlobFile, "d.LOB");
    x.Exec.Add("INSERT INTO xe_blob (id, data) VALUES (1, :h00000000_000007D0)", stInsert);
    x.Exec.Add("INSERT INTO xe_blob (id, data) VALUES (2, :h000007D0_00000006)", stInsert);
    EXPECT_TRUE(x.Exec.ExecuteScript()) << (x.Errors.empty() ? "" : x.Errors[0]);
    std::vector<std::string> rows = x.Query({}, "SELECT data FROM xe_blob ORDER BY id");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0], first);
    EXPECT_EQ(rows[1], second);
    x.Query({"DROP TABLE xe_blob"});
  });
}

// A trigger body of several statements is one statement to the executor, and
// the driver reads its results without failing.
TEST(OdbcExecRuns, MariaDBTriggerBodyOfSeveralStatements) {
  ForEachServer([&](const Server& s, OdbcExec& x) {
    if (s.Kind != dbMySQL) return;
    x.Query({"DROP TABLE IF EXISTS xe_trg", "CREATE TABLE xe_trg (id INTEGER, a INTEGER, b INTEGER)",
             "INSERT INTO xe_trg (id) VALUES (1)"});
    x.Exec.Add("CREATE TRIGGER xe_trg_bu BEFORE UPDATE ON xe_trg FOR EACH ROW\nBEGIN\n  SET NEW.a = 1;\n"
               "  IF NEW.id > 0 THEN SET NEW.b = 2; END IF;\nEND",
               stStatement, "xe_trg_bu", dboTrigger, odbCreate);
    x.Exec.Add("UPDATE xe_trg SET id = 2", stUpdate);
    EXPECT_TRUE(x.Exec.ExecuteScript()) << (x.Errors.empty() ? "" : x.Errors[0]);
    EXPECT_EQ(x.Query({}, "SELECT CONCAT(a, b) FROM xe_trg"), std::vector<std::string>{"12"});
    x.Query({"DROP TABLE xe_trg"});
  });
}

// Line breaks inside a literal are data: stored as they were written.
TEST(OdbcExecRuns, LineBreaksInsideLiteralsReachTheServerAsWritten) {
  ForEachServer([&](const Server&, OdbcExec& x) {
    x.Query({"DROP TABLE IF EXISTS xe_lb", "CREATE TABLE xe_lb (id INTEGER, s VARCHAR(40))"});
    x.Exec.Add("INSERT INTO xe_lb (id, s)\nVALUES (1, 'l1\nl2')", stInsert);
    x.Exec.Add("INSERT INTO xe_lb (id, s) VALUES (2, 'a\rb|c\r\nd')", stInsert);
    EXPECT_TRUE(x.Exec.ExecuteScript()) << (x.Errors.empty() ? "" : x.Errors[0]);
    EXPECT_EQ(x.Query({}, "SELECT s FROM xe_lb ORDER BY id"), (std::vector<std::string>{"l1\nl2", "a\rb|c\r\nd"}));
    x.Query({"DROP TABLE xe_lb"});
  });
}

// A server may quote the refused statement in its error: its password never
// shows there, nor in the caption.
TEST(OdbcExecRuns, PasswordsOfRefusedStatementsNeverShow) {
  const std::string secret = "Jw5nQ2x";  // in the statement texts alone
  ForEachServer([&](const Server& s, OdbcExec& x) {
    const std::string sql = s.Kind == dbMySQL ? "ALTER USER xds_nobody IDENTIFIED BY BY '" + secret + "'"
                                              : "ALTER ROLE xds_nobody WITH PASSWORD PASSWORD '" + secret + "'";
    x.Exec.Add(sql, stStatement);
    EXPECT_FALSE(x.Exec.ExecuteScript());
    ASSERT_EQ(x.Errors.size(), 1u);
    // MariaDB quotes the statement from where it stopped reading.
    if (s.Kind == dbMySQL) {
      EXPECT_NE(x.Errors[0].find("'*******'"), std::string::npos) << x.Errors[0];
    }
    bool logged = false;
    for (const std::string& l : x.Log) {
      logged = logged || l.rfind("< Exec SQL >: ALTER", 0) == 0;
      EXPECT_EQ(l.find(secret.substr(2)), std::string::npos) << l;
    }
    EXPECT_TRUE(logged);
    for (const std::string& e : x.Errors) EXPECT_EQ(e.find(secret.substr(2)), std::string::npos) << e;
    EXPECT_EQ(x.Exec.GetStatements(0)->ErrMsg.find(secret.substr(2)), std::string::npos);
  });
}

}  // namespace
}  // namespace xds
