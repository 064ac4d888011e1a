// InterBase/Firebird dialect unit: keyword recognition by server version and
// identifier quoting. The script parser of this dialect joins this unit later.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/xdsDBOptions.h"

namespace xds {

// ---- Keywords and identifier quoting ------------------------------------

// Token code of Word (any letter case) when it is a keyword of Version, else 1.
std::uint8_t IBFindResWord(std::string_view Word, TIBSQLServerVersionType Version);

// True when Name must be written between double quotes in SQL dialect 3 for
// Version: a first character other than A-Z, a later one outside A-Z, 0-9,
// "_" and "$", a keyword of the version or one of its reserved words. An
// empty name never needs quotes. The caller adds the quotes (IBQuoteName).
bool IBNeedsQuotes(std::string_view Name, TIBSQLServerVersionType Version);

// Dialect-3 written form: Name between double quotes, embedded double quotes
// doubled, when IBNeedsQuotes holds; else Name as passed.
std::string IBQuoteName(std::string_view Name, TIBSQLServerVersionType Version);

}  // namespace xds
