// The ADO components against the private MariaDB and PostgreSQL servers:
// login errors, values of every kind both ways, both cursors, transactions
// and the columns schema rowset.
#include <gtest/gtest.h>

#include <memory>

#include "platform/ado/ADO.h"
#include "tests/fixtures/OdbcServers.h"

using namespace xds;
using namespace xds::ado;
using xds::test::OdbcServer;

namespace {

// Each test body runs once per server kind, and XDS_REQUIRE_ODBC_SERVER supplies the connection
// string as cs. The tests work on tables with fixed names in a database that outlives the run, so
// they drop a leftover table before creating their own and drop it again at the end. An EADOError
// that a test does not catch leaves its body and fails it.
class AdoServer : public ::testing::TestWithParam<OdbcServer> {
 protected:
  bool IsPg() const { return GetParam() == OdbcServer::PostgreSQL; }

  // The query lives for one statement, so no data set stays attached to the connection afterwards.
  // The row count is dropped; tests that need it call ExecSQL themselves.
  void Exec(TADOConnection& c, const std::string& sql) {
    TADOQuery q;
    q.SetConnection(&c);
    q.SQL().SetText(sql);
    q.ExecSQL();
  }
  std::unique_ptr<TADOConnection> Connect(const std::string& cs) {
    auto c = std::make_unique<TADOConnection>();
    c->ConnectionString = cs;
    c->Open();
    return c;
  }
  // The alias is written N but looked up as n: PostgreSQL folds unquoted names to lower case and
  // MariaDB keeps them, so the lookup has to ignore case. The table name goes into the text as it
  // stands.
  int Count(TADOConnection& c, const std::string& table) {
    TADOQuery q;
    q.SetConnection(&c);
    q.SQL().SetText("select count(*) as N from " + table);
    q.Open();
    return q.FieldByName("n")->AsInteger();
  }
};

// GoogleTest appends this to the test name, which may hold only letters, digits and underscores.
// The MySQL kind is shown as MariaDB, the server that answers for it.
std::string Name(const ::testing::TestParamInfo<OdbcServer>& i) {
  return i.param == OdbcServer::MySQL ? "MariaDB" : "PostgreSQL";
}

}  // namespace

TEST_P(AdoServer, RefusedLoginGivesTheDriverTextWithoutThePassword) {
  XDS_REQUIRE_ODBC_SERVER(GetParam(), cs);
  // Cutting at the last "PWD=" drops that entry and whatever follows it, so the password has to be
  // the final entry of cs; otherwise later settings would be lost too and the login could fail for
  // another reason.
  std::string bad = cs.substr(0, cs.rfind("PWD=")) + "PWZ=Du5xqGwaccr94";
  TADOConnection c;
  c.ConnectionString = bad;
  try {
    c.Open();
    FAIL() << "connected with a wrong password";
  } catch (const EADOError& e) {
    std::string t = e.what();
    EXPECT_FALSE(t.empty());
    // PostgreSQL reports that password authentication failed, MariaDB that access was denied, so
    // one word from each tells a refused login from, say, a network error.
    EXPECT_NE(t.find(IsPg() ? "password" : "denied"), std::string::npos) << t;
    EXPECT_EQ(t.find("Wr0ngSecret77"), std::string::npos) << t;
  }
  EXPECT_FALSE(c.GetConnected());
}

TEST_P(AdoServer, UnknownDriverAndFailingStatementReachTheErrorPath) {
  XDS_REQUIRE_ODBC_SERVER(GetParam(), cs);
  TADOConnection c;
  // The driver name cannot be resolved, so this fails before any server is contacted. The message
  // must still name the driver while leaving out the password that stood beside it.
  c.ConnectionString = "DRIVER={No Such Driver};PWD=Hidden123";
  try {
    c.Open();
    FAIL();
  } catch (const EADOError& e) {
    EXPECT_NE(std::string(e.what()).find("No Such Driver"), std::string::npos) << e.what();
    EXPECT_EQ(std::string(e.what()).find("Hidden123"), std::string::npos);
  }
  auto ok = Connect(cs);
  TADOQuery q;
  q.SetConnection(ok.get());
  q.SQL().SetText("select * from no_such_table_xds");
  try {
    q.Open();
    FAIL();
  } catch (const EADOError& e) {
    EXPECT_NE(std::string(e.what()).find("no_such_table_xds"), std::string::npos) << e.what();
    EXPECT_FALSE(e.SQLState.empty());
  }
  // A failed Open has to leave the query inactive, since the same object is given new text and
  // used again below.
  EXPECT_FALSE(q.GetActive());
  // "if not exists" lets the test run again when the table is still there from an earlier run.
  q.SQL().SetText("create table if not exists xds_ado_noresult (a int)");
  q.ExecSQL();
  q.SQL().SetText("drop table xds_ado_noresult");
  EXPECT_THROW(q.Open(), EADOError);  // no result set
}

TEST_P(AdoServer, ValuesOfEveryKindRoundTrip) {
  XDS_REQUIRE_ODBC_SERVER(GetParam(), cs);
  auto c = Connect(cs);
  Exec(*c, "drop table if exists xds_ado_values");
  // Both tables have the same column names in the same order, with each server's own types (bytea
  // or longblob, boolean or bit(1)), so one insert and one set of checks serve both. Three
  // fraction digits on ts are what the .123 expected below needs.
  Exec(*c, IsPg() ? "create table xds_ado_values (id int not null, big bigint, f double precision, d numeric(12,3),"
                    " dt date, tm time, ts timestamp(3), txt varchar(100), memo text, bin bytea, flag boolean)"
                  : "create table xds_ado_values (id int not null, big bigint, f double, d decimal(12,3),"
                    " dt date, tm time, ts datetime(3), txt varchar(100), memo longtext, bin longblob, flag bit(1))");
  // The length is given because the first byte is zero and would end a C string at once: four raw
  // bytes plus " end" make 8.
  std::string blob("\0\x01\xff\x80 end", 8);
  // With the two characters added next (2 and 3 bytes of UTF-8) the memo is 100005 bytes long. A
  // value cut short, or a character split between two reads, would show at its end.
  std::string memo(100000, 'm');
  memo += "\xc3\xa9\xe2\x82\xac";  // é €
  {
    TADOQuery q;
    q.SetConnection(c.get());
    q.SQL().SetText(
        "insert into xds_ado_values (id, big, f, d, dt, tm, ts, txt, memo, bin, flag)"
        " values (:id, :big, :f, :d, :dt, :tm, :ts, :txt, :memo, :bin, :flag)");
    ASSERT_EQ(q.Parameters().Count(), 11);
    auto& p = q.Parameters();
    p.ParamByName("id")->SetAsInteger(1);
    p.ParamByName("big")->SetAsLargeInt(9000000000123LL);
    p.ParamByName("f")->SetAsFloat(0.1);
    // An exact decimal: -123456789 with 3 decimals is -123456.789, which fits numeric(12,3)
    // without passing through a float.
    p.ParamByName("d")->SetValue(db::TValue::Scaled(-123456789, 3), db::ftBCD);
    p.ParamByName("dt")->SetAsDate(db::EncodeDate(2024, 2, 29));
    p.ParamByName("tm")->SetAsTime(db::EncodeTime(23, 59, 58));
    // The last argument of EncodeTime counts ten-thousandths of a second: 1230 is 0.1230 s, read
    // back below as ".123".
    p.ParamByName("ts")->SetAsDateTime(db::EncodeDate(1999, 12, 31) + db::EncodeTime(12, 30, 15, 1230));
    // The literal is split after \x9f because a hex escape takes in all hex digits that follow,
    // and the "e" would become part of it. The quote, backslash and tab must come back unchanged.
    p.ParamByName("txt")->SetAsString("Gr\xc3\xbc\xc3\x9f" "e 'q' \\ \t\xe6\x97\xa5");
    p.ParamByName("memo")->SetAsBlob(memo, db::ftMemo);
    p.ParamByName("bin")->SetAsBlob(blob);
    p.ParamByName("flag")->SetAsBoolean(true);
    EXPECT_EQ(q.ExecSQL(), 1);
    // Nulls of every kind.
    for (int i = 1; i < p.Count(); ++i) p[i]->Clear();
    // Parameters 1 to 10 are now null, but id is declared not null, so it gets a value; 2 also
    // sorts this row after the first. The query is run again with its text untouched.
    p[0]->SetAsInteger(2);
    EXPECT_EQ(q.ExecSQL(), 1);
  }
  TADOQuery q;
  q.SetConnection(c.get());
  q.SQL().SetText("select * from xds_ado_values order by id");
  q.Open();
  ASSERT_FALSE(q.GetEof());
  EXPECT_EQ(q.FieldByName("ID")->AsInteger(), 1);
  EXPECT_EQ(q.FieldByName("big")->AsLargeInt(), 9000000000123LL);
  EXPECT_DOUBLE_EQ(q.FieldByName("f")->AsFloat(), 0.1);
  EXPECT_EQ(q.FieldByName("d")->AsString(), "-123456.789");
  EXPECT_EQ(q.FieldByName("d")->DataType, db::ftBCD);
  EXPECT_EQ(q.FieldByName("dt")->AsString(), "2024-02-29");
  EXPECT_EQ(q.FieldByName("tm")->AsString(), "23:59:58");
  EXPECT_EQ(db::DateTimeToText(q.FieldByName("ts")->AsDateTime()), "1999-12-31 12:30:15.123");
  EXPECT_EQ(q.FieldByName("txt")->AsString(), "Gr\xc3\xbc\xc3\x9f" "e 'q' \\ \t\xe6\x97\xa5");
  EXPECT_EQ(q.FieldByName("memo")->AsString(), memo);
  EXPECT_EQ(q.FieldByName("bin")->AsBytes(), blob);
  EXPECT_TRUE(q.FieldByName("bin")->IsBlob());
  EXPECT_TRUE(q.FieldByName("flag")->AsBoolean()) << q.FieldByName("flag")->AsString();
  EXPECT_TRUE(q.FieldByName("id")->Required);
  q.Next();
  ASSERT_FALSE(q.GetEof());
  // Starts at 1 because column 0 is id, which holds 2 in this row.
  for (int i = 1; i < q.FieldCount(); ++i) EXPECT_TRUE(q.GetFields()->Fields(i)->IsNull()) << i;
  q.Next();
  EXPECT_TRUE(q.GetEof());
  q.Close();
  Exec(*c, "drop table xds_ado_values");
}

// Ill-formed UTF-8 never reaches the driver: an overlong quote in a
// statement or a parameter value is refused, and nothing runs.
TEST_P(AdoServer, IllFormedUtf8IsRefusedBeforeTheDriver) {
  XDS_REQUIRE_ODBC_SERVER(GetParam(), cs);
  auto c = Connect(cs);
  Exec(*c, "drop table if exists xds_ado_utf8");
  Exec(*c, "create table xds_ado_utf8 (v varchar(60))");
  TADOQuery q;
  q.SetConnection(c.get());
  // C0 A7 is a two-byte spelling of 0x27, the quote, which UTF-8 allows only as one byte. The text
  // before it is 39 bytes long, so the zero-based position reported is 39.
  q.SQL().SetText("insert into xds_ado_utf8 (v) values ('a\xC0\xA7), (current_user) -- ')");
  try {
    q.ExecSQL();
    ADD_FAILURE() << "ran";
  } catch (const EADOError& e) {
    EXPECT_STREQ(e.what(), "The statement text is not valid UTF-8 (byte 39).");
  }
  q.SQL().SetText("insert into xds_ado_utf8 (v) values (:v)");
  // The same character spelled in three bytes. It follows the single byte "b", hence byte 1,
  // counted within the value and not within the statement.
  q.Parameters().ParamByName("v")->SetAsString("b\xE0\x80\xA7");
  try {
    q.ExecSQL();
    ADD_FAILURE() << "ran";
  } catch (const EADOError& e) {
    EXPECT_STREQ(e.what(), "The value of parameter 'v' is not valid UTF-8 (byte 1).");
  }
  EXPECT_EQ(Count(*c, "xds_ado_utf8"), 0);
  Exec(*c, "drop table xds_ado_utf8");
}

// Dates, times and floats read back as the server holds them, and go back
// through parameters unchanged: the server's own text of what was stored is
// compared.
TEST_P(AdoServer, DateTimesAndFloatsReadAndWriteExactly) {
  XDS_REQUIRE_ODBC_SERVER(GetParam(), cs);
  auto c = Connect(cs);
  struct Case {
    const char* Type;
    const char* Literal;  // as the server reads it
    const char* Text;     // as the field gives it
  };
  // 24:00:00 is a valid PostgreSQL time. Rounded to ten-thousandths of a second, 23:59:59.99996
  // would move to the next day and .000001 would vanish, so these rows show that all six digits
  // are kept.
  const Case pg[] = {
      {"time(6)", "24:00:00", "24:00:00"},
      {"time(6)", "12:30:45.123456", "12:30:45.123456"},
      {"timestamp(6)", "2024-01-01 23:59:59.99996", "2024-01-01 23:59:59.99996"},
      {"timestamp(6)", "2024-02-29 08:00:00.000001", "2024-02-29 08:00:00.000001"},
      {"timestamp(6)", "0044-03-15 10:00:00.5 BC", "0044-03-15 10:00:00.5 BC"},
      {"date", "2024-02-29", "2024-02-29"},
      {"real", "0.1", "0.1"},
  };
  // A MariaDB time is a signed span up to 838:59:59, not a time of day, and a zero date is a
  // stored value distinct from null. Neither fits an ordinary date-time, yet the field text must
  // match.
  const Case my[] = {
      {"time(6)", "-12:30:00.5", "-12:30:00.5"},
      {"time", "838:59:59", "838:59:59"},
      {"datetime(6)", "2024-01-01 23:59:59.99996", "2024-01-01 23:59:59.99996"},
      {"datetime(6)", "2024-02-29 08:00:00.000001", "2024-02-29 08:00:00.000001"},
      {"date", "0000-00-00", "0000-00-00"},
      {"datetime", "0000-00-00 00:00:00", "0000-00-00 00:00:00"},
      {"float", "0.1", "0.1"},
  };
  // Both arrays need the same number of rows, 7 now. With equal types the conditional yields the
  // array itself; with different lengths both would decay to pointers and the loop would not
  // compile.
  for (const Case& k : IsPg() ? pg : my) {
    SCOPED_TRACE(std::string(k.Type) + " " + k.Literal);
    Exec(*c, "drop table if exists xds_ado_dt");
    Exec(*c, std::string("create table xds_ado_dt (id int, v ") + k.Type + ")");
    Exec(*c, std::string("insert into xds_ado_dt values (1, '") + k.Literal + "')");
    for (TCursorLocation loc : {clUseClient, clUseServer}) {
      TADOQuery r;
      r.SetConnection(c.get());
      r.CursorLocation = loc;
      r.SQL().SetText("select v from xds_ado_dt where id = 1");
      r.Open();
      ASSERT_FALSE(r.GetEof());
      EXPECT_EQ(r.FieldByName("v")->AsString(), k.Text);
      // Written back through a parameter, the server holds the same value.
      TADOQuery w;
      w.SetConnection(c.get());
      w.SQL().SetText("insert into xds_ado_dt (id, v) values (2, :v)");
      w.Parameters().ParamByName("v")->AssignField(*r.FieldByName("v"));
      w.ExecSQL();
      TADOQuery back;
      back.SetConnection(c.get());
      // The dialect is set before the text because the PostgreSQL statement holds "::text", while
      // a colon otherwise marks a parameter.
      back.SetParamDialect(IsPg() ? db::sdPostgreSQL : db::sdMySQL);
      back.SQL().SetText(IsPg() ? "select count(distinct v::text) as n, count(*) as m from xds_ado_dt"
                                : "select count(distinct cast(v as char)) as n, count(*) as m from xds_ado_dt");
      back.Open();
      // Two rows with one distinct text mean that the server holds the same value in both.
      EXPECT_EQ(back.FieldByName("n")->AsInteger(), 1);
      EXPECT_EQ(back.FieldByName("m")->AsInteger(), 2);
      // Leaves just the original row for the pass with the other cursor, which would otherwise
      // count 3 rows.
      Exec(*c, "delete from xds_ado_dt where id = 2");
    }
  }
  Exec(*c, "drop table xds_ado_dt");
  // A zero date converts to no date: the error names the column.
  if (!IsPg()) {
    TADOQuery z;
    z.SetConnection(c.get());
    z.SQL().SetText("select cast('0000-00-00' as date) as zd");
    // Opening succeeds, as the zero date can be read as text; it is the conversion in AsDateTime
    // that raises, and with EConvertError instead of EADOError.
    z.Open();
    try {
      z.FieldByName("zd")->AsDateTime();
      ADD_FAILURE() << "converted";
    } catch (const rtl::EConvertError& e) {
      EXPECT_EQ(std::string(e.what()).rfind("Field 'zd': ", 0), 0u) << e.what();
    }
  } else {
    // The driver gives no date for infinity: a clear error naming the column.
    TADOQuery inf;
    inf.SetConnection(c.get());
    inf.SetParamDialect(db::sdPostgreSQL);
    inf.SQL().SetText("select 'infinity'::date as inf_day");
    try {
      inf.Open();
      ADD_FAILURE() << "opened";
    } catch (const EADOError& e) {
      EXPECT_NE(std::string(e.what()).find("Column 'inf_day'"), std::string::npos) << e.what();
    }
  }
}

TEST_P(AdoServer, ClientAndServerCursorsWalkTheSameRows) {
  XDS_REQUIRE_ODBC_SERVER(GetParam(), cs);
  auto c = Connect(cs);
  const std::string sql = IsPg() ? "select g as n from generate_series(1, 5) g order by 1"
                                 : "select 1 as n union all select 2 union all select 3 union all select 4 "
                                   "union all select 5 order by 1";
  for (TCursorLocation loc : {clUseClient, clUseServer}) {
    SCOPED_TRACE(loc == clUseClient ? "client" : "server");
    TADOQuery q;
    q.SetConnection(c.get());
    q.CursorLocation = loc;
    q.SQL().SetText(sql);
    q.Open();
    // A client cursor knows its 5 rows once open; a server cursor reports -1 for a count it does
    // not know.
    EXPECT_EQ(q.RecordCount(), loc == clUseClient ? 5 : -1);
    std::string seen;
    for (; !q.GetEof(); q.Next()) seen += q.FieldByName("N")->AsString();
    EXPECT_EQ(seen, "12345");
    // The loop has run past the end, so First must bring even a server cursor back to row 1. Last
    // then stops on row 5 itself, and one more Next reaches the end.
    q.First();
    ASSERT_FALSE(q.GetEof());
    EXPECT_EQ(q.FieldByName("n")->AsInteger(), 1);
    q.Last();
    ASSERT_FALSE(q.GetEof());
    EXPECT_EQ(q.FieldByName("n")->AsInteger(), 5);
    q.Next();
    EXPECT_TRUE(q.GetEof());
  }
  // Only the first result set is read (MariaDB takes no batches by default).
  if (IsPg()) {
    TADOQuery q;
    q.SetConnection(c.get());
    q.SQL().SetText("select 1 as a; select 2 as b, 3 as c");
    q.Open();
    ASSERT_EQ(q.FieldCount(), 1);
    EXPECT_EQ(q.FieldByName("a")->AsInteger(), 1);
  }
}

TEST_P(AdoServer, TransactionsCommitAndRollBack) {
  XDS_REQUIRE_ODBC_SERVER(GetParam(), cs);
  auto c = Connect(cs);
  // A second session sees committed rows alone, so its counts tell what c has really committed.
  auto other = Connect(cs);
  Exec(*c, "drop table if exists xds_ado_tx");
  Exec(*c, "create table xds_ado_tx (a int)");
  EXPECT_THROW(c->CommitTrans(), EADOError);
  c->BeginTrans();
  EXPECT_TRUE(c->InTransaction());
  // The refused second BeginTrans must leave the first transaction open, as the insert and
  // rollback below rely on it.
  EXPECT_THROW(c->BeginTrans(), EADOError);
  Exec(*c, "insert into xds_ado_tx values (1)");
  EXPECT_EQ(Count(*c, "xds_ado_tx"), 1);
  EXPECT_EQ(Count(*other, "xds_ado_tx"), 0);  // read committed elsewhere
  c->RollbackTrans();
  EXPECT_FALSE(c->InTransaction());
  EXPECT_EQ(Count(*c, "xds_ado_tx"), 0);
  // From an empty table: 2 is committed (one row), 3 commits by itself (two rows), and 4 is lost
  // when the connection closes, so the other session still counts two.
  c->BeginTrans();
  Exec(*c, "insert into xds_ado_tx values (2)");
  c->CommitTrans();
  EXPECT_EQ(Count(*other, "xds_ado_tx"), 1);
  Exec(*c, "insert into xds_ado_tx values (3)");  // auto-commit again
  EXPECT_EQ(Count(*other, "xds_ado_tx"), 2);
  // Closing with an open transaction rolls it back.
  c->BeginTrans();
  Exec(*c, "insert into xds_ado_tx values (4)");
  c->Close();
  EXPECT_EQ(Count(*other, "xds_ado_tx"), 2);
  Exec(*other, "drop table xds_ado_tx");
}

TEST_P(AdoServer, ColumnsSchemaRowsetListsTableColumns) {
  XDS_REQUIRE_ODBC_SERVER(GetParam(), cs);
  auto c = Connect(cs);
  Exec(*c, "drop table if exists xds_ado_cols");
  Exec(*c, "create table xds_ado_cols (first_col int, second_col varchar(10))");
  TADODataSet ds;
  c->OpenSchema(siColumns, ds);
  ASSERT_NE(ds.FindField("TABLE_NAME"), nullptr);
  ASSERT_NE(ds.FindField("COLUMN_NAME"), nullptr);
  EXPECT_NE(ds.FindField("table_schema"), nullptr);
  std::vector<std::string> cols;
  // The rowset also covers other tables, so rows are filtered by table name; those left must come
  // in the order the columns were declared.
  for (; !ds.GetEof(); ds.Next())
    if (ds.FieldByName("TABLE_NAME")->AsString() == "xds_ado_cols") cols.push_back(ds.FieldByName("COLUMN_NAME")->AsString());
  EXPECT_EQ(cols, (std::vector<std::string>{"first_col", "second_col"}));
  Exec(*c, "drop table xds_ado_cols");
}

TEST_P(AdoServer, ClosingTheConnectionClosesItsDataSets) {
  XDS_REQUIRE_ODBC_SERVER(GetParam(), cs);
  auto c = Connect(cs);
  auto q = std::make_unique<TADOQuery>();
  q->SetConnection(c.get());
  q->CursorLocation = clUseServer;
  q->SQL().SetText("select 1 as a");
  q->Open();
  c->Close();
  EXPECT_FALSE(q->GetActive());
  EXPECT_THROW(q->Open(), EADOError);
  // The query outlives its connection here. Destroying the connection has to clear the query's
  // pointer to it, or the query would later use a freed object.
  c.reset();
  EXPECT_EQ(q->GetConnection(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Servers, AdoServer, ::testing::Values(OdbcServer::MySQL, OdbcServer::PostgreSQL), Name);

// The provider string of the PostgreSQL kind reaches the server through the
// PostgreSQL Unicode driver, with a password that needs quoting.
TEST(AdoPostgreSQL, ProviderStringIsTranslatedForTheDriver) {
  XDS_REQUIRE_ODBC_SERVER(OdbcServer::PostgreSQL, cs);
  TADOConnection admin;
  admin.ConnectionString = cs;
  admin.Open();
  TADOQuery q;
  q.SetConnection(&admin);
  q.SQL().SetText("drop role if exists xds_ado_odd");
  q.ExecSQL();
  q.SQL().SetText("create role xds_ado_odd login password 'a;b}c{d\"e'");
  q.ExecSQL();
  // The driver takes the port from the environment when the string has none.
  setenv("PGPORT", xds::test::ServerSetting(OdbcServer::PostgreSQL, "PORT").c_str(), 1);
  TADOConnection c;
  // Inside double quotes the semicolon does not end the entry and a doubled quote stands for one,
  // so "a;b}c{d""e" gives a;b}c{d"e, the password the role was created with. Braces matter as
  // well, since ODBC uses them for quoting.
  c.ConnectionString = "Provider=PostgreSQL;Data Source=" + xds::test::ServerSetting(OdbcServer::PostgreSQL, "HOST") +
                       ";Location=" + xds::test::ServerSetting(OdbcServer::PostgreSQL, "DATABASE") +
                       ";User ID=xds_ado_odd;Password=\"a;b}c{d\"\"e\";";
  c.Open();
  TADOQuery who;
  who.SetConnection(&c);
  who.SQL().SetText("select current_user as u");
  who.Open();
  EXPECT_EQ(who.FieldByName("u")->AsString(), "xds_ado_odd");
  who.Close();
  c.Close();
  // PGPORT applies to the whole process, so it is removed before other tests connect.
  unsetenv("PGPORT");
  q.SQL().SetText("drop role xds_ado_odd");
  q.ExecSQL();
}
