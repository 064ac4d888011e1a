// The compare steps of MS SQL Server default objects (paired by their keys,
// schema "." name) and of InterBase/Firebird collations (paired by name):
// create the missing ones, drop and create again the changed ones, drop the
// extra ones.
#pragma once

#include "schema/xdsComp_Tbl.h"

namespace xds {

void CreateMissingDefaults(TCompareStepContext& Cmp);
void AlterDefaults(TCompareStepContext& Cmp);
void DropExtraDefaults(TCompareStepContext& Cmp);

void CreateMissingCollations(TCompareStepContext& Cmp);
void AlterCollations(TCompareStepContext& Cmp);
void DropExtraCollations(TCompareStepContext& Cmp);

}  // namespace xds
