// Helpers shared by the compare steps of every kind (the routines, triggers
// and views add theirs in xdsComp_Shared.h): statements, comments, section
// comments, descriptions and warnings of one step context, list lookups, the
// tests of two master objects reaching one target object and of whether the
// target's system tables may be written.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "schema/xdsComp_Tbl.h"

namespace xds::steps {

inline TDbObj* At(const rtl::TStringList& L, int I) { return static_cast<TDbObj*>(L.Objects(I)); }

// The object of list L filed under Key (or under Obj's key); null when absent.
inline TDbObj* ByKey(const rtl::TStringList& L, const std::string& Key) {
  int i = 0;
  return L.Find(Key, i) ? At(L, i) : nullptr;
}
inline TDbObj* ByKey(const rtl::TStringList& L, const TDbObj& Obj) { return ByKey(L, Obj.GetKeyName()); }

inline TStatement* Add(const TCompareStepContext& Cmp, const std::string& Text, const std::string& Name,
                       TDbObject Kind, TDbOperation Op, TStatType Typ = stStatement) {
  return Cmp.SQLExec != nullptr ? Cmp.SQLExec->Add(Text, Typ, Name, Kind, Op, "", "") : nullptr;
}

inline TStatement* Comment(const TCompareStepContext& Cmp, const std::string& Text) {
  return Cmp.SQLExec != nullptr ? Cmp.SQLExec->AddComment(Text) : nullptr;
}

inline void Description(const TCompareStepContext& Cmp, const TDbObj* Obj) {
  if (Cmp.SQLExec != nullptr) Cmp.SQLExec->AddDescription(Obj);
}

inline bool Described(const TCompareStepContext& Cmp) { return Cmp.CompareObjects.Contains(coDescription); }

// One line of the comparer's warnings list, with the statement it concerns
// (not owned; may be null).
inline void Warning(const TCompareStepContext& Cmp, const std::string& Text, TStatement* St) {
  if (Cmp.Comparer != nullptr) Cmp.Comparer->AddWarning(Text, St);
}

inline TIBSQLServerVersionType IBVersion(const TCompareStepContext& Cmp) {
  return Cmp.IBServerOptions != nullptr ? Cmp.IBServerOptions->SQLServerVersion : st_FireBird_15;
}

inline bool AllowDataTypeConversion(const TCompareStepContext& Cmp) {
  return Cmp.IBServerOptions != nullptr && Cmp.IBServerOptions->GetIBCompareOptions()->AllowDataTypeConversion;
}

// InterBase 4 and 5: no ALTER DOMAIN ... TYPE, SET DEFAULT or ADD CHECK.
inline bool IsOldIBServer(TIBSQLServerVersionType V) { return V == st_InterBase_4x || V == st_InterBase_5x; }

// The system tables may be written: neither the comparison's server version
// nor the target database's is Firebird 3 or later (whose system tables are
// read-only) or InterBase 2020.
inline bool SystemTablesWritable(const TCompareStepContext& Cmp) {
  if (IBVersion(Cmp) >= st_Firebird_30) return false;
  return Cmp.TObj == nullptr || Cmp.TObj->IBServerOptions.SQLServerVersion < st_Firebird_30;
}

// Two master objects that reach one target object (their keys fold to the
// same key of the target's list) are never merged: the second is reported
// in the script and in the warnings list and left out. Call with each master
// object and the target object its key reached, in list order; true when
// the pair may be used.
class TKeyReach {
 public:
  bool Use(const TCompareStepContext& Cmp, TDbObj& Master, TDbObj* Target) {
    if (Target == nullptr) return true;
    for (const auto& [t, m] : FReached)
      if (t == Target && m != &Master) {
        const std::string text = Named(Master) + " and " + Named(*m) + " reach the same key " +
                                 Target->GetKeyName() + " of the target: " + Named(Master) + " is left out";
        Comment(Cmp, Master.MakeComment(text));
        Warning(Cmp, text, nullptr);
        return false;
      }
    FReached.emplace_back(Target, &Master);
    return true;
  }
  // The counterpart form: the pair of Master is used when its counterpart
  // points back at it (pairing filed the last of two objects of one key).
  bool UseCounterpart(const TCompareStepContext& Cmp, TDbObj& Master) {
    TDbObj* t = Master.GetRefObj();
    if (t == nullptr) return true;
    if (t->GetRefObj() != &Master && t->GetRefObj() != nullptr) FReached.emplace_back(t, t->GetRefObj());
    return Use(Cmp, Master, t);
  }

 private:
  // The name, or the caption of an object without one (a grant is known by
  // its text).
  static std::string Named(const TDbObj& O) { return O.GetObjName().empty() ? O.GetCaption() : O.GetObjName(); }
  std::vector<std::pair<TDbObj*, TDbObj*>> FReached;  // target, master
};

// The closing comment of a section.
inline void CloseSection(const TCompareStepContext& Cmp, bool Opened) {
  if (Opened) Comment(Cmp, "\r\n");
}

// The section comment Header, added before the first object of a step (Open:
// as written; Open(By): made a comment in the dialect of the object By) and
// closed by a comment holding CR LF when the section was opened.
class TSection {
 public:
  TSection(const TCompareStepContext& Cmp, std::string Header) : FCmp(Cmp), FHeader(std::move(Header)) {}
  TSection(const TSection&) = delete;
  TSection& operator=(const TSection&) = delete;
  ~TSection() { CloseSection(FCmp, FOpened); }
  void Open() {
    if (!FOpened) Comment(FCmp, FHeader);
    FOpened = true;
  }
  void Open(const TDbObj& By) {
    if (!FOpened) Comment(FCmp, By.MakeComment(FHeader));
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
  if (Described(Cmp)) Description(Cmp, Obj);
}

// True when Master's counterpart belongs to another master object (pairing
// links a target object to the last master object that reached it).
inline bool ReachesOther(const TDbObj& Master) {
  const TDbObj* t = Master.GetRefObj();
  return t != nullptr && t->GetRefObj() != nullptr && t->GetRefObj() != &Master;
}

}  // namespace xds::steps
