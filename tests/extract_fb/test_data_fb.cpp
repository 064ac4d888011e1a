// The table data comparer on embedded Firebird 3: a master and a target
// table of every column kind, with rows missing, extra and changed, several
// MB of BLOB data, NULLs, non-ASCII text, quotes and backslashes; for each
// output (script file and BLOB file run by the executor, a linked executor,
// immediate execution) the statements run on the target, a second
// comparison finds nothing, and every value reads back equal. Also composite
// and user keys with nulls, and a Firebird master into a PostgreSQL and a
// MariaDB target.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/connection/xdsDB_ADO.h"
#include "core/connection/xdsDB_IBX.h"
#include "extract/xdsTableDataComparer.h"
#include "tests/extract/ComparerRig.h"
#include "tests/extract/DataRig.h"
#include "tests/extract/ScriptRunner.h"
#include "tests/fixtures/Firebird.h"
#include "tests/fixtures/OdbcServers.h"

namespace xds {
namespace {

using test::BigBinary;
using test::BigText;
using test::Db;
using test::Rows;

// The script and the log are searched for this text, so it must not occur in them by chance, for
// example as part of a path or a column value.
const char* const kPassword = "fb-9d2c7e";

using test::Output;
using test::OutputName;

// Master and Target belong to the comparer, Helper to the test itself, which creates, fills and
// reads the Firebird tables through it. All three are set to the same database file, so what the
// comparer writes through Target can be checked through Helper.
class FirebirdData : public ::testing::Test {
 protected:
  // Order matters: the environment is set up before the first database is created, and Path is
  // filled before Configure reads it. If Helper cannot connect, the test ends here, before its
  // body runs.
  void SetUp() override {
    test::EnsureFirebirdEnvironment();
    Path = Dir.CreateDatabase("data.fdb");
    for (TXDSConnection* c : {&Master, &Target, &Helper}) Configure(*c);
    Helper.SetConnected(true);
    ASSERT_TRUE(Helper.GetConnected());
    C.SetXDSConnectionMaster(&Master);
    C.SetXDSConnectionTarget(&Target);
    Rig.Hook(Dir.Path());
  }

  void Configure(TXDSConnection& c) {
    c.SetDatabaseType(dbInterBase);
    c.SetConnectionType(cnIBX);
    TConnectionOptions* o = c.GetConnectionOptions();
    o->DatabaseName = Path;
    o->UserName = "SYSDBA";
    o->Password = kPassword;
    o->Protocol = ptLocal;
    // The row literals in this file hold UTF-8 bytes, so the connection has to declare UTF8 for
    // the server to convert them to the character set of the column.
    c.GetIBServerOptions()->SetDBCharSet("UTF8");
  }

  void Run(Output Out) { Rig.Run(Target, dbInterBase, Out); }
  void ExpectConverged(int Equal) { Rig.ExpectConverged(Equal); }

  // Members are destroyed from the bottom up: first the comparer in Rig, then the connections it
  // points to, last Dir. C, Log and Errors are references into Rig and so come after it.
  test::FirebirdDir Dir;
  std::string Path;
  TXDSConnection Master, Target, Helper;
  test::ComparerRig Rig;
  TTableDataComparer& C = Rig.C;
  std::vector<std::string>& Log = Rig.Log;
  std::vector<std::string>& Errors = Rig.Errors;
};

const char* const kColumns =
    "(ID INTEGER NOT NULL PRIMARY KEY, S SMALLINT, I INTEGER, BI BIGINT, N18 NUMERIC(18,2), N9 NUMERIC(9,4), "
    "F FLOAT, D DOUBLE PRECISION, DT DATE, TM TIME, TS TIMESTAMP, B BOOLEAN, C CHAR(10), V VARCHAR(40), "
    "TXT BLOB SUB_TYPE TEXT, BIN BLOB SUB_TYPE BINARY, OC CHAR(4) CHARACTER SET OCTETS)";
// The values of a Row are matched to this list by position, 17 of them. kColumns and the master
// and target rows have to change together with it.
const char* const kInsert = " (ID, S, I, BI, N18, N9, F, D, DT, TM, TS, B, C, V, TXT, BIN, OC) VALUES ";

struct Row {
  std::string Values;  // every column but the BLOBs, which are :TXT and :BIN
  std::vector<test::BlobParam> Blobs;
};

// Row 1 is NULL in every column but the key. Rows 2 and 4 hold limits of the integer types and
// values that need full precision. Row 3 holds zeros, empty BLOBs and the earliest date. Row 6 has
// a BLOB of one zero byte, which would vanish if it were handled as a terminated string.
std::vector<Row> MasterRows() {
  return {
      {"(1, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL)", {}},
      {"(2, -32768, 2147483647, -9223372036854775808, 1234567890123456.78, -0.0001, 0.1, 0.30000000000000004, "
       "'2024-02-29', '23:59:59.9999', '1999-12-31 23:59:59.1234', TRUE, 'ab', 'it''s \\ \"q\"', :TXT, :BIN, "
       "x'00FF0A0D')",
       {{BigText(), db::ftMemo}, {BigBinary(), db::ftBlob}}},
      {"(3, 0, 0, 0, 0, 0, -3.5, 1e300, '0001-01-01', '00:00:00', '0001-01-01 00:00:00', FALSE, "
       "'\xC3\x84\xC3\x96\xC3\x9C', 'caf\xC3\xA9 \xC3\xB1 \xE6\x97\xA5\xE6\x9C\xAC', :TXT, :BIN, x'00000000')",
       {{"", db::ftMemo}, {"", db::ftBlob}}},
      {"(4, 7, -1, 9223372036854775807, -1234567890123456.78, 99999.9999, 3.4e38, -1e-300, '9999-12-31', "
       "'12:00:00.0001', '2024-03-05 12:34:56.6543', TRUE, 'x', '', :TXT, :BIN, NULL)",
       {{"short", db::ftMemo}, {"\xDE\xAD\xBE\xEF", db::ftBlob}}},
      {"(5, 1, 2, 3, 4.5, 5.5, 6.5, 7.5, '2000-01-01', '01:02:03', '2000-01-01 01:02:03', FALSE, 'five', 'five', "
       ":TXT, :BIN, x'05050505')",
       {{"five text", db::ftMemo}, {"five bin", db::ftBlob}}},
      {"(6, 6, 6, 6, 6, 6, 6, 6, '2006-06-06', '06:06:06', '2006-06-06 06:06:06', TRUE, 'six', 'six', :TXT, :BIN, "
       "x'06060606')",
       {{"six", db::ftMemo}, {std::string(1, '\0'), db::ftBlob}}},
  };
}

// Chosen against MasterRows by ID: 1, 4 and 6 are absent, 2 differs in every column but the key, 3
// is taken over unchanged (index 2 holds ID 3), 5 differs in one BLOB, and 7 and 8 exist only
// here.
std::vector<Row> TargetRows() {
  return {
      {"(2, 1, 1, 1, 1, 1, 1, 1, '2024-01-01', '01:01:01', '2024-01-01 01:01:01', FALSE, 'old', 'old', :TXT, :BIN, "
       "x'01010101')",
       {{"old", db::ftMemo}, {"old", db::ftBlob}}},
      MasterRows()[2],
      {"(5, 1, 2, 3, 4.5, 5.5, 6.5, 7.5, '2000-01-01', '01:02:03', '2000-01-01 01:02:03', FALSE, 'five', 'five', "
       ":TXT, :BIN, x'05050505')",
       {{"five text", db::ftMemo}, {"five BIN", db::ftBlob}}},  // same length, other bytes
      {"(7, 7, 7, 7, 7, 7, 7, 7, '2007-07-07', '07:07:07', '2007-07-07 07:07:07', TRUE, 'extra', 'extra', NULL, "
       "NULL, NULL)",
       {}},
      {"(8, 8, 8, 8, 8, 8, 8, 8, '2008-08-08', '08:08:08', '2008-08-08 08:08:08', TRUE, 'extra', 'extra', NULL, "
       "NULL, NULL)",
       {}},
  };
}

void Fill(Db& d, const std::string& Table, const std::vector<Row>& R) {
  d.Exec("DELETE FROM " + Table);
  for (const Row& r : R) d.Exec("INSERT INTO " + Table + kInsert + r.Values, r.Blobs);
}

// Rows of the table that the other table lacks or holds differently,
// compared by the server (BLOBs by content).
const char* const kServerDiff =
    "select count(*) from TM m full join TT t on t.ID = m.ID where m.ID is null or t.ID is null or "
    "m.S is distinct from t.S or m.I is distinct from t.I or m.BI is distinct from t.BI or "
    "m.N18 is distinct from t.N18 or m.N9 is distinct from t.N9 or m.F is distinct from t.F or "
    "m.D is distinct from t.D or m.DT is distinct from t.DT or m.TM is distinct from t.TM or "
    "m.TS is distinct from t.TS or m.B is distinct from t.B or m.C is distinct from t.C or "
    "m.V is distinct from t.V or m.OC is distinct from t.OC or "
    "octet_length(m.TXT) is distinct from octet_length(t.TXT) or m.TXT is distinct from t.TXT or "
    "octet_length(m.BIN) is distinct from octet_length(t.BIN) or m.BIN is distinct from t.BIN";

TEST_F(FirebirdData, EachOutputConvergesWithEveryValueEqual) {
  Db d{&Helper};
  d.Exec(std::string("CREATE TABLE TM ") + kColumns);
  d.Exec(std::string("CREATE TABLE TT ") + kColumns);
  Fill(d, "TM", MasterRows());
  C.SetTableNameMaster("tm");  // folds to TM
  C.SetTableNameTarget("TT");
  C.GetCustomKeyFields()->Add("ID");
  for (Output out : {Output::Script, Output::Executor, Output::Immediate}) {
    SCOPED_TRACE(OutputName(out));
    // The previous output left TT equal to TM; without the refill the next one would find nothing
    // to do.
    Fill(d, "TT", TargetRows());
    Log.clear();
    Run(out);
    // A fatal assertion inside Run only leaves the function it is in, so the test has to stop by
    // itself.
    if (HasFatalFailure()) return;
    // By ID: 1, 4 and 6 are inserted, 2 and 5 updated, 7 and 8 deleted, and 3 is equal.
    EXPECT_EQ(C.InsertedCount, 3);
    EXPECT_EQ(C.UpdatedCount, 2);
    EXPECT_EQ(C.DeletedCount, 2);
    EXPECT_EQ(C.EqualCount, 1);
    if (out == Output::Script) {
      std::string script = test::ReadBytes(C.GetScriptFileName());
      // rfind with position 0 finds the text only at the very start, so the result is 0 if the
      // script begins with these lines and npos otherwise. The CONNECT line names the user without
      // a password.
      EXPECT_EQ(script.rfind("SET NAMES UTF8;\r\nSET SQL DIALECT 3;\r\nCONNECT '" + Path + "' USER 'SYSDBA';\r\n"
                             "SET BLOBFILE 'sync.LOB';\r\n",
                             0),
                0u)
          << script.substr(0, 300);
      EXPECT_EQ(script.find(kPassword), std::string::npos);
      EXPECT_NE(script.find("UPDATE TT SET \r\nBIN=:h"), std::string::npos);  // row 5: the BLOB alone
      EXPECT_GT(test::ReadBytes(C.GetBlobFileName()).size(), 5u * 1024 * 1024);
    }
    ExpectConverged(6);
    // The server compares the tables here, so a misreading by the comparer that affects both sides
    // alike cannot hide a difference.
    EXPECT_EQ(d.Read(kServerDiff), Rows{{"0"}});
    EXPECT_EQ(d.Read("select * from TT order by ID"), d.Read("select * from TM order by ID"));
    for (const std::string& l : Log) EXPECT_EQ(l.find(kPassword), std::string::npos) << l;
  }
}

// By key: (NULL, a) changes from old to v1, (1, B) and (2, NULL) are inserted, (3, x) is deleted,
// and (1, a) counts as equal because its only difference, SKIP_ME 1 against 2, is excluded.
TEST_F(FirebirdData, CompositeAndUserKeysWithNullsAndExclusions) {
  Db d{&Helper};
  d.Exec("CREATE TABLE UM (K1 INTEGER, K2 VARCHAR(10), V VARCHAR(10), SKIP_ME INTEGER)");
  d.Exec("CREATE TABLE UT (K1 INTEGER, K2 VARCHAR(10), V VARCHAR(10), SKIP_ME INTEGER)");
  for (const char* r : {"(NULL, 'a', 'v1', 1)", "(1, 'B', 'v2', 1)", "(1, 'a', 'v3', 1)", "(2, NULL, 'v4', 1)"})
    d.Exec(std::string("INSERT INTO UM VALUES ") + r);
  for (const char* r : {"(NULL, 'a', 'old', 2)", "(1, 'a', 'v3', 2)", "(3, 'x', 'gone', 2)"})
    d.Exec(std::string("INSERT INTO UT VALUES ") + r);
  C.SetTableNameMaster("UM");
  C.SetTableNameTarget("UT");
  C.GetTableOptionsMaster()->GetKeyFields()->SetText("K1\r\nK2");
  C.GetTableOptionsTarget()->GetKeyFields()->SetText("K1\r\nK2");
  C.GetExcludeDataFields()->Add("skip_me");
  Run(Output::Executor);
  if (HasFatalFailure()) return;
  EXPECT_EQ(C.InsertedCount, 2);
  EXPECT_EQ(C.UpdatedCount, 1);
  EXPECT_EQ(C.DeletedCount, 1);
  // In SQL, K1 = NULL is never true, so the row with the null key is updated only if the statement
  // tests for null in another way; a plain equation would leave old in place and show up here.
  ExpectConverged(4);
  // The excluded column is not written either: rows that were in UT keep their 2, and inserted
  // ones get NULL.
  EXPECT_EQ(d.Read("select K1, K2, V, SKIP_ME from UT order by K1 nulls first, K2 nulls first"),
            (Rows{{"<null>", "a", "v1", "2"}, {"1", "B", "v2", "<null>"}, {"1", "a", "v3", "2"},
                  {"2", "<null>", "v4", "<null>"}}));
}

// Text keys whose collation orders other than their UTF-8 bytes (case
// folded; accents by language; WIN1252 letters whose code points do not
// follow their bytes): only the real differences are reported.
TEST_F(FirebirdData, KeysOfCollationsThatDoNotFollowTheBytes) {
  const struct {
    const char* Type;
    const char* Collation;
    // Common keys go into both tables, the others into one. Some literals are split because a hex
    // escape takes in every hex digit that follows: without the split, the c of "cole" would be
    // read as part of the escape before it.
    std::vector<std::string> Common, MasterOnly, TargetOnly;
  } cases[] = {
      {"VARCHAR(10) CHARACTER SET UTF8", "UNICODE_CI",
       {"apple", "Banana", "cherry", "Date", "elder", "Fig"}, {"Grape", "avocado"}, {"banana2", "Zest"}},
      {"VARCHAR(10) CHARACTER SET WIN1252", "PXW_INTL",
       {"eau", "\xC3\xA9t\xC3\xA9", "ezz", "fin", "\xC3\x89" "cole", "\xE2\x82\xACuro", "\xC5\xA0" "al", "zoo"},
       {"\xC3\xA9l\xC3\xA8ve", "ab"}, {"\xC3\xBC" "ber", "\xC5\xBD" "ena"}},
      {"CHAR(8) CHARACTER SET ISO8859_1", "DE_DE",
       {"Mu\xC3\x9F", "Muster", "\xC3\x84pfel", "Apfel", "Zug"}, {"\xC3\x96l"}, {"Ol"}},
  };
  Db d{&Helper};
  int n = 0;
  // By bytes Banana comes before apple, by UNICODE_CI after it. If the comparer ordered keys
  // otherwise than the server returns them, it would report rows present on both sides as missing
  // and extra.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Collation);
    const std::string m = "KM" + std::to_string(n), t = "KT" + std::to_string(n);
    ++n;
    for (const std::string& table : {m, t})
      d.Exec("CREATE TABLE " + table + " (K " + c.Type + " NOT NULL PRIMARY KEY COLLATE " + c.Collation +
             ", V INTEGER)");
    // v counts the common keys from 1. The first row gets 1 in the master and 100 in the target,
    // the others the same number in both, which gives one update and size - 1 equal rows: 5 of 6
    // for UNICODE_CI.
    int v = 0;
    for (const std::string& k : c.Common) {
      ++v;
      d.Exec("INSERT INTO " + m + " VALUES ('" + k + "', " + std::to_string(v) + ")");
      // The first common row differs in its value.
      d.Exec("INSERT INTO " + t + " VALUES ('" + k + "', " + std::to_string(v == 1 ? 100 : v) + ")");
    }
    for (const std::string& k : c.MasterOnly) d.Exec("INSERT INTO " + m + " VALUES ('" + k + "', 0)");
    for (const std::string& k : c.TargetOnly) d.Exec("INSERT INTO " + t + " VALUES ('" + k + "', 0)");
    C.SetTableNameMaster(m);
    C.SetTableNameTarget(t);
    C.GetCustomKeyFields()->SetText("K");
    Run(Output::Executor);
    if (HasFatalFailure()) return;
    EXPECT_EQ(C.InsertedCount, static_cast<int>(c.MasterOnly.size()));
    EXPECT_EQ(C.DeletedCount, static_cast<int>(c.TargetOnly.size()));
    EXPECT_EQ(C.UpdatedCount, 1);
    EXPECT_EQ(C.EqualCount, static_cast<int>(c.Common.size()) - 1);
    ExpectConverged(static_cast<int>(c.Common.size() + c.MasterOnly.size()));
    EXPECT_EQ(d.Read("select K, V from " + t + " order by K"), d.Read("select K, V from " + m + " order by K"));
  }
}

TEST_F(FirebirdData, MissingTableIsReported) {
  C.SetTableNameMaster("NO_SUCH");
  C.SetTableNameTarget("NO_SUCH");
  // CompareData returns true even though there was no table to compare; the failure shows in the
  // messages, so Errors has to be looked at as well.
  EXPECT_TRUE(C.CompareData());
  ASSERT_FALSE(Errors.empty());
  EXPECT_EQ(Errors[0], "Error: Table: NO_SUCH not exists.\r\nDatabase: " + Path);
}

// A Firebird master table into PostgreSQL and MariaDB target tables of the
// same columns.
TEST_F(FirebirdData, FirebirdMasterIntoOdbcTargets) {
  Db d{&Helper};
  d.Exec(std::string("CREATE TABLE TM ") + kColumns);
  std::vector<Row> rows = MasterRows();
  // Single-precision values that read back alike through both client layers.
  rows[1].Values = rtl::StringReplace(rows[1].Values, "0.1, 0.3", "0.25, 0.3", 0);
  // 0.25 and 1048576.5 (2 to the 20th plus a half) are exact in single precision, unlike 0.1. If
  // the values in MasterRows change, the search texts here have to follow, since a text that is
  // not found leaves the row as it was.
  rows[3].Values = rtl::StringReplace(rows[3].Values, "3.4e38", "1048576.5", 0);
  Fill(d, "TM", rows);
  struct Dest {
    const char* Name;
    test::OdbcServer Which;
    TDatabaseType Kind;
    const char* Columns;
    Output Out;
  } targets[] = {
      {"PostgreSQL", test::OdbcServer::PostgreSQL, dbPostgreSQL,
       "(id INTEGER NOT NULL PRIMARY KEY, s SMALLINT, i INTEGER, bi BIGINT, n18 NUMERIC(18,2), n9 NUMERIC(9,4), "
       "f REAL, d DOUBLE PRECISION, dt DATE, tm TIME(4), ts TIMESTAMP(4), b BOOLEAN, c CHAR(10), v VARCHAR(40), "
       "txt TEXT, bin BYTEA, oc BYTEA)",
       Output::Script},
      {"MariaDB", test::OdbcServer::MySQL, dbMySQL,
       "(id INTEGER NOT NULL PRIMARY KEY, s SMALLINT, i INTEGER, bi BIGINT, n18 DECIMAL(18,2), n9 DECIMAL(9,4), "
       "f FLOAT, d DOUBLE, dt DATE, tm TIME(4), ts DATETIME(4), b BOOLEAN, c CHAR(10), v VARCHAR(40), "
       "txt LONGTEXT, bin LONGBLOB, oc BINARY(4))",
       Output::Immediate},
  };
  test::ForEachOdbcServer(targets, [&](const Dest& t, const std::string& cs) {
    TXDSConnection odbc;
    odbc.SetConnectionType(cnADO);
    odbc.SetDatabaseType(t.Kind);
    odbc.GetConnectionOptions()->ConnectionString = cs;
    odbc.OnErrorMessage = [](TObject*, const std::string&) {};
    odbc.SetConnected(true);
    Db o{&odbc};
    // An earlier run that stopped at an assertion may have left the table behind, because the drop
    // at the end is then not reached.
    o.Exec("DROP TABLE IF EXISTS xd_cross");
    o.Exec(std::string("CREATE TABLE xd_cross ") + t.Columns);
    // Key 9 is not in the master, so this row accounts for the one deletion below.
    o.Exec("INSERT INTO xd_cross (id, v) VALUES (9, 'extra')");
    C.SetXDSConnectionTarget(&odbc);
    C.SetTableNameMaster("TM");
    C.SetTableNameTarget("xd_cross");
    C.GetCustomKeyFields()->SetText("id");
    C.TrimCharFields = true;  // CHAR values: blank-padded on one side only
    Errors.clear();
    // Immediate changes the target during CompareData. For Script the target is still unchanged
    // afterwards, and exec has to run the file before the convergence check.
    C.SetUpdateImmediately(t.Out == Output::Immediate);
    TSQLExec exec;
    exec.DatabaseType = t.Kind;
    exec.SetXDSConnection(&odbc);
    exec.AssignServerOptions(odbc);
    exec.OnErrorMessage = [this](TObject*, const std::string& e) { Errors.push_back("exec: " + e); };
    ASSERT_TRUE(C.CompareData());
    ASSERT_TRUE(Errors.empty()) << Errors[0];
    EXPECT_EQ(C.InsertedCount, 6);
    EXPECT_EQ(C.DeletedCount, 1);
    if (t.Out == Output::Script) {
      test::LoadComparerScript(exec, C.GetScriptFileName(), t.Kind);
      EXPECT_TRUE(exec.ExecuteScript()) << (Errors.empty() ? "" : Errors[0]);
    }
    ExpectConverged(6);
    Rows back = o.Read("select id, s, i, bi, n18, n9, f, d, dt, tm, ts, b, trim(c), v, txt, bin, oc from xd_cross order by id");
    Rows master = d.Read("select ID, S, I, BI, N18, N9, F, D, DT, TM, TS, B, trim(C), V, TXT, BIN, OC from TM order by ID");
    // Has to be an ASSERT: the loop indexes master with the row numbers of back.
    ASSERT_EQ(back.size(), master.size());
    for (size_t r = 0; r < back.size(); ++r)
      for (size_t c = 0; c < back[r].size(); ++c) {
        if (c != 11) {
          EXPECT_EQ(back[r][c], master[r][c]) << "row " << r << " column " << c;  // Booleans read as 1/True
        }
      }
    o.Exec("DROP TABLE xd_cross");
    // odbc ends with this call, so the comparer gets the fixture's own target back before that.
    C.SetXDSConnectionTarget(&Target);
    C.TrimCharFields = false;
  });
}

}  // namespace
}  // namespace xds
