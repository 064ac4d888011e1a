// The host program on the private MariaDB and PostgreSQL servers, run as a
// process: `xds data` with the password given in the environment instead of
// the connection string (the rows are written, applied and then equal, the
// password never shown); `xds exec` and `xds compare` between two MariaDB
// databases, applied and compared again; a broken MySQL script runs nothing;
// a MySQL script as master of a live MariaDB target.
#include <gtest/gtest.h>

#include <map>
#include <fstream>
#include <memory>
#include <string>

#include "core/connection/xdsDBEngine.h"
#include "tests/extract/DataRig.h"
#include "tests/fixtures/DdlFixture.h"
#include "tests/fixtures/OdbcServers.h"
#include "tests/fixtures/TempDir.h"
#include "tests/tools/HostRun.h"

namespace xds {
namespace {

using test::HostResult;
using test::Has;
using test::Joined;
using test::OdbcServer;
using test::RunHost;

// The connection string without its PWD part.
std::string WithoutPassword(const std::string& CS) {
  // Cuts from "PWD=" through the semicolon that ends it: "A=1;PWD=x;B=2" becomes "A=1;B=2", and
  // "A=1;PWD=x" becomes "A=1;". The search is case-sensitive, and a string without the part comes
  // back unchanged.
  const size_t at = CS.find("PWD=");
  if (at == std::string::npos) return CS;
  const size_t end = CS.find(';', at);
  return CS.substr(0, at) + (end == std::string::npos ? std::string() : CS.substr(end + 1));
}

// Makes xh_t equal to xh_m in three runs: the first writes the statements, the second applies them
// and the third finds nothing to do. A failed ASSERT leaves just this function, so the tests call
// it as their last step.
void RowsConvergeWithThePasswordFromTheEnvironment(OdbcServer Server, const std::string& CS) {
  TXDSConnection c;
  const TDatabaseType kind = Server == OdbcServer::MySQL ? dbMySQL : dbPostgreSQL;
  c.SetDatabaseType(kind);
  c.SetConnectionType(cnADO);
  c.GetConnectionOptions()->ConnectionString = CS;
  c.SetConnected(true);
  ASSERT_TRUE(c.GetConnected());
  test::Db d{&c};
  // Tables left by a run that stopped early are dropped first, so that CREATE TABLE does not fail
  // on them.
  for (const char* t : {"xh_m", "xh_t"}) {
    d.Exec(std::string("DROP TABLE IF EXISTS ") + t);
    d.Exec(std::string("CREATE TABLE ") + t + " (id INTEGER NOT NULL PRIMARY KEY, name VARCHAR(20))");
  }
  // Id 1 is missing in xh_t, id 2 has another name there and id 3 is one too many, so the
  // comparison has one row each to insert, update and delete.
  d.Exec("INSERT INTO xh_m VALUES (1, 'one'), (2, 'two')");
  d.Exec("INSERT INTO xh_t VALUES (2, 'zwei'), (3, 'drei')");
  // The test's own session is closed while the program works on the tables, and opened again for
  // the last read.
  c.SetConnected(false);

  const std::string password = test::ServerSetting(Server, "PASSWORD");
  // Both sides are the same database, told apart by --table and --target-table. The string has no
  // password, so the program has to take it from XDS_PASSWORD.
  const std::string db = std::string("odbc:") + (kind == dbMySQL ? "mysql:" : "pgsql:") + WithoutPassword(CS);
  const std::map<std::string, std::string> env = {{"XDS_PASSWORD", password}};
  const std::vector<std::string> args = {"data", db, db, "--table", "xh_m", "--target-table", "xh_t", "--key", "id"};
  HostResult r = RunHost(args, env);
  EXPECT_EQ(r.Status, 1) << Joined(r);
  EXPECT_NE(r.Out.find("DELETE FROM"), std::string::npos) << r.Out;
  // The first run wrote its statements without running them, so this one meets the same rows and
  // ends with 1 again.
  std::vector<std::string> apply = args;
  apply.push_back("--apply");
  r = RunHost(apply, env);
  EXPECT_EQ(r.Status, 1) << Joined(r);
  EXPECT_EQ(r.Err.find(password), std::string::npos) << r.Err;
  // The words of the first run, without --apply: the rows are equal now, so the status drops from
  // 1 to 0.
  r = RunHost(args, env);
  EXPECT_EQ(r.Status, 0) << Joined(r);
  EXPECT_TRUE(r.Out.empty()) << r.Out;

  c.SetConnected(true);
  EXPECT_EQ(d.Read("SELECT id, name FROM xh_t ORDER BY id"), (test::Rows{{"1", "one"}, {"2", "two"}}));
  for (const char* t : {"xh_m", "xh_t"}) d.Exec(std::string("DROP TABLE ") + t);
}

TEST(HostOdbc, MariaDBRowsConverge) {
  XDS_REQUIRE_ODBC_SERVER(OdbcServer::MySQL, cs);
  RowsConvergeWithThePasswordFromTheEnvironment(OdbcServer::MySQL, cs);
}

TEST(HostOdbc, PostgreSQLRowsConverge) {
  XDS_REQUIRE_ODBC_SERVER(OdbcServer::PostgreSQL, cs);
  RowsConvergeWithThePasswordFromTheEnvironment(OdbcServer::PostgreSQL, cs);
}

// The connection string with DATABASE=Name in place of its database.
std::string OfDatabase(const std::string& CS, const std::string& Name) {
  // Swaps the value and keeps what follows, semicolon included: "A=1;DATABASE=x;B=2" with the name
  // y gives "A=1;DATABASE=y;B=2". CS must hold a DATABASE= part for this to work.
  const size_t at = CS.find("DATABASE=");
  const size_t end = CS.find(';', at);
  return CS.substr(0, at) + "DATABASE=" + Name + (end == std::string::npos ? std::string() : CS.substr(end));
}

bool ConnectMariaDB(TXDSConnection& C, const std::string& CS) {
  // Kind, type and string have to be set before SetConnected opens the connection. The result
  // tells the caller whether it is open, for use in an ASSERT.
  C.SetDatabaseType(dbMySQL);
  C.SetConnectionType(cnADO);
  C.GetConnectionOptions()->ConnectionString = CS;
  C.SetConnected(true);
  return C.GetConnected();
}

TEST(HostOdbc, MariaDBDatabasesConvergeAndABrokenScriptRunsNothing) {
  XDS_REQUIRE_ODBC_SERVER(OdbcServer::MySQL, cs);
  test::TempDir dir;
  // Writes a script into the temporary directory and returns its path. The unnamed stream closes
  // at the end of its statement, so the text is complete before the program is started with the
  // path.
  auto file = [&](const std::string& Name, const std::string& Text) {
    std::ofstream(dir.File(Name)) << Text;
    return dir.File(Name);
  };
  // The two test databases are made from a session on the database that cs names, as they need not
  // exist before.
  const std::string server = "odbc:mysql:" + cs;
  const std::string master = "odbc:mysql:" + OfDatabase(cs, "xh_master");
  const std::string target = "odbc:mysql:" + OfDatabase(cs, "xh_target");
  HostResult r = RunHost({"exec", "-q", server,
                          file("make.sql", "DROP DATABASE IF EXISTS xh_master;\nCREATE DATABASE xh_master;\n"
                                           "DROP DATABASE IF EXISTS xh_target;\nCREATE DATABASE xh_target;\n")});
  ASSERT_EQ(r.Status, 0) << Joined(r);
  // customer comes first because the foreign key of orders refers to it. The target below has no
  // orders table, index or view, so the update has to add them.
  r = RunHost({"exec", "-q", master,
               file("m.sql", "CREATE TABLE customer (id INT NOT NULL PRIMARY KEY, name VARCHAR(60) NOT NULL,\n"
                             "  email VARCHAR(80));\n"
                             "CREATE TABLE orders (id INT NOT NULL PRIMARY KEY, customer_id INT NOT NULL,\n"
                             "  CONSTRAINT fk_orders_customer FOREIGN KEY (customer_id) REFERENCES customer (id));\n"
                             "CREATE INDEX ix_customer_name ON customer (name);\n"
                             "CREATE VIEW v_customer AS SELECT id, name, email FROM customer;\n")});
  ASSERT_EQ(r.Status, 0) << Joined(r);
  // Here name is shorter and may be NULL, email is missing, and fax and legacy are not in the
  // master. The two rows have to survive the update.
  r = RunHost({"exec", "-q", target,
               file("t.sql", "CREATE TABLE customer (id INT NOT NULL PRIMARY KEY, name VARCHAR(40), fax INT);\n"
                             "CREATE TABLE legacy (id INT);\n"
                             "INSERT INTO customer VALUES (1, 'Ada', NULL), (2, 'Charles', 7);\n")});
  ASSERT_EQ(r.Status, 0) << Joined(r);

  // The first statement is valid. exec loads the whole file before it runs anything, so the error
  // in the second keeps ok_one from being created.
  r = RunHost({"exec", target, file("broken.sql", "CREATE TABLE ok_one (id INT);\nCREATE TABLE (;\n")});
  EXPECT_EQ(r.Status, 2) << Joined(r);
  EXPECT_NE(r.Err.find("nothing run: the script could not be read"), std::string::npos) << r.Err;

  r = RunHost({"compare", master, target});
  ASSERT_EQ(r.Status, 1) << Joined(r);
  EXPECT_NE(r.Out.find("CREATE TABLE `orders`"), std::string::npos) << r.Out;
  // The run before just wrote the script; this one applies it, and its status 1 also says that the
  // script ran without an error.
  r = RunHost({"compare", "-q", "--apply", master, target});
  ASSERT_EQ(r.Status, 1) << Joined(r);
  r = RunHost({"compare", master, target});
  EXPECT_EQ(r.Status, 0) << Joined(r);
  EXPECT_TRUE(r.Out.empty()) << r.Out;

  TXDSConnection c;
  // This session is on the database of cs, so the queries below name xh_target themselves.
  ASSERT_TRUE(ConnectMariaDB(c, cs));
  test::Db d{&c};
  EXPECT_EQ(d.Read("SELECT id, name FROM xh_target.customer ORDER BY id"), (test::Rows{{"1", "Ada"}, {"2", "Charles"}}));
  EXPECT_EQ(d.Read("SELECT COUNT(*) FROM information_schema.TABLES WHERE TABLE_SCHEMA = 'xh_target' AND TABLE_NAME "
                   "IN ('legacy', 'ok_one')"),
            (test::Rows{{"0"}}));
  // A failed EXPECT still gets here but a failed ASSERT does not; the DROP statements of make.sql
  // clear what such a run leaves.
  d.Exec("DROP DATABASE xh_master");
  d.Exec("DROP DATABASE xh_target");
}

// A MySQL script as master, applied to a live MariaDB database that holds
// rows: a second comparison writes nothing.
TEST(HostOdbc, AMySQLScriptMasterConvergesOnMariaDB) {
  XDS_REQUIRE_ODBC_SERVER(OdbcServer::MySQL, cs);
  test::TempDir dir;
  const test::DdlCase ddl = test::LoadDdlFixture("table/mysql_script_master.sql");
  const std::string script = dir.File("master.sql");
  {
    // The inner block closes the file before the program reads it. The fixture gives a list of
    // statements, so each gets a ';' here to make one script of them.
    std::ofstream out(script, std::ios::binary);
    for (const std::string& s : ddl.Master) out << s << ";\n";
  }
  TXDSConnection c;
  ASSERT_TRUE(ConnectMariaDB(c, cs));
  test::Db d{&c};
  d.Exec("DROP DATABASE IF EXISTS xh_script_target");
  // Character set and collation are written out so that the comparison does not depend on the
  // server's defaults.
  d.Exec("CREATE DATABASE xh_script_target CHARACTER SET utf8mb4 COLLATE utf8mb4_general_ci");
  // Sets the database for the fixture's statements. It holds for this session, so c has to stay
  // connected until they have run.
  d.Exec("USE xh_script_target");
  for (const std::string& s : ddl.Target) d.Exec(s);
  const std::string target = "odbc:mysql:" + OfDatabase(cs, "xh_script_target");

  // A .sql file does not tell its dialect, and compare takes Firebird when --master-kind is
  // missing, so both runs have to give it.
  HostResult r = RunHost({"compare", "-q", "--master-kind", "mysql", "--apply", script, target});
  ASSERT_EQ(r.Status, 1) << Joined(r);
  r = RunHost({"compare", "--master-kind", "mysql", script, target});
  EXPECT_EQ(r.Status, 0) << Joined(r);
  EXPECT_TRUE(r.Out.empty()) << r.Out;
  // Equal structures are not enough: the rows have to be in the table after the update.
  EXPECT_EQ(d.Read("SELECT id, code FROM xh_script_target.customers ORDER BY id"),
            (test::Rows{{"1", "a"}, {"2", "b"}}));
  d.Exec("DROP DATABASE xh_script_target");
}

}  // namespace
}  // namespace xds
