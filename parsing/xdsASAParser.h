// SQL Anywhere dialect unit: keyword table lookup and identifier quoting. The
// script parser of this dialect joins this unit later.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace xds {

// ---- Keywords and identifier quoting ------------------------------------

// Token code of Word (any letter case) in the SQL Anywhere keyword table, else 1.
std::uint8_t ASAFindResWord(std::string_view Word);

// Written form of Name. A keyword or reserved word comes back upper-cased
// between double quotes; a name with a character outside "#", "$", "@", A-Z,
// "_" (0-9 too after the first; letters tested upper-cased) comes back as
// passed between double quotes, embedded double quotes doubled; any other
// name, and an empty one, as passed.
std::string ASAQuoteName(std::string_view Name);

}  // namespace xds
