// Operator and operator class compare steps (PostgreSQL targets): missing
// ones created, changed ones dropped and created again, extra ones dropped.
// Objects are paired by their counterparts; no section comments and no
// descriptions.
#pragma once

#include "schema/xdsComp_Tbl.h"

namespace xds {

void CreateMissingOperators(TCompareStepContext& Cmp);
void AlterOperators(TCompareStepContext& Cmp);
void DropExtraOperators(TCompareStepContext& Cmp);
void CreateMissingOperatorClasses(TCompareStepContext& Cmp);
void AlterOperatorClasses(TCompareStepContext& Cmp);
void DropExtraOperatorClasses(TCompareStepContext& Cmp);

}  // namespace xds
