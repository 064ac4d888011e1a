// TRulData: a rule: an MS SQL Server rule (a named check expression bound to
// columns and types) or a PostgreSQL rule (a query rewrite on a table).
// Writes CREATE RULE / DROP RULE per server kind; a changed rule is dropped
// and created again (schema/xdsComp_Rul.h).
#pragma once

#include <cstdint>
#include <string>

#include "core/xdsClasses.h"

namespace xds {

// PostgreSQL rule events (TRulData::RuleEvent).
enum TRuleEvent : std::uint8_t { reNone = 0, reInsert = 1, reUpdate = 2, reDelete = 3, reSelect = 5 };

class TRulData : public TDbObj {
 public:
  explicit TRulData(TCustomObjs* AObjs = nullptr) : TDbObj(AObjs) { FObjType = dboRule; }
  const char* ClassName() const override { return "TRulData"; }
  TKindList GetKindList() const override { return klRul; }

  std::string GetCreateSQL() const override;
  // The CREATE text; the executor's schema is left as it is.
  std::string GetCreateStatement() const override { return GetCreateSQL(); }
  // PostgreSQL: DROP RULE IF EXISTS ... ON the table; else the base text.
  std::string GetDropSQL() const override;

  std::string RuleText;        // MS SQL: the expression after AS; PostgreSQL: the command(s) after DO
  std::uint8_t RuleEvent = 0;  // PostgreSQL: TRuleEvent
  std::string RuleTable;       // PostgreSQL: the table the rule is on
  std::string RuleTableOwner;  // PostgreSQL: the schema of that table
  std::string RuleKind;        // PostgreSQL: the word after DO (INSTEAD, ALSO)
  bool DoNothing = false;      // PostgreSQL: DO ... NOTHING
};

}  // namespace xds
