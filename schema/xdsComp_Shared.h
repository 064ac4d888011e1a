// What the procedure, trigger and view compare steps write besides their
// objects' own statements: section comments in the dialect of the object,
// the closing line of a section, description statements, and the test of
// the compare set.
#pragma once

#include <string>

#include "schema/xdsComp_Tbl.h"

namespace xds::steps {

inline void Comment(TCompareStepContext& Cmp, const TDbObj& By, const std::string& Text) {
  if (Cmp.SQLExec != nullptr) Cmp.SQLExec->AddComment(By.MakeComment(Text));
}

// The comment holding a line break that closes a section.
inline void CloseGroup(TCompareStepContext& Cmp) {
  if (Cmp.SQLExec != nullptr) Cmp.SQLExec->AddComment("\r\n");
}

inline void Description(TCompareStepContext& Cmp, const TDbObj* Obj) {
  if (Cmp.SQLExec != nullptr) Cmp.SQLExec->AddDescription(Obj);
}

inline bool Gated(const TCompareStepContext& Cmp, TCmpObjType Kind) { return Cmp.CompareObjects.Contains(Kind); }

// The drop-extra shape: every object of the target's List without a
// counterpart that is still created is dropped (its drop walk), Header
// before the first, then AfterDrop (object); a closing line when any was.
template <class TAfter>
void DropExtra(TCompareStepContext& Cmp, const rtl::TStringList& List, const char* Header, TAfter&& AfterDrop) {
  bool header = false;
  for (int i = 0; i < List.Count(); ++i) {
    auto* o = static_cast<TDbObj*>(List.Objects(i));
    if (o->GetRefObj() != nullptr || !o->GetObjCreated()) continue;
    if (!header) Comment(Cmp, *o, Header);
    header = true;
    o->EmitDrop();
    AfterDrop(*o);
  }
  if (header) CloseGroup(Cmp);
}

}  // namespace xds::steps
