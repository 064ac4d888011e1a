// Schema and publication compare steps. The schema steps run for every
// comparison and act for Oracle, MS SQL Server, PostgreSQL and DB2 targets;
// PostgreSQL's "public" and MS SQL Server system schemas are never created
// or dropped. The publication steps (SQL Anywhere) run with the table steps;
// a changed publication is dropped and created again. No section comments.
#pragma once

#include "schema/xdsComp_Tbl.h"

namespace xds {

// Each master schema without counterpart or not created: EmitCreate, with
// its description when the compare set holds descriptions.
void CreateMissingSchemas(TCompareStepContext& Cmp);
// The description of each master schema whose counterpart's differs.
void AlterSchemas(TCompareStepContext& Cmp);
void DropExtraSchemas(TCompareStepContext& Cmp);

void CreateMissingPublications(TCompareStepContext& Cmp);
void AlterPublications(TCompareStepContext& Cmp);
void DropExtraPublications(TCompareStepContext& Cmp);

}  // namespace xds
