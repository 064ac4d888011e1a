// TExcData: an exception.
// Declares the class name, kind and list of the collection; its own CREATE,
// ALTER and DROP texts come with the work on this kind.
#pragma once

#include "core/xdsClasses.h"

namespace xds {

class TExcData : public TDbObj {
 public:
  explicit TExcData(TCustomObjs* AObjs = nullptr) : TDbObj(AObjs) { FObjType = dboException; }
  const char* ClassName() const override { return "TExcData"; }
  TKindList GetKindList() const override { return klExc; }
};

}  // namespace xds
