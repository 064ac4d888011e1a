// MS SQL Server (Transact-SQL) dialect unit: keyword table lookup and
// identifier quoting. The script parser of this dialect joins this unit later.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace xds {

// ---- Keywords and identifier quoting ------------------------------------

// Token code of Word (any letter case) in the Transact-SQL keyword table, else 1.
std::uint8_t MSSQLFindResWord(std::string_view Word);

// True when Name must be bracketed: a first character outside "#", "$", A-Z,
// "_", a-z, a later one outside those and 0-9 and "@", a keyword or a reserved
// word. A name beginning with "<" (a template placeholder) and an empty name
// are never bracketed.
bool MSSQLNeedsQuotes(std::string_view Name);

// Written form of Name: "[" Name "]" with every "]" doubled when
// MSSQLNeedsQuotes holds; else Name as passed.
std::string MSSQLQuoteName(std::string_view Name);

}  // namespace xds
