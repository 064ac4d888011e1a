// The procedure and function compare steps: missing routines created as
// stubs (their bodies follow in the restore pass), changed routines altered
// in a fixed order of sub-steps that first empties what depends on them, the
// bodies emptied by the script restored, and the routines the master lacks
// dropped (after their bodies were emptied, so that they drop in any order).
// Every step takes the comparer's step context (schema/xdsComp_Tbl.h); the
// comparer forms are the ones the compare order calls.
#pragma once

#include "schema/xdsComp_Tbl.h"

namespace xds {

void CreateMissingProcedures(TCompareStepContext& Cmp);
// Four passes: dependants of a changed parameter list emptied; routines
// whose parameter list changes emptied in place; every changed routine
// altered; the bodies the script emptied restored.
void AlterProcedures(TCompareStepContext& Cmp);
// The restore pass of AlterProcedures alone: every master routine marked
// body-emptied gets its body back (MySQL by DROP and CREATE).
void RestoreProcedureBodies(TCompareStepContext& Cmp);
// The descriptions of the routine's parameters (coDescription only).
void AlterParamDescriptions(TCompareStepContext& Cmp, TPrcData& M);
void DropExtraProcedures(TCompareStepContext& Cmp);
void EmptyExtraProcedureBodies(TCompareStepContext& Cmp);
void DropExtraProcedureObjects(TCompareStepContext& Cmp);
// What the script emptied and no step gave back (a kind outside the compare
// set, or emptied after its steps ran): master routines marked body-emptied,
// and target routines the master lacks that stay, with their own body.
void RestoreEmptiedProcedures(TCompareStepContext& Cmp);

void CreateMissingProcedures(TCustomSchemaDiff& Comparer);
void AlterProcedures(TCustomSchemaDiff& Comparer);
void DropExtraProcedures(TCustomSchemaDiff& Comparer);

}  // namespace xds
