// The structure component and the comparer base: the collection a structure
// owns, the pairing of master and target, the links to extractors and
// executors, and what is cleared when a linked component goes.
#include <gtest/gtest.h>

#include <memory>

#include "core/xdsSchemaDiffBase.h"
#include "schema/xdsDBStructure.h"

namespace xds {
namespace {

// The comparer base with its protected helpers reachable and the long
// operations recorded.
class TTestDiff : public TCustomSchemaDiff {
 public:
  using TCustomSchemaDiff::OwnSQLExec;
  using TCustomSchemaDiff::PointCollectionsAt;
  // Returns what the test has put into ExtractResult, so a failed and a successful extraction can
  // both be played without a database.
  bool ExtractDatabases() override {
    ++Extracts;
    return ExtractResult;
  }
  void CompareDatabases() override { ++Compares; }
  bool ExtractResult = false;
  int Extracts = 0, Compares = 0;
};

// The table is built on the structure's own collection and handed over to it. The returned pointer
// is good only until the structure is cleared or freed.
TTblData* AddTable(TDBStructure& S, const std::string& Name) {
  auto t = std::make_unique<TTblData>(S.GetObjs());
  t->SetObjName(Name);
  TTblData* raw = t.get();
  EXPECT_TRUE(S.GetObjs()->AddObj(std::unique_ptr<TDbObj>(std::move(t))));
  return raw;
}

TEST(DBStructure, OwnsItsCollectionAndPublishesItsOptions) {
  TDBStructure s;
  ASSERT_NE(s.GetTObjs(), nullptr);
  EXPECT_EQ(s.GetObjs()->Structure, &s);
  s.SetDatabaseType(dbMSSQL);
  EXPECT_EQ(s.GetDatabaseType(), dbMSSQL);
  EXPECT_FALSE(s.GetObjs()->Tbl.GetCaseSensitive());

  TIBServerOptions o;
  o.SQLDialect = 1;
  o.SetDBCharSet("win1252");
  s.SetIBServerOptions(&o);
  // The setter copies into the options the collection already holds and does not keep the pointer
  // to o, so a local object will do. The character set comes back in upper case.
  EXPECT_EQ(s.GetIBServerOptions(), &s.GetObjs()->IBServerOptions);
  EXPECT_EQ(s.GetIBServerOptions()->SQLDialect, 1);
  EXPECT_EQ(s.GetIBServerOptions()->GetDBCharSet(), "WIN1252");
  const rtl::TPropInfo* p = s.PublishedProperties().Find("IBServerOptions");
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(std::get<rtl::TPersistent*>(p->Get(s)), s.GetIBServerOptions());

  AddTable(s, "T");
  s.Clear();
  EXPECT_EQ(s.GetObjs()->Tbl.Count(), 0);
}

TEST(SchemaDiffBase, Defaults) {
  TTestDiff d;
  struct Case {
    const char* Name;
    rtl::TPropValue Value;
  };
  const Case cases[] = {{"DatabaseType", std::int64_t{dbAbstract}},
                        {"CompareObjects", std::int64_t{8388607}},
                        {"ShowFullLog", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const rtl::TPropInfo* p = d.PublishedProperties().Find(c.Name);
    ASSERT_NE(p, nullptr);
    // The declared default and the value of a fresh comparer are checked apart, because they are
    // separate and have to agree.
    EXPECT_EQ(p->Default, c.Value);
    EXPECT_EQ(p->Get(d), c.Value);
  }
  for (const char* n : {"IBServerOptions", "MSSQLServerOptions", "MySQLServerOptions", "ASAServerOptions",
                        "ASEServerOptions", "OracleServerOptions", "PGSQLServerOptions", "DB2ServerOptions"})
    EXPECT_NE(std::get<rtl::TPersistent*>(d.PublishedProperties().Find(n)->Get(d)), nullptr) << n;
  EXPECT_EQ(d.GetSQLExec(), nullptr);
  EXPECT_EQ(d.GetMObj(), nullptr);
  EXPECT_EQ(d.GetTObj(), nullptr);
  EXPECT_TRUE(d.WrnScript.Empty());
}

TEST(SchemaDiffBase, PairsMasterAndTargetAndUnpairsAReplacedStructure) {
  TTestDiff d;
  TDBStructure m, t1, t2;
  EXPECT_EQ(m.GetCompareRole(), crUnknownRole);
  d.SetDBStructureMaster(&m);
  EXPECT_EQ(m.GetCompareRole(), crMasterRole);
  // One structure alone has nothing to be paired with, so the counterparts are set only when the
  // second one arrives.
  EXPECT_EQ(m.GetObjs()->GetCounterpart(), nullptr);
  d.SetDBStructureTarget(&t1);
  EXPECT_EQ(t1.GetCompareRole(), crTargetRole);
  EXPECT_EQ(m.GetObjs()->GetCounterpart(), t1.GetObjs());
  EXPECT_EQ(t1.GetObjs()->GetCounterpart(), m.GetObjs());
  EXPECT_EQ(d.GetMObj(), m.GetObjs());
  EXPECT_EQ(d.GetTObj(), t1.GetObjs());

  d.SetDBStructureTarget(&t2);
  // The replaced structure still exists, and a counterpart left in it would go on pointing into
  // the master's collection.
  EXPECT_EQ(t1.GetObjs()->GetCounterpart(), nullptr);
  EXPECT_EQ(m.GetObjs()->GetCounterpart(), t2.GetObjs());
  EXPECT_EQ(t2.GetObjs()->GetCounterpart(), m.GetObjs());

  d.SetDBStructureTarget(nullptr);
  EXPECT_EQ(m.GetObjs()->GetCounterpart(), nullptr);
  EXPECT_EQ(t2.GetObjs()->GetCounterpart(), nullptr);
}

TEST(SchemaDiffBase, FreedStructureClearsLinksCounterpartsAndRefObj) {
  TTestDiff d;
  TDBStructure m;
  auto t = std::make_unique<TDBStructure>();
  d.SetDBStructureMaster(&m);
  d.SetDBStructureTarget(t.get());
  TTblData* mt = AddTable(m, "T");
  TTblData* tt = AddTable(*t, "T");
  mt->SetRefObj(tt);
  tt->SetRefObj(mt);
  // Freeing the structure takes its tables along, tt among them. Without the clearing, mt would
  // keep a reference to a freed table, and the comparer and the master's collection would point at
  // freed objects too.
  t.reset();
  EXPECT_EQ(d.GetDBStructureTarget(), nullptr);
  EXPECT_EQ(d.GetTObj(), nullptr);
  EXPECT_EQ(m.GetObjs()->GetCounterpart(), nullptr);
  EXPECT_EQ(mt->GetRefObj(), nullptr);
}

TEST(SchemaDiffBase, ExtractorsGiveAndTakeSettingsAndAreForgottenWhenFreed) {
  TTestDiff d;
  TDBStructure m, t;
  TCustomExtract xm;
  auto xt = std::make_unique<TCustomExtract>();
  xm.DatabaseType = dbMySQL;
  xm.SetDBStructure(&m);
  xt->SetDBStructure(&t);
  d.SetShowFullLog(false);
  // Settings flow both ways when a structure is linked: the comparer takes the database type from
  // the extractor of the master, and that extractor takes ShowFullLog from the comparer. Later
  // changes of ShowFullLog reach both extractors.
  d.SetDBStructureMaster(&m);
  EXPECT_EQ(d.DatabaseType, dbMySQL);
  EXPECT_FALSE(xm.ShowFullLog);
  d.SetDBStructureTarget(&t);
  d.SetShowFullLog(true);
  EXPECT_TRUE(xm.ShowFullLog);
  EXPECT_TRUE(xt->ShowFullLog);

  d.SetExtractorMaster(&xm);
  d.SetExtractorTarget(xt.get());
  // The freed extractor is known to the comparer and to the structure t, and both must forget it;
  // the master's extractor stays linked.
  xt.reset();
  EXPECT_EQ(d.GetExtractorTarget(), nullptr);
  EXPECT_EQ(d.GetExtractorMaster(), &xm);
  EXPECT_EQ(t.Extractor, nullptr);
}

TEST(SchemaDiffBase, OwnExecutorIsFreedWhenAnotherIsLinked) {
  TTestDiff d;
  std::string seen;
  d.OnErrorMessage = [&](TObject*, const std::string& text) { seen = text; };
  TDBStructure m, t;
  d.SetDBStructureMaster(&m);
  d.SetDBStructureTarget(&t);
  // The comparer makes its executor on the first call and returns the same one afterwards. Error
  // texts raised there are passed on to the comparer's own OnErrorMessage.
  TSQLExec* own = d.OwnSQLExec();
  EXPECT_EQ(d.GetSQLExec(), own);
  EXPECT_EQ(d.OwnSQLExec(), own);  // made once
  own->OnErrorMessage(own, "from the executor");
  EXPECT_EQ(seen, "from the executor");
  d.PointCollectionsAt(own);
  EXPECT_EQ(m.GetObjs()->SQLExec, own);

  TSQLExec linked;
  d.SetSQLExec(&linked);
  EXPECT_EQ(d.GetOwnSQLExec(), nullptr);
  EXPECT_EQ(d.GetSQLExec(), &linked);
  EXPECT_EQ(m.GetObjs()->SQLExec, nullptr);  // no link into the freed executor
  EXPECT_EQ(t.GetObjs()->SQLExec, nullptr);
}

TEST(SchemaDiffBase, FreedExecutorIsForgottenByComparerAndCollections) {
  TTestDiff d;
  TDBStructure m, t, lone;
  d.SetDBStructureMaster(&m);
  d.SetDBStructureTarget(&t);
  auto x = std::make_unique<TSQLExec>();
  d.SetSQLExec(x.get());
  d.PointCollectionsAt(x.get());
  // This structure belongs to no comparer, so the comparer cannot clear its link; it has to be
  // cleared for the structure itself when the executor goes.
  lone.SetSQLExec(x.get());
  EXPECT_EQ(t.GetSQLExec(), x.get());
  x.reset();
  EXPECT_EQ(d.GetSQLExec(), nullptr);
  EXPECT_EQ(m.GetObjs()->SQLExec, nullptr);
  EXPECT_EQ(t.GetObjs()->SQLExec, nullptr);
  EXPECT_EQ(lone.GetObjs()->SQLExec, nullptr);

  // The comparer's own executor goes with the comparer, and with it the links.
  TDBStructure m2;
  {
    // The structure m2 is declared outside the block and outlives the comparer, so its link can
    // still be read once the executor is gone.
    TTestDiff d2;
    d2.SetDBStructureMaster(&m2);
    d2.PointCollectionsAt(d2.OwnSQLExec());
    EXPECT_NE(m2.GetObjs()->SQLExec, nullptr);
  }
  EXPECT_EQ(m2.GetObjs()->SQLExec, nullptr);
}

TEST(SchemaDiffBase, CompareRunsOnlyAfterASuccessfulExtraction) {
  TTestDiff d;
  // ExtractResult is still false here, so the extraction is tried but the comparison is not
  // reached. The base class returns false from ExtractDatabases as well, so a comparer that does
  // not override it compares nothing.
  d.ExtractAndCompareDatabases();
  EXPECT_EQ(d.Extracts, 1);
  EXPECT_EQ(d.Compares, 0);
  d.ExtractResult = true;
  d.ExtractAndCompareDatabases();
  EXPECT_EQ(d.Compares, 1);
  TCustomSchemaDiff base;
  EXPECT_FALSE(base.ExtractDatabases());
}

}  // namespace
}  // namespace xds
