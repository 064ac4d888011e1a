// Helpers of the compare steps of packages, rules, schemas, publications,
// operators, operator classes, roles and grants, beside those of
// schema/xdsKindSteps.h: a section comment written before the first object
// of a step and closed after it, and the test for a master object whose
// counterpart another master object holds (steps::TKeyReach reports it).
#pragma once

#include <string>
#include <utility>

#include "schema/xdsKindSteps.h"

namespace xds::share {

inline TDbObj* At(const rtl::TStringList& L, int I) { return static_cast<TDbObj*>(L.Objects(I)); }

// The section comment Header, added before the first object of a step (Open)
// and closed by a comment holding CR LF when the section was opened.
class TSection {
 public:
  TSection(const TCompareStepContext& Cmp, std::string Header) : FCmp(Cmp), FHeader(std::move(Header)) {}
  TSection(const TSection&) = delete;
  TSection& operator=(const TSection&) = delete;
  ~TSection() { steps::CloseSection(FCmp, FOpened); }
  void Open() {
    if (!FOpened) steps::Comment(FCmp, FHeader);
    FOpened = true;
  }
  bool Opened() const { return FOpened; }

 private:
  const TCompareStepContext& FCmp;
  std::string FHeader;
  bool FOpened = false;
};

// The description statement of Obj when the compare set holds descriptions.
inline void Describe(const TCompareStepContext& Cmp, const TDbObj* Obj) {
  if (steps::Described(Cmp)) steps::Description(Cmp, Obj);
}

// True when Master's counterpart belongs to another master object (pairing
// links a target object to the last master object that reached it).
inline bool ReachesOther(const TDbObj& Master) {
  const TDbObj* t = Master.GetRefObj();
  return t != nullptr && t->GetRefObj() != nullptr && t->GetRefObj() != &Master;
}

}  // namespace xds::share
