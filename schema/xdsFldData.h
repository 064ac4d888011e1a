// TFldData: the one typed value of the schema model: a table or view column,
// a routine parameter or result, the type of a domain, a key or index column.
// Declares what the object walks and the collection use (its owner); the type
// fields and its definition texts come with the work on columns and data types.
#pragma once

#include "core/xdsClasses.h"

namespace xds {

class TFldData : public TDbObj {
 public:
  explicit TFldData(TCustomObjs* AObjs = nullptr) : TDbObj(AObjs) { FObjType = dboField; }
  const char* ClassName() const override { return "TFldData"; }
  // Not filed in a kind list: a column belongs to its table, view or routine.
  TKindList GetKindList() const override { return klNone; }
  std::string GetTableName() const override { return TableName; }
  TDbObj* GetOwnerObject() const override { return OwnerObject; }

  std::string TableName;           // owning table, view, procedure, function or domain
  TDbObj* OwnerObject = nullptr;   // the owning object, not owned
  std::uint8_t ParamDirection = 0;  // 0 none, 1 in, 2 out, 3 inout, 4 variadic
};

}  // namespace xds
