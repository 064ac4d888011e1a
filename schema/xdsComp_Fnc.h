// The compare steps of external functions: declare the missing ones, drop
// and declare again the changed ones (after neutralising what uses them),
// drop the extra ones.
#pragma once

#include "schema/xdsComp_Tbl.h"

namespace xds {

void CreateMissingUdfs(TCompareStepContext& Cmp);
void AlterUdfs(TCompareStepContext& Cmp);
void DropExtraUdfs(TCompareStepContext& Cmp);

}  // namespace xds
