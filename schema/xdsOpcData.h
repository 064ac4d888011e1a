// TOpcData: an operator class.
// Declares the class name, kind and list of the collection; its own CREATE,
// ALTER and DROP texts come with the work on this kind.
#pragma once

#include "core/xdsClasses.h"

namespace xds {

class TOpcData : public TDbObj {
 public:
  explicit TOpcData(TCustomObjs* AObjs = nullptr) : TDbObj(AObjs) { FObjType = dboOperatorClass; }
  const char* ClassName() const override { return "TOpcData"; }
  TKindList GetKindList() const override { return klOpc; }
};

}  // namespace xds
