// The compare steps of generators and sequences: create the missing ones,
// alter the options of paired ones where the server can (Oracle and
// PostgreSQL sequences, the increment of a Firebird 3 or later generator),
// drop the extra ones.
#pragma once

#include "schema/xdsComp_Tbl.h"

namespace xds {

// The ALTER SEQUENCE statements of one pair (M master, T target) in the
// comparison's dialect.
void AlterSequence(TCompareStepContext& Cmp, TGnrData& M, TGnrData& T);

void CreateMissingGenerators(TCompareStepContext& Cmp);
void AlterGenerators(TCompareStepContext& Cmp);
void DropExtraGenerators(TCompareStepContext& Cmp);

}  // namespace xds
