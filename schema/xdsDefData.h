// TDefData: a default object.
// Declares the class name, kind and list of the collection; its own CREATE,
// ALTER and DROP texts come with the work on this kind.
#pragma once

#include "core/xdsClasses.h"

namespace xds {

class TDefData : public TDbObj {
 public:
  explicit TDefData(TCustomObjs* AObjs = nullptr) : TDbObj(AObjs) { FObjType = dboDefault; }
  const char* ClassName() const override { return "TDefData"; }
  TKindList GetKindList() const override { return klDef; }
};

}  // namespace xds
