// Compare steps of schemas and SQL Anywhere publications (see xdsComp_Sch.h),
// over the step context.
#include "schema/xdsComp_Sch.h"

#include "schema/xdsKindSteps.h"

namespace xds {

namespace {

using steps::At;

// Goes by the database type of the target collection, since the script runs there. Both
// collections are required, although each step walks just one of them.
bool SchemaTarget(const TCompareStepContext& Cmp) {
  if (Cmp.MObj == nullptr || Cmp.TObj == nullptr) return false;
  const TDatabaseType k = Cmp.TObj->GetDatabaseType();
  return k == dbOracle || k == dbMSSQL || k == dbPostgreSQL || k == dbDB2;
}

// The cast is unchecked: pass only objects from a Sch list.
bool Skipped(TDbObj* O) { return static_cast<TSchData*>(O)->IsBuiltIn(); }

}  // namespace

void CreateMissingSchemas(TCompareStepContext& Cmp) {
  if (!SchemaTarget(Cmp)) return;
  for (int i = 0; i < Cmp.MObj->Sch.Count(); ++i) {
    TDbObj* s = At(Cmp.MObj->Sch, i);
    // A schema that has a counterpart is still created when it is marked not created.
    if (Skipped(s) || (s->GetRefObj() != nullptr && s->GetObjCreated())) continue;
    s->EmitCreate();
    // A new schema's description comes with it, so the next comparison has
    // nothing left to write.
    if (!s->Description.empty()) steps::Describe(Cmp, s);
  }
}

void AlterSchemas(TCompareStepContext& Cmp) {
  if (!SchemaTarget(Cmp)) return;
  for (int i = 0; i < Cmp.MObj->Sch.Count(); ++i) {
    TDbObj* s = At(Cmp.MObj->Sch, i);
    TDbObj* t = s->GetRefObj();
    // Unpaired schemas are left to CreateMissingSchemas, which writes their description along with
    // the CREATE.
    if (t == nullptr || s->Description == t->Description) continue;
    // PostgreSQL gives this schema a comment of its own, so a difference there is not carried
    // over.
    if (Cmp.DatabaseType == dbPostgreSQL && s->GetObjName() == "public") continue;
    steps::Describe(Cmp, s);
  }
}

void DropExtraSchemas(TCompareStepContext& Cmp) {
  if (!SchemaTarget(Cmp)) return;
  for (int i = 0; i < Cmp.TObj->Sch.Count(); ++i) {
    TDbObj* s = At(Cmp.TObj->Sch, i);
    // Built-in schemas stay even when the master lacks them.
    if (Skipped(s) || s->GetRefObj() != nullptr || !s->GetObjCreated()) continue;
    s->EmitDrop();
  }
}

void CreateMissingPublications(TCompareStepContext& Cmp) {
  if (Cmp.MObj == nullptr) return;
  for (int i = 0; i < Cmp.MObj->Pbl.Count(); ++i) {
    TDbObj* p = At(Cmp.MObj->Pbl, i);
    // Reported by AlterPublications, which runs first.
    if (steps::ReachesOther(*p)) continue;
    // Covers a publication the target lacks and a paired one marked not created.
    if (p->GetRefObj() == nullptr || !p->GetObjCreated()) p->EmitCreate();
  }
}

void AlterPublications(TCompareStepContext& Cmp) {
  if (Cmp.MObj == nullptr) return;
  steps::TKeyReach reach;
  for (int i = 0; i < Cmp.MObj->Pbl.Count(); ++i) {
    TDbObj* p = At(Cmp.MObj->Pbl, i);
    TDbObj* t = p->GetRefObj();
    // The pairing is tested first, so that only publications with a counterpart reach
    // UseCounterpart and the text comparison.
    if (t == nullptr || !reach.UseCounterpart(Cmp, *p) || p->GetCreateSQL() == t->GetCreateSQL()) continue;
    // The old publication goes first, because its name must be free for the CREATE.
    t->EmitDrop();
    p->EmitCreate();
  }
}

void DropExtraPublications(TCompareStepContext& Cmp) {
  if (Cmp.TObj == nullptr) return;
  for (int i = 0; i < Cmp.TObj->Pbl.Count(); ++i) {
    TDbObj* p = At(Cmp.TObj->Pbl, i);
    // Only unpaired publications go here; a changed one was already replaced by AlterPublications.
    if (p->GetRefObj() == nullptr && p->GetObjCreated()) p->EmitDrop();
  }
}

}  // namespace xds
