// The compare steps of exceptions (paired by the keys of the two exception
// lists; a changed message is altered in place) and of SQL Anywhere events
// (paired by counterpart; a changed event is dropped and created again).
#pragma once

#include "schema/xdsComp_Tbl.h"

namespace xds {

void CreateMissingExceptions(TCompareStepContext& Cmp);
void AlterExceptions(TCompareStepContext& Cmp);
void DropExtraExceptions(TCompareStepContext& Cmp);

void CreateMissingEvents(TCompareStepContext& Cmp);
void AlterEvents(TCompareStepContext& Cmp);
void DropExtraEvents(TCompareStepContext& Cmp);

}  // namespace xds
