// Compare steps of PostgreSQL operators and operator classes (see
// xdsComp_Opr.h), over the step context.
#include "schema/xdsComp_Opr.h"

#include "schema/xdsKindSteps.h"

namespace xds {

namespace {

using steps::At;

void CreateMissing(rtl::TStringList& Master) {
  for (int i = 0; i < Master.Count(); ++i) {
    TDbObj* o = At(Master, i);
    if (o->GetRefObj() == nullptr && !o->GetObjCreated()) o->EmitCreate();
  }
}

// A changed object is dropped and created again; an unchanged one that the
// drop of something it uses took with it is created again.
void Alter(rtl::TStringList& Master) {
  for (int i = 0; i < Master.Count(); ++i) {
    TDbObj* o = At(Master, i);
    TDbObj* t = o->GetRefObj();
    if (t == nullptr) continue;
    if (o->GetCreateSQL() != t->GetCreateSQL()) t->EmitDrop();
    if (!o->GetObjCreated()) o->EmitCreate();
  }
}

void DropExtra(rtl::TStringList& Target) {
  for (int i = 0; i < Target.Count(); ++i) {
    TDbObj* o = At(Target, i);
    if (o->GetRefObj() == nullptr && o->GetObjCreated()) o->EmitDrop();
  }
}

}  // namespace

void CreateMissingOperators(TCompareStepContext& Cmp) {
  if (Cmp.MObj != nullptr) CreateMissing(Cmp.MObj->Opr);
}
void AlterOperators(TCompareStepContext& Cmp) {
  if (Cmp.MObj != nullptr) Alter(Cmp.MObj->Opr);
}
void DropExtraOperators(TCompareStepContext& Cmp) {
  if (Cmp.TObj != nullptr) DropExtra(Cmp.TObj->Opr);
}
void CreateMissingOperatorClasses(TCompareStepContext& Cmp) {
  if (Cmp.MObj != nullptr) CreateMissing(Cmp.MObj->Opc);
}
void AlterOperatorClasses(TCompareStepContext& Cmp) {
  if (Cmp.MObj != nullptr) Alter(Cmp.MObj->Opc);
}
void DropExtraOperatorClasses(TCompareStepContext& Cmp) {
  if (Cmp.TObj != nullptr) DropExtra(Cmp.TObj->Opc);
}

}  // namespace xds
