// The procedure, trigger and view compare steps through the comparer: the
// order in which what uses a changed column, domain or external function is
// neutralised and restored,
// MySQL's DROP and CREATE in place of ALTER, routines calling each other,
// the missing MS SQL Server table function, parameter changes PostgreSQL
// cannot replace, the triggers of a re-created view, and descriptions
// written once.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "schema/xdsComp_Viw.h"
#include "tests/schema/CompareRig.h"
#include "tests/schema/RoutineSchemas.h"
#include "tests/schema/TableFixture.h"

namespace xds {
namespace {

using Lines = std::vector<std::string>;
using Builder = std::function<void(TObjs&, bool Master)>;

// Compares the collections Build fills on the server kind; the statements
// after the header as "caption | first line".
Lines Statements(TDatabaseType Kind, const Builder& Build, TCmpObjSetType Set = AllCmpObjTypes,
                 Lines* Whole = nullptr) {
  // Build runs twice for one comparison, once per side, and both callbacks hold it by reference.
  // That holds because the rig is local and ExtractAndCompareDatabases is called before this
  // function returns, so a temporary lambda passed as Build outlives its use.
  test::CompareRig rig(Kind);
  // The comparer's options and both collections get the same server version. The texts depend on
  // it (parameter collations and defaults, for instance), so the three settings have to change
  // together.
  rig.diff.GetIBServerOptions()->SQLServerVersion = st_Firebird_30;
  rig.diff.SetCompareObjects(Set);
  // mx is the master side, the state to reach, and tx below is the target, the database being
  // altered. Swapping the flags would turn every expected script round: creates would become
  // drops.
  rig.mx.Fill = [&Build](TObjs& O) {
    O.IBServerOptions.SQLServerVersion = st_Firebird_30;
    Build(O, true);
  };
  rig.tx.Fill = [&Build](TObjs& O) {
    O.IBServerOptions.SQLServerVersion = st_Firebird_30;
    Build(O, false);
  };
  rig.diff.ExtractAndCompareDatabases();
  // This has to be an EXPECT: the ASSERT forms of GoogleTest return without a value and do not
  // compile in a function that returns one. The statements are therefore still collected and
  // compared after an extraction error.
  EXPECT_TRUE(rig.errors.empty());
  Lines r;
  for (int i = 0; i < rig.exec.GetStatementsCount(); ++i) {
    const TStatement* s = rig.exec.GetStatements(i);
    // Session and comment statements are filtered by type, not by text. The DB2 test still sees
    // its SET CURRENT SCHEMA lines, so these are filed under a type that is not in this list.
    if (s->Typ == stComment || s->Typ == stSet || s->Typ == stConnect || s->Typ == stSetNames || s->Typ == stSqlDialect)
      continue;
    // Only the first text line is kept, so two statements that differ further down look the same
    // in the result. An emptied and a restored trigger, for example, both read "ALTER TRIGGER
    // TR_ITEMS"; their place in the list tells them apart.
    r.push_back(s->GetCaption() + " | " + s->Text.Strings(0));
    // Pushed in the same pass as the entry of r, so index i means the same statement in both
    // lists. The vector is appended to and never cleared here: the caller must pass an empty one.
    if (Whole != nullptr) Whole->push_back(s->Text.Text());
  }
  return r;
}

using test::Joined;

// Ten statements: four that neutralise, the column change, and five that restore. TR_ITEMS stands
// on both sides of the change under the same caption, first emptied and then given its body.
// P_CALL appears only in the second half, altered before P_TOTAL without an emptying step of its
// own.
TEST(RoutineSteps, AChangedColumnNeutralisesItsUsersFirstAndRestoresThemLast) {
  // The procedure and the trigger that use the column are emptied and the
  // views over the table dropped (the view over the view first) before the
  // column changes; the views come back first, then the routines, the
  // trigger last.
  EXPECT_EQ(Statements(dbInterBase, test::BuildFbChangedColumn),
            (Lines{"P_TOTAL: empty body | ALTER PROCEDURE P_TOTAL RETURNS(T BIGINT)", "V_BIG: drop | DROP VIEW V_BIG",
                   "V_ITEMS: drop | DROP VIEW V_ITEMS", "TR_ITEMS: alter | ALTER TRIGGER TR_ITEMS",
                   "ITEMS (QTY): alter | ALTER TABLE ITEMS ALTER COLUMN QTY TYPE BIGINT",
                   "V_ITEMS: create | CREATE VIEW V_ITEMS(", "V_BIG: create | CREATE VIEW V_BIG(",
                   "P_CALL: alter | ALTER PROCEDURE P_CALL RETURNS(X BIGINT)",
                   "P_TOTAL: alter | ALTER PROCEDURE P_TOTAL RETURNS(T BIGINT)",
                   "TR_ITEMS: alter | ALTER TRIGGER TR_ITEMS"}));
}

// The same schemas are compared twice, with every object type and with domains only. The
// statements are the same in both runs; what differs is the caption of the routine and trigger
// steps and the place of the four POSITION statements.
TEST(RoutineSteps, AChangedDomainNeutralisesWhatUsesItsColumnAndRestoresIt) {
  // The view that reads the domain's column is dropped, the procedure and
  // the trigger emptied and the computed column dropped before ALTER DOMAIN;
  // the computed column comes back in its place, then the view, the
  // procedure and the trigger. Outside the compare set the same objects come
  // back through the restoring step.
  const Lines positions = {"ITEMS (ID): alter | ALTER TABLE ITEMS ALTER COLUMN ID POSITION 1",
                           "ITEMS (QTY): alter | ALTER TABLE ITEMS ALTER COLUMN QTY POSITION 2",
                           "ITEMS (DBL): alter | ALTER TABLE ITEMS ALTER COLUMN DBL POSITION 3",
                           "ITEMS (NAME): alter | ALTER TABLE ITEMS ALTER COLUMN NAME POSITION 4"};
  // The beginning shared by both runs. Re-adding DBL belongs to it because that step directly
  // follows ALTER DOMAIN whatever the compare set; the drop before it is needed since DBL is
  // computed from QTY.
  const Lines neutralised = {"V_ITEMS: drop | DROP VIEW V_ITEMS",
                             "P_TOTAL: empty body | ALTER PROCEDURE P_TOTAL RETURNS(T BIGINT)",
                             "ITEMS (DBL): alter | ALTER TABLE ITEMS DROP DBL",
                             "TR_ITEMS: alter | ALTER TRIGGER TR_ITEMS",
                             "D_QTY: alter | ALTER DOMAIN D_QTY TYPE BIGINT",
                             "ITEMS (DBL): alter | ALTER TABLE ITEMS ADD DBL COMPUTED BY (QTY * 2)"};
  // Compared, the columns take their places after the other kinds' steps.
  auto sequence = [&](Lines Restored, bool PositionsLast) {
    // Works on a copy, as neutralised is needed unchanged for the second call. Of the two
    // insertions of positions below exactly one runs, so the four statements appear once, either
    // before or after Restored.
    Lines r = neutralised;
    if (!PositionsLast) r.insert(r.end(), positions.begin(), positions.end());
    r.insert(r.end(), Restored.begin(), Restored.end());
    if (PositionsLast) r.insert(r.end(), positions.begin(), positions.end());
    return r;
  };
  const Lines all = Statements(dbInterBase, test::BuildFbChangedDomain);
  // Full set: the procedure and the trigger come back through their own compare step, captioned
  // "alter", and the column positions close the script.
  EXPECT_EQ(all, sequence({"V_ITEMS: create | CREATE VIEW V_ITEMS(",
                           "P_TOTAL: alter | ALTER PROCEDURE P_TOTAL RETURNS(T BIGINT)",
                           "TR_ITEMS: alter | ALTER TRIGGER TR_ITEMS"},
                          true))
      << Joined(all);
  const Lines domains = Statements(dbInterBase, test::BuildFbChangedDomain, TCmpObjSetType{coDomain});
  // Domains only: neither routines nor triggers are compared, so their bodies return as "restore
  // body", and here the positions come before the restored objects.
  EXPECT_EQ(domains, sequence({"V_ITEMS: create | CREATE VIEW V_ITEMS(",
                               "P_TOTAL: restore body | ALTER PROCEDURE P_TOTAL RETURNS(T BIGINT)",
                               "TR_ITEMS: restore body | ALTER TRIGGER TR_ITEMS"},
                              false))
      << Joined(domains);
}

// DECLARE EXTERNAL FUNCTION has no in-place replacement here, so the function is dropped and
// declared again. The procedure calling it and the column computed with it have to let go of it
// before the DROP.
TEST(RoutineSteps, AReDeclaredExternalFunctionEmptiesItsProcedureAndDropsItsComputedColumnFirst) {
  const Lines positions = {"NUMS (ID): alter | ALTER TABLE NUMS ALTER COLUMN ID POSITION 1",
                           "NUMS (X): alter | ALTER TABLE NUMS ALTER COLUMN X POSITION 2",
                           "NUMS (RX): alter | ALTER TABLE NUMS ALTER COLUMN RX POSITION 3"};
  for (const TCmpObjSetType& set : {AllCmpObjTypes, TCmpObjSetType{coFunction}}) {
    // Membership of coProcedure tells the two sets apart: it is in AllCmpObjTypes and not in the
    // set holding coFunction alone.
    const bool all = set.Contains(coProcedure);
    Lines expected = {"P_ROUND: empty body | ALTER PROCEDURE P_ROUND(A DOUBLE PRECISION)",
                      "NUMS (RX): alter | ALTER TABLE NUMS DROP RX", "F_ROUND: drop | DROP EXTERNAL FUNCTION F_ROUND",
                      "F_ROUND: create | DECLARE EXTERNAL FUNCTION F_ROUND",
                      "NUMS (RX): alter | ALTER TABLE NUMS ADD RX COMPUTED BY (F_ROUND(X))"};
    // Both runs give nine statements: the five above, three positions and the procedure. With
    // functions only, the positions take places 5 to 7 (from 0) and the procedure place 8; with
    // the full set the procedure is at 5 and the positions at 6 to 8.
    if (!all) expected.insert(expected.end(), positions.begin(), positions.end());
    // The SQL is the same in both runs. Only the caption shows whether the compare step or the
    // restoring step wrote it.
    expected.push_back(std::string("P_ROUND: ") + (all ? "alter" : "restore body") +
                       " | ALTER PROCEDURE P_ROUND(A DOUBLE PRECISION)");
    if (all) expected.insert(expected.end(), positions.begin(), positions.end());
    const Lines s = Statements(dbInterBase, test::BuildFbChangedUdf, set);
    EXPECT_EQ(s, expected) << Joined(s);
  }
}

TEST(RoutineSteps, PostgreSQLAltersAChangedDomainInPlaceAndDropsWhatADroppedOneTakesWithIt) {
  // What uses d_qty stays; the view that casts to d_old goes before it and
  // comes back as the master has it, the function whose body casts to it is
  // emptied first and then given the master's body, also when only domains
  // are compared (its own body would name the dropped domain).
  for (const TCmpObjSetType& set : {AllCmpObjTypes, TCmpObjSetType{coDomain}}) {
    // Declared inside the loop because Statements appends: kept across both passes, indexes 7 and
    // 8 would still point at the statements of the first.
    Lines whole;
    const Lines s = Statements(dbPostgreSQL, test::BuildPGChangedDomain, set, &whole);
    // The change to d_qty is split into one ALTER DOMAIN for each property: default, NOT NULL,
    // then the check constraint. The old constraint is dropped before the new one is added, and
    // the dropped domain is dealt with only after that.
    EXPECT_EQ(s, (Lines{"d_qty: alter | ALTER DOMAIN public.d_qty SET DEFAULT 1",
                        "d_qty: alter | ALTER DOMAIN public.d_qty SET NOT NULL",
                        "d_qty: alter | ALTER DOMAIN public.d_qty DROP CONSTRAINT d_qty_check",
                        "d_qty: alter | ALTER DOMAIN public.d_qty ADD CONSTRAINT d_qty_positive CHECK ((VALUE > 0))",
                        "v_old: drop | DROP VIEW public.v_old",
                        "f_old: empty body | CREATE OR REPLACE FUNCTION public.f_old(IN a integer)",
                        "d_old: drop | DROP DOMAIN public.d_old", "v_old: create | CREATE VIEW public.v_old(",
                        std::string("f_old: ") + (set.Contains(coProcedure) ? "alter" : "restore body") +
                            " | CREATE OR REPLACE FUNCTION public.f_old(IN a integer)"}))
        << Joined(s);
    // Keeps the full texts aligned with the captions: the indexes used below are positions in the
    // expected list, 7 being the CREATE VIEW of v_old and 8 the last statement for f_old.
    ASSERT_EQ(whole.size(), s.size());
    // The first lines compared above cannot show what a body casts to, so the whole texts are
    // searched. A remaining d_old would make the statement fail on the server, as the domain is
    // already gone at that point.
    EXPECT_EQ(whole[7].find("d_old"), std::string::npos) << whole[7];
    EXPECT_EQ(whole[8].find("d_old"), std::string::npos) << whole[8];
  }
}

// Emptying a routine takes two statements here, a DROP and a CREATE with the empty body, and
// restoring it takes two more. The views are dropped v_big first and created v_items first.
// f_twice is created as a stub once the column has changed and gets its body near the end, again
// by DROP and CREATE. The emptied trigger is captioned "alter" although its text is a CREATE.
TEST(RoutineSteps, MySQLNeutralisesAndRestoresByDropAndCreate) {
  const Lines s = Statements(dbMySQL, test::BuildMySQLChangedColumn);
  EXPECT_EQ(s, (Lines{"p_total: drop | DROP PROCEDURE  IF EXISTS `p_total`",
                      "p_total: empty body | CREATE PROCEDURE `p_total`(OUT `t` BIGINT)",
                      "f_max: drop | DROP FUNCTION  IF EXISTS `f_max`",
                      "f_max: empty body | CREATE FUNCTION `f_max`(`a` BIGINT)",
                      "v_big: drop | DROP VIEW `v_big`",
                      "v_items: drop | DROP VIEW `v_items`",
                      "tr_items: drop | DROP TRIGGER `tr_items`",
                      "tr_items: alter | CREATE TRIGGER `tr_items` BEFORE INSERT ON `items`",
                      "items (qty): alter | ALTER TABLE `items` MODIFY COLUMN `qty` BIGINT",
                      "`f_twice`: create empty | CREATE FUNCTION `f_twice`(`a` BIGINT)",
                      "v_items: create | CREATE ALGORITHM=UNDEFINED SQL SECURITY DEFINER VIEW `v_items`",
                      "v_big: create | CREATE ALGORITHM=UNDEFINED SQL SECURITY DEFINER VIEW `v_big`",
                      "f_max: drop | DROP FUNCTION  IF EXISTS `f_max`",
                      "f_max: create | CREATE FUNCTION `f_max`(`a` BIGINT)",
                      "p_call: drop | DROP PROCEDURE  IF EXISTS `p_call`",
                      "p_call: create | CREATE PROCEDURE `p_call`(OUT `x` BIGINT)",
                      "p_total: drop | DROP PROCEDURE  IF EXISTS `p_total`",
                      "p_total: create | CREATE PROCEDURE `p_total`(OUT `t` BIGINT)",
                      "f_twice: drop | DROP FUNCTION  IF EXISTS `f_twice`",
                      "f_twice: restore body | CREATE FUNCTION `f_twice`(`a` BIGINT)",
                      "tr_items: drop | DROP TRIGGER `tr_items`",
                      "tr_items: create | CREATE TRIGGER `tr_items` BEFORE INSERT ON `items`"}))
      << Joined(s);
}

// With a cycle there is no order in which each routine comes after what it calls. Bodies emptied
// before the drops and stubs created before the bodies take the calls out of the way.
TEST(RoutineSteps, RoutinesCallingEachOtherEnd) {
  // The target's pair is emptied, then dropped; the master's pair is
  // created as stubs and given its bodies afterwards.
  const Lines s = Statements(dbInterBase, test::BuildFbMissingAndExtra);
  // Keeps just the captions of the routines under test, so steps for other objects in these
  // schemas do not matter. An entry such as "Q_A: drop | DROP PROCEDURE Q_A" is reduced to "Q_A:
  // drop".
  const Lines routines = [&s] {
    Lines r;
    for (const std::string& l : s)
      if (l.rfind("P_", 0) == 0 || l.rfind("Q_", 0) == 0) r.push_back(l.substr(0, l.find(" | ")));
    return r;
  }();
  EXPECT_EQ(routines, (Lines{"Q_A: empty body", "Q_B: empty body", "Q_A: drop", "Q_B: drop", "P_A: create empty",
                             "P_B: create empty", "P_COUNT: create empty", "P_A: restore body", "P_B: restore body",
                             "P_COUNT: restore body"}))
      << Joined(s);

  // Created whole (PostgreSQL): each once, what it calls first.
  const Lines pg = Statements(dbPostgreSQL, [](TObjs& O, bool Master) {
    // The target stays empty, so both functions are missing there and have to be created.
    if (!Master) return;
    test::RoutineBuilder b(O);
    auto a = b.Routine("f_a", " SELECT f_b() ", true, "public");
    a->ReturnTypeText = "integer";
    auto c = b.Routine("f_b", " SELECT f_a() ", true, "public");
    c->ReturnTypeText = "integer";
    // File takes the routine over and returns the pointer to it. After the move a and c are empty;
    // the links below have to be made with fa and fb.
    TPrcData* fa = b.File(std::move(a));
    TPrcData* fb = b.File(std::move(c));
    // The two links close the circle. f_a is filed first, but as it uses f_b, f_b is written
    // before it; the link back from f_b cannot be met as well and must neither loop nor write f_a
    // twice.
    b.Uses(fa, fb);
    b.Uses(fb, fa);
  });
  EXPECT_EQ(pg, (Lines{"f_b: create | CREATE FUNCTION public.f_b()", "f_a: create | CREATE FUNCTION public.f_a()"}))
      << Joined(pg);
}

// The procedure goes through a stub and a later ALTER, while the table function is written once
// with its real body, between those two steps. It is filed first, yet the stub of the procedure
// precedes it.
TEST(RoutineSteps, AMissingMSSQLTableFunctionIsCreatedWholeAProcedureAsAStub) {
  const Lines s = Statements(dbMSSQL, [](TObjs& O, bool Master) {
    if (!Master) return;
    test::RoutineBuilder b(O);
    auto t = b.Routine("rows_of", "AS RETURN (select 1 as x)", true, "dbo");
    // This flag sets the function apart from the procedure below: its result is a table, written
    // as RETURNS TABLE.
    t->TableResult = true;
    b.File(std::move(t));
    b.File(b.Routine("list_rows", "AS begin select 1 end", false, "dbo"));
  });
  EXPECT_EQ(s, (Lines{"DBO.LIST_ROWS: create empty | CREATE PROCEDURE DBO.LIST_ROWS ",
                      "ROWS_OF: create | CREATE FUNCTION DBO.ROWS_OF ()",
                      "LIST_ROWS: restore body | ALTER PROCEDURE DBO.LIST_ROWS "}))
      << Joined(s);
}

// The two sides differ in nothing but the parameter's name. Overloads are keyed by parameter
// types, so both are f(integer) and meet as one changed function, not as one missing and one
// surplus.
TEST(RoutineSteps, PostgreSQLDropsAndCreatesAFunctionWhoseParametersChange) {
  // CREATE OR REPLACE cannot rename a parameter.
  const Lines s = Statements(dbPostgreSQL, [](TObjs& O, bool Master) {
    test::RoutineBuilder b(O);
    auto f = b.Routine("f", " SELECT 1 ", true, "public");
    // The DROP text must carry the target's y and the CREATE text the master's x. The last
    // argument is the direction, written as IN for 1.
    b.Param(f.get(), Master ? "x" : "y", 1, false, 1);
    f->ReturnTypeText = "integer";
    f->Language = "sql";
    b.File(std::move(f));
  });
  EXPECT_EQ(s, (Lines{"f: drop | DROP FUNCTION public.f(IN y integer)",
                      "f: create | CREATE FUNCTION public.f(IN x integer)"}))
      << Joined(s);
}

// The trigger sits on the view itself, so it cannot outlive the DROP VIEW and has to be created
// anew instead of altered. The stub puts it back right after the view, and the body follows as a
// separate ALTER.
TEST(RoutineSteps, AChangedViewBringsItsTriggersBackAsStubsThenRestoresThem) {
  const Lines s = Statements(dbInterBase, [](TObjs& O, bool Master) {
    test::RoutineBuilder b(O);
    TTblData* t = b.Table("T");
    b.Column(t, "A", 1);
    // Only the WHERE clause differs between the sides. Table, column and trigger are the same, so
    // each trigger statement in the result comes from the view's re-creation.
    TViwData* v = b.View("V", Master ? "select A from T where A > 0" : "select A from T", {"A"});
    // The use is recorded twice, for the column and for the table as a whole; the trigger's links
    // below do the same.
    b.Uses(v, t, "A");
    b.Uses(v, t);
    TTrgData* trg = b.Trigger("TR_V", "V", "AS\r\nBEGIN\r\n  INSERT INTO T (A) VALUES (NEW.A);\r\nEND");
    trg->TypeCode = 1;
    b.Uses(trg, t);
    b.Uses(trg, t, "A");
  });
  EXPECT_EQ(s, (Lines{"TR_V: drop | DROP TRIGGER TR_V", "V: drop | DROP VIEW V", "V: create | CREATE VIEW V(",
                      "TR_V: create empty | CREATE TRIGGER TR_V FOR V", "TR_V: alter | ALTER TRIGGER TR_V"}))
      << Joined(s);
}

TEST(RoutineSteps, AViewDescriptionIsWrittenOnce) {
  const Lines s = Statements(dbInterBase, [](TObjs& O, bool Master) {
    test::RoutineBuilder b(O);
    TTblData* t = b.Table("T");
    b.Column(t, "A", 1);
    // Table T exists on both sides and the view on the master's only, which leaves creating the
    // view as the sole difference.
    if (!Master) return;
    TViwData* v = b.View("V", "select A from T", {"A"});
    v->Description = "New view";
    // Column 0 is A, from the list given to View. With one description on the view and one on its
    // column, exactly two COMMENT statements may follow the CREATE.
    v->Column(0)->Description = "Its column";
    b.Uses(v, t);
  });
  EXPECT_EQ(s, (Lines{"V: create | CREATE VIEW V(", "V: description | COMMENT ON VIEW V IS",
                      "V (A): alter | COMMENT ON COLUMN V.A IS"}))
      << Joined(s);
}

// Three descriptions differ, those of the parameter, the function and the trigger, and two
// statements come out. No body or header may be rewritten for a description alone.
TEST(RoutineSteps, AChangedDescriptionAloneIsWrittenForEveryKindThatStoresOne) {
  // The routine's once (AlterProcedures runs twice), the trigger's; a
  // PostgreSQL parameter has no description statement.
  const Lines s = Statements(dbPostgreSQL, [](TObjs& O, bool Master) {
    test::RoutineBuilder b(O);
    TTblData* t = b.Table("t", "public");
    b.Column(t, "a", 1);
    auto f = b.Routine("f", " SELECT 1 ", true, "public");
    b.Param(f.get(), "x", 1, false, 1)->Description = Master ? "the x" : "";
    f->ReturnTypeText = "integer";
    f->Language = "sql";
    f->Description = Master ? "new" : "old";
    b.File(std::move(f));
    // The trigger is filled by hand. The table is already in O and the schema is set first, so
    // that SetTableName can find the table under its schema-qualified key.
    auto trg = std::make_unique<TTrgData>(&O);
    trg->SetObjName("tr");
    trg->SetSchemaName("public");
    trg->SetTableName("t");
    trg->Timing = 1;
    trg->Events = teInsert;
    trg->Body = "EXECUTE FUNCTION g()";
    trg->Description = Master ? "new" : "old";
    O.AddObj(std::move(trg));
  });
  EXPECT_EQ(s, (Lines{"f: description | COMMENT ON FUNCTION public.f(IN x integer) IS 'new'",
                      "tr: description | COMMENT ON TRIGGER tr ON public.t IS 'new'"}))
      << Joined(s);
}

// One routine whose body alone differs, for six servers. Four of them need a single ALTER or
// CREATE OR REPLACE; MySQL and Sybase ASE need a DROP followed by a CREATE.
TEST(RoutineSteps, ABodyChangeIsOneStatementWhereTheServerReplacesBodies) {
  struct Case {
    TDatabaseType Kind;
    const char* Name;
    const char* Schema;
    const char* Body;  // "%" stands for the version
    Lines Expected;
  };
  const Case cases[] = {
      {dbInterBase, "P", "", "BEGIN EXIT; END --%", {"P: alter | ALTER PROCEDURE P AS"}},
      {dbMSSQL, "P", "dbo", "AS begin select % end", {"P: alter | ALTER PROCEDURE DBO.P "}},
      {dbOracle, "P", "", "IS BEGIN NULL; END; --%", {"P: alter | CREATE OR REPLACE PROCEDURE P"}},
      {dbPostgreSQL, "f", "public", " SELECT % ", {"f: alter | CREATE OR REPLACE FUNCTION public.f()"}},
      {dbMySQL, "p", "", "BEGIN SELECT %; END",
       {"p: drop | DROP PROCEDURE  IF EXISTS `p`", "p: create | CREATE PROCEDURE `p`()"}},
      {dbSybaseASE, "P", "", "AS select %", {"P: drop | DROP PROCEDURE P", "P: create | CREATE PROCEDURE P "}},
  };
  for (const Case& c : cases) {
    const Lines s = Statements(c.Kind, [&c](TObjs& O, bool Master) {
      test::RoutineBuilder b(O);
      std::string body = c.Body;
      // Puts the version into the body: "BEGIN EXIT; END --%" ends in --2 for the master and --1
      // for the target. Each body in the table needs a '%', because find would otherwise return
      // npos and replace would throw. Only the first one is replaced.
      body.replace(body.find('%'), 1, Master ? "2" : "1");
      // On PostgreSQL the routine is a function, and the return type and language set below go
      // with it; on the other servers it is a plain procedure and both stay empty.
      auto p = b.Routine(c.Name, body, c.Kind == dbPostgreSQL, c.Schema);
      p->ReturnTypeText = c.Kind == dbPostgreSQL ? "integer" : "";
      p->Language = c.Kind == dbPostgreSQL ? "sql" : "";
      b.File(std::move(p));
    });
    EXPECT_EQ(s, c.Expected) << c.Kind;
  }
}

// The Firebird ALTER text holds the name and the body only, while ACTIVE or INACTIVE is part of
// the CREATE header. A change of that word alone therefore needs a new trigger.
TEST(TriggerSteps, ATriggerThatDiffersOnlyInBeingActiveIsDroppedAndCreated) {
  const Lines s = Statements(dbInterBase, [](TObjs& O, bool Master) {
    test::RoutineBuilder b(O);
    b.Column(b.Table("T"), "A", 1);
    TTrgData* t = b.Trigger("TR", "T", "AS\r\nBEGIN\r\n  NEW.A = 1;\r\nEND");
    t->TypeCode = 1;
    // Active for the master, inactive for the target; nothing else differs.
    t->Active = Master;
  });
  EXPECT_EQ(s, (Lines{"TR: drop | DROP TRIGGER TR", "TR: create | CREATE TRIGGER TR FOR T"})) << Joined(s);
}

// V exists in the target only and is dropped, and the trigger on T uses it. Firebird empties the
// trigger and gives it the master's body after the drop; Sybase ASE drops it and creates it again.
TEST(ViewSteps, DroppingAViewEmptiesTheTriggersThatUseItAndASEDropsThem) {
  struct Case {
    TDatabaseType Kind;
    Lines Expected;
  };
  const Case cases[] = {
      {dbInterBase, {"TR: alter | ALTER TRIGGER TR", "V: drop | DROP VIEW V", "TR: alter | ALTER TRIGGER TR"}},
      {dbSybaseASE, {"TR: drop | DROP TRIGGER TR", "V: drop | DROP VIEW V", "TR: create | CREATE TRIGGER TR ON T"}},
  };
  for (const Case& c : cases) {
    const Lines s = Statements(c.Kind, [&c](TObjs& O, bool Master) {
      test::RoutineBuilder b(O);
      TTblData* t = b.Table("T");
      b.Column(t, "A", 1);
      const std::string body = c.Kind == dbInterBase ? "AS\r\nBEGIN\r\n  NEW.A = 1;\r\nEND" : "select 1";
      // The target's body has an added comment, so the trigger is itself a changed object and ends
      // with the master's body, not with its own former one.
      TTrgData* trg = b.Trigger("TR", "T", Master ? body : body + " -- reads V");
      // One builder serves both servers: the Firebird texts take the event from TypeCode, and
      // Timing with Events describes it for the others.
      trg->TypeCode = 1;
      trg->Timing = 2;
      trg->Events = teInsert;
      // The master stops before the view, which leaves V and the trigger's link to it in the
      // target alone.
      if (Master) return;
      TViwData* v = b.View("V", "select A from T", {"A"});
      b.Uses(v, t);
      b.Uses(trg, v);
    });
    EXPECT_EQ(s, c.Expected) << c.Kind << "\n" << Joined(s);
  }
}

// Three views in the schemas S, S and T give two SET statements: V2 follows V1 in the same schema
// and needs none. The CREATE texts name the schema all the same.
TEST(ViewSteps, DB2ViewsSetTheirSchemaOnceForEachChange) {
  const Lines s = Statements(dbDB2, [](TObjs& O, bool Master) {
    if (!Master) return;
    test::RoutineBuilder b(O);
    b.View("V1", "select 1 from sysibm.sysdummy1", {}, "S");
    b.View("V2", "select 2 from sysibm.sysdummy1", {}, "S");
    b.View("V3", "select 3 from sysibm.sysdummy1", {}, "T");
  });
  EXPECT_EQ(s, (Lines{"SET CURRENT SCHEMA = S | SET CURRENT SCHEMA = S", "V1: create | CREATE VIEW S.V1",
                      "V2: create | CREATE VIEW S.V2", "SET CURRENT SCHEMA = T | SET CURRENT SCHEMA = T",
                      "V3: create | CREATE VIEW T.V3"}))
      << Joined(s);
}

// Works below the other tests: the pair is made by hand and AlterViews called directly. The script
// is read unfiltered, so the comment statements count too.
TEST(ViewSteps, AViewMarkedForRecreationIsDroppedAndCreatedAgain) {
  test::Compare c(dbInterBase);
  auto make = [](TObjs& O) {
    auto v = std::make_unique<TViwData>(&O);
    v->SetObjName("V");
    v->Body = "select 1 from RDB$DATABASE";
    TViwData* r = v.get();
    O.AddObj(std::move(v));
    // Each side's current definition is its own CREATE text, and these are equal. Without the mark
    // there would be no difference to act on, so the drop and create can come from SetRecreate
    // alone.
    r->CurrentDefinition = r->GetCreateSQL();
    return r;
  };
  TViwData* m = make(c.master);
  TViwData* t = make(c.target);
  test::Compare::Pair(m, t);
  // The mark is set on the master's view only, yet both views are checked for it after the run.
  m->SetRecreate(true);
  AlterViews(c.cmp);
  EXPECT_EQ(c.Script(), (Lines{"/* Alter View (Drop, Create)... */", "/* Drop altered view: V (recreate) */",
                               "DROP VIEW V", "/* Create altered view: V (recreate) */",
                               "/* Create view: V (ViwData.CreateDependDef) */",
                               "CREATE VIEW V\r\n AS \r\nselect 1 from RDB$DATABASE"}));
  // AlterViews has to take the mark away once the view is re-created. If it stayed, the second
  // call below would drop and create the view again and the count would pass the six entries of
  // the first run.
  EXPECT_FALSE(m->GetRecreate());
  EXPECT_FALSE(t->GetRecreate());
  AlterViews(c.cmp);  // done: nothing more
  EXPECT_EQ(c.exec.GetStatementsCount(), 6);
}

}  // namespace
}  // namespace xds
