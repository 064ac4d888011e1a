// MS SQL Server and ASE default objects and InterBase/Firebird collations
// (see xdsDefData.h, xdsCltData.h): their CREATE and DROP texts.
#include "schema/xdsCltData.h"
#include "schema/xdsDefData.h"

namespace xds {

// Outside MS SQL Server the name goes out without a schema. On MS SQL Server a default D1 in
// schema dbo with the expression 0 becomes CREATE DEFAULT [dbo].[D1] AS 0, and an empty schema
// leaves out the prefix together with its dot.
std::string TDefData::GetCreateSQL() const {
  if (GetDatabaseType() != dbMSSQL) return "CREATE DEFAULT " + QuoteName(GetObjName()) + " AS " + DefaultExpression;
  // Without an expression there is nothing to rebuild the statement from, so the stored text goes
  // out unchanged and gets neither the schema prefix nor bracket quoting.
  if (DefaultExpression.empty()) return Text;
  const std::string schema = GetSchemaName().empty() ? std::string() : BracketedName(GetSchemaName()) + ".";
  return "CREATE DEFAULT " + schema + BracketedName(GetObjName()) + " AS " + DefaultExpression;
}

std::string TDefData::GetDropSQL() const {
  // The base text does for every case except an MS SQL default whose schema is known.
  if (GetDatabaseType() != dbMSSQL || GetSchemaName().empty()) return TDbObj::GetDropSQL();
  return "/* " + CommentSafeText("Drop: " + GetObjName() + " (" + ClassName() + ")") + " */\r\nDROP DEFAULT " +
         BracketedName(GetSchemaName()) + "." + BracketedName(GetObjName());
}

std::string TCltData::GetCreateSQL() const {
  if (GetDatabaseType() != dbInterBase) return std::string();
  std::string r = "CREATE COLLATION " + QuoteName(GetObjName()) + "\r\nFOR " + CollationCharset + "\r\n";
  // A base collation wins over an external one. With neither set, the FROM line is left out.
  if (!BaseCollation.empty())
    r += "FROM " + BaseCollation + "\r\n";
  else if (!ExternalCollation.empty())
    r += "FROM EXTERNAL(" + rtl::QuotedStr(ExternalCollation) + ")\r\n";
  r += PadSpace ? "PAD SPACE\r\n" : "NO PAD\r\n";
  r += CaseSensitive ? "CASE SENSITIVE\r\n" : "CASE INSENSITIVE\r\n";
  r += AccentSensitive ? "ACCENT SENSITIVE\r\n" : "ACCENT INSENSITIVE\r\n";
  if (!SpecificAttributes.empty()) r += rtl::QuotedStr(SpecificAttributes) + "\r\n";
  return r;
}

}  // namespace xds
