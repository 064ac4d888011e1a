// TIBScriptExtract (see xdsIBScriptExtract.h): InterBase/Firebird scripts read
// with TIbExParser in the collection's server version and SQL dialect.
#include "extract/xdsIBScriptExtract.h"

#include "parsing/xdsIBExParser.h"
#include "schema/xdsCompObj.h"

namespace xds {

TIBScriptExtract::TIBScriptExtract(rtl::TComponent* AOwner) : TCustomScriptExtract(AOwner) {
  DatabaseType = dbInterBase;
}

std::unique_ptr<TCustomParser> TIBScriptExtract::CreateParser() {
  if (GetDBStructure() == nullptr) return nullptr;
  return std::make_unique<TIbExParser>(this);
}

void TIBScriptExtract::PrepareParser() {
  auto* p = dynamic_cast<TIbParser*>(GetParser());
  TObjs* objs = Objs();
  if (p == nullptr || objs == nullptr) return;
  p->Objs = objs;
  TIBServerOptions* target = p->GetServerOptions();
  if (target != &objs->IBServerOptions) target->Assign(&objs->IBServerOptions);
  DoLogNextLine("Server Version (user defined): " + IBVersionName(objs->IBServerOptions.SQLServerVersion));
}

}  // namespace xds
