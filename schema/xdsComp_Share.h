// Helpers of the compare steps of packages, rules, schemas, publications,
// operators, operator classes, roles and grants: a section comment written
// before the first object of a step and closed after it, and the guard that
// reports two master objects reaching one target object (their keys fold to
// one key of the target's list) instead of merging them silently.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "schema/xdsComp_Tbl.h"

namespace xds::share {

inline TDbObj* At(const rtl::TStringList& L, int I) { return static_cast<TDbObj*>(L.Objects(I)); }

// The section comment Header, added before the first object of a step (Open)
// and closed by a comment holding CR LF when the section was opened.
class TSection {
 public:
  TSection(const TCompareStepContext& Cmp, std::string Header) : FCmp(Cmp), FHeader(std::move(Header)) {}
  TSection(const TSection&) = delete;
  TSection& operator=(const TSection&) = delete;
  ~TSection() {
    if (FOpened && FCmp.SQLExec != nullptr) FCmp.SQLExec->AddComment("\r\n");
  }
  void Open() {
    if (!FOpened && FCmp.SQLExec != nullptr) FCmp.SQLExec->AddComment(FHeader);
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
  if (Cmp.SQLExec != nullptr && Cmp.CompareObjects.Contains(coDescription)) Cmp.SQLExec->AddDescription(Obj);
}

// True when Master's counterpart belongs to another master object (pairing
// links a target object to the last master object that reached it).
inline bool ReachesOther(const TDbObj& Master) {
  const TDbObj* t = Master.GetRefObj();
  return t != nullptr && t->GetRefObj() != nullptr && t->GetRefObj() != &Master;
}

// Two master objects that reach one target object are never merged: the
// second is reported (a comment in the script and a line of the comparer's
// warnings) and left out.
class TKeyReach {
 public:
  explicit TKeyReach(const TCompareStepContext& Cmp) : FCmp(Cmp) {}
  // True when Master may use Target (null: no target object).
  bool Use(TDbObj& Master, TDbObj* Target) {
    if (Target == nullptr) return true;
    for (const auto& [t, m] : FReached)
      if (t == Target && m != &Master) {
        Report(Master, *m, *Target);
        return false;
      }
    FReached.emplace_back(Target, &Master);
    return true;
  }
  // The pairing form: pairing links the target object to the last master
  // object that reached it, so a master object whose counterpart points
  // elsewhere reached an object another one holds.
  bool UseCounterpart(TDbObj& Master) {
    TDbObj* t = Master.GetRefObj();
    if (t == nullptr) return true;
    if (ReachesOther(Master)) {
      Report(Master, *t->GetRefObj(), *t);
      return false;
    }
    return Use(Master, t);
  }

 private:
  void Report(TDbObj& Master, TDbObj& Other, TDbObj& Target) {
    const std::string text = Master.GetCaption() + " and " + Other.GetCaption() + " reach the same key " +
                             Target.GetKeyName() + " of the target: " + Master.GetCaption() + " is left out";
    if (FCmp.SQLExec != nullptr) FCmp.SQLExec->AddComment(Master.MakeComment(text));
    if (FCmp.Comparer != nullptr) FCmp.Comparer->WrnScript.Add(text);
  }

  const TCompareStepContext& FCmp;
  std::vector<std::pair<TDbObj*, TDbObj*>> FReached;  // target, master
};

}  // namespace xds::share
