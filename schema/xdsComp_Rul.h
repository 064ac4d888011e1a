// Rule compare steps: MS SQL Server rules (rows 7 and 36 of the compare
// order, and row 25 with rules in the compare set) and PostgreSQL rules (row
// 41, and row 25). The lists are searched by key; a changed rule is dropped
// and created again.
#pragma once

#include "schema/xdsComp_Tbl.h"

namespace xds {

void CreateMissingRules(TCompareStepContext& Cmp);
void AlterRules(TCompareStepContext& Cmp);
void DropExtraRules(TCompareStepContext& Cmp);

}  // namespace xds
