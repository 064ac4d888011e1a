// The trigger compare steps: the bodies of the target's extra view triggers
// emptied before anything is dropped, the extra triggers dropped, the missing
// ones created, and the changed ones (and those whose bodies the script
// emptied or that it dropped with what they hung on) altered or created
// again. The four-argument forms take the collections, the executor
// and the compare set; AlterTriggers takes the comparer.
#pragma once

#include "schema/xdsComp_Tbl.h"

namespace xds {

void EmptyExtraViewTriggerBodies(TCompareStepContext& Cmp);
void DropExtraTriggers(TCompareStepContext& Cmp);
void CreateMissingTriggers(TCompareStepContext& Cmp);
void AlterTriggers(TCompareStepContext& Cmp);
// What the script emptied or dropped and no step gave back: master triggers
// marked body-emptied or dropped with what they hung on, and target
// triggers the master lacks that stay (when triggers are not compared).
void RestoreEmptiedTriggers(TCompareStepContext& Cmp);

void EmptyExtraViewTriggerBodies(TObjs* MObj, TObjs* TObj, TCustomSQLExec* SQLExec, TCmpObjSetType CompareObjects);
void DropExtraTriggers(TObjs* MObj, TObjs* TObj, TCustomSQLExec* SQLExec, TCmpObjSetType CompareObjects);
void CreateMissingTriggers(TObjs* MObj, TObjs* TObj, TCustomSQLExec* SQLExec, TCmpObjSetType CompareObjects);
void AlterTriggers(TCustomSchemaDiff& Comparer);

// The step context of the four-argument forms (server kind: the target's).
TCompareStepContext MakeCompareStepContext(TObjs* MObj, TObjs* TObj, TCustomSQLExec* SQLExec,
                                           TCmpObjSetType CompareObjects);

}  // namespace xds
