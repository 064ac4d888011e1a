// TDmnData: a domain or user type.
// Declares the class name, kind and list of the collection; its own CREATE,
// ALTER and DROP texts come with the work on this kind.
#pragma once

#include "core/xdsClasses.h"

namespace xds {

class TDmnData : public TDbObj {
 public:
  explicit TDmnData(TCustomObjs* AObjs = nullptr) : TDbObj(AObjs) { FObjType = dboDomain; }
  const char* ClassName() const override { return "TDmnData"; }
  TKindList GetKindList() const override { return klDmn; }
};

}  // namespace xds
