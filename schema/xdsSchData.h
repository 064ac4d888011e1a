// TSchData: a schema (namespace) of Oracle, MS SQL Server, PostgreSQL or
// DB2. Made through the base constructor, so its kind stays dboUnknown; the
// collection files it in its schema list. Writes CREATE and DROP SCHEMA; a
// schema is never altered, only its description (schema/xdsComp_Sch.h).
#pragma once

#include <string>

#include "core/xdsClasses.h"

namespace xds {

class TSchData : public TDbObj {
 public:
  explicit TSchData(TCustomObjs* AObjs = nullptr) : TDbObj(AObjs) { FObjType = dboUnknown; }
  const char* ClassName() const override { return "TSchData"; }
  TKindList GetKindList() const override { return klSch; }

  // CREATE SCHEMA; for MS SQL Server with AUTHORIZATION and the owner when
  // the owner is set and is not the schema's own name.
  std::string GetCreateSQL() const override;
  std::string GetDropSQL() const override;
  // The schemas the schema steps pass over: PostgreSQL's "public" and an MS
  // SQL Server system schema (its name is its system name).
  bool IsBuiltIn() const;

  std::string SchemaOwner;  // owner written after AUTHORIZATION
};

}  // namespace xds
