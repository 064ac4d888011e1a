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

namespace {

// A back end whose database object fails to reconnect.
class TFailingDatabase : public TXDSDatabase {
 public:
  using TXDSDatabase::TXDSDatabase;
  void ReConnect(const std::string&) override { throw rtl::Exception("the server went away"); }
};
class TFailingDriver : public TXDSAbstractConnection {
 public:
  TFailingDriver() { ConnectionType = cnZEOS; }
  TXDSDatabase* CreateDatabaseObject(rtl::TComponent* AOwner) override { return new TFailingDatabase(AOwner); }
};

}  // namespace

// A back end that cannot be chosen leaves a connected connection working;
// a query that outlives its connection is unlinked, not left dangling.
TEST(ADOConnectionLifecycle, FailedBackEndSwitchAndFreedConnection) {
  XDS_REQUIRE_ODBC_SERVER(OdbcServer::MySQL, cs);
  auto conn = std::make_unique<TXDSConnection>();
  conn->SetConnectionType(cnADO);
  conn->SetDatabaseType(dbMySQL);
  conn->GetConnectionOptions()->ConnectionString = cs;
  conn->SetConnected(true);
  ASSERT_TRUE(conn->GetConnected());
  TXDSDatabase* db = conn->GetDatabase();
  EXPECT_THROW(conn->SetConnectionType(cnFIB), rtl::Exception);
  EXPECT_EQ(conn->GetConnectionType(), cnADO);
  EXPECT_NE(conn->GetDriver(), nullptr);
  EXPECT_EQ(conn->GetDatabase(), db);
  EXPECT_TRUE(conn->GetConnected());
  conn->SetConnectionType(cnADO);  // the current type: nothing
  EXPECT_TRUE(conn->GetConnected());
  EXPECT_EQ(Column(*conn, "select 7"), std::vector<std::string>{"7"});

  std::unique_ptr<TXDSQuery> q(conn->CreateQuery(nullptr));
  q->GetSQL()->SetText("select 1");
  conn.reset();
  EXPECT_EQ(q->Connection, nullptr);
  EXPECT_EQ(q->GetDatabase(), nullptr);
  EXPECT_THROW(q->Open(), std::exception);
}

TEST(ADOConnectionLifecycle, ReConnectReportsItsFailure) {
  std::unique_ptr<TXDSAbstractConnection> driver = std::make_unique<TFailingDriver>();
  RegisterConnection("XDS_TEST_FAILING", driver);  // taken by the registry
  TXDSConnection conn;
  std::vector<std::string> errors;
  conn.OnErrorMessage = [&](TObject*, const std::string& t) { errors.push_back(t); };
  conn.SetConnectionType(cnZEOS);
  EXPECT_NO_THROW(conn.ReConnect("UTF8"));
  EXPECT_EQ(errors, std::vector<std::string>{"the server went away"});
}

// Results read block by block: values stay right across blocks, for long
// values read piece by piece and for values longer than the driver's column
// size; another statement on the connection in the middle does not disturb
// the stream; First runs the statement again; a failed statement leaves
// the connection usable.
TEST(ADOStreaming, BlocksLongValuesAndNestedStatements) {
  for (OdbcServer s : {OdbcServer::MySQL, OdbcServer::PostgreSQL}) {
    XDS_REQUIRE_ODBC_SERVER(s, cs);
    const bool pg = s == OdbcServer::PostgreSQL;
    SCOPED_TRACE(pg ? "PostgreSQL" : "MariaDB");
    TXDSConnection conn;
    conn.SetConnectionType(cnADO);
    conn.SetDatabaseType(pg ? dbPostgreSQL : dbMySQL);
    conn.GetConnectionOptions()->ConnectionString = cs;
    conn.OnErrorMessage = [](TObject*, const std::string& t) { ADD_FAILURE() << t; };
    conn.SetConnected(true);
    ASSERT_TRUE(conn.GetConnected());
    RunSql(conn, "drop table if exists xds_stream");
    RunSql(conn, pg ? "create table xds_stream (id int, v varchar, t text)"
                    : "create table xds_stream (id int, v varchar(5000), t longtext)");
    const int rows = 2500;
    auto value = [](int i) { return std::string(i % 97 == 0 ? 3000 : i % 50, static_cast<char>('a' + i % 26)) + "\xc3\xa9"; };
    // The same values made by the server: value(g) for v, value(g + 1) for t.
    auto expr = [pg](const std::string& g) {
      std::string len = "case when (" + g + ") % 97 = 0 then 3000 else (" + g + ") % 50 end";
      return pg ? "repeat(chr(97 + (" + g + ") % 26), " + len + ") || chr(233)"
                : "concat(repeat(char(97 + (" + g + ") % 26), " + len + "), _utf8mb4 x'C3A9')";
    };
    RunSql(conn, "insert into xds_stream (id, v, t) select g, " + expr("g") + ", " + expr("g + 1") +
                     (pg ? " from generate_series(0, " + std::to_string(rows - 1) + ") g"
                         : " from (select seq as g from seq_0_to_" + std::to_string(rows - 1) + ") s"));
    std::unique_ptr<TXDSQuery> q(conn.CreateQuery(nullptr));
    q->GetSQL()->SetText("select id, v, t from xds_stream order by id");
    q->Open();
    int n = 0;
    for (; !q->GetEof(); q->Next(), ++n) {
      ASSERT_EQ(q->FieldByName("id")->AsInteger(), n);
      ASSERT_EQ(q->FieldByName("v")->AsString(), value(n)) << n;
      ASSERT_EQ(q->FieldByName("t")->AsString(), value(n + 1)) << n;
      if (n == rows / 2) {
        RunSql(conn, "insert into xds_stream (id) values (-1)");
        EXPECT_EQ(Column(conn, "select count(*) from xds_stream"), std::vector<std::string>{std::to_string(rows + 1)});
      }
    }
    EXPECT_EQ(n, rows);
    q->First();  // runs again: now with the row added in the middle
    ASSERT_FALSE(q->GetEof());
    EXPECT_EQ(q->FieldByName("id")->AsInteger(), -1);
    q->Close();
    // A failed statement outside a transaction leaves the connection usable.
    EXPECT_THROW(Column(conn, "select * from xds_no_such_table"), std::exception);
    EXPECT_EQ(Column(conn, "select 5"), std::vector<std::string>{"5"});
    RunSql(conn, "drop table xds_stream");
  }
}
