// TIdxData: an index. Declares what the object walks and the collection use
// (its table, its column names); its CREATE and DROP texts and compare steps
// come with the work on indexes.
#pragma once

#include "core/xdsClasses.h"

namespace xds {

class TIdxData : public TDbObj {
 public:
  explicit TIdxData(TCustomObjs* AObjs = nullptr) : TDbObj(AObjs) { FObjType = dboIndex; }
  const char* ClassName() const override { return "TIdxData"; }
  TKindList GetKindList() const override { return klIdx; }
  std::string GetTableName() const override { return TableName; }

  std::string TableName;          // the indexed table
  bool Unique = false;
  rtl::TStringList Fields{true};  // column names in order; an entry may carry an owned TFldData
  bool Active = true;
};

}  // namespace xds
