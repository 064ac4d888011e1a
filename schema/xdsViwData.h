// TViwData: a view with its column list. Declares what the object walks and
// the collection use; its CREATE and DROP texts and compare steps come with the
// work on views.
#pragma once

#include "core/xdsClasses.h"
#include "schema/xdsFldData.h"

namespace xds {

class TViwData : public TDbObj {
 public:
  explicit TViwData(TCustomObjs* AObjs = nullptr) : TDbObj(AObjs) { FObjType = dboView; }
  const char* ClassName() const override { return "TViwData"; }
  TKindList GetKindList() const override { return klViw; }

  TDbObj* FindField(const std::string& Name) const override {
    int i = Columns.IndexOf(Name);
    return i < 0 ? nullptr : static_cast<TDbObj*>(Columns.Objects(i));
  }
  void GetParts(std::vector<TDbObj*>& Parts) const override {
    for (int i = 0; i < Columns.Count(); ++i) Parts.push_back(static_cast<TDbObj*>(Columns.Objects(i)));
  }

  bool GetRecreate() const { return Recreate; }
  // Marks the view for re-creation; the counterpart follows.
  void SetRecreate(bool Value) {
    Recreate = Value;
    if (auto* r = dynamic_cast<TViwData*>(GetRefObj())) r->Recreate = Value;
  }

  TFldData* Column(int Index) const { return static_cast<TFldData*>(Columns.Objects(Index)); }
  // Appends a column (owned by the view) and makes the view its owner.
  TFldData* AddColumn(std::unique_ptr<TFldData> Fld) {
    Fld->TableName = GetObjName();
    Fld->OwnerObject = this;
    TFldData* f = Fld.get();
    Columns.AddObject(f->GetObjName(), Fld.release());
    return f;
  }

  rtl::TStringList Columns{true};  // column name -> owned TFldData
  bool Recreate = false;           // re-create the view even when its text is unchanged
};

}  // namespace xds
