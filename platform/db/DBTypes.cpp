// Data-set layer (see DBTypes.h): field kinds, the value type with exact
// date-time microseconds, and date-time numbers.
#include "platform/db/DBTypes.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include "platform/rtl/Text.h"

namespace xds::db {

// Converts dates and times between day numbers, 64-bit microseconds and text, and implements
// TValue, which holds one value tagged with its kind. Calendar work goes through DaysFromCivil and
// CivilFromDays, shifted by kUnixToDelphi. The day-number helpers split values with SplitDateTime
// and so round to 1/10000 s, while the Micros functions for text work in integers. TValue keeps a
// date or time twice, FInt for exact text and equality and FFloat for numeric conversions, so both
// must be set together. The text readers report bad input by returning false; the TValue
// conversions throw EConvertError.
bool IsBlobKind(TFieldType Kind) {
  return Kind == ftBlob || Kind == ftMemo || Kind == ftGraphic || Kind == ftFmtMemo || Kind == ftOraClob;
}

// Memo kinds such as ftMemo and ftOraClob are in this set and in IsBlobKind's, so the two tests do
// not exclude each other.
bool IsTextKind(TFieldType Kind) {
  switch (Kind) {
    case ftString: case ftFixedChar: case ftWideString: case ftFixedWideChar:
    case ftMemo: case ftFmtMemo: case ftWideMemo: case ftOraClob: case ftGuid:
      return true;
    default:
      return false;
  }
}

// Days from 0001-01-01 (proleptic Gregorian) to the given date, civil algorithm.
static std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
  // Years are counted from March, which puts the leap day last; January and February belong to the
  // year before.
  y -= m <= 2;
  // Floor division, so that yoe stays within 0..399 for negative years too: y = -1 gives era -1
  // and yoe 399.
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  // Day of the March-based year: 1 March gives 0 and 1 February gives (153 * 11 + 2) / 5 = 337.
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;  // days since 1970-01-01
}

// Inverse of DaysFromCivil, using the same March-based years and 400-year eras of 146097 days.
static void CivilFromDays(std::int64_t z, int& y, int& m, int& d) {
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  // Takes the leap days out before dividing by 365; without this the last day of an era, 146096,
  // would give year 400 instead of 399.
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  // January and February go back to the following calendar year, undoing the shift in
  // DaysFromCivil.
  y = static_cast<int>(static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2));
}

static const std::int64_t kUnixToDelphi = 25569;  // 1970-01-01 as a day number
static const std::int64_t kTicksPerDay = 864000000;

TDateTime EncodeDate(int Year, int Month, int Day) {
  // The day is checked only against 31, not against the month: 31 April encodes as 1 May.
  // TryTextToDateTime depends on this when it decodes the result to compare days.
  if (Month < 1 || Month > 12 || Day < 1 || Day > 31) throw rtl::EConvertError("Invalid argument to date encode");
  return static_cast<double>(DaysFromCivil(Year, static_cast<unsigned>(Month), static_cast<unsigned>(Day)) +
                             kUnixToDelphi);
}

TDateTime EncodeTime(int Hour, int Minute, int Second, int Fraction10k) {
  if (Hour < 0 || Hour > 23 || Minute < 0 || Minute > 59 || Second < 0 || Second > 59 || Fraction10k < 0 ||
      Fraction10k > 9999)
    throw rtl::EConvertError("Invalid argument to time encode");
  // Counts 1/10000 s since midnight: noon is 432000000, which divided by kTicksPerDay gives 0.5.
  const std::int64_t t = ((Hour * 60LL + Minute) * 60 + Second) * 10000 + Fraction10k;
  return static_cast<double>(t) / static_cast<double>(kTicksPerDay);
}

void SplitDateTime(TDateTime Value, std::int64_t& Days, std::int64_t& Ticks10k) {
  // Floor keeps the time part from being negative: -1.25 is day -2 with 0.75 of a day, 18:00.
  double day = std::floor(Value);
  std::int64_t ticks = std::llround((Value - day) * static_cast<double>(kTicksPerDay));
  Days = static_cast<std::int64_t>(day);
  // Rounding can reach a full day, as for 0.99999999999; the carry makes that day 1 at 00:00
  // instead of 24:00 on day 0.
  if (ticks >= kTicksPerDay) {
    ++Days;
    ticks -= kTicksPerDay;
  }
  Ticks10k = ticks;
}

void DecodeDate(TDateTime Value, int& Year, int& Month, int& Day) {
  std::int64_t days, ticks;
  SplitDateTime(Value, days, ticks);
  CivilFromDays(days - kUnixToDelphi, Year, Month, Day);
}

void DecodeTime(TDateTime Value, int& Hour, int& Minute, int& Second, int& Fraction10k) {
  std::int64_t days, t;
  SplitDateTime(Value, days, t);
  Fraction10k = static_cast<int>(t % 10000);
  t /= 10000;
  Second = static_cast<int>(t % 60);
  t /= 60;
  Minute = static_cast<int>(t % 60);
  Hour = static_cast<int>(t / 60);
}

std::string DateToText(TDateTime Value) {
  int y, m, d;
  DecodeDate(Value, y, m, d);
  return rtl::Format("%04d-%02d-%02d", y, m, d);
}

std::string TimeToText(TDateTime Value) {
  int h, n, s, f;
  DecodeTime(Value, h, n, s, f);
  std::string r = rtl::Format("%02d:%02d:%02d", h, n, s);
  if (f != 0) {
    // Padding to four digits keeps the leading zeros that carry value: 500 becomes "0500", then
    // ".05" once the trailing zeros are gone.
    std::string frac = rtl::Format("%04d", f);
    while (!frac.empty() && frac.back() == '0') frac.pop_back();
    r += "." + frac;
  }
  return r;
}

std::string DateTimeToText(TDateTime Value) { return DateToText(Value) + " " + TimeToText(Value); }

// Takes up to maxDigits digits off the front of s; with fewer than minDigits it returns false and
// leaves s where it was.
static bool ReadNumber(std::string_view& s, int minDigits, int maxDigits, int& out) {
  int n = 0;
  out = 0;
  while (n < maxDigits && n < static_cast<int>(s.size()) && s[static_cast<size_t>(n)] >= '0' &&
         s[static_cast<size_t>(n)] <= '9') {
    out = out * 10 + (s[static_cast<size_t>(n)] - '0');
    ++n;
  }
  if (n < minDigits) return false;
  s.remove_prefix(static_cast<size_t>(n));
  return true;
}

static bool ReadTime(std::string_view s, TDateTime& Value) {
  int h, n, sec = 0, frac = 0;
  if (!ReadNumber(s, 1, 2, h) || s.empty() || s[0] != ':') return false;
  s.remove_prefix(1);
  if (!ReadNumber(s, 2, 2, n)) return false;
  if (!s.empty() && s[0] == ':') {
    s.remove_prefix(1);
    if (!ReadNumber(s, 2, 2, sec)) return false;
    if (!s.empty() && s[0] == '.') {
      s.remove_prefix(1);
      int digits = 0;
      while (!s.empty() && s[0] >= '0' && s[0] <= '9') {
        // Digits past the fourth are read but dropped, not rounded: ".12345" gives 1234.
        if (digits < 4) frac = frac * 10 + (s[0] - '0');
        ++digits;
        s.remove_prefix(1);
      }
      if (digits == 0) return false;
      // Scales a short fraction up to 1/10000 s: ".5" gives 5000.
      for (int i = digits; i < 4; ++i) frac *= 10;
    }
  }
  if (!s.empty() || h > 23 || n > 59 || sec > 59) return false;
  Value = EncodeTime(h, n, sec, frac);
  return true;
}

bool TryTextToDateTime(std::string_view Text, TDateTime& Value) {
  std::string t = rtl::Trim(Text);
  std::string_view s = t;
  // Text without a hyphen can only be a time, and its value is then a bare fraction on day 0.
  if (s.find('-') == std::string_view::npos) return ReadTime(s, Value);
  int y, m, d;
  if (!ReadNumber(s, 4, 4, y) || s.empty() || s[0] != '-') return false;
  s.remove_prefix(1);
  if (!ReadNumber(s, 1, 2, m) || s.empty() || s[0] != '-') return false;
  s.remove_prefix(1);
  if (!ReadNumber(s, 1, 2, d) || m < 1 || m > 12 || d < 1 || d > 31) return false;
  TDateTime date = EncodeDate(y, m, d);
  int y2, m2, d2;
  // A day the month lacks spills into the next one, so 2023-02-30 comes back as 2 March and the
  // days differ.
  DecodeDate(date, y2, m2, d2);
  if (d2 != d) return false;  // 31 of a 30-day month
  if (s.empty()) {
    Value = date;
    return true;
  }
  if (s[0] != ' ' && s[0] != 'T') return false;
  s.remove_prefix(1);
  TDateTime time;
  if (!ReadTime(s, time)) return false;
  Value = date + time;
  return true;
}

// ---------------------------------------------------------------- exact dates and times

std::int64_t MicrosOfDateTime(TDateTime Value) {
  // Written as a negated range so that NaN fails too. The limit keeps the product in range: 1e8
  // days are 8.64e18 microseconds, below the 64-bit maximum of about 9.22e18.
  if (!(Value > -1e8 && Value < 1e8)) throw rtl::EConvertError("Invalid date and time value");
  std::int64_t days, ticks;
  SplitDateTime(Value, days, ticks);
  return days * kMicrosPerDay + ticks * 100;
}

// Day and microseconds of the day (floor division).
static void SplitMicros(std::int64_t Micros, std::int64_t& Days, std::int64_t& Rest) {
  Days = Micros / kMicrosPerDay;
  Rest = Micros % kMicrosPerDay;
  // The remainder takes the sign of Micros, so -1 first gives day 0 and rest -1, corrected here to
  // day -1 and rest 86399999999.
  if (Rest < 0) {
    Rest += kMicrosPerDay;
    --Days;
  }
}

static TDateTime DayNumberOfMicros(std::int64_t Micros) {
  std::int64_t days, rest;
  SplitMicros(Micros, days, rest);
  return static_cast<double>(days) + static_cast<double>(rest) / static_cast<double>(kMicrosPerDay);
}

// Writes V in at least Width decimal digits at P and returns the end (no
// printf: these texts are made for every row of a result).
static char* PutDigits(char* P, std::uint64_t V, int Width) {
  char buf[24];
  int n = 0;
  // Digits come out lowest first and are copied back in reverse; the loop runs at least once, so
  // zero still yields a digit.
  do {
    buf[n++] = static_cast<char>('0' + V % 10);
    V /= 10;
  } while (V != 0);
  for (; n < Width; ++n) buf[n] = '0';
  while (n > 0) *P++ = buf[--n];
  return P;
}

// "yyyy-mm-dd" of the day; BC gets whether the year is before 1.
static char* PutDay(char* P, std::int64_t Days, bool& BC) {
  int y, m, d;
  CivilFromDays(Days - kUnixToDelphi, y, m, d);
  BC = y <= 0;
  // Year 0 is written as 1 and year -43 as 44; the caller adds " BC" through PutEra, after the
  // clock if there is one.
  P = PutDigits(P, static_cast<std::uint64_t>(BC ? 1 - y : y), 4);
  *P++ = '-';
  P = PutDigits(P, static_cast<std::uint64_t>(m), 2);
  *P++ = '-';
  return PutDigits(P, static_cast<std::uint64_t>(d), 2);
}

static char* PutClock(char* P, std::int64_t Micros) {
  bool neg = Micros < 0;
  // Negating as unsigned also handles the smallest 64-bit value, which has no positive signed
  // counterpart.
  std::uint64_t a = neg ? 0 - static_cast<std::uint64_t>(Micros) : static_cast<std::uint64_t>(Micros);
  std::uint64_t frac = a % 1000000, secs = a / 1000000;
  if (neg) *P++ = '-';
  // Hours are not reduced to a day, so an interval of 90000 seconds reads "25:00:00".
  P = PutDigits(P, secs / 3600, 2);
  *P++ = ':';
  P = PutDigits(P, secs / 60 % 60, 2);
  *P++ = ':';
  P = PutDigits(P, secs % 60, 2);
  if (frac != 0) {
    int width = 6;
    // Each removed zero narrows the field as well, which keeps leading zeros: 50000 becomes 5 with
    // width 2, written ".05".
    while (frac % 10 == 0) {
      frac /= 10;
      --width;
    }
    *P++ = '.';
    P = PutDigits(P, frac, width);
  }
  return P;
}

static char* PutEra(char* P, bool BC) {
  if (BC) {
    std::memcpy(P, " BC", 3);
    P += 3;
  }
  return P;
}

std::string DateMicrosToText(std::int64_t Micros) {
  std::int64_t days, rest;
  SplitMicros(Micros, days, rest);
  bool bc;
  char buf[48];
  char* e = PutDay(buf, days, bc);
  return std::string(buf, PutEra(e, bc));
}

std::string TimeMicrosToText(std::int64_t Micros) {
  char buf[48];
  return std::string(buf, PutClock(buf, Micros));
}

std::string DateTimeMicrosToText(std::int64_t Micros) {
  std::int64_t days, rest;
  SplitMicros(Micros, days, rest);
  bool bc;
  char buf[64];
  char* e = PutDay(buf, days, bc);
  *e++ = ' ';
  // The rest from SplitMicros lies within one day and is not negative, so PutClock writes no minus
  // sign here.
  e = PutClock(e, rest);
  return std::string(buf, PutEra(e, bc));
}

namespace {

// A cursor over a text for the readers below.
struct TextReader {
  std::string_view S;
  size_t I = 0;
  bool Eat(char c) {
    if (I < S.size() && S[I] == c) {
      ++I;
      return true;
    }
    return false;
  }
  // The cursor moves even when too few digits are found, so a caller has to give up after false
  // rather than try another form at the same place.
  bool Digits(int MinCount, int MaxCount, std::int64_t& Out, int* Count = nullptr) {
    int n = 0;
    Out = 0;
    while (n < MaxCount && I < S.size() && S[I] >= '0' && S[I] <= '9') {
      Out = Out * 10 + (S[I++] - '0');
      ++n;
    }
    if (Count) *Count = n;
    return n >= MinCount;
  }
  bool End() const { return I == S.size(); }
  // " BC" at the end.
  bool EatEra() {
    // Matches only when " BC" is all that remains, so anything after the era is left for the End
    // test to refuse.
    if (S.substr(I) == " BC") {
      I = S.size();
      return true;
    }
    return false;
  }
};

const std::int64_t kMaxYear = 270000;

bool ReadDay(TextReader& R, std::int64_t& Days) {
  std::int64_t y, m, d;
  if (!R.Digits(4, 6, y) || !R.Eat('-') || !R.Digits(2, 2, m) || !R.Eat('-') || !R.Digits(2, 2, d)) return false;
  if (m < 1 || m > 12 || d < 1 || d > 31 || y < 1 || y > kMaxYear) return false;
  // The era comes at the very end (after a time when there is one).
  size_t era = R.S.size() >= 3 ? R.S.size() - 3 : 0;
  // Only looks ahead; the caller still consumes the era with EatEra. The year must be converted
  // before the leap test: "0001-02-29 BC" is year 0, a leap year, and is accepted.
  if (R.S.substr(era) == " BC") y = 1 - y;
  static const int kMonthDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  if (d > kMonthDays[m - 1] || (m == 2 && d == 29 && !leap)) return false;  // 31 of a 30-day month
  Days = DaysFromCivil(y, static_cast<unsigned>(m), static_cast<unsigned>(d)) + kUnixToDelphi;
  return true;
}

// [h]h:mm[:ss[.f]] with up to MaxHourDigits hour digits; Micros unsigned.
bool ReadClock(TextReader& R, int MaxHourDigits, std::int64_t& Micros) {
  std::int64_t h, mi, sec = 0, frac = 0;
  if (!R.Digits(1, MaxHourDigits, h) || !R.Eat(':') || !R.Digits(2, 2, mi) || mi > 59) return false;
  if (R.Eat(':')) {
    if (!R.Digits(2, 2, sec) || sec > 59) return false;
    if (R.Eat('.')) {
      int n = 0;
      std::int64_t digits;
      if (!R.Digits(1, 9, digits, &n)) return false;
      // Brings up to nine digits down to six without losing anything: "123456000" becomes 123456,
      // while "1234567" is refused.
      for (; n > 6; --n) {
        if (digits % 10 != 0) return false;  // finer than a microsecond
        digits /= 10;
      }
      // Shorter fractions are scaled up to microseconds: "5" becomes 500000.
      for (; n < 6; ++n) digits *= 10;
      frac = digits;
    }
  }
  Micros = ((h * 60 + mi) * 60 + sec) * 1000000 + frac;
  return true;
}

}  // namespace

bool TextToDateMicros(std::string_view Text, std::int64_t& Micros) {
  TextReader r{Text};
  std::int64_t days;
  if (!ReadDay(r, days)) return false;
  r.EatEra();
  if (!r.End()) return false;
  Micros = days * kMicrosPerDay;
  return true;
}

bool TextToTimeMicros(std::string_view Text, std::int64_t& Micros) {
  TextReader r{Text};
  bool neg = r.Eat('-');
  std::int64_t t;
  // Nine hour digits allow long intervals and still fit: 999999999 hours are about 3.6e18
  // microseconds.
  if (!ReadClock(r, 9, t) || !r.End()) return false;
  Micros = neg ? -t : t;
  return true;
}

bool TextToDateTimeMicros(std::string_view Text, std::int64_t& Micros) {
  TextReader r{Text};
  std::int64_t days, t;
  // Two hour digits would let 24 to 99 through, so the bound on t refuses "24:00:00" after a date,
  // though TextToTimeMicros accepts it alone.
  if (!ReadDay(r, days) || !(r.Eat(' ') || r.Eat('T')) || !ReadClock(r, 2, t) || t >= kMicrosPerDay) return false;
  r.EatEra();
  if (!r.End()) return false;
  Micros = days * kMicrosPerDay + t;
  return true;
}

std::string ScaledToText(std::int64_t V, int Scale) {
  if (Scale <= 0) return rtl::IntToStr(V);
  bool neg = V < 0;
  // Magnitude as unsigned, so that the smallest 64-bit value works too.
  std::uint64_t mag = neg ? 0 - static_cast<std::uint64_t>(V) : static_cast<std::uint64_t>(V);
  std::uint64_t p = 1;
  // The power fits 64 unsigned bits up to a Scale of 19; TValue::Scaled allows at most 18.
  for (int i = 0; i < Scale; ++i) p *= 10;
  char buf[48];
  char* e = buf;
  // The sign is written separately because the whole part may be zero: -5 with Scale 2 gives
  // "-0.05".
  if (neg) *e++ = '-';
  e = PutDigits(e, mag / p, 1);
  *e++ = '.';
  e = PutDigits(e, mag % p, Scale);
  return std::string(buf, e);
}

std::string FloatToText(double V) {
  if (std::isnan(V)) return "NaN";
  if (std::isinf(V)) return V < 0 ? "-Inf" : "Inf";
  char buf[64];
  // Without a format or precision, to_chars writes the shortest text that reads back to the same
  // double, independent of the locale.
  auto r = std::to_chars(buf, buf + sizeof buf, V);
  return std::string(buf, r.ptr);
}

double FloatOfSingle(float V) {
  if (!std::isfinite(V)) return static_cast<double>(V);
  char buf[64];
  // The float overload is what matters: it yields "0.1" for 0.1f, whereas widening to double first
  // would expose the extra binary digits.
  auto r = std::to_chars(buf, buf + sizeof buf, V);
  double d = 0;
  std::from_chars(buf, r.ptr, d);
  return d;
}

static double Pow10(int n) {
  double r = 1;
  for (int i = 0; i < n; ++i) r *= 10;
  return r;
}

TValue TValue::Boolean(bool V) {
  TValue r;
  r.FKind = vkBoolean;
  r.FInt = V ? 1 : 0;
  return r;
}
TValue TValue::Integer(std::int64_t V) {
  TValue r;
  r.FKind = vkInteger;
  r.FInt = V;
  return r;
}
TValue TValue::Scaled(std::int64_t V, int Scale) {
  if (Scale < 0 || Scale > 18) throw rtl::EConvertError("Invalid scale " + rtl::IntToStr(Scale));
  TValue r;
  // Scale 0 is stored as vkInteger, so that Scaled(5, 0) equals Integer(5); operator== compares
  // kinds.
  r.FKind = Scale == 0 ? vkInteger : vkScaled;
  r.FInt = V;
  r.FScale = Scale;
  return r;
}
TValue TValue::Float(double V) {
  TValue r;
  r.FKind = vkFloat;
  r.FFloat = V;
  return r;
}
TValue TValue::OfDateTime(TValueKind Kind, TDateTime V) {
  TValue r;
  r.FKind = Kind;
  r.FFloat = V;
  // Throws for NaN or a day number outside the supported range, so no value is returned for those.
  r.FInt = MicrosOfDateTime(V);
  return r;
}
TValue TValue::Date(TDateTime V) { return OfDateTime(vkDate, V); }
TValue TValue::Time(TDateTime V) { return OfDateTime(vkTime, V); }
TValue TValue::DateTime(TDateTime V) { return OfDateTime(vkDateTime, V); }
TValue TValue::FromMicros(TValueKind Kind, std::int64_t Micros) {
  if (Kind != vkDate && Kind != vkTime && Kind != vkDateTime)
    throw rtl::EConvertError("FromMicros needs a date or time kind");
  TValue r;
  r.FKind = Kind;
  if (Kind == vkDate) {
    std::int64_t days, rest;
    SplitMicros(Micros, days, rest);
    // Drops the time of day by floor, so that two values on the same day compare equal, before day
    // 0 too.
    Micros = days * kMicrosPerDay;
  }
  r.FInt = Micros;
  r.FFloat = DayNumberOfMicros(Micros);
  return r;
}
TValue TValue::Text(std::string V) {
  TValue r;
  r.FKind = vkText;
  r.FText = std::move(V);
  return r;
}
void TValue::AssignText(std::string_view V, TValueKind Kind) {
  // Any kind other than vkBytes gives a text value. The numeric members are cleared because
  // operator== compares them even for text.
  FKind = Kind == vkBytes ? vkBytes : vkText;
  FScale = 0;
  FInt = 0;
  FFloat = 0;
  FText.assign(V.data(), V.size());
}

TValue TValue::Bytes(std::string V) {
  TValue r;
  r.FKind = vkBytes;
  r.FText = std::move(V);
  return r;
}

bool TValue::AsBoolean() const {
  switch (FKind) {
    case vkNull: return false;
    // Tests the unscaled integer, so 0.5, held as 5 with scale 1, is true instead of being rounded
    // first.
    case vkBoolean: case vkInteger: case vkScaled: return FInt != 0;
    case vkFloat: return FFloat != 0;
    case vkText: case vkBytes: {
      std::string t = rtl::Trim(FText);
      if (rtl::SameText(t, "True") || t == "1" || t == "-1") return true;
      if (rtl::SameText(t, "False") || t == "0" || t.empty()) return false;
      throw rtl::EConvertError("'" + FText + "' is not a valid boolean value");
    }
    default: throw rtl::EConvertError("Could not convert a date or time into a boolean value");
  }
}

std::int64_t TValue::AsLargeInt() const {
  switch (FKind) {
    case vkNull: return 0;
    case vkBoolean: case vkInteger: return FInt;
    case vkScaled: {
      // Rounded half away from zero.
      std::int64_t p = 1;
      for (int i = 0; i < FScale; ++i) p *= 10;
      std::int64_t q = FInt / p, rem = FInt % p;
      // With scale 2, 250 leaves q = 2 and rem = 50, which rounds to 3; -250 gives -3 by the next
      // line. Scales up to 18 keep rem * 2 within 64 bits.
      if (rem * 2 >= p) ++q;
      if (rem * 2 <= -p) --q;
      return q;
    }
    case vkFloat: case vkDate: case vkTime: case vkDateTime: {
      double r = std::round(FFloat);
      // The upper bound is exclusive because 2^63 itself does not fit; the negated test also
      // refuses NaN.
      if (!(r >= -9.2233720368547758e18 && r < 9.2233720368547758e18))
        throw rtl::EConvertError(FloatToText(FFloat) + " is out of the 64-bit integer range");
      return static_cast<std::int64_t>(r);
    }
    case vkText: case vkBytes: {
      std::int64_t v;
      if (rtl::TryStrToInt64(rtl::Trim(FText), v)) return v;
      throw rtl::EConvertError("'" + FText + "' is not a valid integer value");
    }
  }
  return 0;
}

std::int32_t TValue::AsInteger() const {
  std::int64_t v = AsLargeInt();
  if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max())
    throw rtl::EConvertError(rtl::IntToStr(v) + " is not a valid 32-bit integer value");
  return static_cast<std::int32_t>(v);
}

double TValue::AsFloat() const {
  switch (FKind) {
    case vkNull: return 0;
    case vkBoolean: case vkInteger: return static_cast<double>(FInt);
    case vkScaled: return static_cast<double>(FInt) / Pow10(FScale);
    case vkFloat: case vkDate: case vkTime: case vkDateTime: return FFloat;
    case vkText: case vkBytes: {
      std::string t = rtl::Trim(FText);
      double v = 0;
      auto r = std::from_chars(t.data(), t.data() + t.size(), v);
      // The whole trimmed text must be consumed, so "1.5x" is an error rather than 1.5.
      if (!t.empty() && r.ec == std::errc() && r.ptr == t.data() + t.size()) return v;
      throw rtl::EConvertError("'" + FText + "' is not a valid floating point value");
    }
  }
  return 0;
}

TDateTime TValue::AsDateTime() const {
  switch (FKind) {
    case vkNull: return 0;
    case vkText: case vkBytes: {
      TDateTime v;
      if (TryTextToDateTime(FText, v)) return v;
      throw rtl::EConvertError("'" + FText + "' is not a valid date and time");
    }
    // Numeric kinds are taken as day numbers: the integer 2 means day 2 at midnight.
    default: return AsFloat();
  }
}

std::string TValue::AsString() const {
  switch (FKind) {
    case vkNull: return std::string();
    case vkBoolean: return FInt ? "True" : "False";
    case vkInteger: return rtl::IntToStr(FInt);
    case vkScaled: return ScaledToText(FInt, FScale);
    case vkFloat: return FloatToText(FFloat);
    case vkDate: return DateMicrosToText(FInt);
    case vkTime: return TimeMicrosToText(FInt);
    case vkDateTime: return DateTimeMicrosToText(FInt);
    case vkText: case vkBytes: return FText;
  }
  return std::string();
}

bool TValue::operator==(const TValue& O) const {
  // FFloat is left out here: OfDateTime keeps it as given while FInt is rounded to 1/10000 s, so
  // equal times can differ in it.
  if (FKind == vkDate || FKind == vkTime || FKind == vkDateTime) return FKind == O.FKind && FInt == O.FInt;
  // Values are compared as stored, without conversion: 1.0 and 1.00 differ by scale. Two NaNs
  // count as equal, unlike with plain double comparison.
  return FKind == O.FKind && FScale == O.FScale && FInt == O.FInt && FText == O.FText &&
         (FFloat == O.FFloat || (std::isnan(FFloat) && std::isnan(O.FFloat)));
}

}  // namespace xds::db
