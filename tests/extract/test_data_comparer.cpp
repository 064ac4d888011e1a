// The table data comparer over in-memory tables: the merge of missing,
// extra and changed rows, operations and vetoes, export, column pairing by
// name, null keys and key orderings, immediate mode, BLOB files, the
// prologue, progress, checks and failures.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "core/xdsSQL_Exec.h"
#include "extract/xdsTableDataComparer.h"
#include "platform/rtl/Hooks.h"
#include "tests/extract/FakeServer.h"
#include "tests/fixtures/TempDir.h"

namespace xds {
namespace {

using db::TValue;
using test::FakeResult;

// Drives CompareData of TTableDataComparer and checks what it writes, logs and counts. Rig wires
// one comparer to two fake connections that share one server, so the master table TM and the
// target table TT lie side by side in memory. A test fills the tables, sets options, runs the
// comparison and reads the outcome from the executor's statements, the server's executed texts,
// the written files or the log and error lists. Rows must be listed in key order, since the
// comparer walks both tables in step and the fake does not sort.
TValue I(std::int64_t v) { return TValue::Integer(v); }
TValue S(const char* v) { return TValue::Text(v); }
TValue B(const std::string& v) { return TValue::Bytes(v); }
const TValue Nil;

std::string ReadFile(const std::string& Name) {
  std::ifstream f(Name, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

// The literal between the first pair of single quotes of a text.
std::string QuotedPart(const std::string& SQL) {
  size_t a = SQL.find('\''), b = SQL.find('\'', a + 1);
  return a == std::string::npos ? std::string() : SQL.substr(a + 1, b - a - 1);
}

// Two fake connections on one fake server; the Firebird catalogue queries
// are answered from the fake's tables.
class Rig {
 public:
  explicit Rig(TDatabaseType MasterKind = dbInterBase, TDatabaseType TargetKind = dbInterBase)
      : M(&Server, MasterKind), T(&Server, TargetKind) {
    // Runs ahead of the tables, since the Firebird catalogue texts name tables the fake does not
    // hold. The match is case-sensitive, and the two texts cannot be confused: "rdb$relations" is
    // not a part of "rdb$relation_fields".
    Server.Handler = [this](const std::string& sql) -> std::optional<FakeResult> {
      if (sql.find("from rdb$relations") != std::string::npos) {
        FakeResult r{{{"RDB$RELATION_NAME", db::ftFixedChar}}, {}};
        std::string name = QuotedPart(sql);
        // The name comes back padded with blanks, as a fixed-length CHAR column gives it. An
        // unknown table gives no row, which the comparer reports as not existing.
        if (Server.Tables.count(rtl::UpperCase(name))) r.Rows.push_back({S((name + "   ").c_str())});
        return r;
      }
      if (sql.find("from rdb$relation_fields") != std::string::npos) {
        FakeResult r{{{"RDB$FIELD_POSITION", db::ftSmallint}, {"RDB$FIELD_NAME", db::ftFixedChar}}, {}};
        for (const test::FakeColumn& c : Server.Tables.at(rtl::UpperCase(QuotedPart(sql))).Columns)
          r.Rows.push_back({I(0), S(c.Name.c_str())});
        return r;
      }
      return std::nullopt;
    };
    C.SetXDSConnectionMaster(&M);
    C.SetXDSConnectionTarget(&T);
    C.SetSQLExec(&Exec);
    // With no script name there is no BLOB file name either, so a test leaves nothing on disk
    // unless it names a file.
    C.SetScriptFileName(std::string());
    C.OnLogNextLine = [this](TObject*, const std::string& t) { Log.push_back(t); };
    C.OnErrorMessage = [this](TObject*, const std::string& t) { Errors.push_back(t); };
    C.SetTableNameMaster("TM");
    C.SetTableNameTarget("TT");
  }

  std::vector<std::string> Statements(bool WithPrologue = false) const {
    std::vector<std::string> r;
    for (int i = 0; i < Exec.GetStatementsCount(); ++i) {
      TStatement* s = Exec.GetStatements(i);
      if (WithPrologue || s->Typ == stInsert || s->Typ == stUpdate || s->Typ == stDelete)
        r.push_back(rtl::TrimRight(s->Text.Text()));
    }
    return r;
  }
  bool Logged(const std::string& Part) const {
    for (const std::string& l : Log)
      if (l.find(Part) != std::string::npos) return true;
    return false;
  }

  // C stands after the connections and the executor, so it is destroyed before the objects it
  // points to.
  test::FakeServer Server;
  test::FakeConnection M, T;
  TSQLExec Exec;
  TTableDataComparer C;
  std::vector<std::string> Log, Errors;
};

void IdNameTables(Rig& r, std::vector<std::vector<TValue>> Master, std::vector<std::vector<TValue>> Target) {
  r.Server.Table("TM", {{"ID", db::ftInteger}, {"NAME", db::ftString}}).Rows = std::move(Master);
  r.Server.Table("TT", {{"ID", db::ftInteger}, {"NAME", db::ftString}}).Rows = std::move(Target);
}

// The merge goes by ID: 1 is below 2, so it is inserted; 2 equals 2; 3 is missing from the master,
// so it is deleted; 4 is on both sides with another NAME, so it is updated. That makes one of each
// kind and four in all.
TEST(DataComparerMerge, MissingExtraAndChangedRows) {
  Rig r;
  IdNameTables(r, {{I(1), S("one")}, {I(2), S("two")}, {I(4), S("four")}},
               {{I(2), S("two")}, {I(3), S("three")}, {I(4), S("FOUR")}});
  r.C.GetCustomKeyFields()->Add("ID");
  ASSERT_TRUE(r.C.CompareData());
  EXPECT_TRUE(r.Errors.empty()) << r.Errors[0];
  EXPECT_EQ(r.Statements(), (std::vector<std::string>{"INSERT INTO TT (ID, NAME)\r\nVALUES(1, 'one')",
                                                      "DELETE FROM TT WHERE ID = 3",
                                                      "UPDATE TT SET \r\nNAME='four'\r\nWHERE ID = 4"}));
  EXPECT_TRUE(r.Logged("Equal: 1, Inserted: 1, Updated: 1, Deleted: 1, All: 4."));
  EXPECT_TRUE(r.Logged("TM: ID NAME"));
  EXPECT_TRUE(r.Logged("Select-SQL for master table:\r\nselect ID, NAME\r\nfrom TM\r\n Order by ID"));
  // Without progress events no count is made and the totals stay 1.
  for (const std::string& q : r.Server.Opened) EXPECT_EQ(q.find("count(*)"), std::string::npos) << q;
  EXPECT_EQ(r.C.MasterRowTotal, 1);
  EXPECT_FALSE(r.M.Connected);  // the run connected and disconnected
}

TEST(DataComparerMerge, OperationsVetoesAndCounts) {
  Rig r;
  IdNameTables(r, {{I(1), S("one")}}, {{I(3), S("three")}});
  r.C.AllowedOperations = {dcopInsert, dcopUpdate};
  r.C.OnAddResultSQL = [](TObject*, bool& accept, const std::string&, TStatType k, const std::string& name, TDbObject,
                          TDbOperation) {
    if (k == stInsert) {
      EXPECT_EQ(name, "TT");
    }
    accept = k != stInsert;
  };
  ASSERT_TRUE(r.C.CompareData());
  EXPECT_TRUE(r.Statements().empty());  // the insert was refused, no delete allowed
  EXPECT_EQ(r.C.InsertedCount, 1);      // a refused statement still counts
  EXPECT_EQ(r.C.DeletedCount, 0);
}

TEST(DataComparerMerge, ExportWithoutTarget) {
  Rig r;
  IdNameTables(r, {{I(1), S("a")}, {I(2), S("b")}}, {});
  // Both the connection and the table name of the target have to go: with a name left and no
  // connection, CompareData fails, as ChecksAndFailures shows. Each master row then becomes an
  // INSERT into a table of the master's name.
  r.C.SetXDSConnectionTarget(nullptr);
  r.C.SetTableNameTarget("");
  r.Server.Table("TM", {{"ID", db::ftInteger}, {"ORDER", db::ftString}}).Rows = {{I(1), S("a")}, {I(2), S("b")}};
  ASSERT_TRUE(r.C.CompareData());
  EXPECT_EQ(r.Statements(), (std::vector<std::string>{"INSERT INTO TM (ID, \"ORDER\")\r\nVALUES(1, 'a')",
                                                      "INSERT INTO TM (ID, \"ORDER\")\r\nVALUES(2, 'b')"}));
  EXPECT_EQ(r.C.InsertedCount, 2);
}

TEST(DataComparerMerge, ColumnsPairByNameAndOneSidedColumnsAreLeftOut) {
  Rig r;
  r.Server.Table("TM", {{"ID", db::ftInteger}, {"A", db::ftString}, {"B", db::ftString}, {"C", db::ftString}}).Rows =
      {{I(1), S("a1"), S("b1"), S("c1")}, {I(2), S("a2"), S("b2"), S("c2")}};
  // The target holds the shared columns at other positions. A comparison by position would set A
  // beside ID; by name, row 2 is equal and only row 1, below it, is inserted, with the shared
  // columns in the master's order.
  r.Server.Table("TT", {{"B", db::ftString}, {"ID", db::ftInteger}, {"D", db::ftString}, {"A", db::ftString}}).Rows =
      {{S("b2"), I(2), S("d2"), S("a2")}};
  ASSERT_TRUE(r.C.CompareData());
  EXPECT_EQ(r.Statements(), std::vector<std::string>{"INSERT INTO TT (ID, A, B)\r\nVALUES(1, 'a1', 'b1')"});
  EXPECT_EQ(r.C.EqualCount, 1);  // row 2 matches by name, whatever the column order
  EXPECT_TRUE(r.Logged("The data column C of table TM has no counterpart in table TT: left out."));
  EXPECT_TRUE(r.Logged("The data column D of table TT has no counterpart in table TM: left out."));
}

TEST(DataComparerMerge, UserKeyAndCompositeKey) {
  Rig r;
  // Ordered by A, then B: (1, x) comes before (1, y) and is inserted, (1, y) is on both sides with
  // another V and is updated, and (2, x) is left over in the target and deleted. The WHERE texts
  // need both parts, as A alone could hit several rows.
  r.Server.Table("TM", {{"A", db::ftInteger}, {"B", db::ftString}, {"V", db::ftString}}).Rows = {
      {I(1), S("x"), S("v1")}, {I(1), S("y"), S("v2")}};
  r.Server.Table("TT", {{"A", db::ftInteger}, {"B", db::ftString}, {"V", db::ftString}}).Rows = {
      {I(1), S("y"), S("old")}, {I(2), S("x"), S("v3")}};
  r.C.GetCustomKeyFields()->SetText("A\r\nB");
  ASSERT_TRUE(r.C.CompareData());
  EXPECT_EQ(r.Statements(), (std::vector<std::string>{"INSERT INTO TT (A, B, V)\r\nVALUES(1, 'x', 'v1')",
                                                      "UPDATE TT SET \r\nV='v2'\r\nWHERE A = 1 and B = 'y'",
                                                      "DELETE FROM TT WHERE A = 2 and B = 'x'"}));
}

TEST(DataComparerMerge, NullKeysFollowTheServersNullOrder) {
  // Firebird sorts nulls first: the merge does too.
  Rig r;
  // Two null keys count as the same row, so the differing case of NAME gives an UPDATE. Its WHERE
  // has to say "is Null", because "= Null" matches nothing in SQL.
  IdNameTables(r, {{Nil, S("n")}, {I(1), S("one")}}, {{Nil, S("N")}, {I(2), S("two")}});
  r.C.GetCustomKeyFields()->Add("ID");
  ASSERT_TRUE(r.C.CompareData());
  EXPECT_EQ(r.Statements(), (std::vector<std::string>{"UPDATE TT SET \r\nNAME='n'\r\nWHERE ID is Null",
                                                      "INSERT INTO TT (ID, NAME)\r\nVALUES(1, 'one')",
                                                      "DELETE FROM TT WHERE ID = 2"}));
  // A PostgreSQL master (nulls last) is asked for the target's order, and
  // for byte order of its character keys.
  Rig x(dbPostgreSQL, dbInterBase);
  // The tables stay empty, as only the select texts matter here. Rig answers the rdb$ queries
  // alone, so key and data fields are named by hand for the other servers.
  x.Server.Table("tm", {{"id", db::ftInteger}, {"name", db::ftWideString}});
  x.Server.Table("TT", {{"ID", db::ftInteger}, {"NAME", db::ftString}});
  x.C.GetCustomKeyFields()->SetText("ID\r\nNAME");
  x.C.GetCustomDataFields()->SetText("ID\r\nNAME");
  ASSERT_TRUE(x.C.CompareData());
  EXPECT_TRUE(x.Errors.empty()) << x.Errors[0];
  // PostgreSQL by default puts nulls last and sorts text by the column's collation. Without both
  // additions the two sides could arrive in different orders, and the merge would take matching
  // rows for missing and extra ones.
  EXPECT_TRUE(x.Logged("from tm\r\n Order by id NULLS FIRST, name COLLATE \"C\" NULLS FIRST")) << x.Log[4];
  EXPECT_TRUE(x.Logged("from TT\r\n Order by ID, NAME\r\n"));
  // A MySQL target: nulls first, character keys in byte order.
  Rig y(dbMySQL, dbMySQL);
  y.Server.Table("tm", {{"id", db::ftInteger}, {"name", db::ftWideString}});
  y.Server.Table("TT", {{"id", db::ftInteger}, {"name", db::ftWideString}});
  y.C.GetCustomKeyFields()->SetText("name");
  y.C.GetCustomDataFields()->SetText("id\r\nname");
  ASSERT_TRUE(y.C.CompareData());
  EXPECT_TRUE(y.Errors.empty()) << y.Errors[0];
  // The cast sorts by bytes; a MySQL collation may treat upper and lower case as equal, which a
  // comparison by bytes does not.
  EXPECT_TRUE(y.Logged("Order by CAST(`name` AS BINARY)")) << y.Log[4];
}

TEST(DataComparerMerge, ImmediateModeBindsSetValuesFromMasterAndKeysFromTarget) {
  Rig r;
  // With trimming on, key "a  " meets "a"; V differs and DATA does not, so the UPDATE sets V
  // alone. "b  " is then inserted before "c" is deleted.
  r.Server.Table("TM", {{"K", db::ftFixedChar}, {"V", db::ftString}, {"DATA", db::ftBlob}}).Rows = {
      {S("a  "), S("new"), B("blob")}, {S("b  "), S("ins"), Nil}};
  r.Server.Table("TT", {{"K", db::ftString}, {"V", db::ftString}, {"DATA", db::ftBlob}}).Rows = {
      {S("a"), S("old"), B("blob")}, {S("c"), S("gone"), Nil}};
  r.C.TrimCharFields = true;
  r.C.GetCustomKeyFields()->SetText("K");
  r.C.SetUpdateImmediately(true);
  EXPECT_FALSE(r.C.GetScriptOptions()->GenerateScript);
  ASSERT_TRUE(r.C.CompareData());
  EXPECT_TRUE(r.Errors.empty()) << r.Errors[0];
  EXPECT_EQ(r.Exec.GetStatementsCount(), 0);  // nothing goes to the executor
  ASSERT_EQ(r.Server.Executed.size(), 3u);
  const test::FakeStatement& upd = r.Server.Executed[0];
  // The numbers run on across both parts: M1 is the first parameter, with the master's value, and
  // K2 the second, with the target's key.
  EXPECT_EQ(upd.SQL, "UPDATE TT SET \r\nV=:M1\r\nWHERE K = :K2\r\n");
  ASSERT_EQ(upd.Params.size(), 2u);
  EXPECT_EQ(upd.Params[0].second.AsString(), "new");
  EXPECT_EQ(upd.Params[1].second.AsString(), "a");  // the target's key value, not the master's "a  "
  const test::FakeStatement& ins = r.Server.Executed[1];
  // A null is written as Null in the text and gets no parameter, so only K and V are bound.
  EXPECT_EQ(ins.SQL, "INSERT INTO TT (K, V, DATA)\r\nVALUES(:M1, :M2, Null)\r\n");
  EXPECT_EQ(ins.Params[0].second.AsString(), "b  ");
  EXPECT_EQ(r.Server.Executed[2].SQL, "DELETE FROM TT WHERE K = :K1\r\n");
  EXPECT_EQ(r.Server.Executed[2].Params[0].second.AsString(), "c");
}

TEST(DataComparerMerge, ScriptAndBlobFiles) {
  test::TempDir dir;
  Rig r;
  r.Server.Table("TM", {{"ID", db::ftInteger}, {"DATA", db::ftBlob}, {"MEMO", db::ftMemo}}).Rows = {
      {I(1), B(std::string("\0\x01", 2)), TValue::Text("text")}, {I(2), B(""), Nil}};
  r.Server.Table("TT", {{"ID", db::ftInteger}, {"DATA", db::ftBlob}, {"MEMO", db::ftMemo}});
  r.C.SetScriptFileName(dir.File("out.sql"));
  // The same password is set on both sides, so the check of the log lines below covers either
  // connection, and the expected CONNECT line shows that the script carries the user name only.
  r.M.GetConnectionOptions()->Password = "pw-7f3a91";
  r.T.GetConnectionOptions()->UserName = "SYSDBA";
  r.T.GetConnectionOptions()->Password = "pw-7f3a91";
  r.T.GetIBServerOptions()->SetDBCharSet("UTF8");
  ASSERT_TRUE(r.C.CompareData());
  EXPECT_TRUE(r.Errors.empty()) << r.Errors[0];
  std::string script = ReadFile(dir.File("out.sql"));
  // Each reference is an offset and a length in hex into out.LOB: DATA takes 2 bytes at 0, MEMO 4
  // bytes at 2, and the empty BLOB of row 2 has length 0 at offset 6, where the file ends. An
  // empty BLOB thus stays apart from a null one, which is written as Null.
  EXPECT_EQ(script,
            "SET NAMES UTF8;\r\nSET SQL DIALECT 3;\r\nCONNECT 'fake.db' USER 'SYSDBA';\r\nSET BLOBFILE 'out.LOB';\r\n"
            "INSERT INTO TT (ID, DATA, MEMO)\r\nVALUES(1, :h00000000_00000002, :h00000002_00000004);\r\n"
            "INSERT INTO TT (ID, DATA, MEMO)\r\nVALUES(2, :h00000006_00000000, Null);\r\n");
  EXPECT_EQ(ReadFile(dir.File("out.LOB")), std::string("\0\x01text", 6));
  EXPECT_EQ(r.Exec.GetStatements(3)->ObjName, dir.File("out.LOB"));
  EXPECT_EQ(r.Exec.GetStatements(3)->Typ, stSetBlobFile);
  for (const std::string& l : r.Log) EXPECT_EQ(l.find("pw-7f3a91"), std::string::npos) << l;

  // Text BLOBs for PostgreSQL are literals; the named BLOB file exists all the same.
  Rig pg(dbPostgreSQL, dbPostgreSQL);
  pg.Server.Table("tm", {{"id", db::ftInteger}, {"txt", db::ftWideMemo}}).Rows = {{I(1), TValue::Text("it's")}};
  pg.Server.Table("tt", {{"id", db::ftInteger}, {"txt", db::ftWideMemo}});
  pg.C.GetCustomDataFields()->SetText("id\r\ntxt");
  pg.C.GetCustomKeyFields()->SetText("id");
  pg.C.SetScriptFileName(dir.File("pg.sql"));
  ASSERT_TRUE(pg.C.CompareData());
  EXPECT_EQ(ReadFile(dir.File("pg.sql")),
            "SET BLOBFILE 'pg.LOB';\r\nINSERT INTO tt (id, txt)\r\nVALUES(1, 'it''s');\r\n");
  EXPECT_TRUE(rtl::FileExists(dir.File("pg.LOB")));

  // An empty BLOB is Null for MS SQL Server; a BLOB file must be named.
  Rig ms(dbMSSQL, dbMSSQL);
  // Both rows end in Null for different reasons: the empty value without a message, "x" only
  // because no BLOB file is named, which is the one error expected.
  ms.Server.Table("TM", {{"ID", db::ftInteger}, {"DATA", db::ftBlob}}).Rows = {{I(1), B("")}, {I(2), B("x")}};
  ms.Server.Table("TT", {{"ID", db::ftInteger}, {"DATA", db::ftBlob}});
  ms.C.GetCustomDataFields()->SetText("ID\r\nDATA");
  ms.C.GetCustomKeyFields()->SetText("ID");
  ms.C.SetBlobFileName(std::string());
  ASSERT_TRUE(ms.C.CompareData());
  EXPECT_EQ(ms.Statements(), (std::vector<std::string>{"INSERT INTO TT (ID, DATA)\r\nVALUES(1, Null)",
                                                       "INSERT INTO TT (ID, DATA)\r\nVALUES(2, Null)"}));
  ASSERT_EQ(ms.Errors.size(), 1u);
  EXPECT_EQ(ms.Errors[0], "Error: BlobFileName is not specified. Cann't save BLOBs.");
}

TEST(DataComparerMerge, WhereTextsSkipBlobKeys) {
  Rig r;
  r.Server.Table("TM", {{"DATA", db::ftBlob}, {"ID", db::ftInteger}, {"V", db::ftString}});
  // The master is empty, so this row is surplus. DATA is a key field but a BLOB, and the DELETE
  // finds its row by ID alone.
  r.Server.Table("TT", {{"DATA", db::ftBlob}, {"ID", db::ftInteger}, {"V", db::ftString}}).Rows = {
      {B("x"), I(5), S("v")}};
  r.C.GetCustomKeyFields()->SetText("DATA\r\nID");
  ASSERT_TRUE(r.C.CompareData());
  EXPECT_EQ(r.Statements(), std::vector<std::string>{"DELETE FROM TT WHERE ID = 5"});
}

TEST(DataComparerMerge, ValueWithoutSQLFormSkipsOnlyItsRow) {
  Rig r;
  // NaN has no literal for Firebird, so row 1 gives an error in place of a statement and the run
  // goes on to row 2, still returning true. The second blank before 5E-1 stands in the sign's
  // place.
  r.Server.Table("TM", {{"ID", db::ftInteger}, {"X", db::ftFloat}}).Rows = {
      {I(1), TValue::Float(NAN)}, {I(2), TValue::Float(0.5)}};
  r.Server.Table("TT", {{"ID", db::ftInteger}, {"X", db::ftFloat}});
  ASSERT_TRUE(r.C.CompareData());
  EXPECT_EQ(r.Statements(), std::vector<std::string>{"INSERT INTO TT (ID, X)\r\nVALUES(2,  5E-1)"});
  ASSERT_EQ(r.Errors.size(), 1u);
  EXPECT_NE(r.Errors[0].find("INSERT left out: Field X: the value NaN"), std::string::npos) << r.Errors[0];
}

TEST(DataComparerMerge, ProgressCountsAndStopFlag) {
  Rig r;
  IdNameTables(r, {{I(1), S("a")}, {I(2), S("b")}, {I(3), S("c")}}, {});
  std::vector<std::pair<int, int>> seen;
  // Setting this handler is what makes the comparer count rows first: the first event comes with
  // the starting total 1, the next with the counted 3. The stop asked for at row 2 takes effect
  // once that row has been inserted.
  r.C.OnProgressUpdateMaster = [&](TObject*, int v, int m) {
    seen.emplace_back(v, m);
    if (v == 2) rtl::StopRequest() = true;
  };
  ASSERT_TRUE(r.C.CompareData());
  // The flag does not belong to the Rig and outlives it; left set, it would reach the tests that
  // follow.
  rtl::StopRequest() = false;
  // The count is the fourth query from the end, so one more select opened after it would shift
  // this index.
  EXPECT_EQ(r.Server.Opened[r.Server.Opened.size() - 4], "Select count(*) from TM");
  EXPECT_EQ(seen.front(), std::make_pair(0, 1));
  EXPECT_EQ(seen[1], std::make_pair(1, 3));
  EXPECT_EQ(r.C.InsertedCount, 2);  // stopped before the third row
  EXPECT_TRUE(r.Logged("Comparison stopped."));
}

TEST(DataComparerRun, ChecksAndFailures) {
  {
    Rig r;
    r.C.SetXDSConnectionMaster(nullptr);
    EXPECT_FALSE(r.C.CompareData());
    EXPECT_EQ(r.Errors, std::vector<std::string>{"Error: TTableDataComparer: Master connection not assigned..."});
  }
  {
    Rig r;
    r.C.SetXDSConnectionTarget(nullptr);
    EXPECT_FALSE(r.C.CompareData());
    EXPECT_EQ(r.Errors, std::vector<std::string>{"Error: TTableDataComparer: Target connection not assigned..."});
  }
  {
    Rig r;
    r.C.GetTableOptionsMaster()->GetKeyFields()->Add("ID");
    EXPECT_FALSE(r.C.CompareData());
    EXPECT_EQ(r.Errors, std::vector<std::string>{"Error: The number of key fields in Master and Target do not "
                                                 "match.\r\nPlease correct: TableOptionsMaster.KeyFields, "
                                                 "TableOptionsTarget.KeyFields properties."});
  }
  {
    Rig r;
    r.T.RefuseConnect = true;
    r.T.OnErrorMessage = [](TObject*, const std::string&) {};
    EXPECT_FALSE(r.C.CompareData());
    EXPECT_EQ(r.Errors, std::vector<std::string>{"Error: Cannot connect to the target database: fake.db"});
  }
  {
    Rig r;
    IdNameTables(r, {}, {});
    // Unlike the checks above, a missing table does not make CompareData return false; the failure
    // has to be read from ErrorCount or Messages.
    r.C.SetTableNameTarget("NOPE");
    EXPECT_TRUE(r.C.CompareData());
    EXPECT_EQ(r.Errors, (std::vector<std::string>{"Error: Table: NOPE not exists.\r\nDatabase: fake.db",
                                                  "Error: There are no data-fields for comparison. Table: NOPE "
                                                  "Database: fake.db",
                                                  "Error: There are no key-fields for comparison. Table: NOPE "
                                                  "Database: fake.db"}));
    EXPECT_EQ(r.C.ErrorCount, 3);
    EXPECT_TRUE(r.Logged("Errors: 3"));
    EXPECT_TRUE(r.C.Messages.HasErrors());
  }
}

TEST(DataComparerRun, LinksAreClearedWhenTheirComponentsGo) {
  test::FakeServer s;
  TTableDataComparer c;
  auto conn = std::make_unique<test::FakeConnection>(&s, dbInterBase);
  auto exec = std::make_unique<TSQLExec>();
  c.SetXDSConnectionTarget(conn.get());
  c.SetSQLExec(exec.get());
  EXPECT_EQ(c.GetTableOptionsTarget()->Connection, conn.get());
  // The comparer is still alive when both objects go, so its pointers must be cleared at that
  // moment, the copy in the table options included.
  conn.reset();
  exec.reset();
  EXPECT_EQ(c.GetXDSConnectionTarget(), nullptr);
  EXPECT_EQ(c.GetTableOptionsTarget()->Connection, nullptr);
  EXPECT_EQ(c.GetSQLExec(), nullptr);
}

TEST(DataComparerRun, PublishedDefaults) {
  TTableDataComparer c;
  // Walks the published properties of a fresh comparer, so a new property with a declared default
  // is checked without a change here. The trace names the property that fails.
  for (const rtl::TPropInfo* p : c.PublishedProperties().All()) {
    if (!p->HasDefault) continue;
    SCOPED_TRACE(p->Name);
    EXPECT_TRUE(p->Get(c) == p->Default);
  }
  EXPECT_EQ(rtl::ExtractFileName(c.GetScriptFileName()), "Result.SQL");
  EXPECT_EQ(c.GetBlobFileName(), rtl::ChangeFileExt(c.GetScriptFileName(), ".LOB"));
  c.SetScriptFileName(std::string());  // no script: no ".LOB" in the working folder
  EXPECT_EQ(c.GetBlobFileName(), std::string());
  c.SetUpdateImmediately(true);
  EXPECT_FALSE(c.GetScriptOptions()->GenerateScript);
  c.SetTableNameTarget("X");
  EXPECT_EQ(c.GetTableOptionsTarget()->TableName, "X");
}

}  // namespace
}  // namespace xds
