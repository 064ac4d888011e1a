// TRulData: a rule.
// Declares the class name, kind and list of the collection; its own CREATE,
// ALTER and DROP texts come with the work on this kind.
#pragma once

#include "core/xdsClasses.h"

namespace xds {

class TRulData : public TDbObj {
 public:
  explicit TRulData(TCustomObjs* AObjs = nullptr) : TDbObj(AObjs) { FObjType = dboRule; }
  const char* ClassName() const override { return "TRulData"; }
  TKindList GetKindList() const override { return klRul; }
};

}  // namespace xds
