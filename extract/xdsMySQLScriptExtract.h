// TMySQLScriptExtract: the script extractor of MySQL and MariaDB. Reads
// scripts with the MySQL parser (TMySQLParser).
//
// Extraction layer, over TCustomScriptExtract (xdsCustomScriptExtract.h).
#pragma once

#include <memory>

#include "extract/xdsCustomScriptExtract.h"

namespace xds {

class TMySQLScriptExtract : public TCustomScriptExtract {
 public:
  // DatabaseType dbMySQL.
  explicit TMySQLScriptExtract(rtl::TComponent* AOwner = nullptr);
  const char* ClassName() const override { return "TMySQLScriptExtract"; }

 protected:
  std::unique_ptr<TCustomParser> CreateParser() override;
};

}  // namespace xds
