// Hands the identifier quoting routine of every dialect to the engine core
// (core/xdsQuoting.h). Runs at load time; callers may run it again safely.
#pragma once

namespace xds {

// Registers the written-form routine of each server kind that has one.
// Idempotent.
void RegisterDialectQuoting();

}  // namespace xds
