// TOprData: an operator.
// Declares the class name, kind and list of the collection; its own CREATE,
// ALTER and DROP texts come with the work on this kind.
#pragma once

#include "core/xdsClasses.h"

namespace xds {

class TOprData : public TDbObj {
 public:
  explicit TOprData(TCustomObjs* AObjs = nullptr) : TDbObj(AObjs) { FObjType = dboOperator; }
  const char* ClassName() const override { return "TOprData"; }
  TKindList GetKindList() const override { return klOpr; }
};

}  // namespace xds
