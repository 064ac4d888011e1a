// Compare steps of triggers (see xdsComp_Trg.h), over the step context, with
// the restore of the triggers the script emptied or dropped.
#include "schema/xdsComp_Trg.h"

#include <algorithm>
#include <vector>

#include "schema/xdsComp_Shared.h"

namespace xds {

using steps::CloseGroup;
using steps::Comment;
using steps::Gated;

namespace {

// The cast is unchecked, so the list passed in must hold nothing but TTrgData objects, as the Trg
// lists of both collections are taken to do here.
TTrgData* TriggerAt(const rtl::TStringList& L, int I) { return static_cast<TTrgData*>(L.Objects(I)); }

// The description of a created or changed trigger. SQL Anywhere has its own
// COMMENT text; the other kinds their description statement, where they
// have one.
void TriggerDescription(TCompareStepContext& Cmp, TTrgData& T) {
  if (!Gated(Cmp, coDescription) || Cmp.SQLExec == nullptr) return;
  if (T.GetDatabaseType() == dbSybaseASA) {
    Cmp.SQLExec->Add("COMMENT ON TRIGGER " + T.GetObjName() + " IS " + rtl::QuotedStr(T.Description), stStatement,
                     T.GetObjName(), dboTrigger, odbDescription);
  } else {
    Cmp.SQLExec->AddDescription(&T);
  }
}

// Without InterBase options the answer is false, and AlterTrigger then takes the drop-and-create
// path instead of altering in place.
bool InterBase6OrLater(const TCompareStepContext& Cmp) {
  return Cmp.DatabaseType == dbInterBase && Cmp.IBServerOptions != nullptr &&
         Cmp.IBServerOptions->SQLServerVersion >= st_InterBase_6x;
}

// The emptied body of a master trigger still waits for its restore (a
// PostgreSQL trigger, whose empty body is its body, never does).
bool WaitsForBody(const TTrgData& M) { return M.BodyEmptied && M.Body != M.EmptyBodyText(); }

// One master trigger of AlterTriggers; Force treats it as changed. True when
// it was changed.
bool AlterTrigger(TCompareStepContext& Cmp, TTrgData& M, bool Force) {
  // t is the paired target trigger, or null when the master trigger has no counterpart.
  auto* t = dynamic_cast<TTrgData*>(M.GetRefObj());
  bool changed = Force;
  if (t != nullptr) {
    if (t->GetCreateSQL() != M.GetCreateSQL()) {
      Comment(Cmp, M, "Alter exist trigger...");
      changed = true;
    }
    // Emptied, or dropped with what it hung on.
    if (WaitsForBody(M) || !M.GetObjCreated()) changed = true;
  } else if (M.GetObjCreated() && M.RestorableBody != M.Body) {
    Comment(Cmp, M, "Alter created trigger...");
    changed = true;
  }
  if (!changed) {
    M.SetBodyEmptied(false);
    // The descriptions are compared even when the master's is empty, so a description found only
    // in the target also counts as a difference.
    if (Gated(Cmp, coDescription) && t != nullptr && M.Description != t->Description) TriggerDescription(Cmp, M);
    return false;
  }
  // Both texts are built with an empty body, so a difference here lies outside the body and the
  // trigger is dropped and created whole.
  if (t != nullptr && t->EmptyCreateText() != M.EmptyCreateText()) {
    // The heading changed, not only the body.
    t->EmitDrop();
    M.EmitCreate();
  } else if (!M.GetObjCreated()) {
    M.EmitCreate();
  } else if (InterBase6OrLater(Cmp)) {
    // A changed trigger may still add no statement here: with the same heading, an equal body and
    // no emptied mark there is nothing to alter, yet the function returns true.
    if (t == nullptr || t->Body != M.Body || M.BodyEmptied) {
      M.BeforeCreate();
      M.AddAlterStatements(odbAlter);
      M.AfterCreate();
    }
  } else {
    if (t != nullptr) t->EmitDrop();
    M.BeforeCreate();
    // The flag was set when this branch was chosen, so the else part runs only if the drop or
    // BeforeCreate has cleared it.
    if (M.GetObjCreated()) {
      M.AddAlterStatements(odbCreate);
    } else {
      if (Cmp.SQLExec != nullptr) Cmp.SQLExec->Add(M.GetCreateSQL(), stTrigger, M.GetObjName(), dboTrigger, odbCreate);
      M.AfterCreate();
    }
  }
  // Clearing the mark makes WaitsForBody false, so a later RestoreEmptiedTriggers does not restore
  // this body a second time.
  M.SetBodyEmptied(false);
  if (Gated(Cmp, coDescription) && !M.Description.empty()) TriggerDescription(Cmp, M);
  return true;
}

}  // namespace

TCompareStepContext MakeCompareStepContext(TObjs* MObj, TObjs* TObj, TCustomSQLExec* SQLExec,
                                           TCmpObjSetType CompareObjects) {
  TCompareStepContext c;
  c.MObj = MObj;
  c.TObj = TObj;
  c.SQLExec = SQLExec;
  c.CompareObjects = CompareObjects;
  // The target decides the server kind, then the master. The option pointers below refer into
  // TObj, so the context must not outlive it.
  c.DatabaseType = TObj != nullptr ? TObj->GetDatabaseType() : MObj != nullptr ? MObj->GetDatabaseType() : dbAbstract;
  c.IBServerOptions = TObj != nullptr ? &TObj->IBServerOptions : nullptr;
  c.MSSQLServerOptions = TObj != nullptr ? &TObj->MSSQLServerOptions : nullptr;
  return c;
}

void EmptyExtraViewTriggerBodies(TCompareStepContext& Cmp) {
  if (Cmp.TObj == nullptr) return;
  for (int i = 0; i < Cmp.TObj->Trg.Count(); ++i) {
    TTrgData* t = TriggerAt(Cmp.TObj->Trg, i);
    // Only triggers on views that have no master counterpart are emptied, so pairing must be done
    // before this step.
    if (t->GetRefObj() != nullptr || t->TableObj == nullptr || t->TableObj->GetObjType() != dboView) continue;
    if (rtl::Trim(t->Body) == rtl::Trim(t->EmptyBodyText())) continue;
    // The object itself keeps the empty body, so a second run stops at the test above and adds no
    // statement.
    t->Body = t->EmptyBodyText();
    Comment(Cmp, *t, "Empty trigger body before drop...");
    t->AddAlterStatements(odbEmptyDrop);
  }
}

void DropExtraTriggers(TCompareStepContext& Cmp) {
  if (Cmp.TObj != nullptr) steps::DropExtra(Cmp, Cmp.TObj->Trg, "Drop Trigger...", [](TDbObj&) {});
}

void CreateMissingTriggers(TCompareStepContext& Cmp) {
  if (Cmp.MObj == nullptr) return;
  bool header = false;
  for (int i = 0; i < Cmp.MObj->Trg.Count(); ++i) {
    TTrgData* m = TriggerAt(Cmp.MObj->Trg, i);
    if (m->GetRefObj() != nullptr || m->GetObjCreated()) continue;
    // The heading is written once, before the first trigger created, and the group is closed only
    // if there was one.
    if (!header) Comment(Cmp, *m, "Create trigger...");
    header = true;
    m->EmitCreate();
    if (!m->Description.empty()) TriggerDescription(Cmp, *m);
  }
  if (header) CloseGroup(Cmp);
}

void AlterTriggers(TCompareStepContext& Cmp) {
  if (Cmp.MObj == nullptr) return;
  bool any = false;
  // AlterTrigger stands left of the || on purpose: the other way round, the first changed trigger
  // would short-circuit the calls for all later ones.
  for (int i = 0; i < Cmp.MObj->Trg.Count(); ++i) any = AlterTrigger(Cmp, *TriggerAt(Cmp.MObj->Trg, i), false) || any;
  if (any) CloseGroup(Cmp);
}

void RestoreEmptiedTriggers(TCompareStepContext& Cmp) {
  if (Cmp.MObj == nullptr || Cmp.TObj == nullptr) return;
  const bool compared = Gated(Cmp, coTrigger);
  // Triggers outside the compare set come back as the target had them.
  std::vector<TTrgData*> restored;
  if (!compared) {
    for (int i = 0; i < Cmp.TObj->Trg.Count(); ++i) {
      TTrgData* t = TriggerAt(Cmp.TObj->Trg, i);
      // A trigger dropped along the way is created whole; one that still exists only gets its
      // saved body back. Both are noted in restored so that the master loop below does not restore
      // them again.
      if (!t->GetObjCreated()) {
        Comment(Cmp, *t, "Create trigger again: " + t->GetObjName());
        t->EmitCreate();
        restored.push_back(t);
      } else if (t->HasSavedBody()) {
        Comment(Cmp, *t, "Restore trigger body: " + t->GetObjName());
        t->RestoreOwnBody();
        restored.push_back(t);
      }
    }
  }
  for (int i = 0; i < Cmp.MObj->Trg.Count(); ++i) {
    TTrgData* m = TriggerAt(Cmp.MObj->Trg, i);
    auto* t = dynamic_cast<TTrgData*>(m->GetRefObj());
    if (!compared && t != nullptr) {
      // The master's stub stands in the target: the target's body goes back.
      if (WaitsForBody(*m) && std::find(restored.begin(), restored.end(), t) == restored.end())
        t->AddAlterStatements(odbRestore);
      m->SetBodyEmptied(false);
      continue;
    }
    // Force is needed because the texts may be equal although the script emptied or dropped the
    // trigger. A missing trigger that was never created, with no emptied body, is passed over.
    if (WaitsForBody(*m) || (t != nullptr && !m->GetObjCreated())) AlterTrigger(Cmp, *m, true);
  }
  if (compared) {
    for (int i = 0; i < Cmp.TObj->Trg.Count(); ++i) {
      TTrgData* t = TriggerAt(Cmp.TObj->Trg, i);
      // Paired triggers were handled through their master above, so this leaves extra target
      // triggers that still exist with a saved body.
      if (t->GetRefObj() != nullptr || !t->GetObjCreated() || !t->HasSavedBody()) continue;
      Comment(Cmp, *t, "Restore trigger body: " + t->GetObjName());
      t->RestoreOwnBody();
    }
  }
}

void EmptyExtraViewTriggerBodies(TObjs* MObj, TObjs* TObj, TCustomSQLExec* SQLExec, TCmpObjSetType CompareObjects) {
  TCompareStepContext c = MakeCompareStepContext(MObj, TObj, SQLExec, CompareObjects);
  EmptyExtraViewTriggerBodies(c);
}

void DropExtraTriggers(TObjs* MObj, TObjs* TObj, TCustomSQLExec* SQLExec, TCmpObjSetType CompareObjects) {
  TCompareStepContext c = MakeCompareStepContext(MObj, TObj, SQLExec, CompareObjects);
  DropExtraTriggers(c);
}

void CreateMissingTriggers(TObjs* MObj, TObjs* TObj, TCustomSQLExec* SQLExec, TCmpObjSetType CompareObjects) {
  TCompareStepContext c = MakeCompareStepContext(MObj, TObj, SQLExec, CompareObjects);
  CreateMissingTriggers(c);
}

// Unlike the forms above, this one builds its context from the comparer, so messages can go
// through the comparer's own paths.
void AlterTriggers(TCustomSchemaDiff& Comparer) {
  TCompareStepContext c = MakeCompareStepContext(Comparer);
  AlterTriggers(c);
}

}  // namespace xds
