// The script executor's promises that rest on the ADO back end's driver
// settings, on both servers: a failed DML statement undoes only itself.
#include <gtest/gtest.h>

#include <memory>

#include "core/connection/xdsDB_ADO.h"
#include "core/xdsSQL_Exec.h"
#include "tests/fixtures/OdbcServers.h"

using namespace xds;
using xds::test::OdbcServer;

namespace {

void RunSql(TXDSConnection& C, const std::string& Sql) {
  std::unique_ptr<TXDSQuery> q(C.CreateQuery(nullptr));
  q->GetSQL()->SetText(Sql);
  q->ExecSQL();
}

std::vector<std::string> Column(TXDSConnection& C, const std::string& Sql) {
  std::unique_ptr<TXDSQuery> q(C.CreateQuery(nullptr));
  q->GetSQL()->SetText(Sql);
  q->Open();
  std::vector<std::string> r;
  for (; !q->GetEof(); q->Next()) r.push_back(q->GetFields()->Fields(0)->AsString());
  return r;
}

}  // namespace

// A statement the server's parser refuses, between two good ones inside one
// transaction: the driver must not undo the statements before it.
TEST(ADOExecutor, BadSyntaxBetweenTwoInsertsKeepsBoth) {
  for (OdbcServer s : {OdbcServer::PostgreSQL, OdbcServer::MySQL}) {
    XDS_REQUIRE_ODBC_SERVER(s, cs);
    TDatabaseType kind = s == OdbcServer::MySQL ? dbMySQL : dbPostgreSQL;
    SCOPED_TRACE(kind == dbMySQL ? "MariaDB" : "PostgreSQL");
    TXDSConnection conn;
    conn.SetConnectionType(cnADO);
    conn.SetDatabaseType(kind);
    conn.GetConnectionOptions()->ConnectionString = cs;
    std::vector<std::string> errors;
    conn.OnErrorMessage = [&](TObject*, const std::string& t) { errors.push_back(t); };
    conn.SetConnected(true);
    ASSERT_TRUE(conn.GetConnected());
    errors.clear();
    RunSql(conn, "drop table if exists xds_sp_rows");
    RunSql(conn, "create table xds_sp_rows (id int)");
    TSQLExec exec;
    exec.DatabaseType = kind;
    exec.SetXDSConnection(&conn);
    exec.OnErrorMessage = [&](TObject*, const std::string& t) { errors.push_back(t); };
    exec.Add("INSERT INTO xds_sp_rows (id) VALUES (1)", stInsert);
    exec.Add("INSERT INTO xds_sp_rows (id) VALUES (2", stInsert);  // refused by the parser
    exec.Add("INSERT INTO xds_sp_rows (id) VALUES (3)", stInsert);
    EXPECT_FALSE(exec.ExecuteScript());
    EXPECT_EQ(exec.Errors, 1);
    ASSERT_EQ(errors.size(), 1u) << errors.back();
    EXPECT_NE(errors[0].find("syntax"), std::string::npos) << errors[0];
    if (conn.InTransaction()) conn.Commit();
    EXPECT_EQ(Column(conn, "select id from xds_sp_rows order by id"), (std::vector<std::string>{"1", "3"}));
    RunSql(conn, "drop table xds_sp_rows");
  }
}
