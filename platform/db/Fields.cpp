// Data-set layer (see Fields.h): the fields of a result row and their
// conversions, which name the field in their errors.
#include "platform/db/Fields.h"

#include <cmath>

#include "platform/rtl/Text.h"

namespace xds::db {

// Converts the value held by a field and manages the owning list of fields. Numeric, boolean and
// date reads go through Convert, which adds the field name to a failure, while AsString chooses
// the text form from both the field's kind and the value's kind. TFields hands out plain pointers
// that stay owned by the list, so Clear ends their life.
std::string TField::AsString() const {
  if (FValue.IsNull()) return std::string();
  const TValueKind k = FValue.Kind();
  const bool exact = k == vkDate || k == vkTime || k == vkDateTime;
  switch (DataType) {
    case ftDate:
      if (k == vkText || k == vkBytes) return FValue.AsString();
      return exact ? DateMicrosToText(FValue.Micros()) : DateToText(FValue.AsDateTime());
    case ftTime:
      if (k == vkText || k == vkBytes || k == vkTime) return FValue.AsString();
      if (k == vkDateTime || k == vkDate) {
        // The remainder keeps the sign of a moment before the epoch: -1 microsecond gives -1, and
        // adding a day makes it the last microsecond of that day.
        std::int64_t rest = FValue.Micros() % kMicrosPerDay;
        return TimeMicrosToText(rest < 0 ? rest + kMicrosPerDay : rest);
      }
      return TimeToText(FValue.AsDateTime());
    default: return FValue.AsString();
  }
}

namespace {

// Get (Value) with a conversion failure naming the field.
template <class F>
auto Convert(const std::string& FieldName, const TValue& Value, F Get) {
  try {
    // Only EConvertError is reworded; other exceptions pass through unchanged.
    return Get(Value);
  } catch (const rtl::EConvertError& e) {
    throw rtl::EConvertError("Field '" + FieldName + "': " + e.what());
  }
}

}  // namespace

std::int32_t TField::AsInteger() const {
  return Convert(FieldName, FValue, [](const TValue& v) { return v.AsInteger(); });
}
std::int64_t TField::AsLargeInt() const {
  return Convert(FieldName, FValue, [](const TValue& v) { return v.AsLargeInt(); });
}
double TField::AsFloat() const { return Convert(FieldName, FValue, [](const TValue& v) { return v.AsFloat(); }); }
bool TField::AsBoolean() const { return Convert(FieldName, FValue, [](const TValue& v) { return v.AsBoolean(); }); }
TDateTime TField::AsDateTime() const {
  return Convert(FieldName, FValue, [](const TValue& v) { return v.AsDateTime(); });
}

double TField::AsCurrency() const {
  if (FValue.Kind() == vkScaled || FValue.Kind() == vkInteger) {
    // Exact: scale to four places first.
    std::int64_t v = FValue.ScaledValue();
    int s = FValue.Scale();
    // With scale 1, an unscaled 125 is multiplied three times to 125000 and gives 12.5. More than
    // four places falls through to the rounding below.
    if (s <= 4) {
      for (int i = s; i < 4; ++i) v *= 10;
      return static_cast<double>(v) / 10000.0;
    }
  }
  // 1.23456 becomes 12345.6, rounds to 12346 and returns as 1.2346; halves round away from zero.
  return std::round(AsFloat() * 10000.0) / 10000.0;
}

void TField::SaveToStream(rtl::TStream& Stream) const {
  std::string b = FValue.AsBytes();
  if (!b.empty()) Stream.WriteBuffer(b.data(), static_cast<std::int64_t>(b.size()));
}

TField* TFields::Fields(int Index) const {
  if (Index < 0 || Index >= Count()) throw rtl::EListError("List index out of bounds (" + rtl::IntToStr(Index) + ")");
  return FItems[static_cast<size_t>(Index)].get();
}

TField* TFields::Add(std::unique_ptr<TField> Field) {
  // Numbered before the append, so the first field gets 1.
  Field->FieldNo = Count() + 1;
  FItems.push_back(std::move(Field));
  return FItems.back().get();
}

TField* TFields::FindField(std::string_view Name) const {
  for (const auto& f : FItems)
    if (rtl::SameText(f->FieldName, Name)) return f.get();
  return nullptr;
}

TField* TFields::FieldByName(std::string_view Name) const {
  TField* f = FindField(Name);
  if (f == nullptr) throw EDatabaseError("Field '" + std::string(Name) + "' not found");
  return f;
}

// Compares addresses, not names, so a different field of the same name is not found.
int TFields::IndexOf(const TField* Field) const {
  for (size_t i = 0; i < FItems.size(); ++i)
    if (FItems[i].get() == Field) return static_cast<int>(i);
  return -1;
}

}  // namespace xds::db
