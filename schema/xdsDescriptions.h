// Description (comment) statements of schema objects, per server kind. The
// core asks for them through TDbObj::GetDescriptionSQL, which calls the
// routine registered here; the text follows the object's effective server
// kind and InterBase options, so a master object written for the target
// gets the target's form. Schema layer, registered upward into the core.
#pragma once

#include <string>

#include "core/xdsClasses.h"

namespace xds {

// Installs DescriptionStatement as the core's description routine. Safe to
// call more than once; the comparer and the creation script call it.
void RegisterDescriptionStatements();

// The statement that stores Obj's description on the effective server kind;
// empty where that kind (or that object kind) has none. Does not test the
// compare set: GetDescriptionSQL does that before calling it.
std::string DescriptionStatement(const TDbObj& Obj);

// The InterBase/Firebird description form used for Obj: its mode, except that
// a Firebird 3 or later target, whose system tables are read-only, gets
// COMMENT ON instead of system-table updates.
TUpdateDescriptionType EffectiveDescriptionMode(const TDbObj& Obj);

}  // namespace xds
