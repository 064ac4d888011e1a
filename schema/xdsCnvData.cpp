// PostgreSQL conversions (see xdsCnvData.h): their CREATE and DROP texts;
// the compare steps are in xdsComp_Dmn.
#include "schema/xdsCnvData.h"

namespace xds {

std::string TCnvData::GetCreateSQL() const {
  const std::string schema = QuoteName(GetSchemaName()) + ".";
  return std::string("CREATE ") + (IsDefault ? "DEFAULT " : "") + "CONVERSION " + schema + QuoteName(GetObjName()) +
         " FOR " + QuoteLiteral(SourceEncoding, dbPostgreSQL) + " TO " + QuoteLiteral(TargetEncoding, dbPostgreSQL) +
         " FROM " + schema + QuoteName(ConversionFunction);
}

std::string TCnvData::GetDropSQL() const {
  return "DROP CONVERSION " + QuoteName(GetSchemaName()) + "." + QuoteName(GetObjName());
}

}  // namespace xds
