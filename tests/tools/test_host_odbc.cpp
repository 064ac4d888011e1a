// `xds data` on the private MariaDB and PostgreSQL servers, run as a process
// with the password given in the environment instead of the connection
// string: the rows are written, applied and then equal, and the password is
// never shown.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "core/connection/xdsDBEngine.h"
#include "tests/extract/DataRig.h"
#include "tests/fixtures/OdbcServers.h"
#include "tests/tools/HostRun.h"

namespace xds {
namespace {

using test::HostResult;
using test::OdbcServer;
using test::RunHost;

std::string Joined(const HostResult& R) {
  return "status " + std::to_string(R.Status) + "\n--- stdout\n" + R.Out + "--- stderr\n" + R.Err;
}

// The connection string without its PWD part.
std::string WithoutPassword(const std::string& CS) {
  const size_t at = CS.find("PWD=");
  if (at == std::string::npos) return CS;
  const size_t end = CS.find(';', at);
  return CS.substr(0, at) + (end == std::string::npos ? std::string() : CS.substr(end + 1));
}

void RowsConvergeWithThePasswordFromTheEnvironment(OdbcServer Server, const std::string& CS) {
  TXDSConnection c;
  const TDatabaseType kind = Server == OdbcServer::MySQL ? dbMySQL : dbPostgreSQL;
  c.SetDatabaseType(kind);
  c.SetConnectionType(cnADO);
  c.GetConnectionOptions()->ConnectionString = CS;
  c.SetConnected(true);
  ASSERT_TRUE(c.GetConnected());
  test::Db d{&c};
  for (const char* t : {"xh_m", "xh_t"}) {
    d.Exec(std::string("DROP TABLE IF EXISTS ") + t);
    d.Exec(std::string("CREATE TABLE ") + t + " (id INTEGER NOT NULL PRIMARY KEY, name VARCHAR(20))");
  }
  d.Exec("INSERT INTO xh_m VALUES (1, 'one'), (2, 'two')");
  d.Exec("INSERT INTO xh_t VALUES (2, 'zwei'), (3, 'drei')");
  c.SetConnected(false);

  const std::string password = test::ServerSetting(Server, "PASSWORD");
  const std::string db = std::string("odbc:") + (kind == dbMySQL ? "mysql:" : "pgsql:") + WithoutPassword(CS);
  const std::map<std::string, std::string> env = {{"XDS_PASSWORD", password}};
  const std::vector<std::string> args = {"data", db, db, "--table", "xh_m", "--target-table", "xh_t", "--key", "id"};
  HostResult r = RunHost(args, env);
  EXPECT_EQ(r.Status, 1) << Joined(r);
  EXPECT_NE(r.Out.find("DELETE FROM"), std::string::npos) << r.Out;
  std::vector<std::string> apply = args;
  apply.push_back("--apply");
  r = RunHost(apply, env);
  EXPECT_EQ(r.Status, 1) << Joined(r);
  EXPECT_EQ(r.Err.find("PWD=" + password), std::string::npos) << r.Err;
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

}  // namespace
}  // namespace xds
