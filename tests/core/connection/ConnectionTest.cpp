// Connections, the back-end registry, the parameter scanner and the
// InterBase/Firebird back end on a real embedded Firebird 3.
#include <gtest/gtest.h>

#include <memory>

#include "core/connection/xdsDB_IBX.h"
#include "tests/fixtures/Firebird.h"

namespace xds {
namespace {

// Every row goes through the scanner twice, once allowed to rebuild the parameter list and once
// not. The rows fix what counts as a reference: a colon inside quotes, straight after a letter,
// before a blank or at the very start of the text stays as it is, and "::" comes out as one plain
// colon. In "where a=:p1||:p2" both colons follow punctuation, so the result is "where a=?||?"
// with the names p1 and p2.
TEST(ParseSQLParams, ReplacesReferencesAndNamesThemInOrder) {
  struct Case {
    const char* SQL;
    const char* Out;
    std::vector<std::string> Names;
  };
  const Case cases[] = {
      {"insert into t values (:a, :b)", "insert into t values (?, ?)", {"a", "b"}},
      {"select '12:30' from t where x = :x", "select '12:30' from t where x = ?", {"x"}},
      {"select a::b from t", "select a:b from t", {}},
      {"select x:y from t", "select x:y from t", {}},
      {":a at the start", ":a at the start", {}},
      {"values (1, :h0000001A_00000003)", "values (1, ?)", {"h0000001A_00000003"}},
      {"where a = :\"My Name\" and b=:c", "where a = ? and b=?", {"My Name", "c"}},
      {"select \"it's\" from t where a = :p", "select \"it's\" from t where a = ?", {"p"}},
      {"where a=:p1||:p2", "where a=?||?", {"p1", "p2"}},
      {"12 :a", "12 ?", {"a"}},
      {"where a = : b", "where a = : b", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.SQL);
    db::TParams p;
    // A leftover entry shows that the list is replaced, not appended to. In the rows without names
    // the count must fall to 0, so it is emptied even when the scan finds nothing.
    p.CreateParam("old");
    EXPECT_EQ(ParseSQLParams(&p, c.SQL, true), c.Out);
    ASSERT_EQ(p.Count(), static_cast<int>(c.Names.size()));
    for (size_t i = 0; i < c.Names.size(); ++i) EXPECT_EQ(p[static_cast<int>(i)]->Name, c.Names[i]);
    db::TParams q;
    q.CreateParam("kept");
    EXPECT_EQ(ParseSQLParams(&q, c.SQL, false), c.Out);
    // With the last argument false the text is still rewritten, but the caller's list is left
    // alone: "kept" stays the single entry whatever the row holds.
    EXPECT_EQ(q.Count(), 1);
  }
}

TEST(Connection, BackEndWithoutDriverRaisesTheNamedModule) {
  TXDSConnection c;
  c.SetConnectionType(cnAbstract);  // the current value: nothing
  try {
    c.SetConnectionType(cnFIB);
    FAIL();
  } catch (const rtl::Exception& e) {
    std::string m = e.what();
    // rfind with position 0 matches only at the start, so the message has to begin with this line;
    // the module name may follow anywhere after it.
    EXPECT_EQ(m.rfind("\r\nNot supported connection select.\r\n", 0), 0u) << m;
    EXPECT_NE(m.find("xdsConnection_FIBDB"), std::string::npos) << m;
  }
  // The refused choice must leave the former type in place, not a half-made switch.
  EXPECT_EQ(c.GetConnectionType(), cnAbstract);
  int events = 0;
  c.OnBeforeConnect = [&](TObject*) { ++events; };
  c.OnAfterDisconnect = [&](TObject*) { ++events; };
  // With no back end chosen, connecting does nothing: no exception, no events, and the connection
  // stays closed.
  c.SetConnected(true);
  EXPECT_EQ(events, 0);
  EXPECT_FALSE(c.GetConnected());
  EXPECT_EQ(DriverUnitName(static_cast<TconnectionType>(16)), "xdsConnection_XXXDB");
}

TEST(Connection, RegistryRefusesASecondDriverOfTheSameName) {
  TXDSAbstractConnection* first = FindDriver(cnIBX);
  ASSERT_NE(first, nullptr);
  std::unique_ptr<TXDSAbstractConnection> d = std::make_unique<TConnectionIBX>();
  // The pointer is passed as an lvalue, so the registry takes ownership only when it accepts the
  // driver. On refusal d still owns the object and frees it at the end of the test.
  EXPECT_FALSE(RegisterConnection("IBX", d));
  EXPECT_NE(d, nullptr);  // handed back
  EXPECT_EQ(FindDriver(cnIBX), first);
  EXPECT_EQ(FindDriver(cnADO) == nullptr || FindDriver(cnADO) != first, true);
}

TEST(Connection, FullDatabaseNamePerProtocol) {
  struct Case {
    TDatabaseType Kind;
    const char* Host;
    TXDSProtocol Protocol;
    int Port;
    const char* Expected;
  };
  // Host, protocol and port matter only for dbInterBase with a host name. TCP with port 3051 gives
  // "srv/3051:" before the path, port 0 drops the "/3051" part, and SPX leaves the port out even
  // when it is set. An empty host or another server kind gives the bare path.
  const Case cases[] = {
      {dbInterBase, "srv", ptTCP, 3051, "srv/3051:/db/x.fdb"},
      {dbInterBase, "srv", ptTCP, 0, "srv:/db/x.fdb"},
      {dbInterBase, "srv", ptSPX, 3051, "srv@/db/x.fdb"},
      {dbInterBase, "srv", ptNamedPipe, 0, "\\\\srv\\/db/x.fdb"},
      {dbInterBase, "", ptTCP, 3051, "/db/x.fdb"},
      {dbMSSQL, "srv", ptTCP, 3051, "/db/x.fdb"},
  };
  for (const auto& c : cases) {
    TXDSConnection conn;
    conn.SetDatabaseType(c.Kind);
    conn.GetConnectionOptions()->DatabaseName = "/db/x.fdb";
    conn.GetConnectionOptions()->HostName = c.Host;
    conn.GetConnectionOptions()->Protocol = c.Protocol;
    conn.GetConnectionOptions()->Port = c.Port;
    EXPECT_EQ(conn.FullDatabaseName(), c.Expected);
  }
}

// The password of these connections: in no other text of the tests, so a
// piece of it in an error is a leak, whether it appears as given or doubled
// inside an SQL literal (its quote).
const char* const kPassword = "Ny'4rV8k";
// The tail after the quote, which doubling the quote does not break up, so one search finds both
// forms.
const char* const kPasswordPiece = "4rV8k";

// Gives each test its own directory and error list. Make only fills in the options; the test
// decides when to connect, so it can still change settings or handlers first.
class FirebirdConnection : public ::testing::Test {
 protected:
  // A connection to path; errors are collected.
  std::unique_ptr<TXDSConnection> Make(const std::string& path, const std::string& charset = "", int dialect = 3) {
    auto c = std::make_unique<TXDSConnection>();
    c->SetDatabaseType(dbInterBase);
    c->SetConnectionType(cnIBX);
    c->GetConnectionOptions()->DatabaseName = path;
    c->GetConnectionOptions()->UserName = "SYSDBA";
    c->GetConnectionOptions()->Password = kPassword;
    c->GetConnectionOptions()->Protocol = ptLocal;
    c->GetIBServerOptions()->SetDBCharSet(charset);
    c->GetIBServerOptions()->SQLDialect = dialect;
    // The handler captures the fixture, so a connection must not outlive it. Connections held as
    // locals of a test body meet this, since they are destroyed before the fixture.
    c->OnErrorMessage = [this](TObject*, const std::string& t) { Errors.push_back(t); };
    return c;
  }
  static ibx::TIBDatabase& IB(TXDSConnection& c) {
    // The unchecked cast holds only for connections whose type is cnIBX, which Make sets.
    return static_cast<TXDSIBXDatabase*>(c.GetDatabase())->IBDatabase();
  }
  std::unique_ptr<TXDSQuery> Query(TXDSConnection& c, const std::string& sql) {
    // Created without an owner, so the unique_ptr is what frees the query.
    std::unique_ptr<TXDSQuery> q(c.CreateQuery(nullptr));
    q->GetSQL()->SetText(sql);
    return q;
  }
  test::FirebirdDir Dir;
  std::vector<std::string> Errors;
};

TEST_F(FirebirdConnection, ConnectLoopAdoptsDialectAndCharacterSet) {
  // The options ask for dialect 3 and name no character set, while the file has dialect 1 and
  // WIN1252. Connecting has to bring the options and the underlying database object in line with
  // the file.
  auto c = Make(Dir.CreateDatabase("d1.fdb", 1, "WIN1252"), "", 3);
  c->SetConnected(true);
  ASSERT_TRUE(c->GetConnected()) << (Errors.empty() ? "" : Errors[0]);
  EXPECT_EQ(c->GetIBServerOptions()->SQLDialect, 1);
  EXPECT_EQ(IB(*c).SQLDialect, 1);
  EXPECT_EQ(c->GetIBServerOptions()->GetDBCharSet(), "WIN1252");
  EXPECT_EQ(IB(*c).CharSet(), "WIN1252");
  EXPECT_NE(IB(*c).Params.IndexOf("lc_ctype=WIN1252"), -1);

  auto u = Make(Dir.CreateDatabase("u.fdb", 3, "UTF8", 8192), "", 3);
  u->SetConnected(true);
  ASSERT_TRUE(u->GetConnected());
  EXPECT_EQ(u->GetIBServerOptions()->GetDBCharSet(), "UTF8");
  EXPECT_EQ(u->GetIBServerOptions()->SQLDialect, 3);
  const TIBDatabaseOptions& f = *u->GetIBServerOptions()->GetIBDatabaseOptions();
  EXPECT_NE(f.ServerVersion.find("Firebird 3"), std::string::npos) << f.ServerVersion;
  EXPECT_FALSE(f.ServerImplementation.empty());
  EXPECT_EQ(f.ODSMajorVersion, 12);
  EXPECT_EQ(f.PageSize, 8192);
  EXPECT_EQ(f.DBSQLDialect, 3);
  EXPECT_GT(f.NumBuffers, 0);
  std::string info = u->GetServerInfo();
  EXPECT_NE(info.find("\r\nCharacter set : UTF8\r\n"), std::string::npos) << info;
  EXPECT_NE(info.find("ODS version   : 12.0"), std::string::npos) << info;
  EXPECT_NE(info.find("Page size     : 8192"), std::string::npos) << info;
  // The list covers both connections so far: adapting to the dialect 1 file must not show up as an
  // error to the user.
  EXPECT_TRUE(Errors.empty());

  auto n = Make(Dir.CreateDatabase("n.fdb", 3, ""), "", 3);  // no default character set
  n->SetConnected(true);
  EXPECT_TRUE(n->GetConnected());
  EXPECT_EQ(n->GetIBServerOptions()->GetDBCharSet(), "NONE");
}

TEST_F(FirebirdConnection, BadInputReachesTheErrorPathAndEndsDisconnected) {
  struct Case {
    const char* Name;
    int Dialect;
    const char* Expect;
  };
  // This file has to exist, so that the second case can fail on its dialect alone.
  std::string good = Dir.CreateDatabase("good.fdb");
  const Case cases[] = {{"missing.fdb", 3, "missing.fdb"}, {"good.fdb", 5, "Invalid SQL dialect: 5"}};
  for (const auto& cs : cases) {
    SCOPED_TRACE(cs.Name);
    Errors.clear();
    auto c = Make(Dir.File(cs.Name), "", cs.Dialect);
    int after = 0;
    c->OnAfterDisconnect = [&](TObject*) { ++after; };
    // A failed connect is reported through OnErrorMessage and not thrown, unlike the failing
    // statement further down, which throws from Open.
    EXPECT_NO_THROW(c->SetConnected(true));
    EXPECT_FALSE(c->GetConnected());
    ASSERT_EQ(Errors.size(), 1u);
    EXPECT_NE(Errors[0].find(cs.Expect), std::string::npos) << Errors[0];
    EXPECT_EQ(Errors[0].find(kPasswordPiece), std::string::npos) << Errors[0];
    // OnAfterDisconnect fires once even though the connection was never established.
    EXPECT_EQ(after, 1);
  }
  // A server error in a statement comes with the server's text.
  auto c = Make(good);
  c->SetConnected(true);
  auto q = Query(*c, "select * from nowhere");
  try {
    q->Open();
    FAIL();
  } catch (const std::exception& e) {
    // Firebird folds unquoted identifiers to upper case, hence the capitals in its message.
    EXPECT_NE(std::string(e.what()).find("NOWHERE"), std::string::npos);
  }
}

TEST_F(FirebirdConnection, NamedParametersBindByPositionAndSurviveTextChanges) {
  auto c = Make(Dir.CreateDatabase("p.fdb"));
  c->SetConnected(true);
  auto q = Query(*c, "create table t (a integer, b varchar(10), m blob sub_type text, bo boolean)");
  q->ExecSQL();
  // Firebird carries out DDL at commit, so the table must be committed before a statement can use
  // it.
  c->Commit();
  q->GetSQL()->SetText("insert into t (b, a, m, bo) values (:b, :a, :m, :bo)");
  ASSERT_EQ(q->GetParams()->Count(), 4);
  q->ParamByName("a")->SetAsInteger(7);
  q->ParamByName("b")->SetAsString("seven");
  rtl::TMemoryStream s;
  s.WriteString("blob text \xc3\xa9");
  // Writing leaves the position at the end of the stream, so it is rewound before the parameter
  // reads it.
  s.SetPosition(0);
  q->ParamByName("m")->LoadFromStream(s, db::ftMemo);
  q->ParamByName("bo")->SetAsBoolean(false);
  q->ExecSQL();
  // A new text keeps the values of parameters of the same names.
  q->GetSQL()->SetText("insert into t (a, b) values (:a + 1, :b)");
  ASSERT_EQ(q->GetParams()->Count(), 2);
  EXPECT_EQ(q->ParamByName("b")->AsString(), "seven");
  q->ExecSQL();
  q->GetSQL()->SetText("select a, b, m, bo from t where b = :b order by a");
  q->Open();
  ASSERT_FALSE(q->GetEof());
  EXPECT_EQ(q->FieldByName("A")->AsInteger(), 7);
  EXPECT_EQ(q->FieldByName("M")->AsString(), "blob text \xc3\xa9");
  EXPECT_FALSE(q->FieldByName("BO")->AsBoolean());
  q->Next();
  EXPECT_EQ(q->FieldByName("A")->AsInteger(), 8);
  EXPECT_TRUE(q->FieldByName("M")->IsNull());
  EXPECT_TRUE(q->FieldByName("BO")->IsNull());
  q->Next();
  EXPECT_TRUE(q->GetEof());
  q->Close();
  // Without parameter checking the text goes as it is.
  q->SetParamCheck(false);
  q->GetParams()->Clear();
  // Here ":x" is a variable of the procedure body. Scanned as a parameter, it would become "?" and
  // break the statement.
  q->GetSQL()->SetText("create procedure p returns (x integer) as begin x = 1; :x = 2; suspend; end");
  EXPECT_EQ(q->GetParams()->Count(), 0);
  EXPECT_NO_THROW(q->ExecSQL());
}

TEST_F(FirebirdConnection, DisconnectCommitsAndReConnectKeepsOrChangesTheCharacterSet) {
  std::string path = Dir.CreateDatabase("r.fdb", 3, "WIN1252");
  auto c = Make(path);
  c->SetConnected(true);
  Query(*c, "create table t (v varchar(10))")->ExecSQL();
  c->Commit();
  auto q = Query(*c, "insert into t values (:v)");
  q->ParamByName("v")->SetAsString("\xc3\xa9t\xc3\xa9");
  q->ExecSQL();
  EXPECT_TRUE(c->InTransaction());
  // The insert is still uncommitted here. The row read after connecting again shows that
  // disconnecting commits the open transaction.
  c->SetConnected(false);
  EXPECT_FALSE(c->GetConnected());
  c->SetConnected(true);
  auto r = Query(*c, "select v from t");
  r->Open();
  ASSERT_FALSE(r->GetEof());
  EXPECT_EQ(r->FieldByName("V")->AsString(), "\xc3\xa9t\xc3\xa9");
  r->Close();

  // An empty argument keeps the current character set; a name, as in the next call, replaces it
  // while the login parameters stay.
  c->ReConnect("");
  EXPECT_TRUE(c->GetConnected());
  EXPECT_EQ(IB(*c).CharSet(), "WIN1252");
  c->ReConnect("UTF8");
  EXPECT_EQ(IB(*c).CharSet(), "UTF8");
  EXPECT_NE(IB(*c).Params.IndexOf("user_name=SYSDBA"), -1);
  // The query object made before both reconnects is still usable, and the text reads the same
  // through either character set.
  r->Open();
  EXPECT_EQ(r->FieldByName("V")->AsString(), "\xc3\xa9t\xc3\xa9");
}

TEST_F(FirebirdConnection, CreateDatabaseQuotesValuesAndReportsFailures) {
  test::EnsureFirebirdEnvironment();
  struct Case {
    const char* Name;
    int PageSize;
    int Expected;
  };
  // Page size 0 leaves the choice to the server, which gives 8192; 16384 is taken as asked.
  for (const Case cs : {Case{"o'brien.fdb", 0, 8192}, Case{"paged.fdb", 16384, 16384}}) {
    SCOPED_TRACE(cs.Name);
    auto c = Make(Dir.File(cs.Name), "UTF8", 3);
    c->GetIBServerOptions()->GetIBDatabaseOptions()->PageSize = cs.PageSize;
    ASSERT_TRUE(c->CreateDatabase()) << (Errors.empty() ? "" : Errors[0]);
    // Cleared so that the UTF8 expected below can come only from the new database, not from the
    // option set before.
    c->GetIBServerOptions()->SetDBCharSet("");
    c->SetConnected(true);
    ASSERT_TRUE(c->GetConnected());
    EXPECT_EQ(c->GetIBServerOptions()->GetIBDatabaseOptions()->PageSize, cs.Expected);
    EXPECT_EQ(c->GetIBServerOptions()->GetDBCharSet(), "UTF8");
  }
  Errors.clear();
  auto again = Make(Dir.File("paged.fdb"));
  TObject* sender = nullptr;
  // Replaces the handler from Make to catch the sender as well, which is the shared driver and not
  // the connection.
  again->OnErrorMessage = [&](TObject* s, const std::string& t) {
    sender = s;
    Errors.push_back(t);
  };
  EXPECT_FALSE(again->CreateDatabase());
  ASSERT_EQ(Errors.size(), 1u);
  EXPECT_EQ(sender, again->GetDriver());
  EXPECT_EQ(Errors[0].find(kPasswordPiece), std::string::npos) << Errors[0];
  // A character set that is not a plain name must make the creation fail.
  auto bad = Make(Dir.File("bad.fdb"), "UTF8; DROP", 3);
  EXPECT_FALSE(bad->CreateDatabase());
}

// The driver is shared: each connection makes it work for itself first.
TEST_F(FirebirdConnection, TwoConnectionsShareTheDriverWithoutMixingUp) {
  auto master = Make(Dir.CreateDatabase("m.fdb"));
  auto target = Make(Dir.File("t.fdb"));
  ASSERT_EQ(master->GetDriver(), target->GetDriver());
  ASSERT_TRUE(target->CreateDatabase());
  EXPECT_TRUE(rtl::FileExists(Dir.File("t.fdb")));
  Errors.clear();
  EXPECT_FALSE(master->CreateDatabase());  // master's file exists: reported to master
  EXPECT_EQ(master->GetDriver()->GetOwnerConnection(), master.get());
  master->SetConnected(true);
  target->SetConnected(true);
  // The target connected last, yet the query must belong to the master: creating it turns the
  // shared driver back to the connection that was asked.
  std::unique_ptr<TXDSQuery> q(master->CreateQuery(nullptr));
  EXPECT_EQ(q->Connection, master.get());
  EXPECT_EQ(q->GetDatabase(), master->GetDatabase());
  target.reset();
  EXPECT_EQ(master->GetDriver()->GetOwnerConnection(), master.get());
  master.reset();
  // The driver stays in the registry after its connections are gone, so freeing the current owner
  // has to clear the driver's pointer to it.
  EXPECT_EQ(FindDriver(cnIBX)->GetOwnerConnection(), nullptr);
}

TEST_F(FirebirdConnection, RebindingFreesTheDatabaseObjectAndUnlinksQueries) {
  auto c = Make(Dir.CreateDatabase("b.fdb"));
  c->SetConnected(true);
  std::unique_ptr<TXDSQuery> q(c->CreateQuery(nullptr));
  q->GetSQL()->SetText("select 1 from rdb$database");
  q->Open();
  // The connection and the open query both refer to this object. Its destruction must clear those
  // links, so that GetConnected returns false and Open throws instead of reaching freed memory.
  delete c->GetDatabase();  // as a rebind does
  EXPECT_EQ(q->GetDatabase(), nullptr);
  EXPECT_FALSE(c->GetConnected());
  EXPECT_THROW(q->Open(), std::exception);
}

}  // namespace
}  // namespace xds
