// TPrcData: a stored procedure or function with its parameters. Declares what
// the object walks and the collection use (parameters, the body-emptied mark);
// its CREATE/ALTER/DROP texts, empty body and empty CREATE text come with the
// work on procedures and functions.
#pragma once

#include "core/xdsClasses.h"
#include "schema/xdsFldData.h"

namespace xds {

class TPrcData : public TDbObj {
 public:
  explicit TPrcData(TCustomObjs* AObjs = nullptr) : TDbObj(AObjs) { FObjType = dboProcedure; }
  const char* ClassName() const override { return "TPrcData"; }
  TKindList GetKindList() const override { return klPrc; }

  void GetParts(std::vector<TDbObj*>& Parts) const override {
    for (const rtl::TStringList* l : {&InParams, &OutParams})
      for (int i = 0; i < l->Count(); ++i) Parts.push_back(static_cast<TDbObj*>(l->Objects(i)));
  }
  bool ReturnsTable() const override { return TableResult; }
  // Sets the mark here and on the counterpart.
  void SetBodyEmptied(bool Value) override {
    BodyEmptied = Value;
    if (auto* r = dynamic_cast<TPrcData*>(GetRefObj())) r->BodyEmptied = Value;
  }

  // Appends a parameter (owned by the routine) to InParams or OutParams.
  TFldData* AddParam(std::unique_ptr<TFldData> Fld, bool Output) {
    Fld->TableName = GetObjName();
    Fld->OwnerObject = this;
    TFldData* f = Fld.get();
    (Output ? OutParams : InParams).AddObject(f->GetObjName(), Fld.release());
    return f;
  }
  // Frees the parameters of both lists.
  void ClearParams() {
    InParams.Clear();
    OutParams.Clear();
  }

  bool BodyEmptied = false;
  rtl::TStringList InParams{true};   // parameter name -> owned TFldData
  rtl::TStringList OutParams{true};  // result columns or the return value
  bool TableResult = false;          // MS SQL Server function RETURNS TABLE
  bool IsFunction = false;
  std::string Language;              // external routine language (ASE), PostgreSQL LANGUAGE
};

}  // namespace xds
