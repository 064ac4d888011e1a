// Indexes: CREATE and DROP INDEX per server kind, keys, and the three index
// compare steps with the active state.
#include <gtest/gtest.h>

#include <functional>

#include "tests/schema/KeyFixture.h"
#include "tests/schema/TableFixture.h"

namespace xds {
namespace {

using test::Compare;

// One row of the table: Set changes a ready-made index IX on ORDERS(ID, QTY), and Create and Drop
// hold the complete expected texts, compared for equality down to the line breaks.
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

// The rows rely on the columns ID and QTY that the loop adds before it calls Set. A row that needs
// other columns, or an expression in Body, therefore clears Fields first; a row that leaves them
// alone gets (ID, QTY) in its text.
const IdxCase kTexts[] = {
    {"ib unique descending", dbInterBase, [](TIdxData& x) { x.Unique = true; x.Descending = true; },
     "CREATE UNIQUE DESC INDEX IX ON ORDERS(ID, QTY)", "/* Drop: IX (TIdxData) */\r\nDROP INDEX IX"},
    {"ib expression", dbInterBase, [](TIdxData& x) { x.Fields.Clear(); x.Body = " (UPPER(NAME))"; },
     "CREATE INDEX IX ON ORDERS COMPUTED BY (UPPER(NAME))", "/* Drop: IX (TIdxData) */\r\nDROP INDEX IX"},
    {"pg without schema", dbPostgreSQL, [](TIdxData& x) { x.SetObjName("ix"); x.TableName = "orders"; x.Fields.Clear(); x.Fields.Add("id"); },
     "CREATE INDEX ix ON orders(id)", "DROP INDEX ix"},
    {"pg with schema and descending column", dbPostgreSQL,
     [](TIdxData& x) {
       // Clear() has to come before Add("id"): it makes id entry 0, which is where the next line
       // puts the DESC descriptor. Without it the descriptor would land on ID.
       x.SetObjName("ix"); x.SetSchemaName("sales"); x.TableName = "orders"; x.Fields.Clear(); x.Fields.Add("id");
       DescColumn(x, 0);
     },
     "CREATE INDEX ix ON sales.orders(id DESC)", "DROP INDEX sales.ix"},
    {"mysql prefix, method", dbMySQL,
     [](TIdxData& x) { x.IndexOptions.UsingText = "BTREE"; DescColumn(x, 1, 10); },
     "CREATE INDEX IX USING BTREE ON ORDERS(ID, QTY(10) DESC)", "DROP INDEX IX ON ORDERS"},
    {"mysql descending, included columns left out", dbMySQL,
     [](TIdxData& x) { x.Descending = true; x.IncludeFields.Add("NAME"); },
     "CREATE INDEX IX ON ORDERS(ID DESC, QTY DESC)", "DROP INDEX IX ON ORDERS"},
    {"mysql expression", dbMySQL, [](TIdxData& x) { x.Fields.Clear(); x.Body = " (UPPER(NAME))"; },
     "CREATE INDEX IX ON ORDERS(((UPPER(NAME))))", "DROP INDEX IX ON ORDERS"},
    {"pg descending partial unique expression", dbPostgreSQL,
     [](TIdxData& x) {
       // With no columns left, the key is the expression in Body. PostgreSQL wants an expression
       // in its own parentheses, so lower(name) becomes ((lower(name)) DESC), with the direction
       // outside the inner pair. The WHERE condition already has its parentheses and is expected
       // unchanged.
       x.SetObjName("ix"); x.TableName = "orders"; x.Fields.Clear(); x.Body = "lower(name)"; x.Descending = true;
       x.Unique = true; x.WhereClause = "(qty > 0)";
     },
     "CREATE UNIQUE INDEX ix ON orders((lower(name)) DESC)\r\nWHERE (qty > 0)", "DROP INDEX ix"},
    {"pg descending with include", dbPostgreSQL,
     [](TIdxData& x) {
       // The direction set for the whole index is written on the key column, id DESC, while the
       // included column qty carries none.
       x.SetObjName("ix"); x.TableName = "orders"; x.Fields.Clear(); x.Fields.Add("id"); x.Descending = true;
       x.IncludeFields.Add("qty");
     },
     "CREATE INDEX ix ON orders(id DESC)\r\n  INCLUDE (qty)", "DROP INDEX ix"},
    {"mysql fulltext", dbMySQL, [](TIdxData& x) { x.FullText = true; },
     "CREATE FULLTEXT INDEX IX ON ORDERS(ID, QTY)", "DROP INDEX IX ON ORDERS"},
    {"mssql filtered clustered with include", dbMSSQL,
     [](TIdxData& x) {
       // The properties are set in no special order, but the text has a fixed one: INCLUDE, WHERE,
       // WITH, ON. The schema qualifies the table in both statements, so the drop reads
       // SALES.ORDERS.IX.
       x.Clustered = true; x.SetSchemaName("SALES"); x.IncludeFields.Add("NAME"); x.WhereClause = "QTY > 0";
       x.WithClause = "WITH (FILLFACTOR = 80)"; x.FileGroup = "FG1";
     },
     "CREATE CLUSTERED INDEX IX ON SALES.ORDERS(ID, QTY)\r\n  INCLUDE (NAME)\r\nWHERE QTY > 0\r\n   WITH "
     "(FILLFACTOR = 80)\r\nON FG1",
     "DROP INDEX SALES.ORDERS.IX"},
    {"ase", dbSybaseASE, [](TIdxData&) {}, "CREATE INDEX IX ON ORDERS(ID, QTY)", "DROP INDEX ORDERS.IX"},
    {"mssql descending", dbMSSQL, [](TIdxData& x) { x.Descending = true; DescColumn(x, 1); },
     "CREATE INDEX IX ON ORDERS(ID DESC, QTY DESC)", "DROP INDEX ORDERS.IX"},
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

// Every row gets a new collection and a new index, so nothing that one Set changes can reach the
// next row.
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
    // Set runs last, so that it can override or clear the name, table and columns given above.
    c.Set(x);
    EXPECT_EQ(x.GetCreateSQL(), c.Create);
    EXPECT_EQ(x.GetDropSQL(), c.Drop);
  }
}

// Two tables may each have an index called IX on these servers, so the key must contain the table
// name: B.IX, or DBA.B.IX on ASA, where an owner part comes first although the test sets no owner.
TEST(IndexKeys, IndexesOfTwoTablesPairWithTheirOwnWhereNamesArePerTable) {
  const std::pair<TDatabaseType, const char*> kinds[] = {
      {dbMySQL, "B.IX"}, {dbSybaseASE, "B.IX"}, {dbSybaseASA, "DBA.B.IX"}};
  for (auto [kind, key] : kinds) {
    SCOPED_TRACE(key);
    TObjs objs;
    objs.SetDatabaseType(kind);
    for (const char* t : {"A", "B"}) {
      auto x = std::make_unique<TIdxData>(&objs);
      x->SetObjName("IX");
      x->TableName = t;
      // The second IX is accepted because its table differs. A key made from the index name alone
      // would make the two collide here.
      EXPECT_TRUE(objs.AddObj(std::unique_ptr<TDbObj>(std::move(x))));
    }
    // Must stop the test on null, because the next line dereferences the result of the same
    // lookup.
    ASSERT_NE(objs.FindIndex(key), nullptr);
    EXPECT_EQ(objs.FindIndex(key)->TableName, "B");
  }
}

TEST(IndexSteps, ActiveStateNewChangedAndExtra) {
  Compare p(dbInterBase);
  // With this option a RECONNECT entry follows the header of the drop step and of the alter step.
  // The create step, which drops nothing, has none.
  p.exec.GetIBServerOptions()->GetIBCompareOptions()->UseRECONNECT = true;
  // New and inactive: created, then set inactive.
  TIdxData* fresh = p.M.Index("IX_NEW", "T", {"A"});
  // CREATE INDEX has no word for the inactive state, so the expected script has two statements for
  // this index: the creation and then ALTER INDEX IX_NEW INACTIVE.
  fresh->Active = false;
  p.MarkNew(fresh);
  // Same text, only the state differs: ALTER INDEX, no re-creation.
  TIdxData* ms = p.M.Index("IX_STATE", "T", {"B"});
  TIdxData* ts = p.T.Index("IX_STATE", "T", {"B"});
  // The master side keeps its default, active state. The step has to bring the target to it, hence
  // ALTER INDEX IX_STATE ACTIVE in the script.
  ts->Active = false;
  Compare::Pair(ms, ts);
  // Changed and inactive on the master: re-created, and inactive again.
  TIdxData* mc = p.M.Index("IX_CHG", "T", {"C", "D"});
  mc->Active = false;
  TIdxData* tc = p.T.Index("IX_CHG", "T", {"C"});
  // The description is the same on both sides, and the drop takes it.
  mc->Description = "by customer";
  tc->Description = "by customer";
  Compare::Pair(mc, tc);
  // Only in the target: dropped.
  p.T.Index("IX_OLD", "T", {"E"});

  // The expected script follows this order of calls. Each step writes its header, its statements
  // and a closing blank entry. Within the alter step IX_CHG comes before IX_STATE, although
  // IX_STATE was added first.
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
                            "COMMENT ON INDEX IX_CHG IS\r\n'by customer'",
                            "ALTER INDEX IX_STATE ACTIVE",
                            "",
                        }));
  // The alter step also carries the new state over to the target's objects: ts goes from inactive
  // to active and tc the other way, so both now agree with the master.
  EXPECT_TRUE(ts->Active);
  EXPECT_FALSE(tc->Active);
}

// The columns Name and NAME count as equal even though CaseSensitiveIdentifiers is set on both
// sides.
TEST(IndexSteps, MSSQLTextsDifferingOnlyInCaseAreEqual) {
  Compare p(dbMSSQL);
  p.target.MSSQLServerOptions.GetMSSQLCompareOptions()->CaseSensitiveIdentifiers = true;
  p.master.MSSQLServerOptions.GetMSSQLCompareOptions()->CaseSensitiveIdentifiers = true;
  TIdxData* m = p.M.Index("IX", "T", {"Name"});
  TIdxData* t = p.T.Index("IX", "T", {"NAME"});
  Compare::Pair(m, t);
  AlterIndexes(p.cmp);
  // An empty script also means that the step writes no header and no blank entry when it finds
  // nothing to change.
  EXPECT_TRUE(p.Script().empty());
}

// MySQL refuses to drop an index that a foreign key still needs, so the key has to go before the
// index and return after the index is rebuilt.
TEST(IndexSteps, MySQLForeignKeyOnAChangedIndexIsDroppedFirstAndComesBack) {
  Compare p(dbMySQL);
  // Both sides get identical tables, foreign key and index IX_OTHER. What differs is added further
  // down: the columns of IX_B, and IX_B_N, which exists in the target alone.
  for (test::Side* side : {&p.M, &p.T}) {
    TTblData* a = side->Table("A");
    side->Column(a, "ID", 1);
    TTblData* b = side->Table("B");
    side->Column(b, "A_ID", 1);
    side->Column(b, "N", 1);
    TCtrData* fk = side->Constraint("FK_B", ctForeignKey, "B", {"A_ID"});
    fk->SetRefTableName("A");
    fk->RefFields.Add("ID");
    side->Index("IX_OTHER", "B", {"N"});
  }
  Compare::Pair(p.master.FindConstraint("FK_B"), p.target.FindConstraint("FK_B"));
  Compare::Pair(p.master.FindIndex("B.IX_OTHER"), p.target.FindIndex("B.IX_OTHER"));
  test::LinkKeysAsReader(p.master);
  test::LinkKeysAsReader(p.target);
  // InnoDB keeps FK_B on the index that leads with A_ID.
  Compare::Pair(p.M.Index("IX_B", "B", {"A_ID", "N"}), p.T.Index("IX_B", "B", {"A_ID"}));
  p.T.Index("IX_B_N", "B", {"N", "A_ID"});  // extra, not leading with A_ID

  // The order matters: AlterIndexes drops FK_B to free IX_B and does not bring it back, so
  // CreateMissingConstraints has to run after it. IX_B_N has A_ID in second place, so its drop
  // leaves the foreign key alone.
  DropExtraIndexes(p.cmp);
  AlterIndexes(p.cmp);
  CreateMissingConstraints(p.cmp, TConstraintTypeSet{ctForeignKey});
  EXPECT_EQ(p.Script(), (std::vector<std::string>{
                            "/* Drop Index... */",
                            "DROP INDEX IX_B_N ON B",
                            "",
                            "/* Alter index (Drop, Create)... */",
                            "ALTER TABLE B DROP FOREIGN KEY FK_B",
                            "DROP INDEX IX_B ON B",
                            "CREATE INDEX IX_B ON B(A_ID, N)",
                            "",
                            "/* Create Foreign Key... */",
                            "ALTER TABLE B ADD CONSTRAINT FK_B FOREIGN KEY (A_ID) REFERENCES A (ID)",
                        }));
}

TEST(IndexSteps, MySQLExpressionIndexIsACommentInTheScriptAndTheCreationScript) {
  Compare p(dbMySQL);
  TTblData* t = p.M.Table("T");
  p.M.Column(t, "NAME", 14, 20);
  // The column list is empty on purpose: the key of this index is the expression put into Body on
  // the next line.
  TIdxData* x = p.M.Index("IX_UP", "T", {});
  x->Body = "UPPER(NAME)";
  p.M.Index("IX_NAME", "T", {"NAME"});
  t->SetObjCreated(false);
  // Clears the created mark of both indexes, so that each still has to be written. IX_NAME then
  // appears as a KEY inside CREATE TABLE, which leaves IX_UP for the index step.
  for (int i = 0; i < p.master.Idx.Count(); ++i) static_cast<TDbObj*>(p.master.Idx.Objects(i))->SetObjCreated(false);
  CreateMissingTables(p.cmp);
  CreateMissingIndexes(p.cmp);
  const std::string comment =
      "/* Index on an expression, not supported by the server: CREATE INDEX IX_UP ON T((UPPER(NAME))) */";
  EXPECT_EQ(p.Script(), (std::vector<std::string>{
                            "/* Create Table... */",
                            "CREATE TABLE T(NAME VARCHAR(20),\r\nKEY IX_NAME (NAME))",
                            "",
                            "",
                            "/* Create index... */",
                            comment,
                            "",
                        }));
  // Entry 5 is the comment, counted from 0: table header, CREATE TABLE, two blanks, index header,
  // comment. It must be typed as a comment and not as a statement to run.
  EXPECT_EQ(p.exec.GetStatements(5)->Typ, stComment);
  // The index was not made on the server, so it must not be marked as created either.
  EXPECT_FALSE(x->GetObjCreated());

  p.master.ScriptOptions.Connect = false;
  rtl::TStringList lines;
  p.master.GetMetaData(&lines);
  const std::string script = lines.Text();
  // The line break is part of the search, so a statement terminator written after the comment
  // would fail the test.
  EXPECT_NE(script.find(comment + "\r\n"), std::string::npos) << "[" << script << "]";
  EXPECT_EQ(script.find("KEY IX_UP"), std::string::npos) << script;
}

// The two statements are searched for as one string. This checks that the ALTER directly follows
// its CREATE and that both end with the terminator.
TEST(IndexScripts, InactiveFirebirdIndexIsSwitchedOffInTheCreationScript) {
  TObjs objs;
  objs.SetDatabaseType(dbInterBase);
  objs.ScriptOptions.Connect = false;
  auto x = std::make_unique<TIdxData>(&objs);
  x->SetObjName("IX_OFF");
  x->TableName = "T";
  x->Fields.Add("A");
  x->Active = false;
  objs.AddObj(std::unique_ptr<TDbObj>(std::move(x)));
  rtl::TStringList lines;
  objs.GetMetaData(&lines);
  EXPECT_NE(lines.Text().find("CREATE INDEX IX_OFF ON T(A);\r\nALTER INDEX IX_OFF INACTIVE;\r\n"), std::string::npos)
      << lines.Text();
}

}  // namespace
}  // namespace xds
