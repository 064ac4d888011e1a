// MS SQL Server and PostgreSQL rules (see xdsRulData.h): their texts per
// server kind; the compare steps are in xdsComp_Rul.
#include "schema/xdsRulData.h"

namespace xds {

namespace {

// Builds the CREATE and DROP texts of a rule, which is a named condition on MS SQL Server but an
// action tied to a table event on PostgreSQL. EventWord's results end in a space because
// GetCreateSQL appends "TO" directly; an unlisted event adds nothing.
const char* EventWord(std::uint8_t Event) {
  switch (Event) {
    case reSelect: return "SELECT ";
    case reInsert: return "INSERT ";
    case reUpdate: return "UPDATE ";
    case reDelete: return "DELETE ";
    default: return "";
  }
}

}  // namespace

std::string TRulData::GetCreateSQL() const {
  switch (GetDatabaseType()) {
    case dbMSSQL:
      // Without a separate condition, Text is returned unchanged as the whole statement.
      if (RuleText.empty()) return Text;
      return "CREATE RULE " + BracketedName(GetObjName()) + " AS " + RuleText;
    case dbPostgreSQL: {
      const std::string table =
          RuleTableOwner.empty() ? QuoteName(RuleTable) : QuoteName(RuleTableOwner) + "." + QuoteName(RuleTable);
      std::string r = "CREATE RULE " + QuoteName(GetObjName()) + " AS ON " + EventWord(RuleEvent) + "TO " + table +
                      " DO";
      // With RuleKind "INSTEAD" and DoNothing set, the text ends in "DO INSTEAD NOTHING".
      if (!RuleKind.empty()) r += " " + RuleKind;
      if (DoNothing) r += " NOTHING";
      if (!RuleText.empty()) r += "\r\n " + RuleText;
      return r;
    }
    default: return "CREATE RULE " + GetQualifiedName() + " AS " + RuleText;
  }
}

std::string TRulData::GetDropSQL() const {
  if (GetDatabaseType() != dbPostgreSQL) return TDbObj::GetDropSQL();
  const std::string& schema = GetSchemaName();
  // PostgreSQL rule names are unique only per table, so the drop must name the table.
  return "DROP RULE IF EXISTS " + QuoteName(GetObjName()) + " ON " +
         (schema.empty() ? std::string() : QuoteName(schema) + ".") + QuoteName(RuleTable);
}

}  // namespace xds
