// The ADO back end on the private MariaDB and PostgreSQL servers: MySQL
// through a given connection string, PostgreSQL through the provider string
// built from the options, transactions, parameters by position, literal
// round trips and the columns schema rowset.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "core/connection/xdsDB_ADO.h"
#include "platform/rtl/Text.h"
#include "tests/fixtures/OdbcServers.h"

using namespace xds;
using xds::test::OdbcServer;
using xds::test::ServerSetting;

namespace {

struct Conn {
  TXDSConnection C;
  std::vector<std::string> Log, Errors;
  Conn(TDatabaseType Kind) {
    C.OnLogNextLine = [this](TObject*, const std::string& t) { Log.push_back(t); };
    C.OnErrorMessage = [this](TObject*, const std::string& t) { Errors.push_back(t); };
    C.SetConnectionType(cnADO);
    C.SetDatabaseType(Kind);
  }
  std::unique_ptr<TXDSQuery> Query(const std::string& sql) {
    std::unique_ptr<TXDSQuery> q(C.CreateQuery(nullptr));
    q->GetSQL()->SetText(sql);
    return q;
  }
  void Exec(const std::string& sql) { Query(sql)->ExecSQL(); }
  std::string One(const std::string& sql) {
    auto q = Query(sql);
    q->Open();
    return q->GetFields()->Fields(0)->AsString();
  }
};

// PostgreSQL reached through the provider string built from the options; the
// driver takes the port from PGPORT, which that string has no part for.
void UsePgOptions(Conn& c) {
  setenv("PGPORT", ServerSetting(OdbcServer::PostgreSQL, "PORT").c_str(), 1);
  auto* o = c.C.GetConnectionOptions();
  o->HostName = ServerSetting(OdbcServer::PostgreSQL, "HOST");
  o->DatabaseName = ServerSetting(OdbcServer::PostgreSQL, "DATABASE");
  o->UserName = ServerSetting(OdbcServer::PostgreSQL, "USER");
  o->Password = ServerSetting(OdbcServer::PostgreSQL, "PASSWORD");
}

}  // namespace

// MySQL is reached through this back end: no "not supported" report on a
// working connection; the character set of the options goes to the driver,
// which refuses SET NAMES, and a SET the driver does not follow is not sent.
TEST(ADOMariaDB, MySQLThroughAGivenStringConnectsWithoutAReport) {
  XDS_REQUIRE_ODBC_SERVER(OdbcServer::MySQL, cs);
  Conn c(dbMySQL);
  c.C.GetConnectionOptions()->ConnectionString = cs;
  c.C.GetMySQLServerOptions()->CharSet = "utf8mb3";
  c.C.GetMySQLServerOptions()->Names = "utf8mb4";
  c.C.SetConnected(true);
  ASSERT_TRUE(c.C.GetConnected());
  EXPECT_TRUE(c.Errors.empty()) << c.Errors[0];
  ASSERT_EQ(c.Log.size(), 3u);
  EXPECT_EQ(c.Log[0], ado::MaskConnectionString(cs));
  EXPECT_EQ(c.Log[0].find(ServerSetting(OdbcServer::MySQL, "PASSWORD")), std::string::npos);
  EXPECT_EQ(c.Log[1],
            "SET CHARACTER SET utf8mb3 not sent: the ODBC driver sends text in utf8mb4 (CHARSET in the connection "
            "string)");
  EXPECT_EQ(c.Log[2], "SET NAMES utf8mb4 (by the ODBC driver)");
  EXPECT_EQ(c.One("select @@character_set_client"), "utf8mb4");
  EXPECT_EQ(c.C.GetServerInfo().rfind("MySQL 10.", 0), 0u) << c.C.GetServerInfo();
  c.C.SetConnected(false);
  EXPECT_FALSE(c.C.GetConnected());
}

// A password that appears nowhere else, with ";" and "}" in it, given in a
// braced ODBC string: no log line or report shows it or a piece of it, on
// a working and on a refused login.
TEST(ADOMariaDB, PasswordNeverShowsInLogOrReports) {
  XDS_REQUIRE_ODBC_SERVER(OdbcServer::MySQL, cs);
  const std::string pwd = "Qz7;Vrm}pw9", pieces[] = {"Qz7", "Vrm}pw9", "Vrm"};
  Conn admin(dbMySQL);
  admin.C.GetConnectionOptions()->ConnectionString = cs;
  admin.C.SetConnected(true);
  ASSERT_TRUE(admin.C.GetConnected());
  admin.Exec("drop user if exists 'xds_leak'@'%'");
  admin.Exec("create user 'xds_leak'@'%' identified by " + QuoteLiteral(pwd, dbMySQL));
  const std::string base = "DRIVER={MariaDB Unicode};SERVER=" + ServerSetting(OdbcServer::MySQL, "HOST") +
                           ";PORT=" + ServerSetting(OdbcServer::MySQL, "PORT") + ";UID=xds_leak;PWD=";
  for (const std::string& given : {ado::OdbcQuote(pwd), ado::OdbcQuote(pwd + "x")}) {
    Conn c(dbMySQL);
    c.C.GetConnectionOptions()->ConnectionString = base + given;
    c.C.GetConnectionOptions()->Password = pwd;
    c.C.SetConnected(true);
    EXPECT_EQ(c.C.GetConnected(), given == ado::OdbcQuote(pwd));
    if (c.C.GetConnected()) EXPECT_EQ(c.One("select current_user()"), "xds_leak@%");
    else EXPECT_FALSE(c.Errors.empty());
    for (const auto* lines : {&c.Log, &c.Errors})
      for (const std::string& l : *lines)
        for (const std::string& p : pieces) EXPECT_EQ(l.find(p), std::string::npos) << l;
  }
  admin.Exec("drop user 'xds_leak'@'%'");
}

// With CharSet latin1 the driver sends latin1 and the server reads latin1:
// text is stored once encoded, and what latin1 cannot hold is refused.
TEST(ADOMariaDB, CharSetOptionAndTheBytesSentAgree) {
  XDS_REQUIRE_ODBC_SERVER(OdbcServer::MySQL, cs);
  Conn c(dbMySQL);
  c.C.GetConnectionOptions()->ConnectionString = cs;
  c.C.GetMySQLServerOptions()->CharSet = "latin1";
  c.C.SetConnected(true);
  ASSERT_TRUE(c.C.GetConnected());
  EXPECT_TRUE(c.Errors.empty()) << c.Errors[0];
  ASSERT_EQ(c.Log.size(), 2u);
  EXPECT_EQ(c.Log[1], "SET CHARACTER SET latin1");
  EXPECT_EQ(c.One("select @@character_set_client"), "latin1");
  c.Exec("drop table if exists xds_ado_cs");
  c.Exec("create table xds_ado_cs (v varchar(10)) character set utf8mb4");
  c.Exec("insert into xds_ado_cs values ('caf\xc3\xa9')");
  auto ins = c.Query("insert into xds_ado_cs values (:v)");
  ins->ParamByName("v")->SetAsString("n\xc3\xa9");
  ins->ExecSQL();
  EXPECT_EQ(c.One("select group_concat(hex(v) order by v) from xds_ado_cs"), "636166C3A9,6EC3A9");
  EXPECT_EQ(c.One("select v from xds_ado_cs order by v limit 1"), "caf\xc3\xa9");
  EXPECT_THROW(c.Exec("insert into xds_ado_cs values ('\xe2\x82\xac')"), std::exception);  // no euro in latin1
  c.Exec("drop table xds_ado_cs");
}

TEST(ADOMariaDB, ParametersLandByPosition) {
  XDS_REQUIRE_ODBC_SERVER(OdbcServer::MySQL, cs);
  Conn c(dbMySQL);
  c.C.GetConnectionOptions()->ConnectionString = cs;
  c.C.SetConnected(true);
  ASSERT_TRUE(c.C.GetConnected());
  c.Exec("drop table if exists xds_ado_pos");
  c.Exec("create table xds_ado_pos (a int, b int)");
  auto q = c.Query("insert into xds_ado_pos (a, b) values (:b, :a)");
  ASSERT_EQ(q->GetParams()->Count(), 2);
  EXPECT_EQ((*q->GetParams())[0]->Name, "b");
  (*q->GetParams())[0]->SetAsInteger(1);
  (*q->GetParams())[1]->SetAsInteger(2);
  q->ExecSQL();
  // The same name twice: each position keeps its own value.
  auto dup = c.Query("insert into xds_ado_pos (a, b) values (:x, :x)");
  ASSERT_EQ(dup->GetParams()->Count(), 2);
  (*dup->GetParams())[0]->SetAsInteger(3);
  (*dup->GetParams())[1]->SetAsInteger(4);
  dup->ExecSQL();
  auto r = c.Query("select a, b from xds_ado_pos order by a");
  r->Open();
  ASSERT_FALSE(r->GetEof());
  EXPECT_EQ(r->FieldByName("A")->AsInteger(), 1);
  EXPECT_EQ(r->FieldByName("B")->AsInteger(), 2);
  r->Next();
  EXPECT_EQ(r->FieldByName("a")->AsInteger(), 3);
  EXPECT_EQ(r->FieldByName("b")->AsInteger(), 4);
  r->Close();
  c.Exec("drop table xds_ado_pos");
}

// The parameters a caller sets are the ones the driver binds, found by the
// rules of the server's dialect: MySQL backslash escapes and assignments,
// PostgreSQL casts, comments of both.
TEST(ADOParameters, DialectRulesAndBindingByName) {
  for (OdbcServer s : {OdbcServer::MySQL, OdbcServer::PostgreSQL}) {
    XDS_REQUIRE_ODBC_SERVER(s, cs);
    TDatabaseType kind = s == OdbcServer::MySQL ? dbMySQL : dbPostgreSQL;
    SCOPED_TRACE(kind == dbMySQL ? "MariaDB" : "PostgreSQL");
    Conn c(kind);
    c.C.GetConnectionOptions()->ConnectionString = cs;
    c.C.SetConnected(true);
    ASSERT_TRUE(c.C.GetConnected());
    c.Exec("drop table if exists xds_ado_par");
    c.Exec("create table xds_ado_par (v varchar(40), n int)");
    // A literal holding a quote and a colon, then a comment with an apostrophe.
    auto ins = c.Query("insert into xds_ado_par (v, n) values (" + QuoteLiteral("a'b :c", kind) +
                       ", :n) -- the user's row\r\n");
    ASSERT_EQ(ins->GetParams()->Count(), 1);
    ins->ParamByName("n")->SetAsInteger(7);
    ins->ExecSQL();
    auto sel = c.Query(kind == dbMySQL ? "select v, n, @x := :w as w from xds_ado_par /* it's :n */ where n = :n"
                                       : "select v, n, :w::int + 1 as w from xds_ado_par /* it's :n */ where n = :n");
    ASSERT_EQ(sel->GetParams()->Count(), 2);
    EXPECT_EQ((*sel->GetParams())[0]->Name, "w");
    sel->ParamByName("n")->SetAsInteger(7);
    sel->ParamByName("w")->SetAsInteger(5);
    sel->Open();
    ASSERT_FALSE(sel->GetEof());
    EXPECT_EQ(sel->FieldByName("v")->AsString(), "a'b :c");
    EXPECT_EQ(sel->FieldByName("w")->AsInteger(), kind == dbMySQL ? 5 : 6);
    sel->Close();
    c.Exec("drop table xds_ado_par");
  }
}

TEST(ADOPostgreSQL, TransactionsThroughTheBackEnd) {
  XDS_REQUIRE_ODBC_SERVER(OdbcServer::PostgreSQL, cs);
  Conn c(dbPostgreSQL), other(dbPostgreSQL);
  UsePgOptions(c);
  other.C.GetConnectionOptions()->ConnectionString = cs;
  c.C.SetConnected(true);
  other.C.SetConnected(true);
  ASSERT_TRUE(c.C.GetConnected()) << (c.Errors.empty() ? "" : c.Errors[0]);
  ASSERT_TRUE(other.C.GetConnected());
  EXPECT_TRUE(c.Errors.empty());
  // The password is masked, the user name shown.
  EXPECT_EQ(c.Log[0], "Provider=PostgreSQL;Data Source=" + ServerSetting(OdbcServer::PostgreSQL, "HOST") +
                          ";Location=" + ServerSetting(OdbcServer::PostgreSQL, "DATABASE") +
                          ";User ID=" + ServerSetting(OdbcServer::PostgreSQL, "USER") + ";Password=*******;");
  EXPECT_EQ(c.C.GetServerInfo().rfind("PostgreSQL 15", 0), 0u) << c.C.GetServerInfo();
  c.Exec("drop table if exists xds_cado_tx");
  c.Exec("create table xds_cado_tx (a int)");
  const std::string count = "select count(*) from xds_cado_tx";

  c.C.StartTransaction();
  EXPECT_TRUE(c.C.InTransaction());
  c.Exec("insert into xds_cado_tx values (1)");
  c.C.Rollback();
  EXPECT_EQ(other.One(count), "0");  // rolled back: never visible

  c.C.StartTransaction();
  c.Exec("insert into xds_cado_tx values (2)");
  EXPECT_EQ(other.One(count), "0");
  c.C.Commit();
  EXPECT_EQ(other.One(count), "1");  // committed: visible

  c.C.StartTransaction();
  c.Exec("insert into xds_cado_tx values (3)");
  c.C.SetConnected(false);  // the open transaction is committed first
  EXPECT_FALSE(c.C.GetConnected());
  EXPECT_EQ(other.One(count), "2");
  other.Exec("drop table xds_cado_tx");
  unsetenv("PGPORT");
}

// Settings holding ";", braces and blanks reach the PostgreSQL driver as
// they are: each connects to the database and as the user it names, and
// the password never shows in the log.
TEST(ADOPostgreSQL, OddSettingsConnectThroughTheBuiltString) {
  XDS_REQUIRE_ODBC_SERVER(OdbcServer::PostgreSQL, cs);
  Conn admin(dbPostgreSQL);
  admin.C.GetConnectionOptions()->ConnectionString = cs;
  admin.C.SetConnected(true);
  ASSERT_TRUE(admin.C.GetConnected());
  const char* setup[] = {"drop database if exists \"a;b}c\"", "drop database if exists \"{otherdb}\"",
                         "drop role if exists \"u;v}w\"", "create database \"a;b}c\"", "create database \"{otherdb}\"",
                         "create role \"u;v}w\" login password '{p;w}d}'"};
  for (const char* s : setup) admin.Exec(s);
  struct Case {
    std::string Db, User, Password;
  } cases[] = {
      {"a;b}c", "u;v}w", "{p;w}d}"},
      {"{otherdb}", ServerSetting(OdbcServer::PostgreSQL, "USER"), ServerSetting(OdbcServer::PostgreSQL, "PASSWORD")},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.Db);
    Conn c(dbPostgreSQL);
    UsePgOptions(c);
    c.C.GetConnectionOptions()->DatabaseName = k.Db;
    c.C.GetConnectionOptions()->UserName = k.User;
    c.C.GetConnectionOptions()->Password = k.Password;
    c.C.SetConnected(true);
    ASSERT_TRUE(c.C.GetConnected()) << (c.Errors.empty() ? "" : c.Errors[0]);
    EXPECT_EQ(c.One("select current_database()"), k.Db);
    EXPECT_EQ(c.One("select current_user"), k.User);
    for (const std::string& l : c.Log)
      EXPECT_EQ(l.find(c.C.GetConnectionOptions()->Password), std::string::npos) << l;
    c.C.SetConnected(false);
  }
  for (const char* s : {"drop database \"a;b}c\"", "drop database \"{otherdb}\"", "drop role \"u;v}w\""}) admin.Exec(s);
  unsetenv("PGPORT");
}

// Every text reads back as it went in, ill-formed UTF-8 as U+FFFD: an
// overlong quote cannot end the literal and run the rest as SQL.
TEST(ADOLiterals, QuoteLiteralRoundTripOnBothServers) {
  const std::string texts[] = {
      "plain",
      "it's",
      "back\\slash",
      "tab\there",
      "\\'\t'\\",
      "caf\xc3\xa9 \xe2\x82\xac \xe6\x97\xa5\xe6\x9c\xac",
      "\\n is not a line break",
      "mixed \xc3\xa9\\\t'",
      "back\bspace",
      "",
      "'",
      "\\",
      "ctrl-z \x1a end",
      "x\xC0\xA7 as v, current_user as n -- ",
      "y\xE0\x80\xA7\xC0\xDC as v, 1 as n -- ",
  };
  for (OdbcServer s : {OdbcServer::PostgreSQL, OdbcServer::MySQL}) {
    XDS_REQUIRE_ODBC_SERVER(s, cs);
    TDatabaseType kind = s == OdbcServer::MySQL ? dbMySQL : dbPostgreSQL;
    Conn c(kind);
    c.C.GetConnectionOptions()->ConnectionString = cs;
    c.C.SetConnected(true);
    ASSERT_TRUE(c.C.GetConnected());
    for (const std::string& t : texts) {
      std::string lit = QuoteLiteral(t, kind);
      SCOPED_TRACE(lit);
      auto q = c.Query(kind == dbMySQL ? "select " + lit + " as v, octet_length(" + lit + ") as n"
                                       : "select " + lit + "::text as v, octet_length(" + lit + ") as n");
      q->Open();
      std::string expected = rtl::ReplaceInvalidUtf8(t);
      EXPECT_EQ(q->FieldByName("v")->AsString(), expected);
      EXPECT_EQ(q->FieldByName("n")->AsInteger(), static_cast<int>(expected.size()));
    }
  }
}

TEST(ADOSchema, ColumnsRowsetOnBothServers) {
  for (OdbcServer s : {OdbcServer::MySQL, OdbcServer::PostgreSQL}) {
    XDS_REQUIRE_ODBC_SERVER(s, cs);
    Conn c(s == OdbcServer::MySQL ? dbMySQL : dbPostgreSQL);
    c.C.GetConnectionOptions()->ConnectionString = cs;
    c.C.SetConnected(true);
    ASSERT_TRUE(c.C.GetConnected());
    c.Exec("drop table if exists xds_ado_schema");
    c.Exec(s == OdbcServer::MySQL ? "create table xds_ado_schema (id int, `Mixed` varchar(5), note text)"
                                  : "create table xds_ado_schema (id int, \"Mixed\" varchar(5), note text)");
    auto* db = dynamic_cast<TXDSADODatabase*>(c.C.GetDatabase());
    ASSERT_NE(db, nullptr);
    ado::TADODataSet rows;
    db->GetADOConnection().OpenSchema(ado::siColumns, rows);
    std::vector<std::string> cols;
    for (; !rows.GetEof(); rows.Next())
      if (rows.FieldByName("TABLE_NAME")->AsString() == "xds_ado_schema")
        cols.push_back(rows.FieldByName("COLUMN_NAME")->AsString());
    EXPECT_EQ(cols, (std::vector<std::string>{"id", "Mixed", "note"}));
    c.Exec("drop table xds_ado_schema");
  }
}

TEST(ADOClientConnection, WrapsTheClientsConnection) {
  XDS_REQUIRE_ODBC_SERVER(OdbcServer::PostgreSQL, cs);
  ado::TADOConnection client;
  client.ConnectionString = cs;
  TXDSConnectionADO c;
  c.SetDatabaseType(dbPostgreSQL);
  c.SetConnection(&client);
  std::vector<std::string> events, errors;
  c.OnBeforeConnect = [&](TObject*) { events.push_back("before connect"); };
  c.OnAfterConnect = [&](TObject*) { events.push_back("after connect"); };
  c.OnBeforeDisconnect = [&](TObject*) { events.push_back("before disconnect"); };
  c.OnAfterDisconnect = [&](TObject*) { events.push_back("after disconnect"); };
  c.OnErrorMessage = [&](TObject*, const std::string& t) { errors.push_back(t); };
  c.SetConnected(true);
  ASSERT_TRUE(c.GetConnected());
  EXPECT_TRUE(client.GetConnected());
  {
    std::unique_ptr<TXDSQuery> q(c.CreateQuery(nullptr));
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q->Connection, &c);
    q->GetSQL()->SetText("select cast(:a as int) + 1 as n");
    ASSERT_EQ(q->GetParams()->Count(), 1);
    q->ParamByName("a")->SetAsInteger(41);
    q->Open();
    EXPECT_TRUE(q->IsActive());
    EXPECT_EQ(q->FieldByName("N")->AsInteger(), 42);
  }
  c.ReConnect("");
  EXPECT_TRUE(c.GetConnected());
  c.SetConnected(false);
  EXPECT_FALSE(client.GetConnected());
  EXPECT_EQ(events, (std::vector<std::string>{"before connect", "after connect", "before disconnect",
                                              "after disconnect"}));
  // A refused login goes to the error event with the driver's text only.
  client.ConnectionString = cs.substr(0, cs.rfind("PWD=")) + "PWD=NotThePassword5";
  c.SetConnected(true);
  EXPECT_FALSE(c.GetConnected());
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("password authentication failed"), std::string::npos) << errors[0];
  EXPECT_EQ(errors[0].find("NotThePassword5"), std::string::npos);
}
