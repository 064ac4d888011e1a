// TUdfData: an external function.
// Declares the class name, kind and list of the collection; its own CREATE,
// ALTER and DROP texts come with the work on this kind.
#pragma once

#include "core/xdsClasses.h"

namespace xds {

class TUdfData : public TDbObj {
 public:
  explicit TUdfData(TCustomObjs* AObjs = nullptr) : TDbObj(AObjs) { FObjType = dboFunction; }
  const char* ClassName() const override { return "TUdfData"; }
  TKindList GetKindList() const override { return klUdf; }
};

}  // namespace xds
