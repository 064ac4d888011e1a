// TTblData: a table with its columns. Declares what the object walks and the
// collection use (the column list, the computed-column switch); its CREATE,
// ALTER and DROP texts and compare steps come with the work on tables.
#pragma once

#include "core/xdsClasses.h"
#include "schema/xdsFldData.h"

namespace xds {

class TTblData : public TDbObj {
 public:
  // The column list ignores case when the table's effective kind is MS SQL Server.
  explicit TTblData(TCustomObjs* AObjs = nullptr) : TDbObj(AObjs) {
    FObjType = dboTable;
    Fields.SetCaseSensitive(GetDatabaseType() != dbMSSQL);
  }
  const char* ClassName() const override { return "TTblData"; }
  TKindList GetKindList() const override { return klTbl; }

  TDbObj* FindField(const std::string& Name) const override {
    int i = Fields.IndexOf(Name);
    return i < 0 ? nullptr : static_cast<TDbObj*>(Fields.Objects(i));
  }
  void GetParts(std::vector<TDbObj*>& Parts) const override {
    for (int i = 0; i < Fields.Count(); ++i) Parts.push_back(static_cast<TDbObj*>(Fields.Objects(i)));
  }
  bool GetSkipComputed() const override { return SkipComputed; }
  void SetSkipComputed(bool Value) override { SkipComputed = Value; }

  // Column i of the table.
  TFldData* Field(int Index) const { return static_cast<TFldData*>(Fields.Objects(Index)); }
  // Appends a column (owned by the table) and makes the table its owner.
  TFldData* AddField(std::unique_ptr<TFldData> Fld) {
    Fld->TableName = GetObjName();
    Fld->OwnerObject = this;
    TFldData* f = Fld.get();
    Fields.AddObject(f->GetObjName(), Fld.release());
    return f;
  }

  bool SkipComputed = false;
  rtl::TStringList Fields{true};  // columns in order, keyed by name, owned
};

}  // namespace xds
