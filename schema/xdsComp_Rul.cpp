// Compare steps of MS SQL Server and PostgreSQL rules (see xdsComp_Rul.h),
// over the step context.
#include "schema/xdsComp_Rul.h"

#include "schema/xdsKindSteps.h"

namespace xds {

namespace {

using steps::At;
using steps::ByKey;

// The section comment of a step in the dialect of the comparison.
std::string Header(const TCompareStepContext& Cmp, const char* Text) {
  for (TObjs* o : {Cmp.MObj, Cmp.TObj})
    if (o != nullptr && o->Rul.Count() > 0) return At(o->Rul, 0)->MakeComment(Text);
  return std::string();
}

}  // namespace

// The section is opened for every rule the target's list lacks, so a second
// run in one comparison writes the section again around nothing.
void CreateMissingRules(TCompareStepContext& Cmp) {
  if (Cmp.MObj == nullptr || Cmp.TObj == nullptr) return;
  steps::TSection section(Cmp, Header(Cmp, "Create Rule..."));
  for (int i = 0; i < Cmp.MObj->Rul.Count(); ++i) {
    TDbObj* m = At(Cmp.MObj->Rul, i);
    if (ByKey(Cmp.TObj->Rul, *m) != nullptr) continue;
    section.Open();
    m->EmitCreate();
  }
}

void AlterRules(TCompareStepContext& Cmp) {
  if (Cmp.MObj == nullptr || Cmp.TObj == nullptr) return;
  steps::TSection section(Cmp, Header(Cmp, "Alter Rule..."));
  steps::TKeyReach reach;
  for (int i = 0; i < Cmp.MObj->Rul.Count(); ++i) {
    TDbObj* m = At(Cmp.MObj->Rul, i);
    TDbObj* t = ByKey(Cmp.TObj->Rul, *m);
    if (t == nullptr || !reach.Use(Cmp, *m, t) || m->GetCreateSQL() == t->GetCreateSQL()) continue;
    section.Open();
    t->EmitDrop();
    m->EmitCreate();
  }
}

void DropExtraRules(TCompareStepContext& Cmp) {
  if (Cmp.MObj == nullptr || Cmp.TObj == nullptr) return;
  steps::TSection section(Cmp, Header(Cmp, "Drop Rule..."));
  for (int i = 0; i < Cmp.TObj->Rul.Count(); ++i) {
    TDbObj* t = At(Cmp.TObj->Rul, i);
    if (ByKey(Cmp.MObj->Rul, *t) != nullptr) continue;
    section.Open();
    t->EmitDrop();
  }
}

}  // namespace xds
