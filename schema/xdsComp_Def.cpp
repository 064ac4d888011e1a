// Compare steps of MS SQL Server defaults and InterBase/Firebird collations
// (see xdsComp_Def.h), over the step context.
#include "schema/xdsComp_Def.h"

#include "schema/xdsKindSteps.h"

namespace xds {

namespace {

using steps::At;
using steps::TSection;

// The key under which the steps look an object up in the other list: a
// default's key (schema "." name for MS SQL), a collation's name.
std::string LookupKey(const TDbObj& O) { return O.GetKindList() == klDef ? O.GetKeyName() : O.GetObjName(); }

void CreateMissing(TCompareStepContext& Cmp, TKindList Kind, const char* Header) {
  if (Cmp.MObj == nullptr || Cmp.TObj == nullptr) return;
  const rtl::TStringList& masters = Cmp.MObj->List(Kind);
  TSection section{Cmp, Header};
  for (int i = 0; i < masters.Count(); ++i) {
    TDbObj* m = At(masters, i);
    if (steps::ByKey(Cmp.TObj->List(Kind), LookupKey(*m)) != nullptr) continue;
    section.Open(*m);
    m->EmitCreate();
  }
}

void Alter(TCompareStepContext& Cmp, TKindList Kind, const char* Header) {
  if (Cmp.MObj == nullptr || Cmp.TObj == nullptr) return;
  const rtl::TStringList& masters = Cmp.MObj->List(Kind);
  TSection section{Cmp, Header};
  steps::TKeyReach reach;
  for (int i = 0; i < masters.Count(); ++i) {
    TDbObj* m = At(masters, i);
    TDbObj* t = steps::ByKey(Cmp.TObj->List(Kind), LookupKey(*m));
    if (t == nullptr || !reach.Use(Cmp, *m, t) || m->GetCreateSQL() == t->GetCreateSQL()) continue;
    section.Open(*t);
    t->EmitDrop();
    // Marked as the drop left it: the master follows its counterpart.
    m->SetObjCreated(t->GetObjCreated());
    m->EmitCreate();
  }
}

void DropExtra(TCompareStepContext& Cmp, TKindList Kind, const char* Header) {
  if (Cmp.MObj == nullptr || Cmp.TObj == nullptr) return;
  const rtl::TStringList& targets = Cmp.TObj->List(Kind);
  TSection section{Cmp, Header};
  for (int i = 0; i < targets.Count(); ++i) {
    TDbObj* t = At(targets, i);
    if (steps::ByKey(Cmp.MObj->List(Kind), LookupKey(*t)) != nullptr) continue;
    section.Open(*t);
    t->EmitDrop();
  }
}

}  // namespace

void CreateMissingDefaults(TCompareStepContext& Cmp) { CreateMissing(Cmp, klDef, "Create Default..."); }
void AlterDefaults(TCompareStepContext& Cmp) { Alter(Cmp, klDef, "Alter Default..."); }
void DropExtraDefaults(TCompareStepContext& Cmp) { DropExtra(Cmp, klDef, "Drop Default..."); }

void CreateMissingCollations(TCompareStepContext& Cmp) { CreateMissing(Cmp, klClt, "Create Collation..."); }
void AlterCollations(TCompareStepContext& Cmp) { Alter(Cmp, klClt, "Alter Collation..."); }
void DropExtraCollations(TCompareStepContext& Cmp) { DropExtra(Cmp, klClt, "Drop Collation..."); }

}  // namespace xds
