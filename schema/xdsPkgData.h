// TPkgData: a package.
// Declares the class name, kind and list of the collection; its own CREATE,
// ALTER and DROP texts come with the work on this kind.
#pragma once

#include <string>

#include "core/xdsClasses.h"

namespace xds {

class TPkgData : public TDbObj {
 public:
  explicit TPkgData(TCustomObjs* AObjs = nullptr) : TDbObj(AObjs) { FObjType = dboPackage; }
  const char* ClassName() const override { return "TPkgData"; }
  TKindList GetKindList() const override { return klPkg; }

  std::string PackageHeader;  // the header's declarations (what follows its first line)
};

}  // namespace xds
