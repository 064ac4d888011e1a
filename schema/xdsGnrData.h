// TGnrData: a generator or sequence.
// Declares the class name, kind and list of the collection; its own CREATE,
// ALTER and DROP texts come with the work on this kind.
#pragma once

#include "core/xdsClasses.h"

namespace xds {

class TGnrData : public TDbObj {
 public:
  explicit TGnrData(TCustomObjs* AObjs = nullptr) : TDbObj(AObjs) { FObjType = dboGenerator; }
  const char* ClassName() const override { return "TGnrData"; }
  TKindList GetKindList() const override { return klGnr; }
};

}  // namespace xds
