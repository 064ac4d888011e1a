// TCltData: a collation.
// Declares the class name, kind and list of the collection; its own CREATE,
// ALTER and DROP texts come with the work on this kind.
#pragma once

#include "core/xdsClasses.h"

namespace xds {

class TCltData : public TDbObj {
 public:
  explicit TCltData(TCustomObjs* AObjs = nullptr) : TDbObj(AObjs) { FObjType = dboCollation; }
  const char* ClassName() const override { return "TCltData"; }
  TKindList GetKindList() const override { return klClt; }
};

}  // namespace xds
