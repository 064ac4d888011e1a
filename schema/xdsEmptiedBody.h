// What procedures and triggers share while the script empties and restores
// their bodies: the body kept from before the emptying, and the object of
// the master collection that is marked for the restore.
#pragma once

#include <string>

#include "core/xdsClasses.h"

namespace xds {

// The body an object had before the script gave it its empty body.
class TSavedBody {
 public:
  // Body becomes EmptyText; the first body replaced is kept. False when Body
  // is EmptyText already (nothing changes).
  bool Empty(rtl::TRareString& Body, const std::string& EmptyText) {
    if (Body == EmptyText) return false;
    if (!FSaved) {
      FBody = Body;
      FSaved = true;
    }
    Body = EmptyText;
    return true;
  }
  // Body gets the kept body back. False when none is kept.
  bool Restore(rtl::TRareString& Body) {
    if (!FSaved) return false;
    Body = FBody;
    FBody.clear();
    FSaved = false;
    return true;
  }
  bool Saved() const { return FSaved; }

 private:
  std::string FBody;
  bool FSaved = false;
};

// The object of the master collection filed in List under Obj's key: Obj
// itself in the master; null when the master has none.
inline TDbObj* MasterObjectOf(TDbObj& Obj, TKindList List) {
  if (Obj.Objs == nullptr) return nullptr;
  TCustomObjs* master = Obj.Objs->GetMasterObjs();
  if (master == nullptr) return nullptr;
  if (master == Obj.Objs) return &Obj;
  int i = 0;
  const rtl::TStringList& l = master->List(List);
  return l.Find(Obj.GetKeyName(), i) ? static_cast<TDbObj*>(l.Objects(i)) : nullptr;
}

}  // namespace xds
