// Compare steps of views (see xdsComp_Viw.h), over the step context, with
// the restore of the views the script dropped.
#include "schema/xdsComp_Viw.h"

#include "schema/xdsComp_Shared.h"
#include "schema/xdsComp_Trg.h"

namespace xds {

using steps::CloseGroup;
using steps::Comment;
using steps::Description;
using steps::Gated;

namespace {

TViwData* ViewAt(const rtl::TStringList& L, int I) { return static_cast<TViwData*>(L.Objects(I)); }

// The descriptions of a view created anew, and of its columns.
void ViewDescriptions(TCompareStepContext& Cmp, const TViwData& V) {
  if (!Gated(Cmp, coDescription)) return;
  if (!V.Description.empty()) Description(Cmp, &V);
  for (int i = 0; i < V.Columns.Count(); ++i)
    if (!V.Column(i)->Description.empty()) Description(Cmp, V.Column(i));
}

// True when the script holds the view's description already.
bool DescriptionWritten(const TCompareStepContext& Cmp, const TViwData& V) {
  // Without an executor there is no script to search, so the answer is false and the caller writes
  // the descriptions again.
  if (Cmp.SQLExec == nullptr) return false;
  for (int i = 0; i < Cmp.SQLExec->GetStatementsCount(); ++i) {
    const TStatement* s = Cmp.SQLExec->GetStatements(i);
    // Only the view's own description counts as a match; descriptions of its columns are not
    // looked for.
    if (s->Operation == odbDescription && s->ObjType == dboView && s->ObjName == V.GetObjName()) return true;
  }
  return false;
}

}  // namespace

void DropExtraViews(TCompareStepContext& Cmp) {
  if (Cmp.TObj != nullptr)
    steps::DropExtra(Cmp, Cmp.TObj->Viw, "Drop View...", [](TDbObj& V) { V.CurrentDefinition.clear(); });
}

// Works on paired views only; a master view without a target counterpart is left to
// CreateMissingViews. Each changed view is dropped under the target's name and created from the
// master's definition, and the state on both sides is then updated to match the script.
void AlterViews(TCompareStepContext& Cmp) {
  if (Cmp.MObj == nullptr) return;
  bool header = false;
  for (int i = 0; i < Cmp.MObj->Viw.Count(); ++i) {
    TViwData* m = ViewAt(Cmp.MObj->Viw, i);
    auto* t = dynamic_cast<TViwData*>(m->GetRefObj());
    if (t == nullptr) continue;
    // Equal definitions with no re-creation mark need no drop, so at most the descriptions of the
    // view and of its paired columns are brought up to date.
    if (m->CurrentDefinition == t->CurrentDefinition && !m->GetRecreate()) {
      if (!Gated(Cmp, coDescription)) continue;
      if (m->Description != t->Description) {
        Description(Cmp, m);
        CloseGroup(Cmp);
      }
      for (int j = 0; j < m->Columns.Count(); ++j) {
        TFldData* c = m->Column(j);
        if (c->GetRefObj() != nullptr && c->GetRefObj()->Description != c->Description) Description(Cmp, c);
      }
      continue;
    }
    if (!header) Comment(Cmp, *m, "Alter View (Drop, Create)...");
    header = true;
    // Taken before SetRecreate(false) below clears the mark, so that both comments of the pair
    // carry the same suffix.
    const std::string suffix = m->GetRecreate() ? " (recreate)" : "";
    Comment(Cmp, *m, "Drop altered view: " + t->GetObjName() + suffix);
    t->EmitDrop();
    // The target's recorded definition follows the script: empty after the drop, the master's text
    // after the create. With the mark cleared too, a later pass finds the two equal and does not
    // drop the view again.
    t->CurrentDefinition.clear();
    // The drop leaves no such view, and CreateMissingViews and RestoreDroppedViews both read a
    // false flag as a view still to be created.
    m->SetObjCreated(false);
    Comment(Cmp, *m, "Create altered view: " + t->GetObjName() + suffix);
    m->EmitCreate();
    t->CurrentDefinition = m->CurrentDefinition;
    m->SetRecreate(false);
    ViewDescriptions(Cmp, *m);
  }
}

void CreateMissingViews(TCompareStepContext& Cmp) {
  if (Cmp.MObj == nullptr) return;
  bool header = false;
  for (int i = 0; i < Cmp.MObj->Viw.Count(); ++i) {
    TViwData* m = ViewAt(Cmp.MObj->Viw, i);
    TDbObj* t = m->GetRefObj();
    // A view is passed over only when it is both paired and marked created. One without a
    // counterpart gets here on each run, so the steps below must cope with a view that was created
    // earlier.
    if (t != nullptr && m->GetObjCreated()) continue;
    if (!header) Comment(Cmp, *m, "Create Views...");
    header = true;
    // Read before EmitCreate, which may change the flag; the choice below depends on the state
    // before this call.
    const bool wasCreated = m->GetObjCreated();
    m->EmitCreate();
    m->SetRecreate(false);
    // Once per view: a view created earlier in the script (a second run, or
    // a view created for what uses it) has it written once.
    if (!wasCreated)
      ViewDescriptions(Cmp, *m);
    else if (Gated(Cmp, coDescription) && !m->Description.empty() && !DescriptionWritten(Cmp, *m))
      ViewDescriptions(Cmp, *m);
    if (t != nullptr) t->CurrentDefinition = m->CurrentDefinition;
  }
  if (header) CloseGroup(Cmp);
}

void RestoreDroppedViews(TCompareStepContext& Cmp) {
  // Exactly one side is restored: creating from both collections could write the same view twice.
  TObjs* side = Gated(Cmp, coView) ? Cmp.MObj : Cmp.TObj;
  if (side == nullptr) return;
  for (int i = 0; i < side->Viw.Count(); ++i) {
    TViwData* v = ViewAt(side->Viw, i);
    if (v->GetObjCreated()) continue;
    Comment(Cmp, *v, "Create view again: " + v->GetObjName());
    v->EmitCreate();
    ViewDescriptions(Cmp, *v);
  }
}

void DropExtraViews(TObjs* MObj, TObjs* TObj, TCustomSQLExec* SQLExec, TCmpObjSetType CompareObjects) {
  TCompareStepContext c = MakeCompareStepContext(MObj, TObj, SQLExec, CompareObjects);
  DropExtraViews(c);
}

void AlterViews(TObjs* MObj, TObjs* TObj, TCustomSQLExec* SQLExec, TCmpObjSetType CompareObjects) {
  TCompareStepContext c = MakeCompareStepContext(MObj, TObj, SQLExec, CompareObjects);
  AlterViews(c);
}

void CreateMissingViews(TCustomSchemaDiff& Comparer) {
  TCompareStepContext c = MakeCompareStepContext(Comparer);
  CreateMissingViews(c);
}

}  // namespace xds
