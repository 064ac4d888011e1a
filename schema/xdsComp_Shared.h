// What the procedure, trigger and view compare steps add to the helpers of
// every kind (xdsKindSteps.h): comments in the dialect of an object, the
// closing line of a section, the test of the compare set and the drop of the
// extra objects of a list.
#pragma once

#include <string>

#include "schema/xdsKindSteps.h"

namespace xds::steps {

// A comment in the dialect of the object By.
inline void Comment(const TCompareStepContext& Cmp, const TDbObj& By, const std::string& Text) {
  Comment(Cmp, By.MakeComment(Text));
}

// The comment holding a line break that closes a section.
inline void CloseGroup(const TCompareStepContext& Cmp) { CloseSection(Cmp, true); }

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
