// Tables: CREATE TABLE per server kind, the MySQL table with inline keys, and
// the table compare steps: matching, new tables and columns, alteration,
// drops and the column order.
#include <gtest/gtest.h>

#include <functional>

#include "tests/schema/CompareRig.h"
#include "tests/schema/TableFixture.h"

namespace xds {
namespace {

using test::Compare;
using Lines = std::vector<std::string>;

TEST(TableTexts, BodiesPerKind) {
  {
    TObjs objs;
    objs.SetDatabaseType(dbInterBase);
    test::Side s{objs};
    TTblData* t = s.Table("EXT");
    // The numbers are type codes, followed by an optional length. The texts expected in this file
    // show 1 as INTEGER, 14 as VARCHAR and 15 as CHAR, so this column becomes CHAR(10).
    s.Column(t, "A", 15, 10);
    // The path ends up inside an SQL string literal, so its quote is doubled: o'k is written as
    // o''k.
    t->ExternalFile = "/data/o'k.dat";
    EXPECT_EQ(t->GetCreateSQL(), "CREATE TABLE EXT\r\nEXTERNAL FILE '/data/o''k.dat'\r\n(A CHAR(10))");
    EXPECT_EQ(t->GetDropSQL(), "DROP TABLE EXT");
    TTblData* g = s.Table("TMP");
    s.Column(g, "A", 1);
    s.Column(g, "B", 14, 5)->Nullable = false;
    g->GlobalTemporary = true;
    g->OnCommit = 2;
    EXPECT_EQ(g->GetCreateSQL(),
              "CREATE GLOBAL TEMPORARY TABLE TMP(A INTEGER,\r\nB VARCHAR(5) NOT NULL)\r\n ON COMMIT PRESERVE ROWS");
  }
  {
    TObjs objs;
    objs.SetDatabaseType(dbOracle);
    test::Side s{objs};
    TTblData* t = s.Table("EMP");
    t->SetSchemaName("HR");
    s.Column(t, "ID", 11);
    t->TableSpaceName = "USERS";
    t->NoLogging = true;
    // Both partition texts carry their own parentheses and are put behind PARTITION BY RANGE as
    // they are.
    t->PartitionColumns = "(ID)";
    t->PartitionText = "(PARTITION P1 VALUES LESS THAN (100))";
    EXPECT_EQ(t->GetCreateSQL(),
              "CREATE TABLE HR.EMP(ID NUMBER)\r\nTABLESPACE USERS\r\nNOLOGGING\r\nPARTITION BY RANGE (ID) "
              "(PARTITION P1 VALUES LESS THAN (100))");
  }
  {
    TObjs objs;
    objs.SetDatabaseType(dbPostgreSQL);
    test::Side s{objs};
    TTblData* t = s.Table("orders");
    t->SetSchemaName("sales");
    s.Column(t, "id", 1)->Nullable = false;
    t->WithOids = true;
    EXPECT_EQ(t->GetCreateSQL(), "CREATE TABLE sales.orders(id integer not null) WITH OIDS");
    // PostgreSQL accepts a table without columns, so the empty list is written out. For InterBase
    // such a table is refused with an error when it is compared, as the last test of this file
    // shows.
    TTblData* empty = s.Table("nocols");
    EXPECT_EQ(empty->GetCreateSQL(), "CREATE TABLE nocols()");
  }
}

TEST(TableTexts, MySQLTableWritesItsKeysAndIndexesInlineAndMarksThemCreated) {
  TObjs objs;
  objs.SetDatabaseType(dbMySQL);
  test::Side s{objs};
  TTblData* t = s.Table("DOCS");
  s.Column(t, "ID", 1)->Nullable = false;
  s.Column(t, "BODY", 45);
  s.Column(t, "AREA", 26);
  t->MySQLOptions.Engine = "InnoDB";
  t->MySQLOptions.DefaultCharset = "utf8mb4";
  TCtrData* pk = s.Constraint("", ctPrimaryKey, "DOCS", {"ID"});
  TCtrData* uq = s.Constraint("UQ_BODY", ctUnique, "DOCS", {"BODY"});
  // This foreign key and the primary key of OTHER below do not appear in the expected text: only
  // primary and unique keys of the table itself are written inline. A key without a name is
  // written without the CONSTRAINT part.
  s.Constraint("FK_X", ctForeignKey, "DOCS", {"ID"});
  s.Constraint("", ctPrimaryKey, "OTHER", {"ID"});
  TIdxData* ft = s.Index("FT_BODY", "DOCS", {"BODY"});
  ft->FullText = true;
  s.Index("SP_AREA", "DOCS", {"AREA"})->Spatial = true;
  TIdxData* u = s.Index("IX_ID", "DOCS", {"ID"});
  u->Unique = true;
  u->IndexOptions.UsingText = "HASH";
  // The flags are cleared first so that the check at the end can see them change. Asking for the
  // text has this side effect: every key and index written inline counts as created afterwards, so
  // it need not be written a second time by a step of its own.
  for (TDbObj* o : std::initializer_list<TDbObj*>{pk, uq, ft, u}) o->SetObjCreated(false);
  EXPECT_EQ(t->GetCreateSQL(),
            "CREATE TABLE DOCS(ID INTEGER NOT NULL,\r\nBODY TEXT,\r\nAREA Geometry,\r\nPRIMARY KEY(ID),\r\n"
            "CONSTRAINT UQ_BODY UNIQUE(BODY),\r\nFULLTEXT KEY FT_BODY (BODY),\r\nUNIQUE KEY IX_ID USING HASH (ID),\r\n"
            "SPATIAL KEY SP_AREA (AREA))\r\nENGINE=InnoDB\r\nDEFAULT CHARSET=utf8mb4");
  for (TDbObj* o : std::initializer_list<TDbObj*>{pk, uq, ft, u}) EXPECT_TRUE(o->GetObjCreated());
}

TEST(TableSteps, NewTableWithComputedColumnIsCreatedWithoutItThenAdded) {
  Compare p(dbInterBase);
  TTblData* t = p.M.Table("T");
  p.MarkNew(t);
  p.M.Column(t, "A", 1);
  // The computed column stands between A and B in the master. It is left out of CREATE TABLE and
  // added afterwards, which puts it last: the server ends up with A, B, C where the master has A,
  // C, B. That is why ColumnOrderChanged is expected at the end, while SkipComputed, needed only
  // for the CREATE text, is back to false.
  TFldData* c = p.M.Column(t, "C", 1);
  c->Body = "(A * 2)";
  p.M.Column(t, "B", 14, 10);
  for (int i = 0; i < t->Fields.Count(); ++i) p.MarkNew(t->Field(i));
  CreateMissingTables(p.cmp);
  EXPECT_EQ(p.Script(), (Lines{"/* Create Table... */", "CREATE TABLE T(A INTEGER,\r\nB VARCHAR(10))", "",
                               "ALTER TABLE T ADD C COMPUTED BY (A * 2)", ""}));
  EXPECT_TRUE(c->GetObjCreated());
  EXPECT_FALSE(t->SkipComputed);
  EXPECT_TRUE(t->ColumnOrderChanged);
}

TEST(TableSteps, MatchTablesIdentityRules) {
  Compare p(dbInterBase);
  TTblData* m = p.M.Table("T");
  TTblData* t = p.T.Table("T");
  Compare::Pair(m, t);
  // Adds an INTEGER column of the same name to both tables and lets set change either side, so
  // each case below differs only in what its own callback does.
  auto both = [&](const std::string& name, auto set) {
    TFldData* a = p.M.Column(m, name, 1);
    TFldData* b = p.T.Column(t, name, 1);
    set(*a, *b);
    return a;
  };
  TFldData* deflt = both("DEF", [](TFldData& a, TFldData& b) {
    a.Nullable = b.Nullable = false;
    a.DefaultValue = "0";
    b.DefaultValue = "1";
  });
  // Both columns rest on the same domain, and that settles the match: the differing Nullable and
  // DefaultValue are not counted. For DEF, which has no domain, a default of 0 against 1 is enough
  // to make the columns differ.
  TFldData* dom = both("DOM", [](TFldData& a, TFldData& b) {
    a.DataType = b.DataType = 95;
    a.DomainName = b.DomainName = "D_X";
    a.Nullable = false;
    b.DefaultValue = "5";
  });
  TFldData* calc = both("CALC", [](TFldData& a, TFldData& b) {
    a.Body = "(A + 1)";
    b.Body = "(A + 1)";
    b.DataType = 2;  // the stored type of a computed column does not count
  });
  TFldData* same = both("SAME", [](TFldData&, TFldData&) {});
  MatchTables(p.cmp);
  EXPECT_FALSE(deflt->Identical);
  EXPECT_TRUE(dom->Identical);
  EXPECT_TRUE(calc->Identical);
  EXPECT_TRUE(same->Identical);
  // Matched says that the table has a partner, Identical that nothing differs. The one differing
  // column DEF is enough to make the whole table not identical.
  EXPECT_TRUE(m->Matched);
  EXPECT_FALSE(m->Identical);
  EXPECT_EQ(t->Field(1)->RefPosition, 1);
}

TEST(TableSteps, GlobalTemporaryToggleRecreatesWhatTheDropTakes) {
  Compare p(dbInterBase);
  TTblData* m = p.M.Table("T");
  p.M.Column(m, "ID", 1);
  // Only the master's table is temporary. The script answers this with a DROP and a CREATE, and
  // whatever hangs on the table has to go and come back with it.
  m->GlobalTemporary = true;
  TTblData* t = p.T.Table("T");
  p.T.Column(t, "ID", 1);
  p.T.Column(t, "OLD", 1);
  Compare::Pair(m, t);
  TCtrData* mpk = p.M.Constraint("PK_T", ctPrimaryKey, "T", {"ID"});
  TCtrData* tpk = p.T.Constraint("PK_T", ctPrimaryKey, "T", {"ID"});
  Compare::Pair(mpk, tpk);
  // This key belongs to the other table U but refers to T, so it must be dropped before T can be.
  // The primary key of T needs no statement of its own, since it goes with the table.
  TCtrData* tfk = p.T.Constraint("FK_U", ctForeignKey, "U", {"T_ID"});
  tfk->SetRefTableName("T");
  TCtrData* mfk = p.M.Constraint("FK_U", ctForeignKey, "U", {"T_ID"});
  mfk->SetRefTableName("T");
  Compare::Pair(mfk, tfk);
  TIdxData* mix = p.M.Index("IX_T", "T", {"ID"});
  TIdxData* tix = p.T.Index("IX_T", "T", {"ID"});
  Compare::Pair(mix, tix);

  // The order matters: MatchTables finds the differences, AlterTables drops and remakes the table,
  // and only then do the two create steps find the index and the keys gone and write them again.
  // The primary key precedes the foreign key, which cannot refer to T without it.
  MatchTables(p.cmp);
  AlterTables(p.cmp);
  DropExtraFieldsAndTables(p.cmp);
  CreateMissingIndexes(p.cmp);
  CreateMissingConstraints(p.cmp, TConstraintTypeSet{ctPrimaryKey, ctForeignKey});
  EXPECT_EQ(p.Script(), (Lines{
                            "RECONNECT",
                            "/* Drop: IX_T (TIdxData) */\r\nDROP INDEX IX_T",
                            "ALTER TABLE U DROP CONSTRAINT FK_U",
                            "DROP TABLE T",
                            "CREATE GLOBAL TEMPORARY TABLE T(ID INTEGER)",
                            "/* Create index... */",
                            "CREATE INDEX IX_T ON T(ID)",
                            "",
                            "/* Create Primary Key... */",
                            "ALTER TABLE T ADD CONSTRAINT PK_T PRIMARY KEY (ID)",
                            "/* Create Foreign Key... */",
                            "RECONNECT",
                            "ALTER TABLE U ADD CONSTRAINT FK_U FOREIGN KEY (T_ID) REFERENCES T",
                        }))
      << "keys, indexes and referencing keys come back; the column OLD went with the table";
}

TEST(TableSteps, ExtraColumnsAndTablesAndTheColumnOrder) {
  for (TIBSQLServerVersionType v : {st_Firebird_30, st_InterBase_5x}) {
    Compare p(dbInterBase, v);
    TTblData* m = p.M.Table("T");
    p.M.Column(m, "A", 1);
    p.M.Column(m, "B", 1);
    TTblData* t = p.T.Table("T");
    p.T.Column(t, "A", 1);
    p.T.Column(t, "X", 1);
    p.T.Column(t, "B", 1);
    Compare::Pair(m, t);
    p.T.Table("GONE");
    // DetectColumnOrderChange is not called here: matching and dropping X are enough to have the
    // positions written. A and B get 1 and 2, counted without the dropped column.
    MatchTables(p.cmp);
    DropExtraFieldsAndTables(p.cmp);
    UpdateFieldPositions(p.cmp);
    Lines expected{"/* Drop table-fields... */", "ALTER TABLE T DROP X", "", "RECONNECT",
                   "/* Drop tables... */", "DROP TABLE GONE", "", "/* Alter column position... */"};
    // The way to move a column depends on the version: Firebird 3 gets ALTER COLUMN with POSITION,
    // while InterBase 5 gets an update of the system table that holds the positions. One statement
    // per column is written in either case.
    if (v == st_Firebird_30) {
      expected.push_back("ALTER TABLE T ALTER COLUMN A POSITION 1");
      expected.push_back("ALTER TABLE T ALTER COLUMN B POSITION 2");
    } else {
      expected.push_back("UPDATE RDB$RELATION_FIELDS SET RDB$FIELD_POSITION = 1\r\n WHERE RDB$RELATION_NAME = 'T' "
                         "AND RDB$FIELD_NAME = 'A'");
      expected.push_back("UPDATE RDB$RELATION_FIELDS SET RDB$FIELD_POSITION = 2\r\n WHERE RDB$RELATION_NAME = 'T' "
                         "AND RDB$FIELD_NAME = 'B'");
    }
    expected.push_back("");
    EXPECT_EQ(p.Script(), expected) << int(v);
    // Writing the positions clears the flag, so the table does not count as out of order any more.
    EXPECT_FALSE(m->ColumnOrderChanged);
  }
}

TEST(TableSteps, ColumnOrderIsDetectedOnlyWithEqualCountsAndEveryColumnPresent) {
  Compare p(dbInterBase);
  auto pair = [&](const std::string& name, Lines mc, Lines tc) {
    TTblData* m = p.M.Table(name);
    TTblData* t = p.T.Table(name);
    for (auto& c : mc) p.M.Column(m, c, 1);
    for (auto& c : tc) p.T.Column(t, c, 1);
    Compare::Pair(m, t);
    return m;
  };
  // Three pairs for three rules. In S both columns exist on both sides and only their order
  // differs, which counts. In M the counts are equal, but A is not in the target. In L the target
  // has three columns against two, so the swap of A and B is not looked at.
  TTblData* swapped = pair("S", {"A", "B"}, {"B", "A"});
  TTblData* missing = pair("M", {"A", "B"}, {"B", "C"});
  TTblData* more = pair("L", {"A", "B"}, {"B", "A", "C"});
  DetectColumnOrderChange(p.cmp);
  EXPECT_TRUE(swapped->ColumnOrderChanged);
  EXPECT_FALSE(missing->ColumnOrderChanged);
  EXPECT_FALSE(more->ColumnOrderChanged);
}

TEST(TableSteps, MySQLEngineAndCharsetAreAltered) {
  Compare p(dbMySQL);
  TTblData* m = p.M.Table("T");
  TTblData* t = p.T.Table("T");
  Compare::Pair(m, t);
  // Engine and character set each get an ALTER of their own. The target has no character set, and
  // an empty value against a filled one counts as a difference too.
  m->MySQLOptions.Engine = "InnoDB";
  t->MySQLOptions.Engine = "MyISAM";
  m->MySQLOptions.DefaultCharset = "utf8mb4";
  MatchTables(p.cmp);
  AlterTables(p.cmp);
  EXPECT_EQ(p.Script(), (Lines{"ALTER TABLE T ENGINE=InnoDB", "ALTER TABLE T DEFAULT CHARSET=utf8mb4"}));
}

TEST(TableSteps, MSSQLRecreationCopiesTheRowsWithoutIdentityInsert) {
  Compare p(dbMSSQL);
  p.master.MSSQLServerOptions.GetMSSQLCompareOptions()->UpdateColumnPosition = true;
  Lines log;
  p.cmp.OnLogNextLine = [&](TObject*, const std::string& Text) { log.push_back(Text); };
  TTblData* m = p.M.Table("T");
  p.M.Column(m, "B", 1);
  p.M.Column(m, "A", 1);
  // The server computes this column itself and takes no value for it, so it is in both CREATE
  // texts but in neither column list of the copies, which name only B and A.
  p.M.Column(m, "C", 1)->Body = "(A+B)";
  TTblData* t = p.T.Table("T");
  p.T.Column(t, "A", 1);
  p.T.Column(t, "B", 1);
  Compare::Pair(m, t);
  MatchTables(p.cmp);
  // The flag is set by hand because the tables do not have equally many columns, three against
  // two, and DetectColumnOrderChange raises it only for equal counts.
  m->SetColumnOrderChanged(true);
  UpdateFieldPositions(p.cmp);
  // The rows travel twice: from T into XDS$T, then from there into the new T. Each DROP depends on
  // equal row counts in both tables; otherwise RAISERROR reports it and the table that holds the
  // rows stays.
  EXPECT_EQ(p.Script(), (Lines{
                            "CREATE TABLE XDS$T(B INTEGER NULL,\r\nA INTEGER NULL,\r\nC AS (A+B))",
                            "IF NOT EXISTS (SELECT * FROM XDS$T)\r\ninsert into XDS$T(B, A)\r\nselect B, A from T",
                            "IF (SELECT COUNT_BIG(*) FROM XDS$T) = (SELECT COUNT_BIG(*) FROM T)\r\n"
                            "  DROP TABLE T\r\nELSE\r\n"
                            "  RAISERROR('Rows of %s were not all copied to %s: the table is kept', 16, 1, 'T', 'XDS$T')",
                            "CREATE TABLE T(B INTEGER NULL,\r\nA INTEGER NULL,\r\nC AS (A+B))",
                            "",
                            "IF NOT EXISTS (SELECT * FROM T)\r\ninsert into T(B, A)\r\nselect B, A from XDS$T",
                            "IF (SELECT COUNT_BIG(*) FROM T) = (SELECT COUNT_BIG(*) FROM XDS$T)\r\n"
                            "  DROP TABLE XDS$T\r\nELSE\r\n"
                            "  RAISERROR('Rows of %s were not all copied back to %s: the copy is kept', 16, 1, 'XDS$T', "
                            "'T')",
                        }))
      << "rows go only into an empty table; each table is dropped only once its rows are in the other";
  EXPECT_EQ(log, (Lines{"ReCreate table (upd. column position): T"}));
}

TEST(TableSteps, MSSQLRecreationWithAnIdentityColumnSwitchesIdentityInsertAroundEachCopy) {
  Compare p(dbMSSQL);
  p.master.MSSQLServerOptions.GetMSSQLCompareOptions()->UpdateColumnPosition = true;
  TTblData* m = p.M.Table("T");
  p.M.Column(m, "B", 1);
  // SQL Server refuses explicit values for an identity column unless IDENTITY_INSERT is on, and a
  // session can have it on for one table at a time. So it is switched on before each INSERT and
  // off straight after, first for XDS$T and then for T.
  p.M.Column(m, "ID", 1)->Identity = true;
  TTblData* t = p.T.Table("T");
  p.T.Column(t, "ID", 1)->Identity = true;
  p.T.Column(t, "B", 1);
  Compare::Pair(m, t);
  MatchTables(p.cmp);
  // Here both sides have the same two columns in a different order, so the change is found by this
  // step and need not be set by hand.
  DetectColumnOrderChange(p.cmp);
  UpdateFieldPositions(p.cmp);
  EXPECT_EQ(p.Script(), (Lines{
                            "CREATE TABLE XDS$T(B INTEGER NULL,\r\nID INTEGER IDENTITY NULL)",
                            "SET IDENTITY_INSERT XDS$T ON",
                            "IF NOT EXISTS (SELECT * FROM XDS$T)\r\ninsert into XDS$T(B, ID)\r\nselect B, ID from T",
                            "SET IDENTITY_INSERT XDS$T OFF",
                            "IF (SELECT COUNT_BIG(*) FROM XDS$T) = (SELECT COUNT_BIG(*) FROM T)\r\n"
                            "  DROP TABLE T\r\nELSE\r\n"
                            "  RAISERROR('Rows of %s were not all copied to %s: the table is kept', 16, 1, 'T', 'XDS$T')",
                            "CREATE TABLE T(B INTEGER NULL,\r\nID INTEGER IDENTITY NULL)",
                            "",
                            "SET IDENTITY_INSERT T ON",
                            "IF NOT EXISTS (SELECT * FROM T)\r\ninsert into T(B, ID)\r\nselect B, ID from XDS$T",
                            "SET IDENTITY_INSERT T OFF",
                            "IF (SELECT COUNT_BIG(*) FROM T) = (SELECT COUNT_BIG(*) FROM XDS$T)\r\n"
                            "  DROP TABLE XDS$T\r\nELSE\r\n"
                            "  RAISERROR('Rows of %s were not all copied back to %s: the copy is kept', 16, 1, 'XDS$T', "
                            "'T')",
                        }));
  EXPECT_FALSE(m->ColumnOrderChanged);
}

TEST(TableSteps, OnCommitAloneRemakesTheTableAndTheDefaultIsNoChange) {
  struct Case {
    std::uint8_t Master, Target;
    Lines Expected;
  };
  // The values are those of OnCommit: 2 is written as PRESERVE ROWS, while 0 gives no clause at
  // all. Going from 2 to 0 therefore remakes the table without the clause, and 0 against 1 needs
  // no statement.
  const Case cases[] = {
      {2, 1, {"DROP TABLE T", "CREATE GLOBAL TEMPORARY TABLE T(A INTEGER)\r\n ON COMMIT PRESERVE ROWS"}},
      {0, 2, {"DROP TABLE T", "CREATE GLOBAL TEMPORARY TABLE T(A INTEGER)"}},
      {0, 1, {}},  // DELETE ROWS is what the server does without the clause
  };
  for (const Case& c : cases) {
    Compare p(dbInterBase);
    TTblData* m = p.M.Table("T");
    TTblData* t = p.T.Table("T");
    p.M.Column(m, "A", 1);
    p.T.Column(t, "A", 1);
    m->GlobalTemporary = t->GlobalTemporary = true;
    m->OnCommit = c.Master;
    t->OnCommit = c.Target;
    Compare::Pair(m, t);
    MatchTables(p.cmp);
    // This holds for all three cases, including 0 against 1. The empty script of that case is thus
    // decided in AlterTables and not by the match.
    EXPECT_FALSE(m->Identical);
    AlterTables(p.cmp);
    EXPECT_EQ(p.Script(), c.Expected) << int(c.Master) << "/" << int(c.Target);
  }
}

TEST(TableSteps, DroppedColumnTakesItsUsersFirstEachAnnounced) {
  Compare p(dbInterBase);
  TTblData* m = p.M.Table("T");
  p.M.Column(m, "A", 1);
  // Both sides have a computed column C, but the target's one reads X, which the master does not
  // have. It therefore has to go before X can be dropped.
  p.M.Column(m, "C", 1)->Body = "(A * 2)";
  TTblData* t = p.T.Table("T");
  p.T.Column(t, "A", 1);
  TFldData* x = p.T.Column(t, "X", 1);
  TFldData* c = p.T.Column(t, "C", 1);
  c->Body = "(X * 2)";
  Compare::Pair(m, t);
  auto add = [&](auto obj, const std::string& name) {
    obj->SetObjName(name);
    auto* r = obj.get();
    p.target.AddObj(std::unique_ptr<TDbObj>(std::move(obj)));
    return r;
  };
  TPrcData* prc = add(std::make_unique<TPrcData>(&p.target), "P");
  prc->Body = "BEGIN SELECT X FROM T; END";
  TIdxData* ix = p.T.Index("IX_X", "T", {"X"});
  TCtrData* ck = p.T.Constraint("CK_X", ctCheck, "T", {"X"});
  ck->Body = " (X > 0)";
  TViwData* v = add(std::make_unique<TViwData>(&p.target), "V");
  // These four objects are registered as users of the column X itself. The view below is
  // registered on the table only, yet it is dropped as well, ahead of the first ALTER TABLE.
  for (TDbObj* user : std::initializer_list<TDbObj*>{prc, c, ix, ck}) p.target.AddDependency(user, x, "", 0, 0);
  p.target.AddDependency(v, t, "", 0, 0);  // over the table, not the column
  MatchTables(p.cmp);
  DropExtraFieldsAndTables(p.cmp);
  // In this order; the procedure's emptying statement comes with its own
  // kind, so only the lines of this step are pinned.
  const Lines expected{
      "/* Drop table-fields... */",
      "/* Empty P for drop T(X) */",
      "/* Drop T(C) for drop T(X) */",
      "DROP VIEW V",
      "ALTER TABLE T DROP C",
      "RECONNECT",
      "/* Drop: IX_X (TIdxData) */\r\nDROP INDEX IX_X",
      "ALTER TABLE T DROP CONSTRAINT CK_X",
      "ALTER TABLE T DROP X",
  };
  Lines script = p.Script();
  size_t at = 0;
  // Walks the script once and moves on to the next expected text when a statement begins with the
  // current one. Other statements in between are passed over, so the count reaches the full size
  // only if all of them came up in this order.
  for (const std::string& line : script)
    if (at < expected.size() && line.rfind(expected[at], 0) == 0) ++at;
  EXPECT_EQ(at, expected.size()) << "missing or out of order: " << (at < expected.size() ? expected[at] : "");
  EXPECT_EQ(script.back(), "");
  // Both columns are marked as not there any more. For C this matters further on, since the master
  // still has such a column and it must be added again.
  EXPECT_FALSE(x->GetObjCreated());
  EXPECT_FALSE(c->GetObjCreated());
  EXPECT_TRUE(m->ColumnOrderChanged);
}

// A comparison through the comparer of two collections filled as a reader
// fills them; the statements of the script that are not comments.
struct Filled {
  test::CompareRig rig;
  explicit Filled(TDatabaseType Kind) : rig(Kind) {}
  // Runs a whole comparison: the two callbacks take the place of reading a database and fill the
  // master and the target collection. They are held by reference and used while the comparison
  // runs, so each new comparison has to go through Run.
  Lines Run(std::function<void(test::Side&)> Master, std::function<void(test::Side&)> Target) {
    rig.mx.Fill = [&](TObjs& O) {
      test::Side s{O};
      Master(s);
    };
    rig.tx.Fill = [&](TObjs& O) {
      test::Side s{O};
      Target(s);
    };
    rig.diff.ExtractAndCompareDatabases();
    Lines r;
    for (int i = 0; i < rig.exec.GetStatementsCount(); ++i) {
      const TStatement* st = rig.exec.GetStatements(i);
      if (st->Typ == stComment) continue;
      // Trailing line breaks are cut off, so that expected texts can be written without them.
      std::string t = st->Text.Text();
      while (!t.empty() && (t.back() == '\n' || t.back() == '\r')) t.pop_back();
      r.push_back(t);
    }
    return r;
  }
};

// Each expected text appears, in this order, among Script's statements.
::testing::AssertionResult InOrder(const Lines& Script, const Lines& Expected) {
  // Looks for each text anywhere within a statement, and a statement can satisfy just one of them.
  // Two expected texts that stand in the same statement are not both found there: the second is
  // searched for from the next statement on.
  size_t at = 0;
  for (const std::string& s : Script)
    if (at < Expected.size() && s.find(Expected[at]) != std::string::npos) ++at;
  if (at == Expected.size()) return ::testing::AssertionSuccess();
  std::string all;
  for (const std::string& s : Script) all += s + "\n";
  return ::testing::AssertionFailure() << "missing or out of order: " << Expected[at] << "\nin:\n" << all;
}

bool Contains(const Lines& Script, const std::string& Text) {
  for (const std::string& s : Script)
    if (s.find(Text) != std::string::npos) return true;
  return false;
}

TEST(TableSteps, ColumnsPairByTheCaseRuleOfTheServersNames) {
  struct Case {
    TDatabaseType Kind;
    const char* MasterTable;
    const char* TargetTable;
    bool Differ;  // the server tells Id from ID
  };
  const Case cases[] = {
      {dbMySQL, "EMP", "EMP", false}, {dbSybaseASA, "Emp", "EMP", false}, {dbSybaseASE, "Emp", "EMP", false},
      {dbMSSQL, "Emp", "EMP", false}, {dbInterBase, "EMP", "EMP", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.Kind));
    Filled f(c.Kind);
    Lines script = f.Run(
        [&](test::Side& s) {
          TTblData* t = s.Table(c.MasterTable);
          // The column K is the same on both sides, so an ADD or a DROP can only come from Id
          // against ID. Where the server does not tell them apart, neither is written; for
          // InterBase the one is added and the other dropped.
          s.Column(t, "K", 1);
          s.Column(t, "Id", 1);
        },
        [&](test::Side& s) {
          TTblData* t = s.Table(c.TargetTable);
          s.Column(t, "K", 1);
          s.Column(t, "ID", 1);
        });
    EXPECT_EQ(Contains(script, " ADD "), c.Differ);
    EXPECT_EQ(Contains(script, " DROP "), c.Differ);
    // The table names must pair by the same rule: were Emp and EMP taken for two tables, the
    // script would hold a CREATE TABLE.
    EXPECT_FALSE(Contains(script, "CREATE TABLE"));
  }
}

TEST(TableSteps, MSSQLRecreationMovesWhatHangsOnTheTable) {
  Filled f(dbMSSQL);
  f.rig.diff.GetMSSQLServerOptions()->GetMSSQLCompareOptions()->UpdateColumnPosition = true;
  // Fills either side with the same objects; Master changes nothing but the order of the columns.
  // Whatever else appears in the script is therefore a result of remaking T.
  auto both = [](test::Side& s, bool Master) {
    s.Objs.MSSQLServerOptions.SQLServerVersion = st_MSSQL2008;  // has descriptions
    TTblData* t = s.Table("T", "dbo");
    for (const char* c : Master ? std::vector<const char*>{"B", "A"} : std::vector<const char*>{"A", "B"})
      s.Column(t, c, 1)->Nullable = false;
    t->Description = "kept";
    s.Column(s.Table("U", "dbo"), "T_A", 1);
    s.Constraint("PK_T", ctPrimaryKey, "T", {"A"});
    // The key sits on U and points to T, so it is dropped before T and comes back last, after the
    // primary key it refers to.
    s.ForeignKey("FK_U_T", "U", {"T_A"}, "T", {"A"});
    s.Index("IX_T_B", "T", {"B"});
  };
  Lines script = f.Run([&](test::Side& s) { both(s, true); }, [&](test::Side& s) { both(s, false); });
  // The description, the primary key and the index belonged to the old T and are lost with it.
  // They are written again after the copy XDS$T is dropped, when the new table already holds its
  // rows.
  EXPECT_TRUE(InOrder(script, {
                                  "CREATE TABLE DBO.XDS$T(B INTEGER NOT NULL,\r\nA INTEGER NOT NULL)",
                                  "insert into DBO.XDS$T(B, A)",
                                  "ALTER TABLE U DROP CONSTRAINT FK_U_T",
                                  "DROP TABLE DBO.T\r\nELSE",
                                  "CREATE TABLE DBO.T(B INTEGER NOT NULL,\r\nA INTEGER NOT NULL)",
                                  "insert into DBO.T(B, A)",
                                  "DROP TABLE DBO.XDS$T\r\nELSE",
                                  "sp_addextendedproperty @name=N'MS_Description', @value=N'kept'",
                                  "ALTER TABLE T ADD CONSTRAINT PK_T PRIMARY KEY",
                                  "CREATE INDEX IX_T_B ON T",
                                  "ALTER TABLE U ADD CONSTRAINT FK_U_T FOREIGN KEY",
                              }));
}

TEST(TableSteps, MSSQLNoRecreationWhereTheOrderStaysOrAColumnIsAddedLast) {
  struct Case {
    const char* What;
    Lines Master, Target;
    bool Recreate;
  };
  // What counts is the order that is left after plain adding and dropping. Dropping X from A, X, B
  // leaves A, B as in the master, and a new C goes to the end, which suits A, B, C. It does not
  // suit A, C, B: the server would have A, B, C, so the table is remade.
  const Case cases[] = {
      {"same order", {"A", "B"}, {"A", "B"}, false},
      {"added last", {"A", "B", "C"}, {"A", "B"}, false},
      {"extra dropped", {"A", "B"}, {"A", "X", "B"}, false},
      {"added in the middle", {"A", "C", "B"}, {"A", "B"}, true},
      {"swapped", {"B", "A"}, {"A", "B"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    Filled f(dbMSSQL);
    f.rig.diff.GetMSSQLServerOptions()->GetMSSQLCompareOptions()->UpdateColumnPosition = true;
    Lines script = f.Run(
        [&](test::Side& s) {
          TTblData* t = s.Table("T");
          for (const std::string& n : c.Master) s.Column(t, n, 1);
        },
        [&](test::Side& s) {
          TTblData* t = s.Table("T");
          for (const std::string& n : c.Target) s.Column(t, n, 1);
        });
    // XDS$T is the table the rows are kept in meanwhile, so its name in the script is the sign of
    // a recreation.
    EXPECT_EQ(Contains(script, "XDS$T"), c.Recreate);
  }
}

TEST(TableSteps, ComputedColumnsDroppedAsUsersComeBack) {
  // The table they read is made again (GLOBAL TEMPORARY switched): the
  // computed column of the other table goes first and comes back after.
  Filled f(dbInterBase);
  // U is the same on both sides, and only T differs in being temporary. The computed column of U
  // reads T, and through the registered use it is dropped before T and added again once the new T
  // exists.
  auto side = [](test::Side& s, bool Temporary) {
    TTblData* t = s.Table("T");
    s.Column(t, "ID", 1);
    t->GlobalTemporary = Temporary;
    TTblData* u = s.Table("U");
    s.Column(u, "ID", 1);
    s.Uses(s.Computed(u, "C", 1, "((SELECT COUNT(*) FROM T))"), t);
  };
  Lines script = f.Run([&](test::Side& s) { side(s, true); }, [&](test::Side& s) { side(s, false); });
  EXPECT_TRUE(InOrder(script, {"ALTER TABLE U DROP C", "DROP TABLE T", "CREATE GLOBAL TEMPORARY TABLE T",
                               "ALTER TABLE U ADD C COMPUTED BY ((SELECT COUNT(*) FROM T))"}));

  // A dropped column they use: the master's computed column comes back, and
  // the positions are written for columns that exist.
  Filled g(dbInterBase);
  // With this option the positions are written as well. They have to come after C is added again,
  // since ALTER COLUMN C would otherwise name a column that is not there.
  g.rig.diff.GetIBServerOptions()->GetIBCompareOptions()->UpdateFieldPosition = true;
  script = g.Run(
      [](test::Side& s) {
        TTblData* t = s.Table("T");
        s.Column(t, "A", 1);
        s.Uses(s.Computed(t, "C", 1, "(A * 2)"), t, {"A"});
      },
      [](test::Side& s) {
        TTblData* t = s.Table("T");
        s.Column(t, "A", 1);
        s.Column(t, "X", 1);
        s.Uses(s.Computed(t, "C", 1, "(X * 2)"), t, {"X"});
      });
  EXPECT_TRUE(InOrder(script, {"ALTER TABLE T DROP C", "ALTER TABLE T DROP X", "ALTER TABLE T ADD C COMPUTED BY (A * 2)",
                               "ALTER TABLE T ALTER COLUMN A POSITION 1", "ALTER TABLE T ALTER COLUMN C POSITION 2"}));
}

TEST(TableTexts, NewMySQLTableWritesItsComputedColumnOnce) {
  Filled f(dbMySQL);
  Lines script = f.Run(
      [](test::Side& s) {
        TTblData* t = s.Table("T");
        s.Column(t, "A", 1);
        // A computed column is written inside CREATE TABLE for MySQL, at its own place between A
        // and B. It must then not be added again, which is why the script may hold no ALTER TABLE
        // at all.
        s.Uses(s.Computed(t, "C", 1, "`A` * 2"), t, {"A"});
        s.Column(t, "B", 1);
      },
      [](test::Side&) {});
  // In its place: nothing it uses can still be waiting.
  EXPECT_TRUE(InOrder(script, {"CREATE TABLE T(A INTEGER,\r\nC INTEGER GENERATED ALWAYS AS (`A` * 2),\r\nB INTEGER)"}));
  EXPECT_FALSE(Contains(script, "ALTER TABLE"));
}

TEST(TableTexts, MySQLTableOptionTextsAreEscapedLiterals) {
  TObjs objs;
  objs.SetDatabaseType(dbMySQL);
  test::Side s{objs};
  TTblData* t = s.Table("T");
  s.Column(t, "A", 1);
  // As text this is C:\dir\' x. MySQL reads a backslash in a literal as an escape, so each
  // backslash is doubled and the quote gets one in front.
  t->MySQLOptions.Comment = "C:\\dir\\' x";
  // The value ends in a single backslash. Written as it is, it would escape the closing quote and
  // the literal would run on into what follows.
  t->MySQLOptions.DataDirectory = "/d\\";
  EXPECT_EQ(t->GetCreateSQL(), "CREATE TABLE T(A INTEGER)\r\nCOMMENT='C:\\\\dir\\\\\\' x'\r\nDATA DIRECTORY='/d\\\\'");
}

TEST(TableSteps, TablesAndColumnsNoServerCanTakeAreReportedAndNotWritten) {
  Filled f(dbInterBase);
  Lines script = f.Run(
      [](test::Side& s) {
        s.Table("NOCOLS");
        s.Column(s.Table("BADTYPE"), "A", 120);
        // OLD exists on both sides, so only its two bad columns are refused, one for its empty
        // name and one for a VARCHAR without a length. ID is the same on both sides and needs
        // nothing.
        TTblData* t = s.Table("OLD");
        s.Column(t, "ID", 1);
        s.Column(t, "", 1);
        s.Column(t, "V", 14);
        // TMP would have to be dropped and made again because it becomes temporary. As its column
        // W cannot be written, the new table could not be created, so the drop must not happen
        // either. That gives two messages, one for the column and one for the table that is kept.
        TTblData* g = s.Table("TMP");
        g->GlobalTemporary = true;
        s.Column(g, "ID", 1);
        s.Column(g, "W", 14);
      },
      [](test::Side& s) {
        s.Column(s.Table("OLD"), "ID", 1);
        s.Column(s.Table("TMP"), "ID", 1);
      });
  Lines errors = f.rig.errors;
  // The messages are sorted first, so the test pins which ones are reported but not in what order.
  std::sort(errors.begin(), errors.end());
  EXPECT_EQ(errors, (Lines{"A column of table OLD has no name", "Column BADTYPE.A: unknown data type code 120",
                           "Column OLD.V: VARCHAR without a length", "Column TMP.W: VARCHAR without a length",
                           "Table NOCOLS has no columns",
                           "Table TMP is kept as it is: Column TMP.W: VARCHAR without a length"}));
  EXPECT_FALSE(Contains(script, "CREATE TABLE")) << "nothing of the refused tables";
  EXPECT_FALSE(Contains(script, "ALTER TABLE OLD ADD"));
  EXPECT_FALSE(Contains(script, "DROP TABLE TMP")) << "the target's table stays when the master's is refused";
}

}  // namespace
}  // namespace xds
