// Schema object base: names, keys, captions, comments, drop texts and the
// dependency links with their cleanup when objects go.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/xdsClasses.h"
#include "core/xdsQuoting.h"

namespace xds {
namespace {

// A minimal kind: configurable kind, list, table name, columns and CREATE text.
class TTestObj : public TDbObj {
 public:
  // The name goes through SetObjName, which upper-cases it for a case-insensitive MSSQL
  // collection. The collection's database type and compare options therefore have to be set before
  // the object is constructed.
  TTestObj(TCustomObjs* O, TDbObject Kind, const std::string& Name, TKindList List = klTbl)
      : TDbObj(O), FList(List) {
    FObjType = Kind;
    SetObjName(Name);
  }
  TKindList GetKindList() const override { return FList; }
  std::string GetTableName() const override { return TableName; }
  TDbObj* GetOwnerObject() const override { return Owner; }
  // Exact, case-sensitive lookup that gives null for an unknown name. RegisterDependency depends
  // on such a lookup to turn a column name into a column object.
  TDbObj* FindField(const std::string& Name) const override {
    for (auto& f : Fields)
      if (f->GetObjName() == Name) return f.get();
    return nullptr;
  }
  // Hands out raw pointers; the fields stay owned by the Fields vector.
  void GetParts(std::vector<TDbObj*>& Parts) const override {
    for (auto& f : Fields) Parts.push_back(f.get());
  }
  std::string GetCreateSQL() const override { return CreateSQL; }
  // The field joins the same collection and takes the table's name as it is now, so a later rename
  // of the table does not reach it. The returned pointer stays valid when more fields are added,
  // because the vector moves the unique_ptrs and not the objects.
  TTestObj* AddField(const std::string& Name) {
    Fields.push_back(std::make_unique<TTestObj>(Objs, dboField, Name, klNone));
    Fields.back()->TableName = GetObjName();
    Fields.back()->Owner = this;
    return Fields.back().get();
  }

  std::string TableName;
  TDbObj* Owner = nullptr;
  std::string CreateSQL;
  // Members of the derived class are destroyed before the base destructor runs, so the columns go,
  // and drop their own dependency links, before TDbObj cleans up the table's links.
  std::vector<std::unique_ptr<TTestObj>> Fields;

 private:
  TKindList FList;
};

// Registers a visible quoting routine for every kind while a test runs.
class QuotingOn {
 public:
  // The routines are registered globally, one for each database type from 0 to dbCustomOLEDB. A
  // test must therefore hold an instance for as long as it expects quoted names.
  QuotingOn() {
    for (int k = 0; k <= dbCustomOLEDB; ++k)
      SetDialectQuoteRoutine(static_cast<TDatabaseType>(k),
                             [](const std::string& N, TIBSQLServerVersionType) { return "\"" + N + "\""; });
  }
  // Resets to no routine instead of to the earlier ones, so two instances must not overlap: the
  // first to go would switch quoting off for the other.
  ~QuotingOn() {
    for (int k = 0; k <= dbCustomOLEDB; ++k) SetDialectQuoteRoutine(static_cast<TDatabaseType>(k), nullptr);
  }
};

// Without a collection there is no server kind to ask, so the type reads dbAbstract. A new object
// counts as created, and a new link as active.
TEST(DbObj, NewObjectDefaults) {
  TDbObj o;
  EXPECT_EQ(o.ImageIndex, -1);
  EXPECT_TRUE(o.GetObjCreated());
  EXPECT_EQ(o.GetObjType(), dboUnknown);
  EXPECT_EQ(o.GetDatabaseType(), dbAbstract);
  EXPECT_STREQ(o.ClassName(), "TDbObj");
  TDependObj d;
  EXPECT_EQ(d.GetObjType(), dboDepend);
  EXPECT_TRUE(d.Active);
}

// The first six members are the input of a case; Key, Qualified and Caption are the texts expected
// from it.
struct NameCase {
  TDatabaseType Db;
  TDbObject Kind;
  const char* Name;
  const char* Schema;
  const char* Creator;
  const char* Table;
  const char* Key;
  const char* Qualified;
  const char* Caption;
};

TEST(DbObj, KeyQualifiedNameAndCaptionPerServerKind) {
  QuotingOn quoting;
  const NameCase cases[] = {
      {dbInterBase, dboTable, "T", "S", "", "", "T", "\"T\"", "T"},
      {dbMSSQL, dboTable, "T", "DBO", "", "", "DBO.T", "\"DBO\".\"T\"", "\"DBO\".\"T\""},
      {dbMSSQL, dboTable, "T", "", "", "", "T", "\"T\"", "\"T\""},
      {dbMSSQL, dboIndex, "I", "DBO", "", "T", "DBO.T.I", "\"DBO\".\"I\"", "\"DBO\".\"I\""},
      {dbPostgreSQL, dboIndex, "i", "", "", "t", "t.i", "\"i\"", "\"i\""},
      {dbMSSQL, dboField, "C", "DBO", "", "T", "DBO.C", "\"C\"", "C"},
      {dbSybaseASA, dboTable, "T", "", "", "", "DBA.T", "DBA.\"T\"", "T"},
      {dbSybaseASA, dboView, "V", "", "U", "", "U.V", "\"U\".\"V\"", "U.V"},
      {dbSybaseASA, dboTrigger, "X", "", "U", "", "U.X", "\"X\"", "U.X"},
      {dbOracle, dboTable, "T", "S", "", "", "S.T", "\"S\".\"T\"", "T"},
      {dbDB2, dboField, "C", "S", "", "", "S.C", "\"C\"", "C"},
      {dbDB2, dboView, "V", "S", "", "", "S.V", "\"S\".\"V\"", "\"S\".\"V\""},
      {dbMySQL, dboTable, "t", "s", "", "", "t", "\"t\"", "t"},
      {dbCustomOLEDB, dboTable, "T", "", "", "", "T", "T", "T"},
  };
  for (const NameCase& c : cases) {
    TCustomObjs objs;
    // Set before the object is built, since SetObjName and SetSchemaName look at the server kind
    // when they store a name.
    objs.SetDatabaseType(c.Db);
    TTestObj o(&objs, c.Kind, c.Name);
    o.SetSchemaName(c.Schema);
    o.CreatorName = c.Creator;
    o.TableName = c.Table;
    // Names the case in a failure message, as all cases run through the same three expectations.
    SCOPED_TRACE(std::string(c.Name) + " kind " + std::to_string(c.Db));
    EXPECT_EQ(o.GetKeyName(), c.Key);
    EXPECT_EQ(o.GetQualifiedName(), c.Qualified);
    EXPECT_EQ(o.GetCaption(), c.Caption);
  }
}

TEST(DbObj, QuotingFollowsDialectAndNeedsACollection) {
  QuotingOn quoting;
  TCustomObjs objs;
  objs.SetDatabaseType(dbInterBase);
  TTestObj o(&objs, dboTable, "T");
  EXPECT_EQ(o.QuoteName("T"), "\"T\"");
  // The dialect is read at each call, so changing it affects an object that already exists.
  objs.IBServerOptions.SQLDialect = 1;
  EXPECT_EQ(o.QuoteName("T"), "T");  // dialect 1 never quotes
  // Routines are registered for all server kinds here, yet an object without a collection has no
  // kind to pick one by, and its name stays plain.
  TTestObj loose(nullptr, dboTable, "T");
  EXPECT_EQ(loose.QuoteName("T"), "T");
  // The last argument is the dialect. It matters for InterBase, where 2 leaves the name plain as 1
  // does, but not for Oracle, which quotes even with 1.
  EXPECT_EQ(QuoteDbName("T", dbInterBase, st_Firebird_30, 2), "T");
  EXPECT_EQ(QuoteDbName("T", dbOracle, st_Firebird_30, 1), "\"T\"");
}

// No QuotingOn here: with no routine registered the name goes out as stored, even where it
// contains a blank.
TEST(DbObj, NamesWithoutRoutinesStayUnquoted) {
  TCustomObjs objs;
  objs.SetDatabaseType(dbPostgreSQL);
  TTestObj o(&objs, dboTable, "my table");
  o.SetSchemaName("s");
  EXPECT_EQ(o.GetQualifiedName(), "s.my table");
}

TEST(DbObj, CaptionWithoutNameFallsBackToSysNameThenCreateText) {
  // The caption falls back step by step: name, then SysName, then the CREATE text. SysName is set
  // second to show that it wins over a CREATE text that is already there.
  TTestObj o(nullptr, dboConstraint, "");
  o.CreateSQL = "CHECK (X > 0)";
  EXPECT_EQ(o.GetCaption(), "CHECK (X > 0)");
  o.SysName = "INTEG_12";
  EXPECT_EQ(o.GetCaption(), "INTEG_12");
}

TEST(DbObj, MSSQLNamesAreUpperCasedUnlessCaseSensitive) {
  TCustomObjs objs;
  objs.SetDatabaseType(dbMSSQL);
  TTestObj a(&objs, dboTable, "Orders");
  a.SetSchemaName("dbo");
  // Folding happens when the name is stored, which is why both setters ran before the
  // case-sensitive flag is changed below.
  EXPECT_EQ(a.GetObjName(), "ORDERS");
  EXPECT_EQ(a.GetSchemaName(), "DBO");
  objs.MSSQLServerOptions.GetMSSQLCompareOptions()->CaseSensitiveIdentifiers = true;
  TTestObj b(&objs, dboTable, "Orders");
  EXPECT_EQ(b.GetObjName(), "Orders");
  // The flag is switched back to false, but the server is no longer MSSQL. The name keeps its
  // case, so folding needs both conditions.
  objs.SetDatabaseType(dbInterBase);
  objs.MSSQLServerOptions.GetMSSQLCompareOptions()->CaseSensitiveIdentifiers = false;
  TTestObj c(&objs, dboTable, "Orders");
  EXPECT_EQ(c.GetObjName(), "Orders");
}

TEST(DbObj, EffectiveDialectIsTheCounterpartsWhileUseTargetDialect) {
  TCustomObjs master, target;
  master.SetDatabaseType(dbInterBase);
  target.SetDatabaseType(dbPostgreSQL);
  // Linking the two collections changes nothing yet; objects of master follow target only while
  // UseTargetDialect is set.
  master.SetCounterpart(&target);
  TTestObj o(&master, dboTable, "T");
  EXPECT_EQ(o.GetDatabaseType(), dbInterBase);
  master.UseTargetDialect = true;
  EXPECT_EQ(o.GetDatabaseType(), dbPostgreSQL);
  // The address is compared, not the values: the object must hand out the target's own options, or
  // a change made there would not be seen.
  EXPECT_EQ(o.GetIBServerOptions(), &target.IBServerOptions);
  // The mode comes from the effective server kind: udDescribe while PostgreSQL is in force, and
  // the InterBase default udSysTables once the switch is off again.
  EXPECT_EQ(o.GetUpdateDescriptionMode(), udDescribe);
  master.UseTargetDialect = false;
  EXPECT_EQ(o.GetUpdateDescriptionMode(), udSysTables);
}

TEST(DbObj, CreatedFlagFollowsToTheCounterpart) {
  TTestObj a(nullptr, dboTable, "T"), b(nullptr, dboTable, "T");
  // Only a refers to b. The flag therefore travels from the referring object to the one it refers
  // to, without b knowing a as its own counterpart.
  a.SetRefObj(&b);
  a.SetObjCreated(false);
  EXPECT_FALSE(b.GetObjCreated());
  a.SetObjCreated(true);
  EXPECT_TRUE(b.GetObjCreated());
}

// Several objects may refer to the same one, and the referred side has to keep track of them all.
// The steps take out the first referrer, put it back, destroy one and set one to null; after each,
// the remaining referrers must still be known.
TEST(DbObj, ReferrersAreKnownOnTheReferredSide) {
  TTestObj a(nullptr, dboTable, "A"), b(nullptr, dboTable, "B"), c(nullptr, dboTable, "C");
  auto d = std::make_unique<TTestObj>(nullptr, dboTable, "D");
  a.SetRefObj(&b);
  c.SetRefObj(&b);
  d->SetRefObj(&b);
  EXPECT_TRUE(b.IsRefObjOf(&a));
  EXPECT_TRUE(b.IsRefObjOf(&c));
  EXPECT_TRUE(b.IsRefObjOf(d.get()));
  // The relation has a direction: a refers to b, which does not make b a referrer of a.
  EXPECT_FALSE(a.IsRefObjOf(&b));
  EXPECT_FALSE(b.IsRefObjOf(nullptr));
  a.SetRefObj(&c);  // the first referrer leaves; the later ones stay known
  EXPECT_FALSE(b.IsRefObjOf(&a));
  EXPECT_TRUE(c.IsRefObjOf(&a));
  EXPECT_TRUE(b.IsRefObjOf(&c));
  a.SetRefObj(&b);
  EXPECT_TRUE(b.IsRefObjOf(&a));
  // Destroying a referrer takes it off b's books without disturbing the others, so b is not left
  // with a pointer to freed memory.
  d.reset();
  EXPECT_TRUE(b.IsRefObjOf(&a));
  EXPECT_TRUE(b.IsRefObjOf(&c));
  c.SetRefObj(nullptr);
  EXPECT_FALSE(b.IsRefObjOf(&c));
}

TEST(DbObj, DestroyedCounterpartIsCleared) {
  auto a = std::make_unique<TTestObj>(nullptr, dboTable, "T");
  TTestObj b(nullptr, dboTable, "T");
  b.SetRefObj(a.get());
  // Both directions are set, so the destructor of a has to undo its own reference to b as well as
  // the one b holds to it.
  a->SetRefObj(&b);
  a.reset();
  EXPECT_EQ(b.GetRefObj(), nullptr);
  b.SetObjCreated(false);  // must not touch the freed object (ASan)
}

TEST(DbObj, CommentsCannotBeClosedByTheirText) {
  TCustomObjs objs;
  objs.SetDatabaseType(dbInterBase);
  TTestObj o(&objs, dboTable, "T");
  EXPECT_EQ(o.MakeComment("abc"), "/* abc */");
  // Both comment marks inside the text are split by a blank, so the text can neither end the
  // comment nor open a nested one.
  EXPECT_EQ(o.MakeComment("x */ DROP TABLE Y; /*"), "/* x * / DROP TABLE Y; / * */");
  EXPECT_EQ(o.MakeComment("*/*/"), "/* * / * / */");
  objs.SetDatabaseType(dbSybaseASA);
  EXPECT_EQ(o.MakeComment("a"), "% a");
  // A % comment ends with its line, so each further line needs its own prefix; otherwise the DROP
  // TABLE would stand as a live statement.
  EXPECT_EQ(o.MakeComment("a\r\nDROP TABLE X"), "% a\r\n% DROP TABLE X");
}

TEST(DbObj, GenericDropTextPerKind) {
  QuotingOn quoting;
  TCustomObjs objs;
  objs.SetDatabaseType(dbInterBase);
  // Tail is the statement after the header comment. A table has none in the generic text, so only
  // the header is left for it.
  struct {
    TDbObject Kind;
    const char* Tail;
  } cases[] = {
      {dboFunction, "DROP EXTERNAL FUNCTION \"N\""}, {dboException, "DROP EXCEPTION \"N\""},
      {dboIndex, "DROP INDEX \"N\""},               {dboDomain, "DROP DOMAIN \"N\""},
      {dboField, "ALTER TABLE \"T\" DROP \"N\""},   {dboCollation, "DROP COLLATION \"N\""},
      {dboRule, "DROP RULE \"N\""},                 {dboDefault, "DROP DEFAULT \"N\""},
      {dboTable, ""},
  };
  for (auto& c : cases) {
    TTestObj o(&objs, c.Kind, "N");
    // Used by the dboField case alone, where dropping means ALTER TABLE "T" DROP "N"; the other
    // kinds are dropped by their own name.
    o.TableName = "T";
    // The header shows TDbObj because TTestObj does not override ClassName.
    EXPECT_EQ(o.GetDropSQL(), std::string("/* Drop: N (TDbObj) */\r\n") + c.Tail);
  }
  TTestObj evil(&objs, dboDomain, "D*/X");
  // The first 25 characters end just before the slash that closes the header, so the mark in the
  // name must have been split for them to match.
  EXPECT_EQ(evil.GetDropSQL().substr(0, 25), "/* Drop: D* /X (TDbObj) *");
  // The base's alter text is one fixed comment in every dialect.
  TTestObj alter(&objs, dboTrigger, "N");
  EXPECT_EQ(alter.GetAlterSQL(), "/* Alter <...> */");
  objs.SetDatabaseType(dbSybaseASA);
  EXPECT_EQ(alter.GetAlterSQL(), "/* Alter <...> */");
}

TEST(DbObj, PostgreSQLViewCompareTextFoldsLineBreaksAndBlanks) {
  TCustomObjs objs;
  objs.SetDatabaseType(dbPostgreSQL);
  TTestObj v(&objs, dboView, "v");
  // Mixes \r\n, \n and \r with runs of blanks. Each run of white space becomes one blank, so two
  // views that differ in layout alone compare as equal.
  v.CreateSQL = "CREATE VIEW v AS\r\nSELECT  a,\n  b\rFROM t";
  EXPECT_EQ(v.GetCompareText(), "CREATE VIEW v AS SELECT a, b FROM t");
  objs.SetDatabaseType(dbInterBase);
  // Other servers compare the CREATE text unchanged, line breaks included.
  EXPECT_EQ(v.GetCompareText(), v.CreateSQL);
}

TEST(DbObj, DescriptionStatementNeedsTheDescriptionKindAndARoutine) {
  TCustomObjs objs;
  TTestObj o(&objs, dboTable, "T");
  EXPECT_EQ(o.GetDescriptionSQL(), "");
  // Registered globally like the quoting routines, so the test takes it out again at the end.
  // Before this line the statement is empty even though descriptions are among the compared
  // objects.
  SetDescriptionSQLRoutine([](const TDbObj& X) { return "DESCRIBE " + X.GetObjName(); });
  EXPECT_EQ(o.GetDescriptionSQL(), "DESCRIBE T");
  // The routine is still registered; leaving coDescription out of the compared kinds is enough to
  // suppress the statement.
  objs.CompareObjects.Exclude(coDescription);
  EXPECT_EQ(o.GetDescriptionSQL(), "");
  SetDescriptionSQLRoutine(nullptr);
}

// ---- dependency links ----

TEST(Dependency, RegisteringTwiceGivesOneLinkInEachList) {
  TCustomObjs objs;
  TTestObj p(&objs, dboProcedure, "P", klPrc), t(&objs, dboTable, "T");
  // The first argument uses the second: P gets an entry in UseOf and T the matching one in UseIn.
  objs.RegisterDependency(&p, &t, "", 4, 2);
  // The same pair at another position adds nothing and does not move the first link: SourceColumn
  // stays 4 below, not 9.
  objs.RegisterDependency(&p, &t, "", 9, 3);
  ASSERT_EQ(p.UseOf.Count(), 1);
  ASSERT_EQ(t.UseIn.Count(), 1);
  EXPECT_EQ(p.UseOf.Strings(0), "T");
  EXPECT_EQ(p.UseOfLink(0)->LinkedObj, &t);
  EXPECT_EQ(p.UseOfLink(0)->GetObjType(), dboTable);
  EXPECT_EQ(p.UseOfLink(0)->SourceColumn, 4);
  EXPECT_EQ(t.UseIn.Strings(0), "P");
  EXPECT_EQ(t.UseInLink(0)->LinkedObj, &p);
  EXPECT_EQ(t.UseInLink(0)->GetCaption(), "P");
  // A link counts as active when an object at its ends is not created yet. Once T is marked as not
  // created, both P's UseOf and T's UseIn report an active link.
  EXPECT_FALSE(p.UseOfActive());  // T is created
  t.SetObjCreated(false);
  EXPECT_TRUE(p.UseOfActive());
  EXPECT_TRUE(t.UseInActive());
}

TEST(Dependency, ColumnNamesResolveToTheColumnObject) {
  TCustomObjs objs;
  TTestObj v(&objs, dboView, "V", klViw), t(&objs, dboTable, "T");
  TTestObj* c = t.AddField("C");
  // With a column name the link goes to the column object itself, so c gets the UseIn entry and
  // the table gets none.
  objs.RegisterDependency(&v, &t, "C", 0, 0);
  ASSERT_EQ(v.UseOf.Count(), 1);
  EXPECT_EQ(v.UseOfLink(0)->LinkedObj, c);
  EXPECT_EQ(c->UseIn.Count(), 1);
  EXPECT_EQ(t.UseIn.Count(), 0);
  // An unknown column records nothing.
  objs.RegisterDependency(&v, &t, "NOPE", 0, 0);
  EXPECT_EQ(v.UseOf.Count(), 1);
  // A procedure ignores the column name.
  TTestObj p(&objs, dboProcedure, "P", klPrc);
  // Procedures have no columns to look up, so "X" is dropped and the link goes to P itself, in
  // contrast to the unknown table column above.
  objs.RegisterDependency(&v, &p, "X", 0, 0);
  EXPECT_EQ(v.UseOf.Count(), 2);
  // Missing objects record nothing.
  objs.RegisterDependency(nullptr, &t, "", 0, 0);
  objs.AddDependency(&v, nullptr, "", 0, 0);
}

TEST(Dependency, TableUsingADomainByColumnLinksTableAndColumn) {
  TCustomObjs objs;
  TTestObj t(&objs, dboTable, "T"), d(&objs, dboDomain, "D", klDmn);
  TTestObj* c = t.AddField("C");
  // Here the column belongs to the using side. One call links both the table and its column to the
  // domain, so D ends up with two UseIn entries.
  objs.RegisterDependency(&t, &d, "C", 0, 0);
  ASSERT_EQ(t.UseOf.Count(), 1);
  EXPECT_EQ(t.UseOfLink(0)->LinkedObj, &d);
  ASSERT_EQ(c->UseOf.Count(), 1);
  EXPECT_EQ(c->UseOfLink(0)->LinkedObj, &d);
  EXPECT_EQ(d.UseIn.Count(), 2);
}

TEST(Dependency, DestroyedObjectLeavesNoLinkInItsPeers) {
  TCustomObjs objs;
  TTestObj t(&objs, dboTable, "T");
  auto p = std::make_unique<TTestObj>(&objs, dboProcedure, "P", klPrc);
  TTestObj q(&objs, dboProcedure, "Q", klPrc);
  objs.RegisterDependency(p.get(), &t, "", 0, 0);
  objs.RegisterDependency(&q, p.get(), "", 0, 0);
  // A self link sits in both of P's own lists, so the destructor's cleanup changes the very lists
  // it is working through.
  objs.RegisterDependency(p.get(), p.get(), "", 0, 0);  // self link
  // P stands in the middle, using T and used by Q, so its end has to clear T's UseIn and Q's
  // UseOf.
  p.reset();
  EXPECT_EQ(t.UseIn.Count(), 0);
  EXPECT_EQ(q.UseOf.Count(), 0);
  EXPECT_FALSE(t.UseInActive());
}

TEST(Dependency, RemovingFieldDependenciesClearsBothSides) {
  TCustomObjs objs;
  auto v = std::make_unique<TTestObj>(&objs, dboView, "V", klViw);
  TTestObj t(&objs, dboTable, "T");
  TTestObj* c = t.AddField("C");
  objs.RegisterDependency(v.get(), &t, "C", 0, 0);
  // A second link from the same view, this time to the whole table, shows that the removal below
  // is limited to the given field.
  objs.RegisterDependency(v.get(), &t, "", 0, 0);
  objs.RemoveDependenciesOnField(v.get(), c);
  EXPECT_EQ(v->UseOf.Count(), 1);  // the link to the table stays
  EXPECT_EQ(c->UseIn.Count(), 0);
  // Destroying the view after the partial removal checks that the remaining link is still paired
  // and gets cleared from the table.
  v.reset();
  EXPECT_EQ(t.UseIn.Count(), 0);
}

// An object used by thousands (a domain used by every column): its users go
// in any order, links go one half at a time (the pair goes) or through
// RemoveDependenciesOnField; what remains is in order and no link points at
// a freed object.
TEST(Dependency, AManyTimesUsedObjectLosesEachLinkOfAFreedUser) {
  TCustomObjs objs;
  auto hub = std::make_unique<TTestObj>(&objs, dboDomain, "D", klDmn);
  std::vector<std::unique_ptr<TTestObj>> users;
  // Each column uses the hub, and each third one is also used by it, so the hub starts with 3000
  // UseIn and 1000 UseOf entries.
  for (int i = 0; i < 3000; ++i) {
    users.push_back(std::make_unique<TTestObj>(&objs, dboField, "C" + std::to_string(i), klNone));
    objs.RegisterDependency(users.back().get(), hub.get(), "", 0, 0);
    if (i % 3 == 0) objs.RegisterDependency(hub.get(), users.back().get(), "", 0, 0);  // both ways
  }
  // The three conditions overlap on purpose. Number 36 is deleted by hand but neither unlinked nor
  // freed, and is a multiple of 3: it must be missing from the hub's UseIn and still be in its
  // UseOf. Number 24 is unlinked and must be missing from both.
  auto handDeleted = [](int I) { return I % 7 == 1; };
  auto unlinked = [](int I) { return I % 11 == 2; };
  auto freed = [](int I) { return I % 2 == 1 || I % 5 == 0; };
  // One half deleted from its list takes the other half from the hub.
  for (int i = 0; i < 3000; ++i)
    if (handDeleted(i)) users[static_cast<size_t>(i)]->UseOf.Delete(0);
  for (int i = 0; i < 3000; ++i)
    if (unlinked(i)) objs.RemoveDependenciesOnField(users[static_cast<size_t>(i)].get(), hub.get());
  // The odd ones go from the back. The next loop meets them again as empty pointers, where reset()
  // does nothing, and frees the remaining multiples of 5 from the front.
  for (int i = 2999; i >= 0; --i)  // freed from the end, then from the front
    if (i % 2 == 1) users[static_cast<size_t>(i)].reset();
  for (int i = 0; i < 3000; ++i)
    if (freed(i)) users[static_cast<size_t>(i)].reset();
  std::vector<std::string> usedBy, uses, left, used;
  for (int i = 0; i < 3000; ++i) {
    if (freed(i) || unlinked(i)) continue;
    // Deleting a user's UseOf entry removes just that pair. The link in the other direction is
    // held in the user's UseIn, so the next line does not ask about handDeleted.
    if (!handDeleted(i)) usedBy.push_back("C" + std::to_string(i));
    if (i % 3 == 0) uses.push_back("C" + std::to_string(i));
  }
  for (int i = 0; i < hub->UseIn.Count(); ++i) {
    TDependObj* d = hub->UseInLink(i);
    left.push_back(d->LinkedObj->GetObjName());
    // Mirror ties the two halves of a link together. After all the removals each half must still
    // lead to a partner that points back at it; the ASSERT stops before a null one is followed.
    ASSERT_NE(d->Mirror, nullptr);
    EXPECT_EQ(d->Mirror->Mirror, d);
  }
  for (int i = 0; i < hub->UseOf.Count(); ++i) used.push_back(hub->UseOfLink(i)->LinkedObj->GetObjName());
  EXPECT_EQ(left, usedBy);
  EXPECT_EQ(used, uses);
  // Now the used object goes first, so cleanup has to run from the hub to its users.
  hub.reset();  // the users still alive lose their links to it
  for (auto& u : users)
    if (u) {
      EXPECT_EQ(u->UseOf.Count(), 0) << u->GetObjName();
      EXPECT_EQ(u->UseIn.Count(), 0) << u->GetObjName();
    }
}

// A link added by hand (no mirror) is still cleared from the peer that holds
// it when the object it points at goes, as long as the two are linked.
TEST(Dependency, ALinkMadeByHandIsClearedByASearch) {
  TCustomObjs objs;
  TTestObj peer(&objs, dboProcedure, "P", klPrc);
  auto gone = std::make_unique<TTestObj>(&objs, dboTable, "T");
  // One regular pair first, with its mirrors set; the two halves added below have no partner.
  objs.RegisterDependency(&peer, gone.get(), "", 0, 0);
  auto hand = std::make_unique<TDependObj>();
  // The hand-made half tells the dying table that P is linked to it, which gives the cleanup a
  // reason to search P's lists.
  hand->LinkedObj = &peer;
  gone->UseIn.AddObject("P", hand.release());  // no mirror in the peer
  auto back = std::make_unique<TDependObj>();
  // This half points at the table from P's UseIn. With no mirror leading to it, it can be found
  // only by comparing LinkedObj with the object that is going.
  back->LinkedObj = gone.get();
  peer.UseIn.AddObject("T", back.release());
  gone.reset();
  EXPECT_EQ(peer.UseOf.Count(), 0);
  EXPECT_EQ(peer.UseIn.Count(), 0);
}

}  // namespace
}  // namespace xds
