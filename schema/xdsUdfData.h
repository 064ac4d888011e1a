// TUdfData: an InterBase/Firebird external function: a declaration that
// binds a name to an entry point of a library module, with typed arguments
// and a result. It cannot be altered: a changed one is dropped and declared
// again (the compare steps are in xdsComp_Fnc).
#pragma once

#include <memory>
#include <string>

#include "core/xdsClasses.h"
#include "schema/xdsFldData.h"

namespace xds {

class TUdfData : public TDbObj {
 public:
  explicit TUdfData(TCustomObjs* AObjs = nullptr);
  ~TUdfData() override;
  const char* ClassName() const override { return "TUdfData"; }
  TKindList GetKindList() const override { return klUdf; }

  // DECLARE EXTERNAL FUNCTION, the same for every server kind.
  std::string GetCreateSQL() const override;
  // The base walk, then the views over the tables of the computed columns
  // that use the function, and those columns, are dropped.
  void BeforeDrop() override;
  // The base walk, then the views and computed columns dropped before come back.
  void AfterDrop() override;

  // Appends an argument (owned by the function) and makes the function its owner.
  TFldData* AddArgument(std::unique_ptr<TFldData> Fld);
  TFldData* Argument(int Index) const { return static_cast<TFldData*>(Arguments.Objects(Index)); }

  rtl::TStringList Arguments{true};  // in declaration order; each entry owns its TFldData
  std::unique_ptr<TFldData> ReturnField;
  std::string EntryPoint;
  std::string ModuleName;
  bool FreeIt = false;
};

}  // namespace xds
