// Object collection base: case rules of the kind lists, filing and refusal
// of objects, the accept hook, clearing, and the roles of a comparison.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/xdsClasses.h"
#include "platform/rtl/Hooks.h"

namespace xds {
namespace {

class TKindObj : public TDbObj {
 public:
  TKindObj(TCustomObjs* O, TKindList L, const std::string& Name, TDbObject Kind = dboTable) : TDbObj(O), FList(L) {
    FObjType = Kind;
    SetObjName(Name);
  }
  const char* ClassName() const override { return "TKindObj"; }
  TKindList GetKindList() const override { return FList; }

 private:
  TKindList FList;
};

std::unique_ptr<TDbObj> Make(TCustomObjs& O, TKindList L, const std::string& Name) {
  return std::make_unique<TKindObj>(&O, L, Name);
}

TEST(Collection, DefaultsAndPasswordSetting) {
  TCustomObjs objs;
  EXPECT_EQ(objs.CompareObjects.Mask(), 0x7FFFFFu);
  EXPECT_EQ(objs.ConnectionOptions.UserName, "SYSDBA");
  EXPECT_EQ(objs.ConnectionOptions.Password, DefaultServerPassword());
  EXPECT_EQ(objs.GetCompareRole(), crUnknownRole);
  unsetenv("XDS_DEFAULT_PASSWORD");
  EXPECT_EQ(DefaultServerPassword(), "quillpond");
  setenv("XDS_DEFAULT_PASSWORD", "s3cret", 1);
  TCustomObjs other;
  EXPECT_EQ(other.ConnectionOptions.Password, "s3cret");
  unsetenv("XDS_DEFAULT_PASSWORD");
}

TEST(Collection, CaseRulesOfTheKindListsPerServerKind) {
  struct {
    TDatabaseType Db;
    bool Insensitive;
  } kinds[] = {{dbInterBase, false}, {dbSybaseASA, true}, {dbMySQL, false}, {dbOracle, false},
               {dbMSSQL, true},      {dbPostgreSQL, false}, {dbSybaseASE, true}, {dbDB2, false}};
  const TKindList alwaysSensitive[] = {klSch, klOpr, klOpc, klCnv, klEvt};
  for (auto& k : kinds) {
    TCustomObjs objs;
    objs.SetDatabaseType(k.Db);
    for (int l = 0; l < KindListCount; ++l) {
      auto kl = static_cast<TKindList>(l);
      bool fixed = std::find(std::begin(alwaysSensitive), std::end(alwaysSensitive), kl) != std::end(alwaysSensitive);
      SCOPED_TRACE("kind " + std::to_string(k.Db) + " list " + std::to_string(l));
      EXPECT_EQ(objs.List(kl).GetCaseSensitive(), fixed || !k.Insensitive);
      EXPECT_TRUE(objs.List(kl).GetSorted());
    }
  }
}

TEST(Collection, LookupsFollowTheCaseRule) {
  TCustomObjs ms;
  ms.SetDatabaseType(dbMSSQL);
  ASSERT_TRUE(ms.AddObj(Make(ms, klTbl, "ORDERS")));
  int i = 0;
  EXPECT_TRUE(ms.Tbl.Find("orders", i));
  TCustomObjs ib;
  ib.SetDatabaseType(dbInterBase);
  ASSERT_TRUE(ib.AddObj(Make(ib, klTbl, "ORDERS")));
  EXPECT_FALSE(ib.Tbl.Find("orders", i));
}

// Names that differ only in case are two objects on an MS SQL Server database
// with case-sensitive identifiers, whenever the option is set.
TEST(Collection, CaseSensitiveMSSQLIdentifiersFileNamesWithCase) {
  for (bool optionFirst : {true, false}) {
    TCustomObjs ms;
    if (optionFirst) ms.MSSQLServerOptions.GetMSSQLCompareOptions()->CaseSensitiveIdentifiers = true;
    ms.SetDatabaseType(dbMSSQL);
    ms.MSSQLServerOptions.GetMSSQLCompareOptions()->CaseSensitiveIdentifiers = true;
    ASSERT_TRUE(ms.AddObj(Make(ms, klTbl, "Orders")));
    EXPECT_TRUE(ms.AddObj(Make(ms, klTbl, "ORDERS"))) << "option first: " << optionFirst;
    EXPECT_EQ(ms.Tbl.Count(), 2);
    int i = 0;
    EXPECT_FALSE(ms.Tbl.Find("orders", i));
    EXPECT_TRUE(ms.Tbl.Find("Orders", i));
    EXPECT_EQ(static_cast<TDbObj*>(ms.Tbl.Objects(i))->GetObjName(), "Orders");
    // Schemas are found only with the exact case in any case.
    ASSERT_TRUE(ms.AddObj(Make(ms, klSch, "Sales")));
    EXPECT_FALSE(ms.Sch.Find("SALES", i));
    EXPECT_TRUE(ms.Sch.Find("Sales", i));
  }
}

TEST(Collection, DuplicateKeyKeepsTheFirstAndHandsTheSecondBack) {
  TCustomObjs objs;
  ASSERT_TRUE(objs.AddObj(Make(objs, klTbl, "T")));
  TDbObj* first = static_cast<TDbObj*>(objs.Tbl.Objects(0));
  std::unique_ptr<TDbObj> second = Make(objs, klTbl, "T");
  EXPECT_FALSE(objs.AddObj(second, true));
  ASSERT_NE(second, nullptr);  // the caller keeps it, even with FreeRejected
  EXPECT_EQ(objs.Tbl.Count(), 1);
  EXPECT_EQ(objs.Tbl.Objects(0), first);
  // Handed over with std::move, the duplicate still comes back.
  EXPECT_FALSE(objs.AddObj(std::move(second), true));
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->GetObjName(), "T");
  // A temporary that is not filed goes with the temporary (ASan: no leak).
  EXPECT_FALSE(objs.AddObj(Make(objs, klTbl, "T")));
}

TEST(Collection, RefusalsOfAddObj) {
  std::string box;
  auto old = rtl::SetMessageBoxHook([&](const std::string& T) { box += T; });
  TCustomObjs objs;
  objs.SetDatabaseType(dbInterBase);
  // IBE$ objects are left out while IgnoreIBEObjects is on.
  std::unique_ptr<TDbObj> ibe = Make(objs, klTbl, "IBE$LOG");
  EXPECT_FALSE(objs.AddObj(ibe, false));
  EXPECT_NE(ibe, nullptr);
  EXPECT_FALSE(objs.AddObj(ibe, true));
  EXPECT_EQ(ibe, nullptr);
  objs.IBServerOptions.GetIBCompareOptions()->IgnoreIBEObjects = false;
  EXPECT_TRUE(objs.AddObj(Make(objs, klTbl, "IBE$LOG")));
  TCustomObjs ms;
  ms.SetDatabaseType(dbMSSQL);
  EXPECT_TRUE(ms.AddObj(Make(ms, klTbl, "IBE$LOG")));
  // The accept hook can refuse.
  objs.AcceptHook = [](TCustomObjs*, TDbObj* O, bool& Accept) { Accept = O->GetObjName() != "NO"; };
  std::unique_ptr<TDbObj> no = Make(objs, klTbl, "NO");
  EXPECT_FALSE(objs.AddObj(no, false));
  EXPECT_NE(no, nullptr);
  // A class without a kind list is reported and refused.
  std::unique_ptr<TDbObj> dep = std::make_unique<TDependObj>();
  EXPECT_FALSE(objs.AddObj(dep, true));
  EXPECT_EQ(dep, nullptr);
  EXPECT_EQ(box, "");  // no structure, no extractor: nowhere to report
  rtl::SetMessageBoxHook(old);
  EXPECT_FALSE(objs.AddObj(std::unique_ptr<TDbObj>()));
}

TEST(Collection, ClearFreesEveryObjectAndResetsFacts) {
  TCustomObjs objs;
  for (int l = 0; l < KindListCount; ++l) ASSERT_TRUE(objs.AddObj(Make(objs, static_cast<TKindList>(l), "X")));
  objs.MetaData.Add("CREATE TABLE X");
  objs.SourceKind = skScript;
  objs.DB2CurrentSchema = "S";
  objs.IBServerOptions.GetIBDatabaseOptions()->ODSMajorVersion = 12;
  objs.Clear();
  for (int l = 0; l < KindListCount; ++l) EXPECT_EQ(objs.List(static_cast<TKindList>(l)).Count(), 0);
  EXPECT_EQ(objs.MetaData.Count(), 0);
  EXPECT_EQ(objs.SourceKind, skNone);
  EXPECT_EQ(objs.DB2CurrentSchema, "");
  EXPECT_EQ(objs.IBServerOptions.GetIBDatabaseOptions()->ODSMajorVersion, 0);
}

// Links between objects that go together are cut before the freeing; an
// object that stays (of another collection, or of none) loses its links to
// what went.
TEST(Collection, ClearLeavesNoLinkToWhatItFreed) {
  TCustomObjs objs, other;
  std::vector<TKindObj*> filed;
  for (int i = 0; i < 1500; ++i) {
    auto o = std::make_unique<TKindObj>(&objs, klTbl, "T" + std::to_string(i));
    filed.push_back(o.get());
    ASSERT_TRUE(objs.AddObj(std::move(o)));
  }
  auto hub = std::make_unique<TKindObj>(&objs, klDmn, "D");
  TKindObj* d = hub.get();
  ASSERT_TRUE(objs.AddObj(std::move(hub)));
  std::unique_ptr<TDbObj> staying = Make(other, klPrc, "P");
  TKindObj free(nullptr, klNone, "F", dboProcedure);
  for (TKindObj* t : filed) {
    objs.RegisterDependency(t, d, "", 0, 0);
    objs.RegisterDependency(staying.get(), t, "", 0, 0);
  }
  objs.RegisterDependency(&free, d, "", 0, 0);
  objs.RegisterDependency(d, staying.get(), "", 0, 0);
  ASSERT_EQ(staying->UseOf.Count(), 1500);
  objs.Clear();
  EXPECT_EQ(staying->UseOf.Count(), 0);
  EXPECT_EQ(staying->UseIn.Count(), 0);
  EXPECT_EQ(free.UseOf.Count(), 0);
  ASSERT_TRUE(objs.AddObj(Make(objs, klTbl, "T0")));  // the collection is usable again
}

TEST(Collection, ClearingClearsCounterpartsPointingIntoIt) {
  TCustomObjs master, target;
  ASSERT_TRUE(target.AddObj(Make(target, klTbl, "T")));
  std::unique_ptr<TDbObj> m = Make(master, klTbl, "T");
  TDbObj* mt = m.get();
  ASSERT_TRUE(master.AddObj(m));
  TDbObj* tt = static_cast<TDbObj*>(target.Tbl.Objects(0));
  mt->SetRefObj(tt);
  tt->SetRefObj(mt);
  target.Clear();
  EXPECT_EQ(mt->GetRefObj(), nullptr);
  mt->SetObjCreated(false);  // ASan: nothing freed is touched
}

TEST(Collection, RolesAndCounterpart) {
  auto master = std::make_unique<TCustomObjs>();
  TCustomObjs target;
  master->SetCompareRole(crMasterRole);
  target.SetCompareRole(crTargetRole);
  EXPECT_EQ(master->GetTargetObjs(), nullptr);
  master->SetCounterpart(&target);
  target.SetCounterpart(master.get());
  EXPECT_EQ(master->GetMasterObjs(), master.get());
  EXPECT_EQ(master->GetTargetObjs(), &target);
  EXPECT_EQ(target.GetMasterObjs(), master.get());
  target.IBServerOptions.GetIBDatabaseOptions()->ODSMajorVersion = 12;
  EXPECT_EQ(master->GetTargetODSVersion(), 12);
  master.reset();
  EXPECT_EQ(target.GetCounterpart(), nullptr);
  EXPECT_EQ(target.GetMasterObjs(), nullptr);
}

}  // namespace
}  // namespace xds
