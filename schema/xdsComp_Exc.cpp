// Compare steps of exceptions and SQL Anywhere events (see xdsComp_Exc.h),
// over the step context.
#include "schema/xdsComp_Exc.h"

#include "schema/xdsKindSteps.h"

namespace xds {

namespace {

using steps::At;
using steps::ByKey;
using steps::TSection;

}  // namespace

// Pairs by key: each master exception is looked up in the target's list, and one that is found
// there is left to AlterExceptions. Both lists are needed for that, so a null side ends the step
// without a statement.
void CreateMissingExceptions(TCompareStepContext& Cmp) {
  if (Cmp.MObj == nullptr || Cmp.TObj == nullptr) return;
  TSection section{Cmp, "/* Create Exception... */"};
  for (int i = 0; i < Cmp.MObj->Exc.Count(); ++i) {
    TDbObj* e = At(Cmp.MObj->Exc, i);
    if (ByKey(Cmp.TObj->Exc, *e) != nullptr) continue;
    section.Open();
    steps::Add(Cmp, e->GetCreateSQL(), e->GetObjName(), dboException, odbCreate);
    // A new exception has no old description to replace, so an empty one needs no statement.
    if (steps::Described(Cmp) && !e->Description.empty()) steps::Description(Cmp, e);
  }
}

void AlterExceptions(TCompareStepContext& Cmp) {
  if (Cmp.MObj == nullptr || Cmp.TObj == nullptr) return;
  TSection section{Cmp, "/* Alter Exception... */"};
  steps::TKeyReach reach;
  for (int i = 0; i < Cmp.MObj->Exc.Count(); ++i) {
    TDbObj* m = At(Cmp.MObj->Exc, i);
    TDbObj* t = ByKey(Cmp.TObj->Exc, *m);
    if (t == nullptr || !reach.Use(Cmp, *m, t)) continue;
    // The create texts serve only to detect a difference; what is written is the master's alter
    // text, so the exception is not dropped.
    if (m->GetCreateSQL() != t->GetCreateSQL()) {
      section.Open();
      steps::Add(Cmp, m->GetAlterSQL(), m->GetObjName(), dboException, odbAlter);
    }
    // Tested apart from the definition, so a changed description is written even when the create
    // texts match, and an emptied one counts as a change too.
    if (steps::Described(Cmp) && m->Description != t->Description) steps::Description(Cmp, m);
  }
}

// The same key lookup with the sides swapped: it walks the target and drops what the master lacks.
void DropExtraExceptions(TCompareStepContext& Cmp) {
  if (Cmp.MObj == nullptr || Cmp.TObj == nullptr) return;
  TSection section{Cmp, "/* Drop Exception... */"};
  for (int i = 0; i < Cmp.TObj->Exc.Count(); ++i) {
    TDbObj* e = At(Cmp.TObj->Exc, i);
    if (ByKey(Cmp.MObj->Exc, *e) != nullptr) continue;
    section.Open();
    e->EmitDrop();
  }
}

// Events carry their counterpart in GetRefObj, so no target list is searched and only the master
// side must exist.
void CreateMissingEvents(TCompareStepContext& Cmp) {
  if (Cmp.MObj == nullptr) return;
  TSection section{Cmp, "/* Create event... */"};
  for (int i = 0; i < Cmp.MObj->Evt.Count(); ++i) {
    TDbObj* e = At(Cmp.MObj->Evt, i);
    // Both conditions must hold to skip: a paired event whose created flag is off is still created
    // here.
    if (e->GetRefObj() != nullptr && e->GetObjCreated()) continue;
    section.Open();
    e->EmitCreate();
    if (steps::Described(Cmp) && !e->Description.empty()) steps::Description(Cmp, e);
  }
}

void AlterEvents(TCompareStepContext& Cmp) {
  if (Cmp.MObj == nullptr) return;
  TSection section{Cmp, "/* Alter event... */"};
  steps::TKeyReach reach;
  for (int i = 0; i < Cmp.MObj->Evt.Count(); ++i) {
    TDbObj* m = At(Cmp.MObj->Evt, i);
    TDbObj* t = m->GetRefObj();
    if (t == nullptr || !reach.UseCounterpart(Cmp, *m)) continue;
    if (m->GetCreateSQL() != t->GetCreateSQL()) {
      section.Open();
      // The old event goes first, since the new one may bear the same name.
      t->EmitDrop();
      m->EmitCreate();
    }
    if (steps::Described(Cmp) && m->Description != t->Description) steps::Description(Cmp, m);
  }
}

void DropExtraEvents(TCompareStepContext& Cmp) {
  if (Cmp.TObj == nullptr) return;
  TSection section{Cmp, "/* Drop event... */"};
  for (int i = 0; i < Cmp.TObj->Evt.Count(); ++i) {
    TDbObj* e = At(Cmp.TObj->Evt, i);
    // Drops only an event that has no counterpart and whose created flag is still set.
    if (e->GetRefObj() != nullptr || !e->GetObjCreated()) continue;
    section.Open();
    e->EmitDrop();
  }
}

}  // namespace xds
