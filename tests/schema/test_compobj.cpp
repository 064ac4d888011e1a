// The collection of one database: class dispatch of AddObj, typed lookups,
// grant merging and rekeying, definition snapshot, clearing.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/rtl/Hooks.h"
#include "schema/xdsCompObj.h"
#include "schema/xdsDBStructure.h"
#include "tests/schema/CompareRig.h"

namespace xds {
namespace {

std::unique_ptr<TFldData> Fld(TObjs& O, const std::string& Name) {
  auto f = std::make_unique<TFldData>(&O);
  f->SetObjName(Name);
  return f;
}

template <class T>
T* File(TObjs& Objs, const std::string& Name) {
  auto o = std::make_unique<T>(&Objs);
  o->SetObjName(Name);
  T* raw = o.get();
  std::unique_ptr<TDbObj> b = std::move(o);
  EXPECT_TRUE(Objs.AddObj(b)) << Name;
  return raw;
}

TEST(CompObj, EachClassGoesToItsList) {
  TObjs objs;
  struct Case {
    std::function<std::unique_ptr<TDbObj>()> Make;
    rtl::TStringList& List;
    const char* Class;
  } cases[] = {
      {[&] { return std::make_unique<TUdfData>(&objs); }, objs.Udf, "TUdfData"},
      {[&] { return std::make_unique<TDmnData>(&objs); }, objs.Dmn, "TDmnData"},
      {[&] { return std::make_unique<TTblData>(&objs); }, objs.Tbl, "TTblData"},
      {[&] { return std::make_unique<TViwData>(&objs); }, objs.Viw, "TViwData"},
      {[&] { return std::make_unique<TPrcData>(&objs); }, objs.Prc, "TPrcData"},
      {[&] { return std::make_unique<TTrgData>(&objs); }, objs.Trg, "TTrgData"},
      {[&] { return std::make_unique<TIdxData>(&objs); }, objs.Idx, "TIdxData"},
      {[&] { return std::make_unique<TGnrData>(&objs); }, objs.Gnr, "TGnrData"},
      {[&] { return std::make_unique<TCtrData>(&objs); }, objs.Ctr, "TCtrData"},
      {[&] { return std::make_unique<TExcData>(&objs); }, objs.Exc, "TExcData"},
      {[&] { return std::make_unique<TGntData>(&objs); }, objs.Gnt, "TGntData"},
      {[&] { return std::make_unique<TDefData>(&objs); }, objs.Def, "TDefData"},
      {[&] { return std::make_unique<TRulData>(&objs); }, objs.Rul, "TRulData"},
      {[&] { return std::make_unique<TPkgData>(&objs); }, objs.Pkg, "TPkgData"},
      {[&] { return std::make_unique<TRolData>(&objs); }, objs.Rol, "TRolData"},
      {[&] { return std::make_unique<TPblData>(&objs); }, objs.Pbl, "TPblData"},
      {[&] { return std::make_unique<TSchData>(&objs); }, objs.Sch, "TSchData"},
      {[&] { return std::make_unique<TOprData>(&objs); }, objs.Opr, "TOprData"},
      {[&] { return std::make_unique<TOpcData>(&objs); }, objs.Opc, "TOpcData"},
      {[&] { return std::make_unique<TCnvData>(&objs); }, objs.Cnv, "TCnvData"},
      {[&] { return std::make_unique<TEvtData>(&objs); }, objs.Evt, "TEvtData"},
      {[&] { return std::make_unique<TCltData>(&objs); }, objs.Clt, "TCltData"},
  };
  for (auto& c : cases) {
    std::unique_ptr<TDbObj> o = c.Make();
    o->SetObjName("X");
    EXPECT_STREQ(o->ClassName(), c.Class);
    TDbObj* raw = o.get();
    ASSERT_TRUE(objs.AddObj(o)) << c.Class;
    ASSERT_EQ(c.List.Count(), 1) << c.Class;
    EXPECT_EQ(c.List.Objects(0), raw);
  }
  EXPECT_EQ(TSchData().GetObjType(), dboUnknown);
  EXPECT_EQ(TCtrData().GetObjType(), dboConstraint);
  EXPECT_EQ(TFldData().GetObjType(), dboField);
  objs.Clear();  // every kind freed (ASan / leak check)
  EXPECT_EQ(objs.Pkg.Count(), 0);
  EXPECT_EQ(objs.FindPackage("X"), nullptr);
}

TEST(CompObj, ColumnAddedDirectlyIsRefusedAndFreed) {
  TObjs objs;
  std::unique_ptr<TDbObj> col = std::make_unique<TFldData>(&objs);
  EXPECT_FALSE(objs.AddObj(col, true));
  EXPECT_EQ(col, nullptr);
}

TEST(CompObj, LookupsOfFieldsAndParameters) {
  TObjs objs;
  TTblData* t = File<TTblData>(objs, "T");
  t->AddField(Fld(objs, "A"));
  EXPECT_EQ(objs.FindTableField("NOPE", "A"), nullptr);
  EXPECT_EQ(objs.FindTableField("T", "NOPE"), nullptr);
  ASSERT_NE(objs.FindTableField("T", "A"), nullptr);
  EXPECT_EQ(objs.FindTableField("T", "A")->OwnerObject, t);
  TViwData* v = File<TViwData>(objs, "V");
  v->AddColumn(Fld(objs, "C"));
  EXPECT_NE(objs.FindViewField("V", "C"), nullptr);
  EXPECT_EQ(objs.FindViewField("V", "D"), nullptr);
  TPrcData* p = File<TPrcData>(objs, "P");
  TFldData* in = p->AddParam(Fld(objs, "X"), false);
  p->AddParam(Fld(objs, "X"), true);
  EXPECT_EQ(objs.FindProcParam("P", "X"), in);
  EXPECT_EQ(objs.FindProcParam("Q", "X"), nullptr);
  EXPECT_EQ(objs.FindProcedure("P"), p);
  EXPECT_EQ(objs.FindView("V"), v);
  EXPECT_EQ(objs.FindTable("t"), nullptr);  // InterBase keys keep their case
}

TEST(CompObj, MSSQLTableColumnsAndKeysIgnoreCase) {
  TObjs objs;
  objs.SetDatabaseType(dbMSSQL);
  TTblData* t = File<TTblData>(objs, "Orders");
  t->AddField(Fld(objs, "Id"));
  EXPECT_EQ(objs.FindTable("orders"), t);
  EXPECT_NE(objs.FindTableField("orders", "ID"), nullptr);
  // Case-sensitive identifiers: keys keep their case, schemas always do.
  TObjs cs;
  cs.SetDatabaseType(dbMSSQL);
  cs.MSSQLServerOptions.GetMSSQLCompareOptions()->CaseSensitiveIdentifiers = true;
  TTblData* ct = File<TTblData>(cs, "Orders");
  EXPECT_EQ(cs.FindTable("ORDERS"), nullptr);
  EXPECT_EQ(cs.FindTable("Orders"), ct);
  TSchData* s = File<TSchData>(cs, "Sales");
  EXPECT_EQ(cs.FindSchema("SALES"), nullptr);
  EXPECT_EQ(cs.FindSchema("Sales"), s);
}

TEST(CompObj, RolesLoginsAndUsersAreFoundByExactName) {
  TObjs objs;
  objs.SetDatabaseType(dbMSSQL);
  objs.MSSQLServerOptions.GetMSSQLCompareOptions()->CaseSensitiveIdentifiers = true;
  TRolData* role = File<TRolData>(objs, "Admin");
  auto l = std::make_unique<TRolData>(&objs);
  l->SetObjName("Admin");
  l->RoleKind = rkLogin;
  TRolData* login = l.get();
  std::unique_ptr<TDbObj> lb = std::move(l);
  ASSERT_TRUE(objs.AddObj(lb));  // "Login: Admin" differs from "Role: Admin"
  EXPECT_EQ(role->GetKeyName(), "Role: Admin");
  EXPECT_EQ(objs.FindRole("Admin"), role);
  EXPECT_EQ(objs.FindLogin("Admin"), login);
  EXPECT_EQ(objs.FindUser("Admin"), nullptr);
  EXPECT_EQ(objs.FindRole("ADMIN"), nullptr);
}

TEST(CompObj, AddingToAStructureCollectionPassesTheExtractor) {
  TObjs objs;
  objs.SetDatabaseType(dbInterBase);
  std::unique_ptr<TDbObj> ibe = std::make_unique<TTblData>(&objs);
  ibe->SetObjName("IBE$VERSION");
  EXPECT_FALSE(objs.AddObj(ibe));
  EXPECT_EQ(objs.Tbl.Count(), 0);
}

std::unique_ptr<TGntData> Grant(TObjs& O, const std::string& Key, const std::string& Obj, const std::string& To,
                                std::initializer_list<std::uint8_t> Privs, std::uint8_t Option = 0) {
  auto g = std::make_unique<TGntData>(&O);
  g->SetObjName(Key);
  g->GrantObject = Obj;
  g->Grantee = To;
  g->GrantOption = Option;
  for (auto p : Privs) g->Privileges.Include(p);
  return g;
}

TEST(CompObj, MergeGrantUnitesPrivilegesOfEqualGrants) {
  TObjs objs;
  const std::uint8_t INSERT = 1, SELECT = 4;
  TDbObj* first = objs.MergeGrant(Grant(objs, "g1", "T", "U", {INSERT}));
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(objs.MergeGrant(Grant(objs, "g2", "T", "U", {SELECT})), nullptr);
  ASSERT_EQ(objs.Gnt.Count(), 1);
  auto* g = static_cast<TGntData*>(first);
  EXPECT_TRUE(g->Privileges.Contains(INSERT));
  EXPECT_TRUE(g->Privileges.Contains(SELECT));
  // Another grant option is another grant.
  EXPECT_NE(objs.MergeGrant(Grant(objs, "g3", "T", "U", {SELECT}, 1)), nullptr);
  EXPECT_EQ(objs.Gnt.Count(), 2);
}

// A user and a procedure (or a table and a procedure) of one name are
// different grantees (objects): their grants never merge.
TEST(CompObj, MergeGrantKeepsGranteeAndObjectKindsApart) {
  TObjs objs;
  const std::uint8_t INSERT = 1, SELECT = 4, EXECUTE = 5;
  TDbObj* toUser = objs.MergeGrant(Grant(objs, "g1", "T", "X", {SELECT}));
  auto p = Grant(objs, "g2", "T", "X", {INSERT});
  p->GranteeKind = dboProcedure;
  TDbObj* toProc = objs.MergeGrant(std::move(p));
  ASSERT_NE(toUser, nullptr);
  ASSERT_NE(toProc, nullptr);
  EXPECT_FALSE(static_cast<TGntData*>(toUser)->Privileges.Contains(INSERT));
  EXPECT_FALSE(static_cast<TGntData*>(toProc)->Privileges.Contains(SELECT));
  auto table = Grant(objs, "g3", "T", "U", {SELECT});
  table->ObjectKind = dboTable;
  auto proc = Grant(objs, "g4", "T", "U", {EXECUTE});
  proc->ObjectKind = dboProcedure;
  ASSERT_NE(objs.MergeGrant(std::move(table)), nullptr);
  ASSERT_NE(objs.MergeGrant(std::move(proc)), nullptr);
  EXPECT_EQ(objs.Gnt.Count(), 4);
  // The same kinds still merge.
  auto more = Grant(objs, "g5", "T", "X", {INSERT});
  more->GranteeKind = dboProcedure;
  EXPECT_EQ(objs.MergeGrant(std::move(more)), nullptr);
  EXPECT_EQ(objs.Gnt.Count(), 4);
}

TEST(CompObj, MergeGrantAppendsMissingColumns) {
  TObjs objs;
  const std::uint8_t UPDATE = 2;
  auto a = Grant(objs, "g1", "T", "U", {UPDATE});
  a->Columns.Add("A");
  TGntData* first = a.get();
  ASSERT_NE(objs.MergeGrant(std::move(a)), nullptr);
  auto b = Grant(objs, "g2", "T", "U", {UPDATE});
  b->Columns.Add("A");
  b->Columns.Add("B");
  EXPECT_EQ(objs.MergeGrant(std::move(b)), nullptr);
  EXPECT_EQ(first->Columns.Text(), "A\r\nB\r\n");
  // Columns with other privileges are not merged; a plain grant is not merged into a column grant.
  auto c = Grant(objs, "g3", "T", "U", {1});
  c->Columns.Add("C");
  EXPECT_NE(objs.MergeGrant(std::move(c)), nullptr);
  EXPECT_NE(objs.MergeGrant(Grant(objs, "g4", "T", "U", {UPDATE})), nullptr);
  EXPECT_EQ(objs.Gnt.Count(), 3);
}

TEST(CompObj, GrantWhoseKeyIsTakenIsReportedAndFreed) {
  // MS SQL Server keys ignore case: grants on T and t reach one key.
  TObjs objs;
  objs.SetDatabaseType(dbMSSQL);
  TDBStructure structure;
  test::TCodeExtract extract(dbMSSQL);
  extract.SetDBStructure(&structure);
  objs.Structure = &structure;
  std::vector<std::string> log;
  extract.OnLogNextLine = [&log](TObject*, const std::string& Text) { log.push_back(Text); };
  ASSERT_NE(objs.MergeGrant(Grant(objs, "", "T", "U", {1})), nullptr);
  EXPECT_EQ(objs.MergeGrant(Grant(objs, "", "t", "U", {1})), nullptr);
  EXPECT_EQ(objs.Gnt.Count(), 1);
  ASSERT_EQ(extract.Messages.Count(), 1);
  EXPECT_EQ(extract.Messages[0]->Kind, mkWarning);
  EXPECT_EQ(extract.Messages[0]->Text, "Grant GRANT INSERT ON t TO U: another grant has the same key; this one is left out");
  EXPECT_EQ(log, std::vector<std::string>{extract.Messages[0]->Text});
  objs.Structure = nullptr;
  EXPECT_EQ(objs.MergeGrant(nullptr), nullptr);
}

TEST(CompObj, RekeyGrantsResortsByCurrentKey) {
  TObjs objs;
  TDbObj* a = objs.MergeGrant(Grant(objs, "", "T1", "U", {1}));
  TDbObj* b = objs.MergeGrant(Grant(objs, "", "T2", "U", {1}));
  static_cast<TGntData*>(a)->GrantObject = "T3";
  objs.RekeyGrants();
  EXPECT_EQ(objs.Gnt.Strings(0), "GRANT INSERT ON T2 TO U");
  EXPECT_EQ(objs.Gnt.Objects(0), b);
  EXPECT_EQ(objs.Gnt.Strings(1), "GRANT INSERT ON T3 TO U");
  EXPECT_TRUE(objs.Gnt.GetSorted());
}

// The grants that may take a new one are found by merge key: the index kept
// for that follows grants filed by AddObj, dropped from the list, re-keyed,
// and a changed grantee once the grants are re-keyed.
TEST(CompObj, GrantMergingFollowsTheGrantListAsItChanges) {
  TObjs objs;
  const std::uint8_t INSERT = 1, SELECT = 4;
  TDbObj* first = objs.MergeGrant(Grant(objs, "g1", "T", "U", {SELECT}));
  ASSERT_NE(first, nullptr);
  // Filed without MergeGrant, then merged into.
  std::unique_ptr<TDbObj> direct = Grant(objs, "g2", "T", "V", {SELECT});
  TDbObj* viaAdd = direct.get();
  ASSERT_TRUE(objs.AddObj(direct));
  EXPECT_EQ(objs.MergeGrant(Grant(objs, "g3", "T", "V", {INSERT})), nullptr);
  EXPECT_TRUE(static_cast<TGntData*>(viaAdd)->Privileges.Contains(INSERT));
  // Dropped from the list: never merged into again (ASan: nothing freed is read).
  delete objs.Gnt.Extract(objs.Gnt.IndexOfObject(viaAdd));
  EXPECT_NE(objs.MergeGrant(Grant(objs, "g4", "T", "V", {INSERT})), nullptr);
  // A grantee changed and re-keyed: merged under the new name only.
  static_cast<TGntData*>(first)->Grantee = "W";
  objs.RekeyGrants();
  EXPECT_NE(objs.MergeGrant(Grant(objs, "g5", "T", "U", {INSERT})), nullptr);
  EXPECT_EQ(objs.MergeGrant(Grant(objs, "g6", "T", "W", {INSERT})), nullptr);
  EXPECT_TRUE(static_cast<TGntData*>(first)->Privileges.Contains(INSERT));
  // Of two grants that could take it (the second filed by AddObj, first in
  // list order by its GRANT text), the first in list order does.
  const std::uint8_t UPDATE = 2;
  auto a = Grant(objs, "k2", "T", "X", {UPDATE});
  TGntData* later = a.get();
  ASSERT_NE(objs.MergeGrant(std::move(a)), nullptr);
  std::unique_ptr<TDbObj> b = Grant(objs, "k1", "T", "X", {SELECT});
  auto* earlier = static_cast<TGntData*>(b.get());
  ASSERT_TRUE(objs.AddObj(b));
  ASSERT_LT(objs.Gnt.IndexOfObject(earlier), objs.Gnt.IndexOfObject(later));
  EXPECT_EQ(objs.MergeGrant(Grant(objs, "k3", "T", "X", {INSERT})), nullptr);
  EXPECT_TRUE(earlier->Privileges.Contains(INSERT));
  EXPECT_FALSE(later->Privileges.Contains(INSERT));
}

// What hangs on a table is found through an index beside each list; the
// index follows what AddObj files, entries that leave the list, table names
// changed while filed (seen after SaveDefinitions), a list that is unsorted
// and re-keyed for a while, and keeps list order.
TEST(CompObj, ObjectsOfATableFollowTheListsAsTheyChange) {
  TObjs objs;
  objs.SetDatabaseType(dbInterBase);
  auto index = [&](const std::string& Name, const std::string& Table) {
    auto x = std::make_unique<TIdxData>(&objs);
    x->SetObjName(Name);
    x->TableName = Table;
    TIdxData* r = x.get();
    EXPECT_TRUE(objs.AddObj(std::move(x)));
    return r;
  };
  auto names = [&](const std::string& Table) {
    std::vector<std::string> r;
    for (TDbObj* o : objs.ObjectsOfTable(klIdx, Table)) r.push_back(o->GetObjName());
    return r;
  };
  using Names = std::vector<std::string>;
  index("IX_B", "EMP");
  index("IX_C", "DEPT");
  EXPECT_EQ(names("EMP"), (Names{"IX_B"}));
  TIdxData* a = index("IX_A", "emp");  // after the index was built; another case
  EXPECT_EQ(names("EMP"), (Names{"IX_A", "IX_B"}));
  a->TableName = "DEPT";  // renamed while filed
  EXPECT_EQ(names("EMP"), (Names{"IX_B"}));
  objs.SaveDefinitions();
  EXPECT_EQ(names("DEPT"), (Names{"IX_A", "IX_C"}));
  delete objs.Idx.Extract(objs.Idx.IndexOfObject(a));  // leaves the list and goes
  EXPECT_EQ(names("DEPT"), (Names{"IX_C"}));
  // Unsorted, re-keyed, sorted again: the order follows the new keys.
  index("IX_D", "EMP");
  objs.Idx.SetSorted(false);
  objs.Idx.SetString(objs.Idx.IndexOf("IX_D"), "A_FIRST");
  EXPECT_EQ(names("EMP"), (Names{"IX_B", "IX_D"}));
  objs.Idx.SetSorted(true);
  EXPECT_EQ(names("EMP"), (Names{"IX_D", "IX_B"}));
  // Foreign keys by the table they refer to, once each.
  auto fk = std::make_unique<TCtrData>(&objs);
  fk->SetObjName("FK_SELF");
  fk->SetConstraintType(ctForeignKey);
  fk->SetTableName("EMP");
  fk->SetRefTableName("EMP");
  ASSERT_TRUE(objs.AddObj(std::move(fk)));
  auto other = std::make_unique<TCtrData>(&objs);
  other->SetObjName("FK_DEPT");
  other->SetConstraintType(ctForeignKey);
  other->SetTableName("DEPT");
  other->SetRefTableName("EMP");
  ASSERT_TRUE(objs.AddObj(std::move(other)));
  EXPECT_EQ(objs.ObjectsOfTable(klCtr, "EMP").size(), 1u);
  EXPECT_EQ(objs.ObjectsOfTable(klCtr, "EMP", true).size(), 2u);
  objs.Clear();
  EXPECT_TRUE(objs.ObjectsOfTable(klIdx, "EMP").empty());
}

class TTextView : public TViwData {
 public:
  using TViwData::TViwData;
  std::string GetCreateSQL() const override { return "CREATE VIEW " + GetObjName(); }
};

TEST(CompObj, SaveDefinitionsSnapshotsViewsProceduresTriggers) {
  TObjs empty;
  empty.SaveDefinitions();
  TObjs objs;
  TTextView* v = File<TTextView>(objs, "V");
  TTblData* t = File<TTblData>(objs, "T");
  t->SourceDefinition = "keep";
  objs.SaveDefinitions();
  EXPECT_EQ(v->SourceDefinition, "CREATE VIEW V");
  EXPECT_EQ(v->CurrentDefinition, "CREATE VIEW V");
  EXPECT_EQ(t->SourceDefinition, "keep");
}

TEST(CompObj, ClearingUnlinksDependenciesAcrossTheCollection) {
  TObjs objs;
  TTblData* t = File<TTblData>(objs, "T");
  TFldData* c = t->AddField(Fld(objs, "A"));
  TViwData* v = File<TViwData>(objs, "V");
  TPrcData* p = File<TPrcData>(objs, "P");
  TTrgData* tr = File<TTrgData>(objs, "TR");
  objs.RegisterDependency(v, t, "A", 0, 0);
  objs.RegisterDependency(p, v, "", 0, 0);
  objs.RegisterDependency(tr, p, "", 0, 0);
  objs.RegisterDependency(p, t, "", 0, 0);
  objs.RemoveAllDependenciesOnField(c);
  EXPECT_EQ(v->UseOf.Count(), 0);
  EXPECT_EQ(c->UseIn.Count(), 0);
  EXPECT_EQ(p->UseOf.Count(), 2);
  objs.Clear();  // freed in kind order; no freed peer is touched (ASan)
  EXPECT_EQ(objs.Tbl.Count() + objs.Viw.Count() + objs.Prc.Count() + objs.Trg.Count(), 0);
}

TEST(CompObj, StopFlagIsTheProcessWideStopRequest) {
  EXPECT_FALSE(StopRequested().load());
  EXPECT_EQ(&StopRequested(), &rtl::StopRequest());
}

}  // namespace
}  // namespace xds
