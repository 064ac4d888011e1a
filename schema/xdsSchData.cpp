// Schemas (see xdsSchData.h): their CREATE and DROP texts; the compare steps
// are in xdsComp_Sch.
#include "schema/xdsSchData.h"

namespace xds {

std::string TSchData::GetCreateSQL() const {
  std::string r = "CREATE SCHEMA " + QuoteName(GetObjName());
  if (GetDatabaseType() == dbMSSQL && !SchemaOwner.empty() && SchemaOwner != GetObjName())
    r += " AUTHORIZATION " + QuoteName(SchemaOwner);
  return r;
}

std::string TSchData::GetDropSQL() const { return "DROP SCHEMA " + QuoteName(GetObjName()); }

bool TSchData::IsBuiltIn() const {
  const TDatabaseType k = GetDatabaseType();
  return (k == dbPostgreSQL && GetObjName() == "public") || (k == dbMSSQL && GetObjName() == SysName);
}

}  // namespace xds
