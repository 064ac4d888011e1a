// MySQL dialect unit: identifier quoting. The script parser of this dialect
// joins this unit later.
#pragma once

#include <string>
#include <string_view>

namespace xds {

// ---- Keywords and identifier quoting ------------------------------------

// Written form of Name: between backquotes (embedded backquotes doubled) when
// it holds a lower-case letter, a character outside A-Z, a-z, 0-9, "_" and
// "$", or is a reserved word; else, and when empty, as passed.
std::string MySQLQuoteName(std::string_view Name);

}  // namespace xds
