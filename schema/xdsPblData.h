// TPblData: a publication.
// Declares the class name, kind and list of the collection; its own CREATE,
// ALTER and DROP texts come with the work on this kind.
#pragma once

#include "core/xdsClasses.h"

namespace xds {

class TPblData : public TDbObj {
 public:
  explicit TPblData(TCustomObjs* AObjs = nullptr) : TDbObj(AObjs) { FObjType = dboPublication; }
  const char* ClassName() const override { return "TPblData"; }
  TKindList GetKindList() const override { return klPbl; }
};

}  // namespace xds
