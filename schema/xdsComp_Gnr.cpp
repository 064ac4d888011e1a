// Compare steps of generators and sequences (see xdsComp_Gnr.h), over the
// step context.
#include "schema/xdsComp_Gnr.h"

#include "schema/xdsKindSteps.h"

namespace xds {

namespace {

TGnrData* GeneratorAt(TObjs* O, int I) { return static_cast<TGnrData*>(O->Gnr.Objects(I)); }

// An empty increment counts as 1, so a definition that leaves it out and one that says 1 compare
// as equal.
std::string Increment(const TGnrData& G) { return G.IncrementBy.empty() ? std::string("1") : G.IncrementBy; }

// True for just these two server versions on an InterBase-type comparison; other InterBase-type
// versions get no ALTER SEQUENCE from AlterGenerators.
bool FirebirdSequences(const TCompareStepContext& Cmp) {
  const TIBSQLServerVersionType v = steps::IBVersion(Cmp);
  return Cmp.DatabaseType == dbInterBase && (v == st_Firebird_30 || v == st_Firebird_40);
}

}  // namespace

// Each option that differs becomes a statement of its own, so a pair that agrees adds nothing.
void AlterSequence(TCompareStepContext& Cmp, TGnrData& M, TGnrData& T) {
  const std::string lead = "ALTER SEQUENCE " + M.GetQualifiedName();
  auto add = [&](const std::string& Clause) { steps::Add(Cmp, lead + Clause, M.GetObjName(), dboGenerator, odbAlter); };
  if (FirebirdSequences(Cmp)) {
    // Both sides go through Increment: a master without an increment against a target with 5
    // writes INCREMENT BY 1.
    if (Increment(M) != Increment(T)) add(" INCREMENT BY " + Increment(M));
    return;
  }
  // PostgreSQL words: NO CYCLE, CACHE 1 for no cache, no ORDER.
  const bool pg = Cmp.DatabaseType == dbPostgreSQL;
  // An empty master value means nothing to ask for, so the target keeps its own. The raw texts are
  // compared here, so a master 1 against an empty target still writes a statement.
  if (!M.IncrementBy.empty() && M.IncrementBy != T.IncrementBy)
    add((pg ? " INCREMENT BY " : " increment by ") + M.IncrementBy);
  if (!M.GetMaxValue().empty() && M.GetMaxValue() != T.GetMaxValue())
    add((pg ? " MAXVALUE " : " maxvalue ") + M.GetMaxValue());
  if (M.Cycle != T.Cycle) add(pg ? (M.Cycle ? " CYCLE" : " NO CYCLE") : (M.Cycle ? " cycle" : " nocycle"));
  if (M.Order != T.Order && !pg) add(M.Order ? " order" : " noorder");
  // Switching the cache off takes precedence over a cache size, so one pair never gets both
  // clauses.
  if (M.GetNoCache() && !T.GetNoCache())
    add(pg ? " CACHE 1" : " nocache");
  else if (!M.GetCacheValue().empty() && M.GetCacheValue() != T.GetCacheValue())
    add((pg ? " CACHE " : " cache ") + M.GetCacheValue());
}

void CreateMissingGenerators(TCompareStepContext& Cmp) {
  if (Cmp.MObj == nullptr) return;
  bool opened = false;
  for (int i = 0; i < Cmp.MObj->Gnr.Count(); ++i) {
    TGnrData* g = GeneratorAt(Cmp.MObj, i);
    // Skips generators that have a counterpart, and those an earlier step has already created.
    if (g->GetRefObj() != nullptr || g->GetObjCreated()) continue;
    // The heading waits for the first generator really written, so a run with nothing to create
    // leaves no heading.
    if (!opened) {
      if (Cmp.DatabaseType == dbInterBase) steps::Comment(Cmp, "/* Create generator... */");
      if (Cmp.DatabaseType == dbOracle || Cmp.DatabaseType == dbPostgreSQL)
        steps::Comment(Cmp, "/* Create sequence... */");
    }
    opened = true;
    steps::Add(Cmp, g->GetCreateStatement(), g->GetObjName(), dboGenerator, odbCreate);
    // Created now: a later step that needs it does not create it again.
    g->SetObjCreated(true);
    if (steps::Described(Cmp) && !g->Description.empty()) steps::Description(Cmp, g);
  }
  steps::CloseSection(Cmp, opened);
}

void AlterGenerators(TCompareStepContext& Cmp) {
  if (Cmp.MObj == nullptr) return;
  // Where the options cannot be altered, the loop still runs, because descriptions are compared
  // for every pair.
  const bool alters = Cmp.DatabaseType == dbOracle || Cmp.DatabaseType == dbPostgreSQL || FirebirdSequences(Cmp);
  for (int i = 0; i < Cmp.MObj->Gnr.Count(); ++i) {
    TGnrData* m = GeneratorAt(Cmp.MObj, i);
    // Without a counterpart the cast yields null, and the generator is passed over here.
    auto* t = dynamic_cast<TGnrData*>(m->GetRefObj());
    if (t == nullptr) continue;
    if (alters) AlterSequence(Cmp, *m, *t);
    if (steps::Described(Cmp) && m->Description != t->Description) steps::Description(Cmp, m);
  }
}

void DropExtraGenerators(TCompareStepContext& Cmp) {
  if (Cmp.TObj == nullptr) return;
  bool opened = false;
  for (int i = 0; i < Cmp.TObj->Gnr.Count(); ++i) {
    TGnrData* g = GeneratorAt(Cmp.TObj, i);
    // A target generator no longer marked as created is passed over, so it is not dropped twice.
    if (g->GetRefObj() != nullptr || !g->GetObjCreated()) continue;
    if (!opened) {
      if (Cmp.DatabaseType == dbInterBase) steps::Comment(Cmp, "/* Drop generator... */");
      if (Cmp.DatabaseType == dbOracle || Cmp.DatabaseType == dbPostgreSQL)
        steps::Comment(Cmp, "/* Drop sequence... */");
    }
    opened = true;
    g->EmitDrop();
  }
  steps::CloseSection(Cmp, opened);
}

}  // namespace xds
