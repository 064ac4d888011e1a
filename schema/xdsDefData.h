// TDefData: a free-standing MS SQL Server or ASE default object (CREATE
// DEFAULT, bound to columns and user types elsewhere). Compared by its
// CREATE text: a changed default is dropped and created again; the compare
// steps are in xdsComp_Def.
#pragma once

#include <string>

#include "core/xdsClasses.h"

namespace xds {

class TDefData : public TDbObj {
 public:
  explicit TDefData(TCustomObjs* AObjs = nullptr) : TDbObj(AObjs) { FObjType = dboDefault; }
  const char* ClassName() const override { return "TDefData"; }
  TKindList GetKindList() const override { return klDef; }

  // MS SQL: CREATE DEFAULT [schema].[name] AS expression (the statement as
  // read when there is no expression); other kinds: CREATE DEFAULT name AS ...
  std::string GetCreateSQL() const override;
  // The CREATE text alone (no schema is announced to the executor).
  std::string GetCreateStatement() const override { return GetCreateSQL(); }
  // The base text; an MS SQL default with a schema is dropped by its schema too.
  std::string GetDropSQL() const override;

  std::string DefaultExpression;
};

}  // namespace xds
