// The data-set layer: value conversions, date-time numbers, field and
// parameter lists, statement text notification and the data-set protocol.
#include <gtest/gtest.h>

#include "platform/db/DB.h"

namespace xds::db {
namespace {

// Checks the types that carry data between a driver and its callers, without a database. A TValue
// holds a kind and its content and converts on request; fields and parameters wrap such values in
// lists searched by name without regard to case. Failed conversions raise EConvertError, while
// unknown names and calls on a closed data set raise EDatabaseError. A small failing data set
// shows what the base class cleans up when opening breaks off.
TEST(Value, TextOfEveryKind) {
  struct Case {
    TValue V;
    const char* Text;
  };
  const Case cases[] = {
      {TValue(), ""},
      {TValue::Boolean(true), "True"},
      {TValue::Integer(-42), "-42"},
      {TValue::Scaled(-5, 4), "-0.0005"},
      {TValue::Scaled(INT64_MIN, 4), "-922337203685477.5808"},
      {TValue::Scaled(12345, 0), "12345"},
      {TValue::Float(0.1 + 0.2), "0.30000000000000004"},
      {TValue::Float(2.5), "2.5"},
      {TValue::Date(EncodeDate(1899, 12, 30)), "1899-12-30"},
      {TValue::Date(EncodeDate(1600, 2, 29)), "1600-02-29"},
      {TValue::Time(EncodeTime(23, 59, 59, 9999)), "23:59:59.9999"},
      {TValue::DateTime(EncodeDate(1850, 1, 2) + EncodeTime(1, 2, 3, 4000)), "1850-01-02 01:02:03.4"},
      {TValue::Text("ä"), "ä"},
  };
  // Scaled(-5, 4) has no whole part, so its sign must be written separately to give -0.0005.
  // INT64_MIN cannot be negated in 64 bits. In 1850 the time is added to a negative day number, so
  // finding the day means rounding down, not toward zero.
  for (const auto& c : cases) EXPECT_EQ(c.V.AsString(), c.Text);
}

TEST(Value, ConversionsAndTheirFailures) {
  // Scaled numbers are rounded to an integer, not cut off: 123.55 gives 124 and the tie -123.50
  // gives -124.
  EXPECT_EQ(TValue::Scaled(12355, 2).AsLargeInt(), 124);
  EXPECT_EQ(TValue::Scaled(-12350, 2).AsLargeInt(), -124);
  EXPECT_DOUBLE_EQ(TValue::Scaled(15, 1).AsFloat(), 1.5);
  EXPECT_EQ(TValue::Text(" 17 ").AsInteger(), 17);
  EXPECT_DOUBLE_EQ(TValue::Text("1e3").AsFloat(), 1000.0);
  EXPECT_TRUE(TValue::Text("true").AsBoolean());
  EXPECT_THROW(TValue::Text("x1").AsInteger(), rtl::EConvertError);
  EXPECT_THROW(TValue::Text("1,5").AsFloat(), rtl::EConvertError);
  // 2^40 fits 64 bits but not 32; cutting it down would silently give 0.
  EXPECT_THROW(TValue::Integer(1LL << 40).AsInteger(), rtl::EConvertError);
  EXPECT_THROW(TValue::Float(1e300).AsLargeInt(), rtl::EConvertError);
  EXPECT_THROW(TValue::Text("2023-02-29").AsDateTime(), rtl::EConvertError);
  TDateTime d;
  ASSERT_TRUE(TryTextToDateTime("2024-03-05 08:00:00.5", d));
  EXPECT_EQ(DateTimeToText(d), "2024-03-05 08:00:00.5");
  ASSERT_TRUE(TryTextToDateTime("09:30", d));
  EXPECT_EQ(TimeToText(d), "09:30:00");
  EXPECT_FALSE(TryTextToDateTime("25:00", d));
  // Day numbers: 1899-12-30 is 0, earlier days are negative.
  EXPECT_EQ(EncodeDate(1899, 12, 29), -1.0);
  EXPECT_EQ(EncodeDate(2000, 1, 1), 36526.0);
}

// Exact date and time values: the drivers' texts read into microseconds and
// written back unchanged; what is no date or time is refused.
TEST(Value, ExactDatesAndTimesFromTheirTexts) {
  struct Case {
    TValueKind Kind;
    const char* In;
    const char* Out;  // null: refused
  } cases[] = {
      {vkDateTime, "2024-01-01 23:59:59.99996", "2024-01-01 23:59:59.99996"},
      {vkDateTime, "2024-02-29T08:00:00.000001", "2024-02-29 08:00:00.000001"},
      {vkDateTime, "2024-02-29 08:00:00.000000000", "2024-02-29 08:00:00"},
      {vkDateTime, "0044-03-15 10:00:00.5 BC", "0044-03-15 10:00:00.5 BC"},
      {vkDateTime, "0001-01-01 00:00:00 BC", "0001-01-01 00:00:00 BC"},
      {vkDateTime, "1850-01-02 01:02:03", "1850-01-02 01:02:03"},
      {vkDate, "2024-02-29", "2024-02-29"},
      {vkDate, "0044-03-15 BC", "0044-03-15 BC"},
      {vkTime, "24:00:00", "24:00:00"},
      {vkTime, "-12:30:00.500000", "-12:30:00.5"},
      {vkTime, "838:59:59", "838:59:59"},
      {vkTime, "-00:00:00.000001", "-00:00:00.000001"},
      {vkDate, "0000-00-00", nullptr},
      {vkDate, "2024-00-15", nullptr},
      {vkDate, "2023-02-29", nullptr},
      {vkDate, "infinity", nullptr},
      {vkDateTime, "2024-01-01 10:00:00+02", nullptr},
      {vkDateTime, "2024-01-01 10:00:00.0000001", nullptr},
      {vkDateTime, "2024-01-01 24:00:00", nullptr},
      {vkTime, "12:60:00", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.In);
    std::int64_t m = 0;
    // The kind picks the reader, and the readers differ: 24:00:00 is a valid time but not a valid
    // clock part of a date-time. Digits beyond the sixth decimal pass only when they are zeros, so
    // .000000000 is read and .0000001 is refused, not rounded.
    bool ok = c.Kind == vkDate ? TextToDateMicros(c.In, m) : c.Kind == vkTime ? TextToTimeMicros(c.In, m)
                                                                                : TextToDateTimeMicros(c.In, m);
    ASSERT_EQ(ok, c.Out != nullptr);
    if (ok) {
      EXPECT_EQ(TValue::FromMicros(c.Kind, m).AsString(), c.Out);
    }
  }
  // Microseconds survive where a day number cannot hold them (year 9999).
  std::int64_t m = 0;
  // This moment lies about 2.5e17 microseconds after day 0, while a double counts exactly only to
  // about 9.0e15, so the value must stay an integer.
  ASSERT_TRUE(TextToDateTimeMicros("9999-12-31 23:59:59.999999", m));
  TValue v = TValue::FromMicros(vkDateTime, m);
  EXPECT_EQ(v.AsString(), "9999-12-31 23:59:59.999999");
  EXPECT_EQ(v.Micros(), m);
  // The date is the day the moment falls in; the last microsecond does not round up to the next
  // day.
  EXPECT_EQ(TValue::FromMicros(vkDate, m).AsString(), "9999-12-31");
  // Day-number values keep their 1/10000 s and text.
  EXPECT_EQ(TValue::DateTime(EncodeDate(2024, 3, 5) + EncodeTime(8, 0, 0, 5)).AsString(), "2024-03-05 08:00:00.0005");
  EXPECT_EQ(TValue::DateTime(EncodeDate(2024, 3, 5)), TValue::FromMicros(vkDateTime, MicrosOfDateTime(EncodeDate(2024, 3, 5))));
  // Plain widening of 0.1f would give about 0.100000001, which this comparison rejects, so the
  // conversion has to go by the float's short decimal form.
  EXPECT_DOUBLE_EQ(FloatOfSingle(0.1f), 0.1);
  EXPECT_DOUBLE_EQ(FloatOfSingle(3.4e38f), 3.4e38);
}

TEST(Fields, LookupIgnoresCaseAndNamesTheMissingField) {
  TFields f;
  f.Add(std::make_unique<TField>("RDB$FIELD_NAME", ftString, 31));
  f.Add(std::make_unique<TField>("Data", ftBlob));
  // FieldNo counts from 1, in the order of the Add calls.
  EXPECT_EQ(f.FieldByName("rdb$field_name")->FieldNo, 1);
  EXPECT_EQ(f.FindField("nope"), nullptr);
  try {
    f.FieldByName("nope");
    FAIL();
  } catch (const EDatabaseError& e) {
    EXPECT_STREQ(e.what(), "Field 'nope' not found");
  }
  TField* b = f.FieldByName("DATA");
  EXPECT_TRUE(b->IsBlob());
  // The length is passed because the data starts with a NUL byte, where a C string would end.
  b->SetValue(TValue::Bytes(std::string("\0\1\2", 3)));
  rtl::TMemoryStream s;
  b->SaveToStream(s);
  EXPECT_EQ(s.GetSize(), 3);
  EXPECT_EQ(b->BlobSize(), 3);
  EXPECT_TRUE(IsBlobKind(ftOraClob));
  EXPECT_FALSE(IsBlobKind(ftOraBlob));
}

TEST(Params, ValuesCopyByNameAndFromFields) {
  TParams a, b;
  a.CreateParam("X")->SetAsInteger(1);
  a.CreateParam("y")->SetAsString("s");
  b.CreateParam("x");
  b.CreateParam("Z")->SetAsFloat(2);
  b.CreateParam("x");
  // Both parameters named x receive the 1 of X, Z keeps its own 2 because nothing matches it, and
  // y is not added to the target list.
  b.AssignValues(a);
  EXPECT_EQ(b[0]->AsInteger(), 1);
  EXPECT_EQ(b[2]->AsInteger(), 1);
  EXPECT_DOUBLE_EQ(b[1]->AsFloat(), 2);
  EXPECT_THROW(b.ParamByName("y"), EDatabaseError);
  TField f("F", ftDate);
  f.SetValue(TValue::Date(EncodeDate(2024, 1, 2)));
  b[1]->AssignField(f);
  EXPECT_EQ(b[1]->DataType, ftDate);
  EXPECT_EQ(b[1]->AsString(), "2024-01-02");
  rtl::TMemoryStream s;
  s.WriteString("abc");
  // Loading starts at the stream's current position, so "abc" read from 1 leaves "bc".
  s.SetPosition(1);
  b[1]->LoadFromStream(s);
  EXPECT_EQ(b[1]->DataType, ftBlob);
  EXPECT_EQ(b[1]->Value().AsBytes(), "bc");
}

TEST(SQLStrings, ReportsEachChangeOrOnePerUpdateBlock) {
  TSQLStrings s;
  int changes = 0;
  s.OnChange = [&] { ++changes; };
  s.Add("select 1");
  s.SetText("a\nb\r\nc");
  EXPECT_EQ(s.Count(), 3);
  EXPECT_EQ(s.Text(), "a\r\nb\r\nc\r\n");
  // SetText replaces the whole list and still reports a single change, which with the earlier Add
  // makes two.
  EXPECT_EQ(changes, 2);
  s.BeginUpdate();
  s.Clear();
  s.Add("x");
  s.EndUpdate();
  EXPECT_EQ(changes, 3);
  s.Clear();
  s.Clear();  // already empty: no change
  EXPECT_EQ(changes, 4);
}

// Adds a field before it throws, so that the base class has a half-built field list to clear away.
class FailingSet : public TDataSet {
 protected:
  void InternalOpen() override {
    FFields.Add(std::make_unique<TField>("A", ftInteger));
    throw EDatabaseError("broken");
  }
};

TEST(DataSet, FailedOpenLeavesItClosedWithoutFields) {
  FailingSet d;
  int before = 0;
  d.BeforeOpen = [&](TDataSet*) { ++before; };
  EXPECT_THROW(d.Open(), EDatabaseError);
  EXPECT_FALSE(d.GetActive());
  EXPECT_EQ(d.FieldCount(), 0);
  // A closed set reports its end, so a loop that tests Eof first does not start, while a direct
  // Next is an error.
  EXPECT_TRUE(d.GetEof());
  EXPECT_EQ(before, 1);
  EXPECT_THROW(d.Next(), EDatabaseError);
}

}  // namespace
}  // namespace xds::db
