// Data-set layer: field kinds, the one value type that fields and
// parameters hold, date-time numbers, and the layer's exception. Back ends
// (platform/ibx, platform/ado) fill these; the engine reads them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/rtl/Exceptions.h"

namespace xds::db {

// Field kinds in their fixed platform order (values are never reordered).
enum TFieldType : std::uint8_t {
  ftUnknown = 0,
  ftString = 1,
  ftSmallint = 2,
  ftInteger = 3,
  ftWord = 4,
  ftBoolean = 5,
  ftFloat = 6,
  ftCurrency = 7,
  ftBCD = 8,
  ftDate = 9,
  ftTime = 10,
  ftDateTime = 11,
  ftBytes = 12,
  ftVarBytes = 13,
  ftAutoInc = 14,
  ftBlob = 15,
  ftMemo = 16,
  ftGraphic = 17,
  ftFmtMemo = 18,
  ftParadoxOle = 19,
  ftDBaseOle = 20,
  ftTypedBinary = 21,
  ftCursor = 22,
  ftFixedChar = 23,
  ftWideString = 24,
  ftLargeint = 25,
  ftADT = 26,
  ftArray = 27,
  ftReference = 28,
  ftDataSet = 29,
  ftOraBlob = 30,
  ftOraClob = 31,
  ftVariant = 32,
  ftInterface = 33,
  ftIDispatch = 34,
  ftGuid = 35,
  ftTimeStamp = 36,
  ftFMTBcd = 37,
  ftFixedWideChar = 38,
  ftWideMemo = 39,
};
static_assert(ftWideMemo == 39);

// The BLOB kinds of the engine: BLOB, memo, graphic, formatted memo and
// Oracle CLOB (not Oracle BLOB).
bool IsBlobKind(TFieldType Kind);
// Kinds whose content is text (string, fixed, wide, memo kinds, GUID).
bool IsTextKind(TFieldType Kind);

// Failure of a data-set operation (unknown field or parameter, conversion,
// back-end error). Back ends derive their own error classes from it.
class EDatabaseError : public rtl::Exception {
 public:
  using rtl::Exception::Exception;
};

// Date and time as a day number with fraction: day 0 is 1899-12-30, the
// fraction is the part of the day (0.5 is noon). Negative numbers are plain
// floor values (day = floor(x), fraction = x - day).
using TDateTime = double;

TDateTime EncodeDate(int Year, int Month, int Day);
// Fraction of a day; Fraction10k is in 1/10000 s (0..9999).
TDateTime EncodeTime(int Hour, int Minute, int Second, int Fraction10k = 0);
void DecodeDate(TDateTime Value, int& Year, int& Month, int& Day);
void DecodeTime(TDateTime Value, int& Hour, int& Minute, int& Second, int& Fraction10k);
// Day and 1/10000-second parts, rounded to the nearest 1/10000 s.
void SplitDateTime(TDateTime Value, std::int64_t& Days, std::int64_t& Ticks10k);
// Texts "yyyy-mm-dd", "hh:mm:ss[.ffff]" and "yyyy-mm-dd hh:mm:ss[.ffff]"
// (the fraction only when it is not zero, trailing zeros removed).
std::string DateToText(TDateTime Value);
std::string TimeToText(TDateTime Value);
std::string DateTimeToText(TDateTime Value);
// Reads "yyyy-mm-dd", "hh:mm[:ss[.f...]]" or both separated by a blank or "T";
// false on any other text.
bool TryTextToDateTime(std::string_view Text, TDateTime& Value);

// Exact date and time values, as the date and time values of TValue hold
// them: microseconds from day 0 (1899-12-30 00:00) for dates and date-times;
// for times, microseconds of the time itself, which may be negative or a day
// or more (time intervals such as MySQL TIME, PostgreSQL's 24:00:00).
inline constexpr std::int64_t kMicrosPerDay = 86400000000LL;
// The microseconds of a day number, rounded to 1/10000 s as the day-number
// helpers are; throws EConvertError outside about +-270,000 years.
std::int64_t MicrosOfDateTime(TDateTime Value);
// Texts of exact values: "yyyy-mm-dd" (a year before 1 as "yyyy-mm-dd BC",
// year 0 being 1 BC), "[-]hh:mm:ss[.ffffff]" (hours may pass 23) and
// "yyyy-mm-dd hh:mm:ss[.ffffff][ BC]"; the fraction only when it is not
// zero, trailing zeros removed.
std::string DateMicrosToText(std::int64_t Micros);
std::string TimeMicrosToText(std::int64_t Micros);
std::string DateTimeMicrosToText(std::int64_t Micros);
// Read the forms above (and those the ODBC drivers give: a "T" between date
// and time, up to nine fraction digits of which those past the sixth are
// zeros). False for anything else: zero dates (0000-00-00), "infinity",
// time zones, a day the month does not have.
bool TextToDateMicros(std::string_view Text, std::int64_t& Micros);
bool TextToTimeMicros(std::string_view Text, std::int64_t& Micros);
bool TextToDateTimeMicros(std::string_view Text, std::int64_t& Micros);

enum TValueKind : std::uint8_t {
  vkNull = 0,
  vkBoolean = 1,
  vkInteger = 2,   // 64-bit integer
  vkScaled = 3,    // exact decimal: integer / 10^Scale
  vkFloat = 4,
  vkDate = 5,
  vkTime = 6,
  vkDateTime = 7,
  vkText = 8,      // UTF-8 text
  vkBytes = 9,     // raw bytes (binary BLOB, OCTETS)
};
static_assert(vkBytes == 9);

// One value of a field or parameter. Conversions between kinds follow the
// usual rules; a conversion that cannot be made throws EConvertError with the
// offending text.
class TValue {
 public:
  TValue() = default;
  static TValue Boolean(bool V);
  static TValue Integer(std::int64_t V);
  // V / 10^Scale, Scale 0..18.
  static TValue Scaled(std::int64_t V, int Scale);
  static TValue Float(double V);
  // Day numbers, held to 1/10000 s (the precision of the day-number
  // helpers; see MicrosOfDateTime).
  static TValue Date(TDateTime V);
  static TValue Time(TDateTime V);
  static TValue DateTime(TDateTime V);
  // Exact values: Kind is vkDate, vkTime or vkDateTime, Micros as
  // kMicrosPerDay describes (a date keeps only its day).
  static TValue FromMicros(TValueKind Kind, std::int64_t Micros);
  static TValue Text(std::string V);
  static TValue Bytes(std::string V);
  // Makes this a text or byte value, reusing its buffer (a back end filling
  // the same value row after row allocates nothing).
  void AssignText(std::string_view V, TValueKind Kind = vkText);

  TValueKind Kind() const { return FKind; }
  bool IsNull() const { return FKind == vkNull; }
  // Integer part of a scaled value and its scale.
  std::int64_t ScaledValue() const { return FInt; }
  int Scale() const { return FScale; }
  // The exact microseconds of a date, time or date-time value (0 otherwise).
  std::int64_t Micros() const { return FKind == vkDate || FKind == vkTime || FKind == vkDateTime ? FInt : 0; }

  bool AsBoolean() const;
  std::int64_t AsLargeInt() const;
  // Throws EConvertError when the value does not fit 32 bits.
  std::int32_t AsInteger() const;
  double AsFloat() const;
  TDateTime AsDateTime() const;
  // Text of the value: numbers in C notation ("." decimal point, the shortest
  // text that reads back exactly for floats, all Scale digits for scaled
  // values), dates and times as DateMicrosToText etc., "True"/"False", bytes
  // as is; null is empty.
  std::string AsString() const;
  // Content bytes: text and byte values as they are, other kinds as AsString.
  std::string AsBytes() const { return FKind == vkText || FKind == vkBytes ? FText : AsString(); }
  // Size in bytes of a text or byte value (0 for other kinds).
  std::size_t DataSize() const { return FText.size(); }

  bool operator==(const TValue& O) const;

 private:
  // A date, time or timestamp value of V with its microseconds.
  static TValue OfDateTime(TValueKind Kind, TDateTime V);
  TValueKind FKind = vkNull;
  int FScale = 0;
  std::int64_t FInt = 0;
  double FFloat = 0;
  std::string FText;
};

// Decimal text of V / 10^Scale with exactly Scale digits after the point.
std::string ScaledToText(std::int64_t V, int Scale);
// Text of a double that reads back exactly (C notation).
std::string FloatToText(double V);
// The double that a single-precision value's shortest text reads as: 0.1f
// gives 0.1, not 0.10000000149011612.
double FloatOfSingle(float V);

}  // namespace xds::db
