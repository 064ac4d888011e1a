// PostgreSQL dialect unit of the parsing layer: keyword table lookup (the
// generated word list) and identifier quoting.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace xds {

// Token code of Word (any letter case) in the PostgreSQL keyword table, else 1.
std::uint8_t PGSQLFindResWord(std::string_view Word);

// True when Name must be double-quoted: a first character outside "_" and
// a-z, a later one outside "$", 0-9, "_", a-z (so every upper-case letter), or
// a keyword. An empty name never needs quotes.
bool PGSQLNeedsQuotes(std::string_view Name);

// Written form of Name: between double quotes (embedded ones doubled) when
// PGSQLNeedsQuotes holds; else Name as passed.
std::string PGSQLQuoteName(std::string_view Name);

}  // namespace xds
