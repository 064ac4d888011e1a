// TIBScriptExtract: the script extractor of InterBase and Firebird. Reads
// scripts with the dialect's parser (TIbExParser) in the server version and
// SQL dialect the structure's collection is set to.
//
// Extraction layer, over TCustomScriptExtract (xdsCustomScriptExtract.h).
#pragma once

#include <memory>

#include "extract/xdsCustomScriptExtract.h"

namespace xds {

class TIBScriptExtract : public TCustomScriptExtract {
 public:
  // DatabaseType dbInterBase.
  explicit TIBScriptExtract(rtl::TComponent* AOwner = nullptr);
  const char* ClassName() const override { return "TIBScriptExtract"; }

 protected:
  std::unique_ptr<TCustomParser> CreateParser() override;
  // The parser reads with the collection's InterBase settings; logs
  // "Server Version (user defined): " and the version's name.
  void PrepareParser() override;
};

}  // namespace xds
