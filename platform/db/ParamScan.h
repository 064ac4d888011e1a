// Data-set layer: the one scanner of ":name" parameter references in
// SQL text. Every back end uses it, so the parameters a caller sees and the
// markers a driver binds always come from the same scan. It follows the
// literal and comment rules of the statement's dialect, so quoted text and
// comments never hide or invent a reference.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace xds::db {

// Literal and comment rules of a statement's text.
enum TSQLDialect : std::uint8_t {
  // Literals in ' " or `, a doubled quote staying inside; comments -- (to
  // the end of the line) and /* */; "::" becomes ":".
  sdStandard = 0,
  // As standard, and: backslash escapes in ' and " literals (not in `);
  // comments # and "-- " (the dashes followed by a blank or control
  // character); /*! */ is executable text, not a comment.
  sdMySQL = 1,
  // Literals in ' (backslash escapes only in the E'...' form) and ";
  // dollar-quoted bodies ($$...$$, $tag$...$tag$); nested /* */ comments;
  // "::" is a cast: kept as it is, and it ends a name.
  sdPostgreSQL = 2,
};
static_assert(sdPostgreSQL == 2);

// The SQL text with every parameter reference replaced by "?"; Names (when
// given) receives the names in order of appearance. A reference is a colon
// outside literals and comments, not the first character, not doubled,
// followed by a name; the colon must not follow a letter, digit or
// underscore unless everything before it is digits and blanks. A name runs
// up to a blank, a control character or one of
// ! " % & ' ( ) * + , - / ; < = > ? [ \ ] ^ ` | ~ (and ":" in PostgreSQL);
// a quoted name (:"a b") is taken without its quotes. A colon followed by no
// name (": x", ":=") starts no reference.
std::string ScanSQLParams(std::string_view SQL, TSQLDialect Dialect, std::vector<std::string>* Names);

}  // namespace xds::db
