// TCnvData: a conversion (made through the base constructor: kind dboUnknown).
// Declares the class name, kind and list of the collection; its own CREATE,
// ALTER and DROP texts come with the work on this kind.
#pragma once

#include "core/xdsClasses.h"

namespace xds {

class TCnvData : public TDbObj {
 public:
  explicit TCnvData(TCustomObjs* AObjs = nullptr) : TDbObj(AObjs) { FObjType = dboUnknown; }
  const char* ClassName() const override { return "TCnvData"; }
  TKindList GetKindList() const override { return klCnv; }

  bool IsDefault = false;
  std::string SourceEncoding;
  std::string TargetEncoding;
  std::string ConversionFunction;
};

}  // namespace xds
