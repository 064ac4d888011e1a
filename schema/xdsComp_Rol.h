// Role and grant compare steps: roles, logins and users created (after the
// publications) and dropped (last); grants revoked and granted near the end,
// after every object they may name.
//
// A grant is revoked when the master lacks it or has it with another GRANT
// text; a revoked grant that the master has is granted again in the same
// script. A grant on (or to) an object the script dropped went with that
// object on the server (MySQL keeps it): it is not revoked, and the master's
// grant is granted again. A REVOKE or GRANT that would name no privilege is
// not written.
#pragma once

#include "schema/xdsComp_Tbl.h"

namespace xds {

// Three passes over the master's roles, logins, then users: each one
// without counterpart, or not created, is created (an MS SQL Server user
// with its login and its database access), with its description.
void CreateMissingRoles(TCompareStepContext& Cmp);
// With descriptions in the compare set: the description of each master
// role whose counterpart's differs.
void AlterRoles(TCompareStepContext& Cmp);
// The target's users without counterpart, then (but for MS SQL Server and
// ASE) its logins and roles.
void DropExtraRoles(TCompareStepContext& Cmp);

void DropExtraGrants(TCompareStepContext& Cmp);
void CreateMissingGrants(TCompareStepContext& Cmp);

}  // namespace xds
