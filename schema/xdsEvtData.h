// TEvtData: an event.
// Declares the class name, kind and list of the collection; its own CREATE,
// ALTER and DROP texts come with the work on this kind.
#pragma once

#include "core/xdsClasses.h"

namespace xds {

class TEvtData : public TDbObj {
 public:
  explicit TEvtData(TCustomObjs* AObjs = nullptr) : TDbObj(AObjs) { FObjType = dboEvent; }
  const char* ClassName() const override { return "TEvtData"; }
  TKindList GetKindList() const override { return klEvt; }
};

}  // namespace xds
