// The InterBase client components on a real embedded Firebird 3: values of
// every column type both ways, character sets, BLOBs, transactions, errors,
// database facts and the service manager.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <cstdlib>
#include <cstring>

#include "platform/ibx/IBX.h"
#include "platform/rtl/Text.h"
#include "tests/fixtures/Firebird.h"

namespace xds::ibx {
namespace {

using db::TValue;

// Runs the database components against an embedded server, with one database, transaction and
// query shared by the helpers. Attach comes first in most tests: it sets up the connection and
// ties the transaction and query to it. Exec and Open then replace the query's text and run it,
// and the transaction starts by itself when a statement needs one. Tests commit after creating
// tables so that later statements can use them. Members are destroyed in reverse order, so the
// query goes before its transaction and database, and the directory goes last.
class IBXTest : public ::testing::Test {
 protected:
  void Attach(const std::string& path, const std::string& charset = "UTF8", int dialect = 3) {
    Db.DatabaseName = path;
    // Clearing the old parameters lets one test attach several times with different character
    // sets.
    Db.Params.Clear();
    Db.Params.Add("user_name=SYSDBA");
    // An empty charset leaves lc_ctype out altogether, which the tests treat as a case of its own
    // beside "NONE".
    if (!charset.empty()) Db.Params.Add("lc_ctype=" + charset);
    Db.SQLDialect = dialect;
    Db.Open();
    Tr.SetDefaultDatabase(&Db);
    Q.SetDatabase(&Db);
    Q.SetTransaction(&Tr);
  }
  // Runs a statement that returns no rows. The change stays uncommitted until the test calls
  // Commit, and a Rollback undoes it.
  void Exec(const std::string& sql) {
    Q.GetSQL()->SetText(sql);
    Q.ExecSQL();
  }
  void Open(const std::string& sql) {
    Q.GetSQL()->SetText(sql);
    Q.Open();
  }
  test::FirebirdDir Dir;
  TIBDatabase Db;
  TIBTransaction Tr;
  TIBQuery Q;
};

TEST_F(IBXTest, EveryColumnTypeRoundTripsThroughParameters) {
  Attach(Dir.CreateDatabase("types.fdb"));
  Exec("create table t (id integer not null, s smallint, i integer, b bigint, n92 numeric(9,2), "
       "n184 numeric(18,4), n186 numeric(18,6), f float, d double precision, dt date, tm time, ts timestamp, "
       "c char(5), v varchar(20), o char(4) character set octets, bo boolean, "
       "mt blob sub_type text, mb blob sub_type binary)");
  // Firebird completes table creation at commit, so the insert needs the commit before it can use
  // the new table.
  Tr.Commit();
  Q.GetSQL()->SetText("insert into t values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
  auto& P = *Q.GetParams();
  // The question marks carry no names, so values go by position: p0 to p17 must be created in the
  // order of the table's columns.
  for (int i = 0; i < 18; ++i) P.CreateParam("p" + std::to_string(i));
  P[0]->SetAsInteger(1);
  P[1]->SetAsInteger(-32768);
  P[2]->SetAsInteger(2147483647);
  // Written as a subtraction because 9223372036854775808 does not fit a signed 64-bit literal,
  // even with a minus in front.
  P[3]->SetAsLargeInt(-9223372036854775807LL - 1);
  P[4]->SetValue(TValue::Scaled(-12345, 2), db::ftBCD);
  // Eighteen digits are more than a double can hold exactly, so this value is passed as text and
  // must come back unchanged.
  P[5]->SetAsString("12345678901234.5678");
  P[6]->SetAsFloat(1.5);
  P[7]->SetAsFloat(2.5);
  P[8]->SetAsFloat(0.1 + 0.2);
  P[9]->SetAsDate(db::EncodeDate(2024, 3, 5));
  P[10]->SetAsTime(db::EncodeTime(23, 59, 58, 1234));
  P[11]->SetAsDateTime(db::EncodeDate(1850, 1, 2) + db::EncodeTime(1, 2, 3, 4000));
  P[12]->SetAsString("äb");
  P[13]->SetAsString("Grüße, €");
  P[14]->SetAsBlob(std::string("\x00\xff\x01\x80", 4), db::ftBytes);
  P[15]->SetAsBoolean(true);
  // With 70002 bytes the text is longer than the 65535 bytes one BLOB segment can take, so it must
  // be written and read in several pieces. The two-byte character at the very end shows that the
  // last piece arrives whole.
  std::string bigText(70000, 'x');
  bigText += "ü";
  P[16]->SetAsBlob(bigText, db::ftMemo);
  std::string bin;
  // Runs through all 256 byte values again and again, NUL included, so any conversion or early
  // stop in a binary BLOB would show.
  for (int i = 0; i < 100000; ++i) bin += static_cast<char>(i % 256);
  P[17]->SetAsBlob(bin);
  Q.ExecSQL();
  // The second row is null everywhere except in id, which is declared not null; hence the loop
  // starts at 1.
  for (int i = 1; i < 18; ++i) P[i]->Clear();
  P[0]->SetAsInteger(2);
  Q.ExecSQL();
  Tr.Commit();

  Open("select * from t order by id");
  ASSERT_FALSE(Q.GetEof());
  struct Case {
    const char* Field;
    db::TFieldType Kind;
    const char* Text;
  };
  const Case cases[] = {
      {"S", db::ftSmallint, "-32768"},
      {"I", db::ftInteger, "2147483647"},
      {"B", db::ftLargeint, "-9223372036854775808"},
      {"N92", db::ftBCD, "-123.45"},
      {"N184", db::ftBCD, "12345678901234.5678"},
      {"N186", db::ftFMTBcd, "1.500000"},
      {"F", db::ftFloat, "2.5"},
      {"D", db::ftFloat, "0.30000000000000004"},
      {"DT", db::ftDate, "2024-03-05"},
      {"TM", db::ftTime, "23:59:58.1234"},
      {"TS", db::ftDateTime, "1850-01-02 01:02:03.4"},
      {"C", db::ftFixedChar, "äb   "},
      {"V", db::ftString, "Grüße, €"},
      {"BO", db::ftBoolean, "True"},
  };
  // Checks the reported type as well as the text. char(5) is padded by characters, not bytes: "äb"
  // gets three blanks although it takes three bytes in UTF-8. The 1.5 in numeric(18,6) shows all
  // six decimals.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Field);
    db::TField* f = Q.FieldByName(c.Field);
    EXPECT_EQ(f->DataType, c.Kind);
    EXPECT_FALSE(f->IsNull());
    EXPECT_EQ(f->AsString(), c.Text);
  }
  EXPECT_EQ(Q.FieldByName("O")->DataType, db::ftBytes);
  EXPECT_EQ(Q.FieldByName("O")->AsBytes(), std::string("\x00\xff\x01\x80", 4));
  EXPECT_EQ(Q.FieldByName("MT")->DataType, db::ftMemo);
  EXPECT_EQ(Q.FieldByName("MT")->AsString(), bigText);
  EXPECT_EQ(Q.FieldByName("MB")->DataType, db::ftBlob);
  EXPECT_EQ(Q.FieldByName("MB")->AsBytes(), bin);
  EXPECT_EQ(Q.FieldByName("MB")->BlobSize(), 100000);
  EXPECT_DOUBLE_EQ(Q.FieldByName("N184")->AsFloat(), 12345678901234.5678);
  // Size is the declared number of characters, not the 80 bytes that a UTF-8 column of this length
  // may need.
  EXPECT_EQ(Q.FieldByName("V")->Size, 20);

  Q.Next();
  ASSERT_FALSE(Q.GetEof());
  EXPECT_EQ(Q.FieldByName("ID")->AsInteger(), 2);
  for (int i = 1; i < Q.FieldCount(); ++i) EXPECT_TRUE(Q.GetFields()->Fields(i)->IsNull()) << i;
  Q.Next();
  EXPECT_TRUE(Q.GetEof());
  EXPECT_EQ(Q.FieldByName("ID")->AsInteger(), 2);  // the last row stays current
}

TEST_F(IBXTest, TextParametersConvertToTheColumnType) {
  Attach(Dir.CreateDatabase("conv.fdb"));
  Exec("create table t (n numeric(18,4), d date, b boolean)");
  Tr.Commit();
  Q.GetSQL()->SetText("insert into t values (?, ?, ?)");
  Q.GetParams()->CreateParam("n")->SetAsString("-0.0001");
  Q.GetParams()->CreateParam("d")->SetAsString("2001-02-03");
  Q.GetParams()->CreateParam("b")->SetAsString("false");
  Q.ExecSQL();
  Open("select * from t");
  EXPECT_EQ(Q.FieldByName("N")->AsString(), "-0.0001");
  EXPECT_EQ(Q.FieldByName("D")->AsString(), "2001-02-03");
  EXPECT_FALSE(Q.FieldByName("B")->AsBoolean());
  Q.Close();
  Q.GetSQL()->SetText("insert into t (n) values (?)");
  // The list still holds the three parameters of the previous insert, while the new statement has
  // only one marker.
  Q.GetParams()->Clear();
  Q.GetParams()->CreateParam("n")->SetAsString("abc");
  try {
    Q.ExecSQL();
    FAIL() << "no error";
  } catch (const EIBError& e) {
    EXPECT_NE(std::string(e.what()).find("conversion error"), std::string::npos) << e.what();
  }
}

// Text crosses as UTF-8 whatever the connection and column character sets.
TEST_F(IBXTest, CharacterSetsConvertFromAndToUtf8) {
  // The database's default set is WIN1252, so both text columns of the table take it over without
  // naming it.
  std::string path = Dir.CreateDatabase("w1252.fdb", 3, "WIN1252");
  test::FirebirdDir::Execute(path, {"create table t (id integer, v varchar(10), m blob sub_type text)",
                                    "insert into t values (1, 'Caf\xc3\xa9 \xe2\x82\xac', 'S\xc3\xbc\xc3\x9f')"});
  for (const char* cs : {"WIN1252", "UTF8", "NONE", ""}) {
    SCOPED_TRACE(cs);
    Attach(path, cs);
    Open("select v, m, cast('\xc3\xa4' as varchar(5) character set win1252) x from t");
    EXPECT_EQ(Q.FieldByName("V")->AsString(), "Caf\xc3\xa9 \xe2\x82\xac");
    EXPECT_EQ(Q.FieldByName("M")->AsString(), "S\xc3\xbc\xc3\x9f");
    // The literal behind X travels inside the statement text. Without a declared connection set
    // the server is not told how to read its bytes, so X is compared only for the other two sets.
    if (std::string(cs) != "NONE" && std::string(cs) != "") {
      EXPECT_EQ(Q.FieldByName("X")->AsString(), "\xc3\xa4");
    }
    Q.Close();
    Q.GetSQL()->SetText("select count(*) from t where v = ?");
    Q.GetParams()->Clear();
    Q.GetParams()->CreateParam("v")->SetAsString("Caf\xc3\xa9 \xe2\x82\xac");
    Q.Open();
    // A count of 1 shows that the parameter also reached the server in a form that equals the
    // stored text, not just that reading works.
    EXPECT_EQ(Q.GetFields()->Fields(0)->AsInteger(), 1);
    Q.Close();
    Tr.Commit();
    Db.Close();
  }
}

// Every character set of the server: each byte reads as the server reads it
// or is refused with an error that names the set, and text written through a
// connection in each set arrives as it was. ASCII text always passes.
TEST_F(IBXTest, EveryServerCharacterSetIsConvertedOrRefused) {
  std::string path = Dir.CreateDatabase("cs.fdb");
  test::FirebirdDir::Execute(path, {"create table t (cs varchar(31), v varchar(400) character set utf8)"});
  Attach(path);
  struct Set {
    std::string Name;
    int Id, Bytes;
  };
  std::vector<Set> sets;
  // The names are stored in a blank-padded column, so they are trimmed before they are compared
  // and used as keys.
  Open("select trim(rdb$character_set_name), rdb$character_set_id, rdb$bytes_per_character from rdb$character_sets");
  for (; !Q.GetEof(); Q.Next())
    sets.push_back({Q.GetFields()->Fields(0)->AsString(), Q.GetFields()->Fields(1)->AsInteger(),
                    Q.GetFields()->Fields(2)->AsInteger()});
  Q.Close();
  // Guards the loops below, which would pass without checking anything if the list came back
  // empty.
  ASSERT_GE(sets.size(), 50u);
  TCharsetConverter conv;
  // Gives true only when the call raises EIBError, and also checks that the message names the set.
  // Other exceptions pass through and fail the test.
  auto refused = [](const std::string& set, auto&& convert) {
    try {
      convert();
    } catch (const EIBError& e) {
      EXPECT_NE(std::string(e.what()).find(set), std::string::npos) << e.what();
      return true;
    }
    return false;
  };
  std::map<std::string, std::string> samples;  // per set: characters it holds
  for (const Set& cs : sets) {
    SCOPED_TRACE(cs.Name);
    EXPECT_EQ(CharsetNameOfId(cs.Id), cs.Name);
    EXPECT_EQ(CharsetBytesPerChar(cs.Name), cs.Bytes);
    // Only single-byte sets can be compared one byte at a time. The multi-byte ones get fixed
    // sample texts further down.
    if (cs.Bytes != 1 || CharsetIsPassThrough(cs.Name)) continue;
    // The server's reading of each byte from 0x80 (NUL or none: no character).
    Open("execute block returns (b integer, u varchar(4) character set utf8) as declare h varchar(2); begin "
         "b = 128; while (b < 256) do begin "
         "h = substring('0123456789ABCDEF' from b / 16 + 1 for 1) || substring('0123456789ABCDEF' from mod(b, 16) + 1 "
         "for 1); u = null; begin execute statement 'select _" + cs.Name + " x''' || h || ''' from rdb$database' "
         "into :u; when any do u = null; end suspend; b = b + 1; end end");
    for (; !Q.GetEof(); Q.Next()) {
      const int b = Q.GetFields()->Fields(0)->AsInteger();
      const std::string byte(1, static_cast<char>(b));
      const std::string server = Q.GetFields()->Fields(1)->AsString();
      SCOPED_TRACE(b);
      // A null reads as an empty string, so both forms mean that the server has no character here,
      // and the converter has to refuse the byte too.
      if (server.empty() || server == std::string(1, '\0')) {
        EXPECT_TRUE(refused(cs.Name, [&] { conv.ToUtf8(cs.Name, byte); }));
        continue;
      }
      std::string ours;
      // The converter may refuse a byte that the server accepts, but whatever it does convert must
      // match the server's reading.
      if (refused(cs.Name, [&] { ours = conv.ToUtf8(cs.Name, byte); })) continue;
      EXPECT_EQ(ours, server);
      std::string back;
      if (!refused(cs.Name, [&] { back = conv.FromUtf8(cs.Name, server); })) {
        // Compares the text, not the byte, since a set may hold one character under more than one
        // byte.
        EXPECT_EQ(conv.ToUtf8(cs.Name, back), server);
      }
      // The limit is tested before adding, so a sample ends only a few bytes above 200 and fits
      // the varchar(400) column.
      if (ours == server && samples[cs.Name].size() < 200) samples[cs.Name] += server;
    }
    Q.Close();
  }
  Tr.Commit();
  Db.Close();
  // count is used because indexing the map would create the very entry that must be absent.
  EXPECT_EQ(samples.count("NEXT"), 0u);  // no converter here: refused
  // These sets were skipped in the loop above, so each gets a short text made of characters it
  // contains.
  samples["SJIS_0208"] = samples["EUCJ_0208"] = samples["CP943C"] = "\xe6\x97\xa5\xe6\x9c\xac\xe3\x81\x82";
  samples["KSC_5601"] = "\xed\x95\x9c\xea\xb5\xad";
  samples["BIG_5"] = samples["GBK"] = samples["GB_2312"] = samples["GB18030"] = "\xe4\xb8\xad\xe6\x96\x87";
  samples["UNICODE_FSS"] = samples["UTF8"] = "caf\xc3\xa9 \xe2\x82\xac";
  // Written through a connection in each set, read back through UTF8.
  for (const auto& [name, text] : samples) {
    SCOPED_TRACE(name);
    Attach(path, name);
    Q.GetSQL()->SetText("insert into t (cs, v) values (?, ?)");
    Q.GetParams()->Clear();
    Q.GetParams()->CreateParam("cs")->SetAsString(name);
    Q.GetParams()->CreateParam("v")->SetAsString(text);
    EXPECT_NO_THROW(Q.ExecSQL());
    Tr.Commit();
    Db.Close();
  }
  Attach(path);
  Open("select cs, v from t");
  size_t read = 0;
  for (; !Q.GetEof(); Q.Next(), ++read)
    EXPECT_EQ(Q.GetFields()->Fields(1)->AsString(), samples[Q.GetFields()->Fields(0)->AsString()])
        << Q.GetFields()->Fields(0)->AsString();
  // The loop alone would also pass on an empty table; the count proves that one row per set was
  // written and read.
  EXPECT_EQ(read, samples.size());
  Q.Close();
  Exec("insert into t (cs, v) values ('CAFE', 'caf\xc3\xa9')");
  Tr.Commit();
  Db.Close();
  // The set without a converter: ASCII passes, other text is refused.
  Attach(path, "NEXT");
  // The stored text holds a character that cannot be converted, so the open fails, and the query
  // must not be left active.
  EXPECT_TRUE(refused("NEXT", [&] { Open("select v from t where cs = 'CAFE'"); }));
  EXPECT_FALSE(Q.GetActive());
  Q.GetSQL()->SetText("insert into t (cs, v) values ('NEXT', ?)");
  Q.GetParams()->Clear();
  Q.GetParams()->CreateParam("v")->SetAsString("plain");
  Q.ExecSQL();
  // The statement and its parameter are the ones that just worked; only the accented character
  // makes the difference.
  Q.GetParams()->Items(0)->SetAsString("caf\xc3\xa9");
  EXPECT_TRUE(refused("NEXT", [&] { Q.ExecSQL(); }));
}

TEST_F(IBXTest, UnmappableCharacterIsAClearError) {
  Attach(Dir.CreateDatabase("w.fdb", 3, "WIN1252"), "WIN1252");
  Exec("create table t (v varchar(10))");
  Tr.Commit();
  Q.GetSQL()->SetText("insert into t values (?)");
  // WIN1252 has no place for this character. The insert must fail instead of storing a substitute.
  Q.GetParams()->CreateParam("v")->SetAsString("\xe4\xb8\xad");  // a CJK character
  EXPECT_THROW(Q.ExecSQL(), EIBError);
}

TEST_F(IBXTest, CommitClosesOpenQueriesAndKeepsThemUsable) {
  Attach(Dir.CreateDatabase("tr.fdb"));
  Exec("create table t (id integer)");
  Tr.Commit();
  Exec("insert into t values (1)");
  Exec("insert into t values (2)");
  EXPECT_TRUE(Tr.InTransaction());
  Tr.Commit();
  Open("select id from t order by id");
  EXPECT_TRUE(Tr.InTransaction());  // started by the query
  Tr.Commit();
  // The commit closes the query, but its text can be set and opened again without any new setup.
  EXPECT_FALSE(Q.GetActive());
  Open("select id from t order by id");
  Q.Next();
  EXPECT_EQ(Q.FieldByName("ID")->AsInteger(), 2);
  Q.First();
  EXPECT_EQ(Q.FieldByName("ID")->AsInteger(), 1);
  Q.Last();
  // Last sets Eof and still leaves the last row current, so its fields can be read.
  EXPECT_TRUE(Q.GetEof());
  EXPECT_EQ(Q.FieldByName("ID")->AsInteger(), 2);
  // The delete is rolled back, so the following count must still find both rows.
  Exec("delete from t");
  Tr.Rollback();
  Open("select count(*) c from t");
  EXPECT_EQ(Q.FieldByName("C")->AsInteger(), 2);
  Q.Close();
  Db.Close();  // with an open transaction: rolled back, nothing left dangling
  EXPECT_FALSE(Tr.InTransaction());
}

TEST_F(IBXTest, ErrorsCarryTheServerText) {
  Db.DatabaseName = Dir.File("missing.fdb");
  Db.Params.Add("user_name=SYSDBA");
  Db.Params.Add("password=Secret'1");
  try {
    Db.Open();
    FAIL() << "attached a missing file";
  } catch (const EIBError& e) {
    std::string m = e.what();
    // The message has to name the file that was not found, while the password from the same
    // parameters stays out of it.
    EXPECT_NE(m.find("missing.fdb"), std::string::npos) << m;
    EXPECT_EQ(m.find("Secret"), std::string::npos) << m;
  }
  EXPECT_FALSE(Db.GetConnected());
  Db.Params.Clear();
  Attach(Dir.CreateDatabase("err.fdb"));
  Q.GetSQL()->SetText("select * from no_such_table");
  try {
    Q.Open();
    FAIL();
  } catch (const EIBError& e) {
    // The server folds unquoted names to upper case, so the error shows the table that way. -204
    // is its SQL code for an unknown table.
    EXPECT_NE(std::string(e.what()).find("NO_SUCH_TABLE"), std::string::npos) << e.what();
    EXPECT_EQ(e.SQLCode(), -204);
  }
  EXPECT_FALSE(Q.GetActive());
  // Parameters are read when connecting, hence the Close before the next Open. An unknown name is
  // an error and is not skipped.
  Db.Params.Add("no_such_parameter=1");
  Db.Close();
  EXPECT_THROW(Db.Open(), EIBError);
}

// The server reports positions for a statement it could not read; for an
// unterminated literal those are no positions at all and are left out.
TEST_F(IBXTest, ErrorPositionsLieInsideTheStatement) {
  Attach(Dir.CreateDatabase("pos.fdb"));
  struct Case {
    const char* SQL;
    const char* Expected;  // a line of the error text
  };
  const Case cases[] = {
      {"select 'abc from rdb$database", "Unexpected end of command"},
      {"select \"abc from rdb$database", "Unexpected end of command"},
      {"select 1\r\nfrom rdb$database\r\nwhere x =", "Unexpected end of command - line 3, column 9"},
      {"selec 1 from rdb$database", "Token unknown - line 1, column 1"},
      {"select x from rdb$database", "At line 1, column 8"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.SQL);
    Q.GetSQL()->SetText(c.SQL);
    std::string text;
    // If nothing is thrown the text stays empty, and the search for the expected line below fails.
    try {
      Q.Open();
    } catch (const EIBError& e) {
      text = e.what();
    }
    std::vector<std::string> lines = rtl::SplitLines(text);
    // Whole lines are compared, so a position added after "Unexpected end of command" in the first
    // two cases would not match.
    EXPECT_NE(std::find(lines.begin(), lines.end(), c.Expected), lines.end()) << text;
    // Every number after "line" or "column" is one of the statement's.
    for (const char* word : {"line ", "column "}) {
      for (size_t p = text.find(word); p != std::string::npos; p = text.find(word, p + 1)) {
        // No line or column can exceed the statement's length in bytes, which makes that length a
        // simple upper bound for both.
        long n = std::strtol(text.c_str() + p + std::strlen(word), nullptr, 10);
        EXPECT_LE(n, static_cast<long>(std::strlen(c.SQL))) << text;
      }
    }
  }
}

TEST_F(IBXTest, CreateDatabaseQuotesThePathAndAttaches) {
  test::EnsureFirebirdEnvironment();
  TIBDatabase c;
  // The apostrophe would end the quoted path in the CREATE DATABASE statement unless it is
  // escaped.
  c.DatabaseName = Dir.File("it's.fdb");
  c.SQLDialect = 1;
  // For creation the parameters are clauses of the CREATE DATABASE statement, not the name=value
  // pairs used for attaching.
  c.Params.Add("USER 'SYSDBA'");
  c.Params.Add("PAGE_SIZE 8192");
  c.CreateDatabase();
  EXPECT_TRUE(c.GetConnected());
  EXPECT_EQ(c.DBSQLDialect(), 1);
  TIBDatabaseInfo info;
  info.SetDatabase(&c);
  EXPECT_EQ(info.PageSize(), 8192);
  EXPECT_EQ(info.DBSQLDialect(), 1);
  // 12 is the major version of the on-disk structure that Firebird 3 writes.
  EXPECT_EQ(info.ODSMajorVersion(), 12);
  EXPECT_NE(info.Version().find("Firebird 3"), std::string::npos) << info.Version();
  EXPECT_GT(info.NumBuffers(), 0);
  EXPECT_EQ(info.ReadOnly(), 0);
  c.Close();
  TIBDatabase again;
  again.DatabaseName = c.DatabaseName;
  again.Params.Add("USER 'SYSDBA'");
  EXPECT_THROW(again.CreateDatabase(), EIBError);  // the file exists
}

TEST_F(IBXTest, ServiceManagerAttachesLocally) {
  test::EnsureFirebirdEnvironment();
  TIBServerProperties sp;
  sp.Protocol = TCP;  // no host: local whatever the protocol
  EXPECT_EQ(sp.ServiceName(), "service_mgr");
  sp.ServerName = "db.example";
  EXPECT_EQ(sp.ServiceName(), "db.example:service_mgr");
  sp.Protocol = NamedPipe;
  EXPECT_EQ(sp.ServiceName(), "\\\\db.example\\service_mgr");
  // Without a host the service is local again, although the protocol is still set to named pipes.
  sp.ServerName.clear();
  sp.Params.Add("user_name=SYSDBA");
  sp.Attach();
  sp.FetchVersionInfo();
  EXPECT_NE(sp.VersionInfo.ServerVersion.find("3.0"), std::string::npos) << sp.VersionInfo.ServerVersion;
  EXPECT_FALSE(sp.VersionInfo.ServerImplementation.empty());
  sp.Detach();
}

TEST_F(IBXTest, ProcedureCallReturnsOneRow) {
  Attach(Dir.CreateDatabase("proc.fdb"));
  Exec("create procedure p (a integer) returns (b integer) as begin b = a * 2; end");
  Tr.Commit();
  // The procedure is opened like a select; its output values form a single row, so one Next
  // reaches the end.
  Open("execute procedure p(21)");
  EXPECT_EQ(Q.FieldByName("B")->AsInteger(), 42);
  Q.Next();
  EXPECT_TRUE(Q.GetEof());
}

}  // namespace
}  // namespace xds::ibx
