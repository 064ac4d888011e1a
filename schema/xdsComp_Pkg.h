// Package compare steps (InterBase/Firebird and Oracle targets): extra
// packages dropped, changed packages written again whole (header and body),
// missing packages created. The lists are searched by package name.
#pragma once

#include "schema/xdsComp_Tbl.h"

namespace xds {

void DropExtraPackages(TCompareStepContext& Cmp);
// Each master package whose header or body differs from the target's
// package of its name: the header statement, then the body statement (or
// DROP PACKAGE BODY when the master has no body and the target has one);
// on InterBase/Firebird not the header CreateMissingPackageHeaders wrote as
// the master's.
void AlterPackages(TCompareStepContext& Cmp);
// InterBase/Firebird: the headers of the missing packages, before the
// procedures and views that may call their routines (the server checks a
// body when it is created); their bodies follow with CreateMissingPackages,
// when the procedures, views, generators and exceptions the bodies use
// stand. A changed header that declares a routine the target's lacks or
// declares otherwise comes here too, keeping the target's routines the
// master drops (the target's bodies still call them); AlterPackages writes
// the master's header and the body later.
void CreateMissingPackageHeaders(TCompareStepContext& Cmp);
// The missing packages: header and body (InterBase/Firebird: the body alone).
void CreateMissingPackages(TCompareStepContext& Cmp);

}  // namespace xds
