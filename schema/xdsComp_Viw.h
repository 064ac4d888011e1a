// The view compare steps: the target's extra views dropped, changed views
// (and those marked for re-creation) dropped and created again, missing
// views created (twice in a comparison: before the constraints and triggers,
// and after them for what the steps in between dropped). The
// four-argument forms take the collections, the executor and the compare
// set; CreateMissingViews takes the comparer.
#pragma once

#include "schema/xdsComp_Tbl.h"

namespace xds {

void DropExtraViews(TCompareStepContext& Cmp);
void AlterViews(TCompareStepContext& Cmp);
void CreateMissingViews(TCompareStepContext& Cmp);
// Views the script dropped with what they use and no step created again:
// the master's when views are compared, else the target's own.
void RestoreDroppedViews(TCompareStepContext& Cmp);

void DropExtraViews(TObjs* MObj, TObjs* TObj, TCustomSQLExec* SQLExec, TCmpObjSetType CompareObjects);
void AlterViews(TObjs* MObj, TObjs* TObj, TCustomSQLExec* SQLExec, TCmpObjSetType CompareObjects);
void CreateMissingViews(TCustomSchemaDiff& Comparer);

}  // namespace xds
