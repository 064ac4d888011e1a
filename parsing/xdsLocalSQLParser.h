// Local SQL (Paradox and dBASE tables) dialect unit: keyword table lookup and
// identifier quoting.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace xds {

// Token code of Word (any letter case) in the local-SQL keyword table, else 1.
std::uint8_t LocalSQLFindResWord(std::string_view Word);

// Written form of Name: between double quotes (embedded ones doubled) when it
// is a keyword or holds a character outside A-Z, a-z, 0-9, "_" and "$"; else,
// and when empty, as passed.
std::string LocalSQLQuoteName(std::string_view Name);

}  // namespace xds
