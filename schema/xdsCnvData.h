// TCnvData: a PostgreSQL conversion between two encodings (made through the
// base constructor: kind dboUnknown). A changed conversion is dropped and
// created again; the compare steps are in xdsComp_Dmn.
#pragma once

#include "core/xdsClasses.h"

namespace xds {

class TCnvData : public TDbObj {
 public:
  explicit TCnvData(TCustomObjs* AObjs = nullptr) : TDbObj(AObjs) { FObjType = dboUnknown; }
  const char* ClassName() const override { return "TCnvData"; }
  TKindList GetKindList() const override { return klCnv; }

  // CREATE [DEFAULT] CONVERSION schema.name FOR 'source' TO 'target' FROM schema.function
  std::string GetCreateSQL() const override;
  // DROP CONVERSION schema.name
  std::string GetDropSQL() const override;

  bool IsDefault = false;
  std::string SourceEncoding;
  std::string TargetEncoding;
  std::string ConversionFunction;
};

}  // namespace xds
