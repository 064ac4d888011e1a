// TMySQLScriptExtract (see xdsMySQLScriptExtract.h): MySQL and MariaDB
// scripts read with TMySQLParser.
#include "extract/xdsMySQLScriptExtract.h"

#include "parsing/xdsMySQLParser.h"

namespace xds {

TMySQLScriptExtract::TMySQLScriptExtract(rtl::TComponent* AOwner) : TCustomScriptExtract(AOwner) {
  DatabaseType = dbMySQL;
}

std::unique_ptr<TCustomParser> TMySQLScriptExtract::CreateParser() {
  if (GetDBStructure() == nullptr) return nullptr;
  return std::make_unique<TMySQLParser>(this);
}

}  // namespace xds
