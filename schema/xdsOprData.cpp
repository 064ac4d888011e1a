// PostgreSQL operators (see xdsOprData.h): their keys and CREATE and DROP
// texts; the compare steps are in xdsComp_Opr.
#include "schema/xdsOprData.h"

namespace xds {

// The parentheses are written even with both sides empty, since DROP OPERATOR requires the operand
// list; an empty LeftArg with RightArg "int4" gives "(NONE, int4)".
std::string TOprData::ArgsText() const {
  return "(" + (LeftArg.empty() ? std::string("NONE") : LeftArg) + ", " +
         (RightArg.empty() ? std::string("NONE") : RightArg) + ")";
}

std::string TOprData::GetKeyName() const { return GetSchemaName() + "." + GetObjName() + " " + ArgsText(); }

std::string TOprData::QualifiedSymbol() const {
  // PostgreSQL accepts no quotes around an operator symbol, so only the schema goes through
  // QuoteName.
  return (GetSchemaName().empty() ? std::string() : QuoteName(GetSchemaName()) + ".") + GetObjName();
}

std::string TOprData::GetCreateSQL() const {
  std::string r = "CREATE OPERATOR " + QualifiedSymbol() + "(\r\nPROCEDURE = " + QuoteName(ProcedureName);
  // Each clause brings its own leading comma, which works because PROCEDURE is written first
  // without a condition. An empty value leaves out the whole clause.
  auto clause = [&r](const char* Word, const std::string& Value) {
    if (!Value.empty()) r += std::string(",\r\n") + Word + " = " + Value;
  };
  clause("LEFTARG", LeftArg);
  clause("RIGHTARG", RightArg);
  clause("COMMUTATOR", Commutator);
  clause("NEGATOR", Negator);
  clause("RESTRICT", RestrictProc);
  clause("JOIN", JoinProc);
  // HASHES and MERGES are bare words without a value, so they cannot go through clause.
  if (Hashes) r += ",\r\nHASHES";
  if (Merges) r += ",\r\nMERGES";
  clause("SORT1", Sort1);
  clause("SORT2", Sort2);
  clause("LTCMP", LtCmp);
  clause("GTCMP", GtCmp);
  return r + ")";
}

std::string TOprData::GetDropSQL() const { return "DROP OPERATOR " + QualifiedSymbol() + ArgsText(); }

}  // namespace xds
