// Lexical reading of statement text for the statement list and the script
// executor: where the string literals, quoted names and comments of a
// dialect lie, so that line breaks inside a literal keep their bytes, a
// terminator never lands inside a comment, and password literals can be
// masked in what is logged. Not a parser: it knows literals, quoted names
// and comments, and words.
//
// Core layer; rtl only below it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/xdsTypes.h"

namespace xds {

// Splits statement text into lines at the line breaks (CR LF, LF, lone CR)
// that lie outside string literals and quoted names; a break inside one is
// kept in its line as it is. A final line break adds no empty line.
std::vector<std::string> SplitStatementLines(std::string_view Text, TDatabaseType Kind);

// True when the text (trailing blanks aside) ends inside a line comment
// ("--", or "#" for MySQL), so that whatever is appended on the same line
// becomes part of the comment.
bool EndsInLineComment(std::string_view Text, TDatabaseType Kind);

// The text with the value of every password it gives replaced by "*******":
// the literal or word after PASSWORD (also "PASSWORD =") and after
// IDENTIFIED BY [PASSWORD] / IDENTIFIED WITH <plugin> BY|AS, the literal after
// the arguments @passwd and @password and the second argument of
// sp_addlogin and sp_addapprole. Quotes stay.
std::string MaskPasswords(std::string_view Text, TDatabaseType Kind);
// The password values the text gives, as written (inside their quotes).
std::vector<std::string> PasswordValues(std::string_view Text, TDatabaseType Kind);

}  // namespace xds
