// TSchData: a schema (its kind stays dboUnknown).
// Declares the class name, kind and list of the collection; its own CREATE,
// ALTER and DROP texts come with the work on this kind.
#pragma once

#include "core/xdsClasses.h"

namespace xds {

class TSchData : public TDbObj {
 public:
  explicit TSchData(TCustomObjs* AObjs = nullptr) : TDbObj(AObjs) { FObjType = dboUnknown; }
  const char* ClassName() const override { return "TSchData"; }
  TKindList GetKindList() const override { return klSch; }

  std::string SchemaOwner;  // owner written after AUTHORIZATION
};

}  // namespace xds
