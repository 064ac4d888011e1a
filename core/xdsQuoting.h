// Registration table through which the dialect layer supplies the identifier
// quoting routine of each server kind to the engine core (the core cannot call
// upward). QuoteDbName dispatches through it; until a routine is registered
// for a kind, names of that kind are written unchanged.
#pragma once

#include <string>

#include "core/xdsDBOptions.h"
#include "core/xdsTypes.h"

namespace xds {

// Written form of Name in one dialect: the name as passed, or between the
// dialect's delimiters. Version matters for InterBase/Firebird only.
using TQuoteNameFunc = std::string (*)(const std::string& Name, TIBSQLServerVersionType Version);

void SetDialectQuoteRoutine(TDatabaseType DbType, TQuoteNameFunc Func);
// The registered routine of the kind, or null.
TQuoteNameFunc DialectQuoteRoutine(TDatabaseType DbType);

}  // namespace xds
