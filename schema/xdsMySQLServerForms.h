// A MySQL script compared with a live MySQL or MariaDB database: the script
// side is given what the server fills in by itself when it runs the script
// (display widths, sizes, names of unnamed constraints, the index of each
// foreign key), and expressions the server rewrites (checks, generated
// columns, defaults, views) take the server's spelling where they mean the
// same, so that the two sides compare as the server holds them.
#pragma once

#include <string>
#include <string_view>

#include "schema/xdsCompObj.h"

namespace xds {

// Before pairing: Script (read from a script) takes what the server would
// hold after running it; Live is the database read from the server.
void CompleteMySQLScriptSide(TObjs& Script, const TObjs& Live);

// After pairing: each expression of Script whose paired object in the live
// database means the same takes the live spelling.
void AdoptMySQLServerSpelling(TObjs& Script);

// The comparable form of an expression: names without their backquotes,
// letter case and spacing outside string literals folded, outer parentheses
// dropped. With View, qualifiers before a column ("t.") and an alias that
// repeats its column ("c AS c"), as the server writes a view, are dropped.
std::string MySQLComparableText(std::string_view Text, bool View = false);

}  // namespace xds
