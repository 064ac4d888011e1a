// Values of the table data comparer: the three-way comparison of two fields
// of the current rows (by kind family), the SQL literal of a field value per
// server kind, the float text, the date-time and number patterns of the
// script options, and the BLOB reference written into scripts.
//
// Extraction layer: used by TCmpTableOptions and TTableDataComparer.
#pragma once

#include <cstdint>
#include <string>

#include "core/xdsDBOptions.h"
#include "core/xdsTypes.h"
#include "platform/db/DB.h"

namespace xds {

// BLOB kinds of the comparer: the platform's (BLOB, memo, graphic, formatted
// memo, Oracle CLOB) and the wide memo that ODBC text columns arrive as.
bool IsDataBlobKind(db::TFieldType Kind);

// Kind families in which fields of different kinds compare by value.
enum TFieldFamily : std::uint8_t {
  ffOther = 0,
  ffString = 1,    // narrow and wide character fields, GUIDs
  ffExact = 2,     // integers, decimals, currency, Boolean (False 0, True 1)
  ffFloat = 3,
  ffDateTime = 4,  // dates, times, date-times (day numbers with fractions)
  ffBinary = 5,    // BLOB kinds and byte strings: compared byte by byte
};
TFieldFamily FieldFamily(db::TFieldType Kind);

// Three-way comparison of the values of M and T (-1, 0, 1). Nulls are equal
// to each other and sort after every value, or before every value when
// NullsFirst is set. Character values are trimmed first with TrimChars.
// Fields of one family compare by value; exact and float numbers compare
// numerically; BLOB values by CompareBlobValues; fields of other families
// by the texts of their values.
int CompareFieldValues(const db::TField& M, const db::TField& T, bool TrimChars, bool NullsFirst);
// Content comparison (null is empty): longer is greater; same length: 0 when
// the bytes are identical, else 1.
int CompareBlobValues(const db::TField& M, const db::TField& T);

// ":h" + Offset + "_" + Length, each as at least 8 upper-case hexadecimal
// digits (more for values of 4 GiB and beyond).
std::string FormatBlobRef(std::uint64_t Offset, std::uint64_t Length);

// Float text of X for a script of the server kind. With Options.FloatFormat
// the number pattern; integral values below 2^53 as integers; with
// Options.LocalSQL up to eleven decimals; else the shortest scientific text
// (15, 16 or 17 significant digits) that reads back as exactly X. NaN and
// infinities are written for PostgreSQL ('NaN', 'Infinity', '-Infinity');
// for every other kind they throw EConvertError.
std::string FloatToSQL(double X, const TScriptOptions& Options, TDatabaseType DbType);

// X formatted with a number pattern ("0", "#", ".", ",", "E+"/"E-" and
// quoted literals); "." is the decimal separator.
std::string FormatFloatPattern(const std::string& Pattern, double X);
// Value formatted with a date-time pattern (yyyy, yy, m, mm, d, dd, h, hh,
// n, nn, s, ss, z, zzz, quoted literals; m and mm after an hour are
// minutes). "/" is written as "." and ":" as ":". With KeepFraction, a
// fraction of seconds that the value has is written after the seconds.
std::string FormatDateTimePattern(const std::string& Pattern, db::TDateTime Value, bool KeepFraction = false);

// True when an InterBase/Firebird server of these options reads TRUE and
// FALSE (Firebird 3 and later, InterBase 7 and later).
bool IBHasBooleanLiterals(const TIBServerOptions& Options);

// The SQL literal of a non-null, non-BLOB field value for a script of the
// server kind (IBBooleans: the InterBase/Firebird target reads TRUE/FALSE).
// Throws EConvertError, naming the field, for a value that cannot be written
// (NaN for a kind without it, a kind without a literal form).
std::string ValueLiteral(const db::TField& Field, TDatabaseType DbType, const TScriptOptions& Options,
                         bool TrimChars, bool IBBooleans);

}  // namespace xds
