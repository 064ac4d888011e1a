// Package compare steps (InterBase/Firebird and Oracle targets): extra
// packages dropped, changed packages written again whole (header and body),
// missing packages created. The lists are searched by package name.
#pragma once

#include "schema/xdsComp_Tbl.h"

namespace xds {

void DropExtraPackages(TCompareStepContext& Cmp);
// Each master package whose header or body differs from the target's
// package of its name: the header statement, then the body statement (or
// DROP PACKAGE BODY when the master has no body and the target has one).
void AlterPackages(TCompareStepContext& Cmp);
void CreateMissingPackages(TCompareStepContext& Cmp);

}  // namespace xds
