// Oracle dialect unit of the parsing layer: keyword table lookup (the
// generated word list) and identifier quoting.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace xds {

// Token code of Word (any letter case) in the Oracle keyword table, else 1.
std::uint8_t OracleFindResWord(std::string_view Word);

// Written form of Name: between double quotes (embedded ones doubled) when it
// is a keyword, its first character is not A-Z or a later one is outside "#",
// "$", 0-9, A-Z, "_" (lower-case letters included); else, and when empty, as
// passed.
std::string OracleQuoteName(std::string_view Name);

}  // namespace xds
