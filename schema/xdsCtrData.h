// TCtrData: a primary-key, unique, foreign-key, check or default constraint.
// Declares what the object walks and the collection use (its table, its
// columns); its CREATE and DROP texts and compare steps come with the work on
// constraints. An unnamed constraint is dropped by its SysName.
#pragma once

#include "core/xdsClasses.h"

namespace xds {

class TCtrData : public TDbObj {
 public:
  explicit TCtrData(TCustomObjs* AObjs = nullptr) : TDbObj(AObjs) { FObjType = dboConstraint; }
  const char* ClassName() const override { return "TCtrData"; }
  TKindList GetKindList() const override { return klCtr; }
  std::string GetTableName() const override { return TableName; }

  // 0 primary key, 1 unique, 2 foreign key, 3 check, 5 default, 6 not-null, 7 references
  std::uint8_t ConstraintType = 2;
  std::string TableName;
  std::string RefTableName;
  std::string RefSchemaName;
  rtl::TStringList Fields{true};     // constrained columns
  rtl::TStringList RefFields{true};  // referenced columns
};

}  // namespace xds
