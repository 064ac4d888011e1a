// The create and drop walks over real kind classes: what the script executor
// receives, in which order, and that dependency cycles terminate.
#include <gtest/gtest.h>

#include <memory>

#include "schema/xdsCompObj.h"

namespace xds {
namespace {

// Kind classes with stand-in texts (the kinds' own texts come later).
class TProc : public TPrcData {
 public:
  using TPrcData::TPrcData;
  std::string GetCreateSQL() const override { return "CREATE PROCEDURE " + GetObjName(); }
  // A distinct text from GetCreateSQL, so a script line shows whether the walk created the
  // procedure in full or only as an empty stub.
  std::string EmptyCreateText() const override { return "CREATE PROCEDURE " + GetObjName() + " EMPTY"; }
  std::string EmptyBodyText() const override { return "EMPTY"; }
  // The body is replaced in every case, but a statement goes out only when one is asked for and an
  // executor is attached. The odbEmpty marker goes with that statement, and its caption reads "P:
  // empty body" for a procedure P.
  void EmptyBody(bool WithStatement) override {
    Body = EmptyBodyText();
    if (WithStatement && GetSQLExec() != nullptr)
      GetSQLExec()->Add("ALTER PROCEDURE " + GetObjName() + " EMPTY", stProcedure, GetObjName(), dboProcedure,
                        odbEmpty);
  }
};
class TView : public TViwData {
 public:
  using TViwData::TViwData;
  std::string GetCreateSQL() const override { return "CREATE VIEW " + GetObjName(); }
  // The base walks and texts, which these tests are about (a view's own are
  // tested with the views).
  std::string GetDropSQL() const override { return TDbObj::GetDropSQL(); }
  void EmitCreate() override { TDbObj::EmitCreate(); }
  void BeforeCreate() override { TDbObj::BeforeCreate(); }
  void AfterCreate() override { TDbObj::AfterCreate(); }
  void BeforeDrop() override { TDbObj::BeforeDrop(); }
  void AfterDrop() override { TDbObj::AfterDrop(); }
};
// Only the Before hooks are sent back to TDbObj here. EmitCreate and the After hooks stay those of
// TTblData, unlike in TView.
class TTable : public TTblData {
 public:
  using TTblData::TTblData;
  std::string GetCreateSQL() const override { return "CREATE TABLE " + GetObjName(); }
  // Returns the same text as GetCreateSQL, so the script shows "CREATE TABLE T1" whichever of the
  // two the create walk asks for.
  std::string GetCreateStatement() const override { return GetCreateSQL(); }
  // The base walks and texts, which these tests are about (a table's own are
  // tested with the tables).
  std::string GetDropSQL() const override { return TDbObj::GetDropSQL(); }
  void BeforeCreate() override { TDbObj::BeforeCreate(); }
  void BeforeDrop() override { TDbObj::BeforeDrop(); }
};
class TTrig : public TTrgData {
 public:
  using TTrgData::TTrgData;
  std::string GetCreateSQL() const override { return "CREATE TRIGGER " + GetObjName(); }
  // Body is appended without a separator, so it has to bring its own leading space. Having it in
  // the text lets a test read from the script which body the trigger was altered to.
  std::string GetAlterSQL() const override { return "ALTER TRIGGER " + GetObjName() + Body; }
  std::string GetDropSQL() const override { return TDbObj::GetDropSQL(); }
};
class TCtr : public TCtrData {
 public:
  using TCtrData::TCtrData;
  // Built from TableName and SysName rather than the object name, so a constraint must have both
  // set before it is dropped.
  std::string GetDropSQL() const override { return "ALTER TABLE " + TableName + " DROP CONSTRAINT " + SysName; }
};

// A master and a target collection paired, the master writing to an executor.
struct Pair {
  // The collections and the executor point at each other's addresses inside this struct, so a Pair
  // must stay where it was built. A copy would still point into the original.
  TObjs master, target;
  TCustomSQLExec exec;
  explicit Pair(TDatabaseType Db) {
    master.SetDatabaseType(Db);
    target.SetDatabaseType(Db);
    master.SetCompareRole(crMasterRole);
    target.SetCompareRole(crTargetRole);
    master.SetCounterpart(&target);
    target.SetCounterpart(&master);
    // Both sides write to one executor, so Script shows the statements of master and target in a
    // single order.
    master.SQLExec = &exec;
    target.SQLExec = &exec;
  }
  // Creates a T owned by Objs, with its name and created flag set before it is added. The returned
  // pointer does not own the object and is valid only as long as the collection keeps it.
  template <class T>
  T* Add(TObjs& Objs, const std::string& Name, bool Created) {
    auto o = std::make_unique<T>(&Objs);
    o->SetObjName(Name);
    o->SetObjCreated(Created);
    // Taken before the move below, which leaves o null.
    T* raw = o.get();
    std::unique_ptr<TDbObj> base = std::move(o);
    // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot be used in a
    // function that returns a pointer.
    EXPECT_TRUE(Objs.AddObj(base));
    return raw;
  }
  // One line per statement, as caption, " | " and the first text line, for example "V: create |
  // CREATE VIEW V". Later text lines are not compared, and a statement needs at least one line of
  // text.
  std::vector<std::string> Script() const {
    std::vector<std::string> r;
    for (TStatement* s : exec.Statements) r.push_back(s->GetCaption() + " | " + s->Text.Strings(0));
    return r;
  }
};

using Lines = std::vector<std::string>;

TEST(CreateWalk, MissingUsedProcedureGetsAnEmptyBodyStubFirst) {
  Pair p(dbInterBase);
  TView* v = p.Add<TView>(p.master, "V", false);
  TProc* pr = p.Add<TProc>(p.master, "P", false);
  // The first argument is the user and the second the object it uses, so here V needs P.
  p.master.RegisterDependency(v, pr, "", 0, 0);
  v->EmitCreate();
  EXPECT_EQ(p.Script(), (Lines{"P: create empty | CREATE PROCEDURE P EMPTY", "V: create | CREATE VIEW V"}));
  EXPECT_EQ(p.exec.GetStatements(0)->Typ, stProcedure);
  EXPECT_TRUE(pr->BodyEmptied);
  EXPECT_TRUE(pr->GetObjCreated());
  EXPECT_TRUE(v->GetObjCreated());
  // The link to the stubbed procedure is switched off once the walk is done.
  EXPECT_FALSE(v->UseOfLink(0)->Active);
}

// Same setup as the test before, except that the target already has a P. That alone suppresses the
// stub, although the master's P is still marked as not created.
TEST(CreateWalk, UsedProcedureKnownToTheTargetIsLeftAlone) {
  Pair p(dbInterBase);
  TView* v = p.Add<TView>(p.master, "V", false);
  TProc* pr = p.Add<TProc>(p.master, "P", false);
  p.Add<TProc>(p.target, "P", true);
  p.master.RegisterDependency(v, pr, "", 0, 0);
  v->EmitCreate();
  EXPECT_EQ(p.Script(), (Lines{"V: create | CREATE VIEW V"}));
  EXPECT_FALSE(pr->BodyEmptied);
}

// Here the used routine is created in full instead of as a stub. The walk from a goes to b first,
// b leads back to a, which is already under way, so b is written and then a.
TEST(CreateWalk, TwoRoutinesUsingEachOtherOnPostgreSQLTerminate) {
  Pair p(dbPostgreSQL);
  TProc* a = p.Add<TProc>(p.master, "a", false);
  TProc* b = p.Add<TProc>(p.master, "b", false);
  p.master.RegisterDependency(a, b, "", 0, 0);
  p.master.RegisterDependency(b, a, "", 0, 0);
  a->EmitCreate();
  EXPECT_EQ(p.Script(), (Lines{"b: create | CREATE PROCEDURE b", "a: create | CREATE PROCEDURE a"}));
  b->EmitCreate();  // already created: nothing more
  EXPECT_EQ(p.exec.GetStatementsCount(), 2);
}

// A used table gets its full create on InterBase too. Starting at T1, the walk reaches T2, does
// not enter T1 again, and so writes T2 first.
TEST(CreateWalk, TableCycleTerminates) {
  Pair p(dbInterBase);
  TTable* t1 = p.Add<TTable>(p.master, "T1", false);
  TTable* t2 = p.Add<TTable>(p.master, "T2", false);
  p.master.RegisterDependency(t1, t2, "", 0, 0);
  p.master.RegisterDependency(t2, t1, "", 0, 0);
  t1->EmitCreate();
  EXPECT_EQ(p.Script(), (Lines{"T2: create | CREATE TABLE T2", "T1: create | CREATE TABLE T1"}));
}

// Readers link what uses one column to that column alone.
TEST(CreateWalk, ATableUsedThroughAColumnIsCreatedWithItsColumns) {
  Pair p(dbInterBase);
  TProc* pr = p.Add<TProc>(p.master, "P", false);
  // TTblData itself rather than TTable, so the real table text with its columns is produced.
  TTblData* z = p.Add<TTblData>(p.master, "Z", false);
  auto f = std::make_unique<TFldData>(&p.master);
  f->SetObjName("ID");
  f->DataType = 1;
  TFldData* id = z->AddField(std::move(f));
  id->SetObjCreated(false);
  p.master.RegisterDependency(pr, z, "ID", 0, 0);
  // The dependency was registered on the table with a column name, and the link resolves to the
  // column object. The rest of the test rests on this, hence ASSERT.
  ASSERT_EQ(pr->UseOfLink(0)->LinkedObj, id);
  pr->EmitCreate();
  const Lines s = p.Script();
  ASSERT_EQ(s.size(), 2u);
  // rfind with position 0 is a prefix test: it gives 0 on a match and npos otherwise. Only the
  // start is checked because the real table text goes on after the name.
  EXPECT_EQ(s[0].rfind("Z: create | CREATE TABLE Z", 0), 0u) << s[0];
  EXPECT_EQ(s[1], "P: create | CREATE PROCEDURE P");
  EXPECT_TRUE(id->GetObjCreated());
  // A column asked for on its own still never comes before its table.
  Pair q(dbInterBase);
  TTblData* y = q.Add<TTblData>(q.master, "Y", false);
  auto g = std::make_unique<TFldData>(&q.master);
  g->SetObjName("ID");
  g->DataType = 1;
  TFldData* yid = y->AddField(std::move(g));
  yid->SetObjCreated(false);
  // Called on the column, yet the single statement that results is the create of its table.
  yid->EmitCreate();
  ASSERT_EQ(q.exec.GetStatementsCount(), 1);
  EXPECT_EQ(q.exec.GetStatements(0)->Text.Strings(0).rfind("CREATE TABLE Y", 0), 0u);
}

// The link ends at the view's column, but what has to be created is the view, so the walk must go
// from the column up to its owner.
TEST(CreateWalk, AViewUsedThroughAColumnIsCreatedFirst) {
  Pair p(dbInterBase);
  TProc* pr = p.Add<TProc>(p.master, "P", false);
  TView* v = p.Add<TView>(p.master, "V", false);
  auto c = std::make_unique<TFldData>(&p.master);
  c->SetObjName("C");
  TFldData* col = v->AddColumn(std::move(c));
  col->SetObjCreated(false);
  p.master.RegisterDependency(pr, v, "C", 0, 0);
  ASSERT_EQ(pr->UseOfLink(0)->LinkedObj, col);
  pr->EmitCreate();
  EXPECT_EQ(p.Script(), (Lines{"V: create | CREATE VIEW V", "P: create | CREATE PROCEDURE P"}));
}

TEST(CreateWalk, CreatedObjectAddsNothingButRunsItsHooks) {
  Pair p(dbInterBase);
  TView* v = p.Add<TView>(p.master, "V", true);
  TProc* pr = p.Add<TProc>(p.master, "P", false);
  p.master.RegisterDependency(v, pr, "", 0, 0);
  v->EmitCreate();
  EXPECT_EQ(p.Script(), (Lines{"P: create empty | CREATE PROCEDURE P EMPTY"}));  // BeforeCreate still ran
}

TEST(CreateWalk, ProcedureDescriptionsFollowItsCreate) {
  // This routine is global, not part of the Pair, so it stays in force for other tests until it is
  // reset.
  SetDescriptionSQLRoutine([](const TDbObj& O) { return "DESCRIBE " + O.GetObjName(); });
  Pair p(dbInterBase);
  TProc* pr = p.Add<TProc>(p.master, "P", false);
  pr->Description = "proc";
  TFldData* in = pr->AddParam(std::make_unique<TFldData>(&p.master), false);
  in->SetObjName("X");
  in->Description = "input";
  // Y has no description and so yields no statement, which is why the script has three lines and
  // not four.
  pr->AddParam(std::make_unique<TFldData>(&p.master), true)->SetObjName("Y");
  pr->EmitCreate();
  EXPECT_EQ(p.Script(),
            (Lines{"P: create | CREATE PROCEDURE P", "P: description | DESCRIBE P", "P (X): alter | DESCRIBE X"}));
  // The statement for parameter X carries the procedure as its owner name, matching the caption "P
  // (X)".
  EXPECT_EQ(p.exec.GetStatements(2)->OwnName, "P");
  // Reached even when a check above fails, since EXPECT carries on. An ASSERT in between would
  // return early and leave the routine set for later tests.
  SetDescriptionSQLRoutine(nullptr);
}

TEST(CreateWalk, TriggerKeepsItsBodyAsRestorable) {
  Pair p(dbInterBase);
  TTrig* t = p.Add<TTrig>(p.master, "TR", false);
  t->Body = " AS BEGIN END";
  t->EmitCreate();
  EXPECT_EQ(t->RestorableBody, " AS BEGIN END");
  EXPECT_EQ(p.exec.GetStatements(0)->Typ, stTrigger);
  EXPECT_TRUE(t->GetObjCreated());
}

TEST(DropWalk, UsersAreNeutralisedBeforeTheTableGoes) {
  Pair p(dbInterBase);
  TTable* t = p.Add<TTable>(p.target, "T", true);
  TFldData* col = t->AddField(std::make_unique<TFldData>(&p.target));
  col->SetObjName("A");
  TView* v = p.Add<TView>(p.target, "V", true);
  TProc* pr = p.Add<TProc>(p.target, "P", true);
  pr->Body = "BEGIN SELECT FROM T; END";
  TTrig* tr = p.Add<TTrig>(p.target, "TR", true);
  tr->Body = " AS BEGIN x = 1; END";
  // Built by hand because Add always sets an object name. This constraint has none, and its
  // caption falls back on SysName, "INTEG_5".
  auto c = std::make_unique<TCtr>(&p.target);
  c->TableName = "T";
  c->SysName = "INTEG_5";
  TCtr* ctr = c.get();
  std::unique_ptr<TDbObj> cb = std::move(c);
  ASSERT_TRUE(p.target.AddObj(cb));
  // The list type is spelled out because the four pointers have different classes and no common
  // type would be deduced.
  for (TDbObj* user : std::initializer_list<TDbObj*>{v, pr, tr, ctr}) p.target.RegisterDependency(user, t, "", 0, 0);

  t->EmitDrop();
  // Each kind of user is neutralised in its own way: the view and the constraint are dropped, the
  // procedure is emptied, and the trigger is altered to a dummy body. The table comes last.
  EXPECT_EQ(p.Script(), (Lines{"V: drop | /* Drop: V (TViwData) */", "P: empty body | ALTER PROCEDURE P EMPTY",
                               "TR: alter | ALTER TRIGGER TR AS Declare variable I integer;",
                               "INTEG_5: drop | ALTER TABLE T DROP CONSTRAINT INTEG_5",
                               "T: drop | /* Drop: T (TTblData) */"}));
  EXPECT_FALSE(t->GetObjCreated());
  // The column's flag falls with its table, without a statement of its own.
  EXPECT_FALSE(col->GetObjCreated());
  EXPECT_FALSE(v->GetObjCreated());
  EXPECT_TRUE(pr->GetObjCreated());
  EXPECT_EQ(pr->Body, "EMPTY");
  // TTrig does not override EmptyBodyText, so this compares with the text of the real trigger
  // class.
  EXPECT_EQ(tr->Body, tr->EmptyBodyText());
  EXPECT_FALSE(ctr->GetObjCreated());
  t->EmitDrop();  // not created any more: nothing
  EXPECT_EQ(p.exec.GetStatementsCount(), 5);
}

TEST(DropWalk, UsersOfOnlyAColumnGoBeforeTheTable) {
  Pair p(dbInterBase);
  TTable* t = p.Add<TTable>(p.target, "T", true);
  auto f = std::make_unique<TFldData>(&p.target);
  f->SetObjName("A");
  t->AddField(std::move(f));
  TView* v = p.Add<TView>(p.target, "V", true);
  TProc* pr = p.Add<TProc>(p.target, "P", true);
  pr->Body = "BEGIN SELECT A FROM T; END";
  // The foreign key belongs to this table and uses T's column. T2 must survive while its
  // constraint goes.
  TTable* other = p.Add<TTable>(p.target, "T2", true);
  auto fk = std::make_unique<TCtr>(&p.target);
  fk->SetObjName("FK_T2");
  fk->TableName = "T2";
  fk->SysName = "FK_T2";
  TCtr* key = fk.get();
  std::unique_ptr<TDbObj> kb = std::move(fk);
  ASSERT_TRUE(p.target.AddObj(kb));
  // A constraint on T itself, which also uses column A. It must not get a separate drop, so PK_T
  // is missing from the script below.
  auto own = std::make_unique<TCtr>(&p.target);
  own->TableName = "T";
  own->SysName = "PK_T";
  TCtr* pk = own.get();
  std::unique_ptr<TDbObj> ob = std::move(own);
  ASSERT_TRUE(p.target.AddObj(ob));
  // A view of another view's column: the user is that view column.
  TView* w = p.Add<TView>(p.target, "W", true);
  auto wc = std::make_unique<TFldData>(&p.target);
  wc->SetObjName("WA");
  TFldData* wcol = w->AddColumn(std::move(wc));
  // The key is registered before the column of W, yet W is dropped before FK_T2 in the expected
  // script. The order of the drops is therefore not simply the order of registration.
  for (TDbObj* user : std::initializer_list<TDbObj*>{v, pr, key, pk, wcol}) p.target.RegisterDependency(user, t, "A", 0, 0);
  p.target.RegisterDependency(key, other, "", 0, 0);

  t->EmitDrop();
  EXPECT_EQ(p.Script(), (Lines{"V: drop | /* Drop: V (TViwData) */", "P: empty body | ALTER PROCEDURE P EMPTY",
                               "W: drop | /* Drop: W (TViwData) */",
                               "FK_T2: drop | ALTER TABLE T2 DROP CONSTRAINT FK_T2",
                               "T: drop | /* Drop: T (TTblData) */"}));
  EXPECT_TRUE(pk->GetObjCreated());  // goes with its table
  EXPECT_TRUE(other->GetObjCreated());
}

// Both objects exist on each side under the same name. Dropping the target's copy then writes
// nothing and leaves its created flag set.
TEST(DropWalk, TablesAndGeneratorsOfTheMasterStay) {
  Pair p(dbInterBase);
  p.Add<TTable>(p.master, "T", true);
  TTable* t = p.Add<TTable>(p.target, "T", true);
  p.Add<TGnrData>(p.master, "G", true);
  TGnrData* g = p.Add<TGnrData>(p.target, "G", true);
  t->EmitDrop();
  g->EmitDrop();
  EXPECT_EQ(p.exec.GetStatementsCount(), 0);
  EXPECT_TRUE(t->GetObjCreated());
  EXPECT_TRUE(g->GetObjCreated());
}

// Only the count and the flags are checked, not which view goes first: each of the two is dropped
// exactly once.
TEST(DropWalk, ViewsUsingEachOtherTerminate) {
  Pair p(dbPostgreSQL);
  TView* a = p.Add<TView>(p.target, "a", true);
  TView* b = p.Add<TView>(p.target, "b", true);
  p.target.RegisterDependency(a, b, "", 0, 0);
  p.target.RegisterDependency(b, a, "", 0, 0);
  a->EmitDrop();
  EXPECT_EQ(p.exec.GetStatementsCount(), 2);
  EXPECT_FALSE(a->GetObjCreated());
  EXPECT_FALSE(b->GetObjCreated());
}

// On InterBase the same link makes the walk alter the trigger to an empty body. On PostgreSQL the
// trigger is dropped outright, again ahead of its table.
TEST(DropWalk, PostgreSQLTriggerIsDroppedNotEmptied) {
  Pair p(dbPostgreSQL);
  TTable* t = p.Add<TTable>(p.target, "t", true);
  TTrig* tr = p.Add<TTrig>(p.target, "tr", true);
  p.target.RegisterDependency(tr, t, "", 0, 0);
  t->EmitDrop();
  EXPECT_EQ(p.Script(), (Lines{"tr: drop | /* Drop: tr (TTrgData) */", "t: drop | /* Drop: t (TTblData) */"}));
}

}  // namespace
}  // namespace xds
