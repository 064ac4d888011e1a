// Values of the table data comparer: SQL literals per field kind and server
// kind, float texts that read back exactly, comparison by kind family, the
// date-time and number patterns, and BLOB references.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <limits>
#include <random>
#include <cstring>

#include "core/xdsSQL_Exec.h"
#include "extract/xdsDataValues.h"
#include "platform/rtl/Text.h"

namespace xds {
namespace {

// Checks the functions that turn field values into SQL text and compare them, fed with single
// fields made in memory, without a server or a query. The literal and comparison tests loop over
// tables of cases with the expected text or sign, under a trace that names the failing case. The
// float test adds random values that must survive the way to text and back, and the BLOB reference
// test runs the writer against the executor's parser. The tests share no state, so their order
// does not matter.
db::TField Field(db::TFieldType Kind, db::TValue V, const char* Name = "F") {
  db::TField f(Name, Kind);
  f.SetValue(std::move(V));
  return f;
}

// Counts to the start of the day; adding kMicrosPerDay - 1 gives the day's last microsecond.
std::int64_t MicrosOf(int Y, int M, int D) { return db::MicrosOfDateTime(db::EncodeDate(Y, M, D)); }

TEST(DataValues, LiteralPerFieldKindAndServerKind) {
  TScriptOptions o;
  const db::TDateTime day = db::EncodeDate(2024, 3, 5);
  // The last argument of EncodeTime counts ten-thousandths of a second: 6543 is written as .6543.
  const db::TDateTime stamp = day + db::EncodeTime(12, 34, 56, 6543);
  // IBBooleans matters for Firebird booleans: with it the words TRUE and FALSE are written,
  // without it true becomes -1. Kind chooses the quoting, date and byte forms, so the same day
  // gives '2024-03-05' for MySQL and '05.03.2024' for Firebird.
  struct Case {
    const char* What;
    db::TField F;
    TDatabaseType Kind;
    bool IBBooleans;
    const char* Text;
  } cases[] = {
      {"string FB", Field(db::ftString, db::TValue::Text("it's")), dbInterBase, true, "'it''s'"},
      {"string MySQL", Field(db::ftWideString, db::TValue::Text("a'b\\c")), dbMySQL, false, "'a\\'b\\\\c'"},
      {"string PG plain", Field(db::ftFixedWideChar, db::TValue::Text("caf\xC3\xA9")), dbPostgreSQL, false,
       "'caf\xC3\xA9'"},
      {"guid", Field(db::ftGuid, db::TValue::Text(" {A} ")), dbMSSQL, false, "' {A} '"},
      {"smallint", Field(db::ftSmallint, db::TValue::Integer(-7)), dbInterBase, true, "-7"},
      {"largeint", Field(db::ftLargeint, db::TValue::Integer(INT64_MIN)), dbPostgreSQL, false,
       "-9223372036854775808"},
      {"bigint unsigned MySQL", Field(db::ftLargeint, db::TValue::Text("18446744073709551615")), dbMySQL, false,
       "18446744073709551615"},
      {"boolean PG", Field(db::ftBoolean, db::TValue::Boolean(true)), dbPostgreSQL, false, "TRUE"},
      {"boolean FB3", Field(db::ftBoolean, db::TValue::Boolean(false)), dbInterBase, true, "FALSE"},
      {"boolean FB old", Field(db::ftBoolean, db::TValue::Boolean(true)), dbInterBase, false, "-1"},
      {"boolean MySQL", Field(db::ftBoolean, db::TValue::Boolean(true)), dbMySQL, false, "1"},
      {"boolean MSSQL", Field(db::ftBoolean, db::TValue::Boolean(true)), dbMSSQL, false, "-1"},
      {"decimal 18,2 exact", Field(db::ftBCD, db::TValue::Scaled(123456789012345678, 2)), dbInterBase, true,
       "1234567890123456.78"},
      {"decimal negative", Field(db::ftFMTBcd, db::TValue::Scaled(-5, 4)), dbMySQL, false, "-0.0005"},
      {"decimal as text", Field(db::ftFMTBcd, db::TValue::Text("12345678901234567890.1234")), dbMySQL, false,
       "12345678901234567890.1234"},
      {"float", Field(db::ftFloat, db::TValue::Float(2.5)), dbMySQL, false, " 2.5"},
      {"date MSSQL", Field(db::ftDate, db::TValue::Date(day)), dbMSSQL, false, "'2024-03-05'"},
      {"date MySQL", Field(db::ftDate, db::TValue::Date(day)), dbMySQL, false, "'2024-03-05'"},
      {"date FB", Field(db::ftDate, db::TValue::Date(day)), dbInterBase, true, "'05.03.2024'"},
      {"time fraction", Field(db::ftTime, db::TValue::Time(db::EncodeTime(8, 0, 1, 5))), dbPostgreSQL, false,
       "'08:00:01.0005'"},
      {"timestamp PG", Field(db::ftDateTime, db::TValue::DateTime(stamp)), dbPostgreSQL, false,
       "'2024-03-05 12:34:56.6543'"},
      {"timestamp FB", Field(db::ftDateTime, db::TValue::DateTime(stamp)), dbInterBase, true,
       "'05.03.2024 12:34:56.6543'"},
      // Exact values: a MySQL time past a day and below zero, microseconds
      // at the end of a year.
      {"time MySQL negative", Field(db::ftTime, db::TValue::FromMicros(db::vkTime, -(838LL * 3600 + 59 * 60 + 59) * 1000000)),
       dbMySQL, false, "'-838:59:59'"},
      {"timestamp MySQL micros",
       Field(db::ftDateTime, db::TValue::FromMicros(db::vkDateTime, MicrosOf(2024, 12, 31) + db::kMicrosPerDay - 1)),
       dbMySQL, false, "'2024-12-31 23:59:59.999999'"},
      {"bytes FB", Field(db::ftBytes, db::TValue::Bytes(std::string("\x01\xAB\0", 3))), dbInterBase, true,
       "x'01AB00'"},
      {"bytes PG", Field(db::ftVarBytes, db::TValue::Bytes("\xFF")), dbPostgreSQL, false, "decode('FF', 'hex')"},
      {"bytes MySQL", Field(db::ftVarBytes, db::TValue::Bytes("A")), dbMySQL, false, "0x41"},
      {"no bytes MySQL", Field(db::ftBytes, db::TValue::Bytes("")), dbMySQL, false, "X''"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    EXPECT_EQ(ValueLiteral(c.F, c.Kind, o, false, c.IBBooleans), c.Text);
  }
  // Trimmed character values, untrimmed GUIDs.
  EXPECT_EQ(ValueLiteral(Field(db::ftFixedChar, db::TValue::Text("ab   ")), dbInterBase, o, true, true), "'ab'");
  EXPECT_EQ(ValueLiteral(Field(db::ftGuid, db::TValue::Text(" g ")), dbInterBase, o, true, true), "' g '");
}

TEST(DataValues, ValuesWithoutAnSQLFormNameTheField) {
  TScriptOptions o;
  try {
    ValueLiteral(Field(db::ftFloat, db::TValue::Float(NAN), "RATE"), dbInterBase, o, false, true);
    FAIL() << "no error";
  } catch (const rtl::EConvertError& e) {
    EXPECT_NE(std::string(e.what()).find("Field RATE:"), std::string::npos) << e.what();
  }
  EXPECT_THROW(ValueLiteral(Field(db::ftFloat, db::TValue::Float(INFINITY)), dbMySQL, o, false, false),
               rtl::EConvertError);
  EXPECT_THROW(ValueLiteral(Field(db::ftADT, db::TValue::Text("x")), dbMySQL, o, false, false), rtl::EConvertError);
  // Decimal texts go into the SQL without quotes, so a text that is not wholly a number has to
  // raise an error instead of being passed on.
  EXPECT_THROW(ValueLiteral(Field(db::ftBCD, db::TValue::Text("1; DROP")), dbMySQL, o, false, false),
               rtl::EConvertError);
  // PostgreSQL has the words.
  EXPECT_EQ(FloatToSQL(NAN, o, dbPostgreSQL), "'NaN'");
  EXPECT_EQ(FloatToSQL(-INFINITY, o, dbPostgreSQL), "'-Infinity'");
}

TEST(DataValues, FloatTextsReadBackExactly) {
  TScriptOptions o;
  // Small whole numbers come out plain; 2.5 gets a blank in the sign's place. 1e20, though whole,
  // is written with an exponent, and so is 0.1 + 0.2, whose 17 digits tell it from 0.3.
  EXPECT_EQ(FloatToSQL(10, o, dbInterBase), "10");
  EXPECT_EQ(FloatToSQL(-7, o, dbInterBase), "-7");
  EXPECT_EQ(FloatToSQL(2.5, o, dbInterBase), " 2.5");
  EXPECT_EQ(FloatToSQL(1e20, o, dbInterBase), " 1E20");
  EXPECT_EQ(FloatToSQL(-1e300, o, dbInterBase), "-1E300");  // no integer overflow
  EXPECT_EQ(FloatToSQL(0.1 + 0.2, o, dbInterBase), " 3.0000000000000004E-1");
  o.LocalSQL = true;
  EXPECT_EQ(FloatToSQL(1.25, o, dbParadox), "1.25");
  o.LocalSQL = false;
  o.FloatFormat = "0.00";
  EXPECT_EQ(FloatToSQL(1.005e3, o, dbInterBase), "1005.00");
  // Left set, the two-digit format would round the random values below, and they would no longer
  // read back.
  o.FloatFormat.clear();

  // The fixed seed repeats the same values on each run of a build, so a failure can be reproduced.
  std::mt19937_64 gen(42);
  std::uniform_int_distribution<std::uint64_t> bits;
  int checked = 0;
  while (checked < 2000) {
    std::uint64_t b = bits(gen);
    double x;
    // Copying random bits into a double reaches very small and very large exponents alike, which a
    // uniform range of numbers would hardly do.
    std::memcpy(&x, &b, sizeof x);
    if (!std::isfinite(x)) continue;
    // from_chars does not skip leading blanks, so the one in the sign's place has to go first.
    std::string t = rtl::Trim(FloatToSQL(x, o, dbPostgreSQL));
    double back = 0;
    auto r = std::from_chars(t.data(), t.data() + t.size(), back);
    // Reaching the end of the text proves that no characters were left unread.
    ASSERT_TRUE(r.ec == std::errc() && r.ptr == t.data() + t.size()) << t;
    ASSERT_EQ(back, x) << t;
    ++checked;
  }
}

TEST(DataValues, NumberAndDateTimePatterns) {
  EXPECT_EQ(FormatFloatPattern("#,##0.00", 1234567.891), "1,234,567.89");
  EXPECT_EQ(FormatFloatPattern("0.###", -0.5), "-0.5");
  EXPECT_EQ(FormatFloatPattern("0.00E+00", 12345), "1.23E+04");
  db::TDateTime v = db::EncodeDate(2024, 3, 5) + db::EncodeTime(7, 8, 9, 1230);
  EXPECT_EQ(FormatDateTimePattern("dd/mm/yyyy", v), "05.03.2024");  // "/" writes "."
  // After hh, mm means minutes: the pattern writes 03 for the month and 08 for the minutes, as nn
  // does in the next one.
  EXPECT_EQ(FormatDateTimePattern("yyyy-mm-dd hh:mm:ss", v), "2024-03-05 07:08:09");
  // The third argument appends the milliseconds: 1230 ten-thousandths give .123.
  EXPECT_EQ(FormatDateTimePattern("hh:nn:ss", v, true), "07:08:09.123");
  EXPECT_EQ(FormatDateTimePattern("d.m.yy 'at' h:nn:ss.zzz", v), "5.3.24 at 7:08:09.123");
}

TEST(DataValues, BlobReferencesGrowPastFourGiB) {
  EXPECT_EQ(FormatBlobRef(0x1A, 3), ":h0000001A_00000003");
  // Eight hex digits are a minimum width, not a limit: 0x100000000 takes nine.
  EXPECT_EQ(FormatBlobRef(0x100000000ULL, 0x2FFFFFFFFULL), ":h100000000_2FFFFFFFF");
  // The executor reads back what the comparer writes, past 4 GiB too.
  for (std::uint64_t offset : {0ULL, 0xFFFFFFFFULL, 0x100000000ULL, 0x123456789ABULL}) {
    std::uint64_t o = 0, l = 0;
    // The parser wants the name without its colon, hence substr(1). 0xFFFFFFFF is the last offset
    // that fits 32 bits and 0x100000000 the first that does not, where a 32-bit step would wrap to
    // 0.
    ASSERT_TRUE(TSQLExec::ParseBlobReference(FormatBlobRef(offset, 5).substr(1), o, l)) << offset;
    EXPECT_EQ(o, offset);
    EXPECT_EQ(l, 5u);
  }
}

TEST(DataValues, ComparisonByKindFamily) {
  auto I = [](std::int64_t v) { return Field(db::ftInteger, db::TValue::Integer(v)); };
  auto S = [](db::TFieldType k, const char* v) { return Field(k, db::TValue::Text(v)); };
  auto F = [](double v) { return Field(db::ftFloat, db::TValue::Float(v)); };
  auto T = [](int h) { return Field(db::ftTime, db::TValue::Time(db::EncodeTime(h, 0, 0))); };
  // No value is set, so the field is null.
  db::TField null("N", db::ftInteger);
  // Result is -1 when M comes first, 0 for equal and 1 when T does. Decimals compare exactly: 150
  // at scale 2 and 15 at scale 1 are both 1.5, while 1234567890123456.78 and .79 would fall on the
  // same double. Texts go by unsigned bytes, so "B" (0x42) is before "a" (0x61) and 0xC3 after "z"
  // (0x7A). For BLOBs 1 just means different, as "a" against "b" shows. A string and an integer
  // meet as texts, so "5.0" differs from 5.
  struct Case {
    const char* What;
    db::TField M, T;
    int Result;
  } cases[] = {
      {"integers", I(1), I(2), -1},
      {"decimal scales", Field(db::ftBCD, db::TValue::Scaled(150, 2)), Field(db::ftBCD, db::TValue::Scaled(15, 1)), 0},
      {"decimal exact beyond double",
       Field(db::ftBCD, db::TValue::Scaled(123456789012345678, 2)),
       Field(db::ftBCD, db::TValue::Scaled(123456789012345679, 2)), -1},
      {"integer against decimal", I(2), Field(db::ftBCD, db::TValue::Scaled(199, 2)), 1},
      {"decimal text against scaled", Field(db::ftFMTBcd, db::TValue::Text("-0.50")),
       Field(db::ftBCD, db::TValue::Scaled(-5, 1)), 0},
      {"boolean against boolean text", Field(db::ftBoolean, db::TValue::Boolean(true)), S(db::ftString, "1"), 0},
      {"boolean against integer", Field(db::ftBoolean, db::TValue::Boolean(true)), Field(db::ftSmallint, db::TValue::Integer(1)), 0},
      {"float keys", F(1.2), F(1.4), -1},
      {"float against integer", F(3), I(3), 0},
      {"NaN equal to NaN", F(NAN), F(NAN), 0},
      {"times", T(8), T(9), -1},
      {"timestamps a microsecond apart late in the calendar",
       Field(db::ftDateTime, db::TValue::FromMicros(db::vkDateTime, MicrosOf(9999, 12, 31) + 5)),
       Field(db::ftDateTime, db::TValue::FromMicros(db::vkDateTime, MicrosOf(9999, 12, 31) + 6)), -1},
      {"date against timestamp", Field(db::ftDate, db::TValue::Date(45000)),
       Field(db::ftDateTime, db::TValue::DateTime(45000.5)), -1},
      {"narrow against wide", S(db::ftString, "abc"), S(db::ftWideString, "abc"), 0},
      {"case counts", S(db::ftString, "B"), S(db::ftString, "a"), -1},
      {"bytes, not signed chars", S(db::ftString, "\xC3\xA9"), S(db::ftString, "z"), 1},
      {"char against text blob", S(db::ftFixedChar, "x"), Field(db::ftMemo, db::TValue::Text("x")), 0},
      {"blob longer", Field(db::ftBlob, db::TValue::Bytes("ab")), Field(db::ftBlob, db::TValue::Bytes("b")), 1},
      {"blob same length differs", Field(db::ftBlob, db::TValue::Bytes("a")), Field(db::ftBlob, db::TValue::Bytes("b")), 1},
      {"different families by text", S(db::ftString, "5"), I(5), 0},
      {"different families differ", S(db::ftString, "5.0"), I(5), 1},
      {"null after value", null, I(1), 1},
      {"value before null", I(1), null, -1},
      {"nulls equal", null, null, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    EXPECT_EQ(CompareFieldValues(c.M, c.T, false, false), c.Result);
  }
  // The last argument says where nulls sort and must fit the order of the selects, or the merge
  // would take matching rows for missing ones.
  EXPECT_EQ(CompareFieldValues(null, I(1), false, true), -1);  // nulls first
  // With trimming both are "ab"; without it the two blanks make the first one longer and so
  // greater.
  EXPECT_EQ(CompareFieldValues(S(db::ftFixedChar, "ab  "), S(db::ftString, "ab"), true, false), 0);
  EXPECT_EQ(CompareFieldValues(S(db::ftFixedChar, "ab  "), S(db::ftString, "ab"), false, false), 1);
  // A null BLOB is an empty one for the content comparison.
  db::TField nullBlob("B", db::ftBlob);
  EXPECT_EQ(CompareBlobValues(nullBlob, Field(db::ftBlob, db::TValue::Bytes(""))), 0);
}

}  // namespace
}  // namespace xds
