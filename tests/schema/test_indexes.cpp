// Indexes: CREATE and DROP INDEX per server kind, keys, and the three index
// compare steps with the active state.
#include <gtest/gtest.h>

#include <functional>

#include "tests/schema/TableFixture.h"

namespace xds {
namespace {

using test::Compare;

struct IdxCase {
  const char* What;
  TDatabaseType Kind;
  std::function<void(TIdxData&)> Set;
  const char* Create;
  const char* Drop;
};

void DescColumn(TIdxData& X, int I, std::int32_t PrefixLength = 0) {
  auto f = std::make_unique<TFldData>();
  f->SortOrder = 2;
  f->Length = PrefixLength;
  X.Fields.SetObject(I, f.release());
}

const IdxCase kTexts[] = {
    {"ib unique descending", dbInterBase, [](TIdxData& x) { x.Unique = true; x.Descending = true; },
     "CREATE UNIQUE DESC INDEX IX ON ORDERS(ID, QTY)", "/* Drop: IX (TIdxData) */\r\nDROP INDEX IX"},
    {"ib expression", dbInterBase, [](TIdxData& x) { x.Fields.Clear(); x.Body = " (UPPER(NAME))"; },
     "CREATE INDEX IX ON ORDERS COMPUTED BY (UPPER(NAME))", "/* Drop: IX (TIdxData) */\r\nDROP INDEX IX"},
    {"pg without schema", dbPostgreSQL, [](TIdxData& x) { x.SetObjName("ix"); x.TableName = "orders"; x.Fields.Clear(); x.Fields.Add("id"); },
     "CREATE INDEX ix ON orders(id)", "DROP INDEX ix"},
    {"pg with schema and descending column", dbPostgreSQL,
     [](TIdxData& x) {
       x.SetObjName("ix"); x.SetSchemaName("sales"); x.TableName = "orders"; x.Fields.Clear(); x.Fields.Add("id");
       DescColumn(x, 0);
     },
     "CREATE INDEX ix ON sales.orders(id DESC)", "DROP INDEX sales.ix"},
    {"mysql prefix, method", dbMySQL,
     [](TIdxData& x) { x.IndexOptions.UsingText = "BTREE"; DescColumn(x, 1, 10); },
     "CREATE INDEX IX USING BTREE ON ORDERS(ID, QTY(10) DESC)", "DROP INDEX IX ON ORDERS"},
    {"mysql fulltext", dbMySQL, [](TIdxData& x) { x.FullText = true; },
     "CREATE FULLTEXT INDEX IX ON ORDERS(ID, QTY)", "DROP INDEX IX ON ORDERS"},
    {"mssql filtered clustered with include", dbMSSQL,
     [](TIdxData& x) {
       x.Clustered = true; x.SetSchemaName("SALES"); x.IncludeFields.Add("NAME"); x.WhereClause = "QTY > 0";
       x.WithClause = "WITH (FILLFACTOR = 80)"; x.FileGroup = "FG1";
     },
     "CREATE CLUSTERED INDEX IX ON SALES.ORDERS(ID, QTY)\r\n  INCLUDE (NAME)\r\nWHERE QTY > 0\r\n   WITH "
     "(FILLFACTOR = 80)\r\nON FG1",
     "DROP INDEX SALES.ORDERS.IX"},
    {"ase", dbSybaseASE, [](TIdxData&) {}, "CREATE INDEX IX ON ORDERS(ID, QTY)", "DROP INDEX ORDERS.IX"},
    {"asa owner", dbSybaseASA, [](TIdxData& x) { x.CreatorName = "APP"; },
     "CREATE INDEX IX ON APP.ORDERS(ID, QTY)", "DROP INDEX APP.ORDERS.IX"},
    {"oracle bitmap with schema and storage", dbOracle,
     [](TIdxData& x) {
       x.Bitmap = true; x.SetSchemaName("HR"); x.Compress = true; x.TableSpaceName = "USERS"; x.TableSpace.PctFree = 5;
     },
     "CREATE BITMAP INDEX HR.IX ON HR.ORDERS(ID, QTY)\r\nCOMPRESS\r\nTABLESPACE USERS\r\npctfree 5",
     "/* Drop: IX (TIdxData) */\r\nDROP INDEX IX"},
    {"oracle cluster index", dbOracle,
     [](TIdxData& x) { x.TableName.clear(); x.Fields.Clear(); x.ClusterName = "EMP_CL"; },
     "CREATE INDEX IX ON CLUSTER EMP_CL", "/* Drop: IX (TIdxData) */\r\nDROP INDEX IX"},
    {"db2 reverse scans", dbDB2, [](TIdxData& x) { x.AllowReverseScans = true; },
     "CREATE INDEX IX ON ORDERS(ID, QTY)\r\n  ALLOW REVERSE SCANS", "/* Drop: IX (TIdxData) */\r\nDROP INDEX IX"},
};

TEST(IndexTexts, CreateAndDropPerKind) {
  for (const IdxCase& c : kTexts) {
    SCOPED_TRACE(c.What);
    TObjs objs;
    objs.SetDatabaseType(c.Kind);
    TIdxData x(&objs);
    x.SetObjName("IX");
    x.TableName = "ORDERS";
    x.Fields.Add("ID");
    x.Fields.Add("QTY");
    c.Set(x);
    EXPECT_EQ(x.GetCreateSQL(), c.Create);
    EXPECT_EQ(x.GetDropSQL(), c.Drop);
  }
}

TEST(IndexKeys, MySQLIndexesOfTwoTablesPairWithTheirOwn) {
  TObjs objs;
  objs.SetDatabaseType(dbMySQL);
  for (const char* t : {"A", "B"}) {
    auto x = std::make_unique<TIdxData>(&objs);
    x->SetObjName("IX");
    x->TableName = t;
    EXPECT_TRUE(objs.AddObj(std::unique_ptr<TDbObj>(std::move(x))));
  }
  EXPECT_EQ(objs.FindIndex("B.IX")->TableName, "B");
}

TEST(IndexSteps, ActiveStateNewChangedAndExtra) {
  Compare p(dbInterBase);
  p.exec.GetIBServerOptions()->GetIBCompareOptions()->UseRECONNECT = true;
  // New and inactive: created, then set inactive.
  TIdxData* fresh = p.M.Index("IX_NEW", "T", {"A"});
  fresh->Active = false;
  p.MarkNew(fresh);
  // Same text, only the state differs: ALTER INDEX, no re-creation.
  TIdxData* ms = p.M.Index("IX_STATE", "T", {"B"});
  TIdxData* ts = p.T.Index("IX_STATE", "T", {"B"});
  ts->Active = false;
  Compare::Pair(ms, ts);
  // Changed and inactive on the master: re-created, and inactive again.
  TIdxData* mc = p.M.Index("IX_CHG", "T", {"C", "D"});
  mc->Active = false;
  TIdxData* tc = p.T.Index("IX_CHG", "T", {"C"});
  Compare::Pair(mc, tc);
  // Only in the target: dropped.
  p.T.Index("IX_OLD", "T", {"E"});

  DropExtraIndexes(p.cmp);
  CreateMissingIndexes(p.cmp);
  AlterIndexes(p.cmp);
  EXPECT_EQ(p.Script(), (std::vector<std::string>{
                            "/* Drop Index... */",
                            "RECONNECT",
                            "/* Drop: IX_OLD (TIdxData) */\r\nDROP INDEX IX_OLD",
                            "",
                            "/* Create index... */",
                            "CREATE INDEX IX_NEW ON T(A)",
                            "ALTER INDEX IX_NEW INACTIVE",
                            "",
                            "/* Alter index (Drop, Create)... */",
                            "RECONNECT",
                            "/* Drop: IX_CHG (TIdxData) */\r\nDROP INDEX IX_CHG",
                            "CREATE INDEX IX_CHG ON T(C, D)",
                            "ALTER INDEX IX_CHG INACTIVE",
                            "ALTER INDEX IX_STATE ACTIVE",
                            "",
                        }));
  EXPECT_TRUE(ts->Active);
  EXPECT_FALSE(tc->Active);
}

TEST(IndexSteps, MSSQLTextsDifferingOnlyInCaseAreEqual) {
  Compare p(dbMSSQL);
  p.target.MSSQLServerOptions.GetMSSQLCompareOptions()->CaseSensitiveIdentifiers = true;
  p.master.MSSQLServerOptions.GetMSSQLCompareOptions()->CaseSensitiveIdentifiers = true;
  TIdxData* m = p.M.Index("IX", "T", {"Name"});
  TIdxData* t = p.T.Index("IX", "T", {"NAME"});
  Compare::Pair(m, t);
  AlterIndexes(p.cmp);
  EXPECT_TRUE(p.Script().empty());
}

}  // namespace
}  // namespace xds
