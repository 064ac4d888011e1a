// TViwData: a view of every server kind with its column list and dialect
// options. A view is never altered in place: a changed view is dropped and
// created again; while it is gone what uses it is neutralised (triggers and
// procedures emptied, constraints dropped) and what it uses is created first.
// Views are compared by their CurrentDefinition. The view compare steps are
// in schema/xdsComp_Viw.h.
#pragma once

#include <memory>
#include <string>

#include "core/xdsClasses.h"
#include "schema/xdsFldData.h"

namespace xds {

class TViwData : public TDbObj {
 public:
  explicit TViwData(TCustomObjs* AObjs = nullptr) : TDbObj(AObjs) { FObjType = dboView; }
  ~TViwData() override;
  const char* ClassName() const override { return "TViwData"; }
  TKindList GetKindList() const override { return klViw; }

  TDbObj* FindField(const std::string& Name) const override {
    int i = Columns.IndexOf(Name);
    return i < 0 ? nullptr : static_cast<TDbObj*>(Columns.Objects(i));
  }
  void GetParts(std::vector<TDbObj*>& Parts) const override {
    for (int i = 0; i < Columns.Count(); ++i) Parts.push_back(static_cast<TDbObj*>(Columns.Objects(i)));
  }

  std::string GetCreateSQL() const override;
  std::string GetDropSQL() const override { return "DROP VIEW " + GetQualifiedName(); }
  // The create walk of a view: nothing when it is created; otherwise what it
  // uses first, its CREATE statement, the stubs of the master's triggers on
  // it (restored later by the trigger steps), and the reactivation of the
  // links of the views and domains that use it. The counterpart's
  // CurrentDefinition then holds this view's, and the view is no longer
  // marked for re-creation. An object already in its walk is not entered
  // again, so views that use each other terminate.
  void EmitCreate() override;
  void BeforeCreate() override;
  void AfterCreate() override;
  // Empties the triggers and procedures that use the view, drops the
  // constraints and the triggers on it, then the base handling.
  void BeforeDrop() override;
  // The master's grants on the view are granted again.
  void AfterDrop() override;

  bool GetRecreate() const { return Recreate; }
  // Marks the view for re-creation; the counterpart follows.
  void SetRecreate(bool Value) {
    Recreate = Value;
    if (auto* r = dynamic_cast<TViwData*>(GetRefObj())) r->Recreate = Value;
  }
  // The column list of the CREATE text: "(" CR LF a "," CR LF b ")", empty
  // without columns.
  std::string ColumnListText() const;

  TFldData* Column(int Index) const { return static_cast<TFldData*>(Columns.Objects(Index)); }
  // Appends a column (owned by the view) and makes the view its owner.
  TFldData* AddColumn(std::unique_ptr<TFldData> Fld) {
    Fld->TableName = GetObjName();
    Fld->OwnerObject = this;
    TFldData* f = Fld.get();
    Columns.AddObject(f->GetObjName(), Fld.release());
    return f;
  }

  bool Recreate = false;             // re-create the view even when its text is unchanged
  rtl::TStringList Columns{true};    // column name -> owned TFldData
  std::string ObjectTypeName;        // Oracle object view: OF type
  std::string ObjectIdKind;          // Oracle: the word in place of IDENTIFIER
  rtl::TStringList ObjectIdColumns;  // Oracle WITH OBJECT attributes
  std::string Algorithm;             // MySQL ALGORITHM
  std::string Definer;               // MySQL DEFINER (kept, not written)
  std::string SqlSecurity;           // MySQL SQL SECURITY
  bool WithEncryption = false;       // MS SQL Server view options
  bool SchemaBinding = false;
  bool ViewMetadata = false;

 private:
  bool FInCreate = false;
};

}  // namespace xds
