// TOprData: a PostgreSQL operator: its symbol (the name), schema, operand
// types and the functions and operators that define it. Keyed by schema,
// symbol and operand types, so operators of one symbol on other types are
// other objects. Writes CREATE and DROP OPERATOR; a changed operator is
// dropped and created again (schema/xdsComp_Opr.h). Nothing in the library
// reads operators: other code fills them.
#pragma once

#include <string>

#include "core/xdsClasses.h"

namespace xds {

class TOprData : public TDbObj {
 public:
  explicit TOprData(TCustomObjs* AObjs = nullptr) : TDbObj(AObjs) { FObjType = dboOperator; }
  const char* ClassName() const override { return "TOprData"; }
  TKindList GetKindList() const override { return klOpr; }

  // SchemaName "." name " " ArgsText, nothing quoted.
  std::string GetKeyName() const override;
  std::string GetCaption() const override { return GetKeyName(); }
  std::string GetCreateSQL() const override;
  std::string GetDropSQL() const override;

  // "(left, right)", NONE for a missing side.
  std::string ArgsText() const;
  // The quoted schema, ".", and the symbol (never quoted).
  std::string QualifiedSymbol() const;

  std::string ProcedureName;  // the function that implements the operator
  std::string LeftArg;        // operand types; empty for a missing side
  std::string RightArg;
  std::string Commutator;
  std::string Negator;
  std::string RestrictProc;   // RESTRICT selectivity function
  std::string JoinProc;       // JOIN selectivity function
  bool Hashes = false;
  bool Merges = false;
  std::string Sort1;
  std::string Sort2;
  std::string LtCmp;
  std::string GtCmp;

};

}  // namespace xds
