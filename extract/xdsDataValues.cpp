// Values of the table data comparer (see xdsDataValues.h): field comparison
// by kind family and the value literals per server kind.
#include "extract/xdsDataValues.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <vector>

#include "platform/rtl/Text.h"

namespace xds {

// Orders two typed field values and writes one as SQL text. CompareFieldValues settles nulls
// first, then uses FieldFamily to pick the exact, float, date-time, byte or character comparison
// that both sides allow, and ends at comparing texts. ValueLiteral goes by the field kind:
// decimals pass through ExactLiteral, floats through FloatToSQL, bytes through BytesLiteral, and
// dates through a pattern or the exact ISO text. The number and date patterns both read their
// quoted literals with SplitPattern. No state is kept between calls, and a value that cannot be
// converted surfaces as EConvertError.
bool IsDataBlobKind(db::TFieldType Kind) { return db::IsBlobKind(Kind) || Kind == db::ftWideMemo; }

// The listed kinds are matched first and only the rest is tested for being a BLOB kind. A kind
// that is neither ends as ffOther and is compared by its text.
TFieldFamily FieldFamily(db::TFieldType Kind) {
  switch (Kind) {
    case db::ftString: case db::ftFixedChar: case db::ftWideString: case db::ftFixedWideChar: case db::ftGuid:
      return ffString;
    case db::ftSmallint: case db::ftInteger: case db::ftWord: case db::ftAutoInc: case db::ftLargeint:
    case db::ftBCD: case db::ftFMTBcd: case db::ftCurrency: case db::ftBoolean:
      return ffExact;
    case db::ftFloat:
      return ffFloat;
    case db::ftDate: case db::ftTime: case db::ftDateTime: case db::ftTimeStamp:
      return ffDateTime;
    case db::ftBytes: case db::ftVarBytes: case db::ftOraBlob: case db::ftTypedBinary:
      return ffBinary;
    default:
      return IsDataBlobKind(Kind) ? ffBinary : ffOther;
  }
}

namespace {

int Sign(int v) { return v < 0 ? -1 : v > 0 ? 1 : 0; }

// Needs only operator<, so it serves bool, double and __int128. Values of which neither is less
// count as equal, which is why CompareFloat sorts out NaN before calling it.
template <class T>
int Cmp(const T& a, const T& b) {
  return a < b ? -1 : b < a ? 1 : 0;
}

// A decimal number as sign, integer digits without leading zeros and
// fraction digits without trailing zeros.
struct Decimal {
  bool Neg = false;
  std::string Int, Frac;
};

// Accepts blanks around an optional sign, digits and one point; an exponent or other character
// gives false. It appends to d, so d must come in fresh, and after false its contents are partial.
// "+007.50" gives Int "7" and Frac "5".
bool ParseDecimal(std::string_view t, Decimal& d) {
  std::string s = rtl::Trim(t);
  size_t i = 0;
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) d.Neg = s[i++] == '-';
  size_t digits = 0;
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i, ++digits) d.Int += s[i];
  if (i < s.size() && s[i] == '.')
    for (++i; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i, ++digits) d.Frac += s[i];
  if (digits == 0 || i != s.size()) return false;
  // With only zeros the search finds nothing and the whole string goes, so "000" becomes empty.
  // CompareMagnitude needs this form to judge by length.
  d.Int.erase(0, d.Int.find_first_not_of('0') == std::string::npos ? d.Int.size() : d.Int.find_first_not_of('0'));
  while (!d.Frac.empty() && d.Frac.back() == '0') d.Frac.pop_back();
  if (d.Int.empty() && d.Frac.empty()) d.Neg = false;  // -0
  return true;
}

bool IsIntBacked(const db::TValue& v) {
  return v.Kind() == db::vkInteger || v.Kind() == db::vkScaled || v.Kind() == db::vkBoolean;
}

Decimal ToDecimal(const db::TValue& v) {
  Decimal d;
  if (!ParseDecimal(v.Kind() == db::vkBoolean ? (v.AsBoolean() ? "1" : "0") : v.AsString(), d))
    throw rtl::EConvertError("'" + v.AsString() + "' is not a valid decimal value");
  return d;
}

// Without leading zeros the longer integer part is the larger number, so 12 beats 9 by length
// alone. Fractions compare from the left as text: "25" is below "3" just as 0.25 is below 0.3.
int CompareMagnitude(const Decimal& a, const Decimal& b) {
  if (a.Int.size() != b.Int.size()) return a.Int.size() < b.Int.size() ? -1 : 1;
  if (int c = Sign(a.Int.compare(b.Int))) return c;
  return Sign(a.Frac.compare(b.Frac));
}

// Different signs decide at once. For two negatives the magnitude result is turned round: -3
// against -2 gives 1 there and -1 here.
int CompareDecimal(const Decimal& a, const Decimal& b) {
  if (a.Neg != b.Neg) return a.Neg ? -1 : 1;
  int c = CompareMagnitude(a, b);
  return a.Neg ? -c : c;
}

int CompareExact(const db::TValue& a, const db::TValue& b) {
  if (IsIntBacked(a) && IsIntBacked(b)) {
    __int128 x = a.Kind() == db::vkBoolean ? (a.AsBoolean() ? 1 : 0) : a.ScaledValue();
    __int128 y = b.Kind() == db::vkBoolean ? (b.AsBoolean() ? 1 : 0) : b.ScaledValue();
    int sa = a.Kind() == db::vkScaled ? a.Scale() : 0, sb = b.Kind() == db::vkScaled ? b.Scale() : 0;
    // Brings both numbers to the larger scale, so at most one of the two loops runs. 1.5 held as
    // 15 with scale 1 becomes 150 and equals 1.50 held as 150 with scale 2.
    for (; sa < sb; ++sa) x *= 10;
    for (; sb < sa; ++sb) y *= 10;
    return Cmp(x, y);
  }
  return CompareDecimal(ToDecimal(a), ToDecimal(b));
}

// NaN equals NaN and sorts after every number.
int CompareFloat(double a, double b) {
  bool na = std::isnan(a), nb = std::isnan(b);
  // Operator< is false whenever NaN takes part, so without this test Cmp would call NaN equal to
  // every number and the order would break.
  if (na || nb) return na == nb ? 0 : na ? 1 : -1;
  return Cmp(a, b);
}

std::string CharText(const db::TField& f, bool trim) {
  std::string s = f.Value().AsBytes();
  return trim ? rtl::Trim(s) : s;
}

// False means that the text is no known Boolean spelling; v is then left unset and the caller must
// not read it. "-1" counts as true because ValueLiteral writes true that way for several server
// kinds.
bool BooleanOf(const db::TField& f, bool& v) {
  if (f.DataType == db::ftBoolean) {
    v = f.AsBoolean();
    return true;
  }
  std::string t = rtl::LowerCase(rtl::Trim(f.Value().AsString()));
  if (t == "1" || t == "t" || t == "true" || t == "-1") v = true;
  else if (t == "0" || t == "f" || t == "false") v = false;
  else return false;
  return true;
}

}  // namespace

int CompareBlobValues(const db::TField& M, const db::TField& T) {
  std::string a = M.IsNull() ? std::string() : M.AsBytes();
  std::string b = T.IsNull() ? std::string() : T.AsBytes();
  if (a.size() != b.size()) return a.size() > b.size() ? 1 : -1;
  // Contents of one length that differ give 1 whichever side is M, so the result tells equal from
  // different but is no sort order.
  return a == b ? 0 : 1;
}

int CompareFieldValues(const db::TField& M, const db::TField& T, bool TrimChars, bool NullsFirst) {
  if (M.IsNull() || T.IsNull()) {
    if (M.IsNull() && T.IsNull()) return 0;
    int nullSide = M.IsNull() ? 1 : -1;  // M null: M after T
    return NullsFirst ? -nullSide : nullSide;
  }
  TFieldFamily fm = FieldFamily(M.DataType), ft = FieldFamily(T.DataType);
  bool numM = fm == ffExact || fm == ffFloat, numT = ft == ffExact || ft == ffFloat;
  // A Boolean against a character field holding a Boolean text ("1", "t",
  // "True"; an ODBC driver may deliver Booleans so): as Booleans.
  if ((M.DataType == db::ftBoolean && ft == ffString) || (T.DataType == db::ftBoolean && fm == ffString)) {
    bool a, b;
    // When either text is no Boolean spelling, control falls through; the families differ then,
    // and the comparison of texts at the end decides.
    if (BooleanOf(M, a) && BooleanOf(T, b)) return Cmp(a, b);
  }
  if (fm == ffExact && ft == ffExact) return CompareExact(M.Value(), T.Value());
  // Two exact values have returned above, so at least one side is a float here. Both are read as
  // doubles, and an exact value with more digits than a double holds is rounded first.
  if (numM && numT) return CompareFloat(M.AsFloat(), T.AsFloat());
  // Exact values of one kind by their microseconds (a day number cannot
  // tell every microsecond apart, nor hold a MySQL time past a day).
  if (fm == ffDateTime && ft == ffDateTime && M.Value().Kind() == T.Value().Kind() &&
      (M.Value().Kind() == db::vkDate || M.Value().Kind() == db::vkTime || M.Value().Kind() == db::vkDateTime))
    return Cmp(M.Value().Micros(), T.Value().Micros());
  // Left for values stored in different kinds, such as a date against a date-time, where the day
  // number is the common measure.
  if (fm == ffDateTime && ft == ffDateTime) return CompareFloat(M.AsDateTime(), T.AsDateTime());
  if (fm == ffBinary && ft == ffBinary) return CompareBlobValues(M, T);
  if ((fm == ffString || fm == ffBinary) && (ft == ffString || ft == ffBinary)) {
    // Character fields against text BLOBs (or byte strings): by content.
    if (fm == ffBinary || ft == ffBinary) {
      // Untrimmed content is compared with its length first. With trimming the raw lengths say
      // nothing, so the trimmed texts are compared below instead.
      if (!TrimChars) return CompareBlobValues(M, T);
    }
    return Sign(CharText(M, TrimChars).compare(CharText(T, TrimChars)));
  }
  // Different families: by the texts of the values.
  return Sign(M.AsString().compare(T.AsString()));
}

std::string FormatBlobRef(std::uint64_t Offset, std::uint64_t Length) {
  return ":h" + rtl::IntToHex(Offset, 8) + "_" + rtl::IntToHex(Length, 8);
}

namespace {

// from_chars takes no leading blank, so the one that ScientificText writes for positive numbers is
// trimmed first. The whole text must be used up and the value must equal x exactly.
bool ReadsBackAs(const std::string& text, double x) {
  std::string t = rtl::Trim(text);
  double v = 0;
  auto r = std::from_chars(t.data(), t.data() + t.size(), v);
  return r.ec == std::errc() && r.ptr == t.data() + t.size() && v == x;
}

// The scientific text with Digits significant digits, shortened: no "+" in
// the exponent, no leading exponent zeros (a zero exponent is dropped with
// its "E" unless KeepExponent), no trailing zeros (or point) of the mantissa.
std::string ScientificText(double x, int Digits, bool KeepExponent) {
  char buf[64];
  // Formats the magnitude only; the sign returns below as a minus or a blank. With 15 digits 0.1
  // prints as 1.00000000000000E-01 and is shortened to " 1E-1".
  std::snprintf(buf, sizeof buf, "%.*E", Digits - 1, std::fabs(x));
  std::string s = buf;
  size_t e = s.find('E');
  std::string mant = s.substr(0, e);
  int exp = std::atoi(s.c_str() + e + 1);
  while (mant.size() > 1 && mant.back() == '0') mant.pop_back();
  if (!mant.empty() && mant.back() == '.') mant.pop_back();
  std::string r = (x < 0 ? "-" : " ") + mant;
  if (exp != 0 || KeepExponent) r += "E" + std::to_string(exp);
  return r;
}

}  // namespace

std::string FloatToSQL(double X, const TScriptOptions& Options, TDatabaseType DbType) {
  if (!std::isfinite(X)) {
    if (DbType == dbPostgreSQL) return std::isnan(X) ? "'NaN'" : X < 0 ? "'-Infinity'" : "'Infinity'";
    throw rtl::EConvertError("the value " + db::FloatToText(X) + " has no SQL form for this server");
  }
  if (!Options.FloatFormat.empty()) return FormatFloatPattern(Options.FloatFormat, X);
  // Below this bound, 2^53, a double holds each integer exactly, and the cast stays within 64
  // bits. FloatFormat was tested before, so it applies to integral values too.
  if (X == std::trunc(X) && std::fabs(X) < 9007199254740992.0) return rtl::IntToStr(static_cast<std::int64_t>(X));
  if (Options.LocalSQL) return FormatFloatPattern("0.###########", X);
  std::string s = ScientificText(X, 15, false);
  if (ReadsBackAs(s, X)) return s;
  s = ScientificText(X, 16, true);
  if (ReadsBackAs(s, X)) return s;
  // Seventeen significant digits identify any finite double, so no read-back test follows. The sum
  // 0.1 + 0.2 gives 3E-1 with 15 digits, fails again with 16, and needs 3.0000000000000004E-1.
  return ScientificText(X, 17, true);
}

namespace {

// Pattern text with its quoted literals as literal pieces.
struct PatternPiece {
  bool Literal;
  std::string Text;
};

// Each unquoted character becomes its own piece, and each quoted stretch one literal piece without
// its quotes. An unclosed quote takes the rest of the pattern, and a doubled quote closes one
// literal and opens the next.
std::vector<PatternPiece> SplitPattern(const std::string& p) {
  std::vector<PatternPiece> r;
  for (size_t i = 0; i < p.size();) {
    if (p[i] == '\'' || p[i] == '"') {
      size_t j = p.find(p[i], i + 1);
      if (j == std::string::npos) j = p.size();
      r.push_back({true, p.substr(i + 1, j - i - 1)});
      i = j + 1;
    } else {
      r.push_back({false, std::string(1, p[i])});
      ++i;
    }
  }
  return r;
}

// Walks from the last digit, so 1234567 becomes 1,234,567. The input must be digits only, without
// sign or point.
std::string GroupThousands(const std::string& digits) {
  std::string r;
  int n = 0;
  for (size_t i = digits.size(); i-- > 0;) {
    if (n > 0 && n % 3 == 0) r.insert(r.begin(), ',');
    r.insert(r.begin(), digits[i]);
    ++n;
  }
  return r;
}

}  // namespace

std::string FormatFloatPattern(const std::string& Pattern, double X) {
  // Only the section before the first semicolon is used, whatever the sign of X. The cut comes
  // before quotes are read, so a quoted semicolon ends the section too.
  std::string p = Pattern.substr(0, Pattern.find(';'));
  std::string prefix, suffix;
  int minInt = 0, minFrac = 0, maxFrac = 0, expDigits = 0;
  bool thousands = false, inFrac = false, expPlus = false, seenDigit = false, useExp = false;
  // Reads the pattern into counts and flags before any digit is made. "0.0##" gives minInt 1,
  // minFrac 1 and maxFrac 3. Text before the first digit place goes to prefix, and later text to
  // suffix, even if it stood between digits.
  for (const PatternPiece& piece : SplitPattern(p)) {
    if (piece.Literal) {
      (seenDigit ? suffix : prefix) += piece.Text;
      continue;
    }
    char c = piece.Text[0];
    if (useExp) {
      if (c == '0') ++expDigits;
      else if (c == '+' || c == '-') expPlus = c == '+';
      else suffix += c;
    } else if (c == '0' || c == '#') {
      seenDigit = true;
      if (inFrac) {
        ++maxFrac;
        if (c == '0') minFrac = maxFrac;
      } else if (c == '0') {
        ++minInt;
      }
    } else if (c == '.') {
      inFrac = true;
      seenDigit = true;
    } else if (c == ',') {
      thousands = true;
    } else if ((c == 'E' || c == 'e') && seenDigit) {
      useExp = true;
    } else {
      (seenDigit ? suffix : prefix) += c;
    }
  }
  bool neg = std::signbit(X) && X != 0;
  double a = std::fabs(X);
  std::string exp;
  if (useExp) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*E", maxFrac, a);
    std::string s = buf;
    size_t e = s.find('E');
    int ev = std::atoi(s.c_str() + e + 1);
    // The mantissa takes the place of the value and is formatted below like a plain number. It is
    // read from the rounded text, so 9.99 with one decimal becomes 1.0 with exponent 1 rather than
    // 10.0 with exponent 0.
    a = std::atof(s.substr(0, e).c_str());
    std::string ed = std::to_string(std::abs(ev));
    while (static_cast<int>(ed.size()) < expDigits) ed.insert(ed.begin(), '0');
    exp = std::string("E") + (ev < 0 ? "-" : expPlus ? "+" : "") + ed;
  }
  char buf[400];
  std::snprintf(buf, sizeof buf, "%.*f", maxFrac, a);
  std::string s = buf;
  size_t dot = s.find('.');
  std::string ip = dot == std::string::npos ? s : s.substr(0, dot);
  std::string fp = dot == std::string::npos ? std::string() : s.substr(dot + 1);
  while (static_cast<int>(fp.size()) > minFrac && fp.back() == '0') fp.pop_back();
  // Drops the zero that %f writes before the point, so that minInt alone decides: 0.5 gives ".5"
  // with "#.##" and "0.5" with "0.##".
  ip.erase(0, ip.find_first_not_of('0') == std::string::npos ? ip.size() : ip.find_first_not_of('0'));
  while (static_cast<int>(ip.size()) < minInt) ip.insert(ip.begin(), '0');
  if (thousands) ip = GroupThousands(ip);
  std::string r = ip;
  if (!fp.empty()) r += "." + fp;
  if (r.empty()) r = "0";
  // A value that rounds to zero loses its minus: -0.001 with "0.00" gives "0.00".
  bool zero = r.find_first_not_of("0.,") == std::string::npos;
  return (neg && !zero ? "-" : "") + prefix + r + exp + suffix;
}

std::string FormatDateTimePattern(const std::string& Pattern, db::TDateTime Value, bool KeepFraction) {
  int y, mo, d, h, mi, s, f;
  db::DecodeDate(Value, y, mo, d);
  db::DecodeTime(Value, h, mi, s, f);
  std::string frac;
  if (KeepFraction) {
    std::string t = db::TimeToText(Value);
    size_t dot = t.find('.');
    if (dot != std::string::npos) frac = t.substr(dot);
  }
  auto two = [](int v) { return rtl::Format("%02d", v); };
  std::string r;
  bool afterHour = false;
  std::vector<PatternPiece> pieces = SplitPattern(Pattern);
  for (size_t i = 0; i < pieces.size();) {
    if (pieces[i].Literal) {
      r += pieces[i++].Text;
      continue;
    }
    // Letters match in either case, and a run of one letter is a single code whose length selects
    // the form. A quoted piece ends the run.
    char c = rtl::LoCase(pieces[i].Text[0]);
    size_t n = 1;
    while (i + n < pieces.size() && !pieces[i + n].Literal && rtl::LoCase(pieces[i + n].Text[0]) == c) ++n;
    switch (c) {
      case 'y': r += n <= 2 ? two(y % 100) : rtl::Format("%04d", y); break;
      case 'm':
        // Separators leave afterHour set, so the mm in "hh:mm" means minutes. That run clears the
        // flag, and in "hh:mm dd/mm" the second mm is the month again.
        if (afterHour) r += n >= 2 ? two(mi) : std::to_string(mi);
        else r += n >= 2 ? two(mo) : std::to_string(mo);
        afterHour = false;
        break;
      case 'd': r += n >= 2 ? two(d) : std::to_string(d); break;
      case 'h': r += n >= 2 ? two(h) : std::to_string(h); afterHour = true; break;
      case 'n': r += n >= 2 ? two(mi) : std::to_string(mi); afterHour = false; break;
      // The fraction, which carries its own point, is written once after the first seconds run and
      // cleared so that a later run does not repeat it.
      case 's': r += (n >= 2 ? two(s) : std::to_string(s)) + frac; frac.clear(); break;
      case 'z': r += n >= 3 ? rtl::Format("%03d", f / 10) : std::to_string(f / 10); frac.clear(); break;
      case '/': r += std::string(n, '.'); break;
      default: r += std::string(n, pieces[i].Text[0]); break;
    }
    i += n;
  }
  return r;
}

bool IBHasBooleanLiterals(const TIBServerOptions& Options) {
  switch (Options.SQLServerVersion) {
    case st_Firebird_30: case st_Firebird_40: case st_InterBase_7x: case st_InterBase_75: case st_InterBase_2020:
      return true;
    default:
      return Options.GetIBDatabaseOptions()->ODSMajorVersion >= 12;
  }
}

namespace {

bool IsoDateKind(TDatabaseType k) {
  return k == dbSybaseASA || k == dbOracle || k == dbMSSQL || k == dbPostgreSQL || k == dbSybaseASE || k == dbMySQL;
}

// The loop variable is unsigned because a plain char may be negative and would then index outside
// digits. Byte 175 gives "AF".
std::string HexText(const std::string& bytes) {
  static const char* digits = "0123456789ABCDEF";
  std::string r;
  r.reserve(bytes.size() * 2);
  for (unsigned char c : bytes) {
    r += digits[c >> 4];
    r += digits[c & 15];
  }
  return r;
}

std::string BytesLiteral(const std::string& bytes, TDatabaseType k) {
  std::string hex = HexText(bytes);
  switch (k) {
    case dbPostgreSQL: return "decode('" + hex + "', 'hex')";
    case dbMSSQL: case dbSybaseASE: case dbSybaseASA: return "0x" + hex;
    case dbOracle: return "hextoraw('" + hex + "')";
    case dbInterBase: return "x'" + hex + "'";
    // A hex number: a BIT column compares equal with it (not with the
    // string X'..'), a byte column takes it as its bytes; no digits need X''.
    case dbMySQL: return hex.empty() ? "X''" : "0x" + hex;
    default: return "X'" + hex + "'";
  }
}

// Goes by how the value is stored, not by the field kind, so decimals never pass through a double
// unless they are stored as one. Text is written unquoted as it came, which is why ParseDecimal
// must first confirm that it is a plain number.
std::string ExactLiteral(const db::TField& f, const TScriptOptions& o, TDatabaseType k) {
  const db::TValue& v = f.Value();
  switch (v.Kind()) {
    case db::vkInteger: return rtl::IntToStr(v.ScaledValue());
    case db::vkScaled: return db::ScaledToText(v.ScaledValue(), v.Scale());
    case db::vkBoolean: return v.AsBoolean() ? "1" : "0";
    case db::vkFloat: return FloatToSQL(v.AsFloat(), o, k);
    default: {
      Decimal d;
      if (!ParseDecimal(v.AsString(), d)) throw rtl::EConvertError("'" + v.AsString() + "' is not a valid decimal value");
      return rtl::Trim(v.AsString());
    }
  }
}

std::string Quoted(const std::string& s) { return rtl::QuotedStr(s); }

// The exact text of a date, time or date-time value in the ISO form the
// servers of IsoDateKind read (a MySQL time may be negative or pass a day,
// fractions keep their microseconds); empty when the value is not exact.
std::string ExactIsoDateTime(const db::TField& F) {
  const db::TValue& v = F.Value();
  switch (v.Kind()) {
    case db::vkDate: return db::DateMicrosToText(v.Micros());
    case db::vkTime: return db::TimeMicrosToText(v.Micros());
    case db::vkDateTime:
      // A date field may hold a date-time value; then only its date is written.
      return F.DataType == db::ftDate ? db::DateMicrosToText(v.Micros()) : db::DateTimeMicrosToText(v.Micros());
    default: return std::string();
  }
}

}  // namespace

std::string ValueLiteral(const db::TField& Field, TDatabaseType DbType, const TScriptOptions& Options,
                         bool TrimChars, bool IBBooleans) {
  try {
    // Empty for server kinds outside IsoDateKind and for values without an exact kind, and the
    // cases below then fall back to a pattern.
    auto exact = [&] { return IsoDateKind(DbType) ? ExactIsoDateTime(Field) : std::string(); };
    switch (Field.DataType) {
      case db::ftString: case db::ftFixedChar: case db::ftWideString: case db::ftFixedWideChar:
        return QuoteLiteral(CharText(Field, TrimChars), DbType);
      case db::ftGuid:
        return QuoteLiteral(Field.AsString(), DbType);
      case db::ftSmallint: case db::ftInteger: case db::ftWord: case db::ftAutoInc: case db::ftLargeint: {
        // A value past the 64-bit range (MySQL's BIGINT UNSIGNED) comes as
        // its digits.
        const std::string digits = rtl::Trim(Field.Value().Kind() == db::vkText ? Field.Value().AsString() : "");
        if (!digits.empty() && digits.find_first_not_of("0123456789") == std::string::npos) return digits;
        return rtl::IntToStr(Field.AsLargeInt());
      }
      case db::ftBoolean: {
        bool b = Field.AsBoolean();
        if (DbType == dbPostgreSQL || (DbType == dbInterBase && IBBooleans)) return b ? "TRUE" : "FALSE";
        if (DbType == dbMySQL) return b ? "1" : "0";
        return b ? "-1" : "0";
      }
      case db::ftFloat:
        return FloatToSQL(Field.AsFloat(), Options, DbType);
      case db::ftBCD: case db::ftFMTBcd: case db::ftCurrency:
        return ExactLiteral(Field, Options, DbType);
      case db::ftDate:
        // A format from the options wins over the exact text for all server kinds. In the last
        // fallback a slash is written as a point, so "dd/mm/yyyy" gives 31.12.2024.
        if (!Options.DateFormat.empty()) return Quoted(FormatDateTimePattern(Options.DateFormat, Field.AsDateTime()));
        if (!exact().empty()) return Quoted(exact());
        return Quoted(FormatDateTimePattern(IsoDateKind(DbType) ? "yyyy-mm-dd" : "dd/mm/yyyy", Field.AsDateTime()));
      case db::ftTime:
        if (!Options.TimeFormat.empty()) return Quoted(FormatDateTimePattern(Options.TimeFormat, Field.AsDateTime()));
        if (!exact().empty()) return Quoted(exact());
        return Quoted(FormatDateTimePattern("hh:mm:ss", Field.AsDateTime(), true));
      case db::ftDateTime: case db::ftTimeStamp:
        if (!Options.DateTimeFormat.empty())
          return Quoted(FormatDateTimePattern(Options.DateTimeFormat, Field.AsDateTime()));
        if (!exact().empty()) return Quoted(exact());
        return Quoted(FormatDateTimePattern(IsoDateKind(DbType) ? "yyyy-mm-dd hh:mm:ss" : "dd/mm/yyyy hh:mm:ss",
                                            Field.AsDateTime(), true));
      case db::ftBytes: case db::ftVarBytes:
        return BytesLiteral(Field.AsBytes(), DbType);
      default:
        throw rtl::EConvertError("values of this field kind have no SQL form");
    }
  } catch (const rtl::EConvertError& e) {
    // Conversion errors are thrown again with the field's name in front; exceptions of other types
    // pass through unchanged.
    throw rtl::EConvertError("Field " + Field.FieldName + ": " + e.what());
  }
}

}  // namespace xds
