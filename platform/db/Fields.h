// Data-set layer: the fields of a result row. A back end makes one
// TField per result column when a data set opens and sets its value for
// each row it moves to; the engine reads the values.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/db/DBTypes.h"
#include "platform/rtl/Object.h"
#include "platform/rtl/Streams.h"

namespace xds::db {

class TField : public rtl::TObject {
 public:
  TField(std::string AFieldName, TFieldType ADataType, int ASize = 0)
      : FieldName(std::move(AFieldName)), DataType(ADataType), Size(ASize) {}
  const char* ClassName() const override { return "TField"; }

  std::string FieldName;
  TFieldType DataType = ftUnknown;
  int Size = 0;        // characters of a text column, bytes of a byte column
  int Precision = 0;   // digits of a decimal column
  int Scale = 0;       // decimal places of a decimal column
  bool Required = false;
  int FieldNo = 0;     // 1-based position in the result

  const TValue& Value() const { return FValue; }
  // The back end sets the value of the current row (MutableValue: in place).
  void SetValue(TValue V) { FValue = std::move(V); }
  TValue& MutableValue() { return FValue; }
  void Clear() { FValue = TValue(); }

  bool IsNull() const { return FValue.IsNull(); }
  bool IsBlob() const { return IsBlobKind(DataType); }
  // Text of the value (see TValue::AsString); dates and times by the field's
  // kind: a date field gives "yyyy-mm-dd", a time field "hh:mm:ss". A value
  // the back end could only give as text (a MySQL zero date) is that text.
  std::string AsString() const;
  // Conversions; a value that does not convert throws rtl::EConvertError
  // "Field '<name>': <reason>".
  std::int32_t AsInteger() const;
  std::int64_t AsLargeInt() const;
  double AsFloat() const;
  // The value rounded to four decimal places (currency semantics).
  double AsCurrency() const;
  bool AsBoolean() const;
  TDateTime AsDateTime() const;
  // Content bytes (BLOB data, raw text); empty for null.
  std::string AsBytes() const { return FValue.AsBytes(); }
  // Bytes of a BLOB value (0 for null).
  std::int64_t BlobSize() const { return static_cast<std::int64_t>(FValue.DataSize()); }
  // Writes the content bytes to Stream at its position.
  void SaveToStream(rtl::TStream& Stream) const;

 private:
  TValue FValue;
};

// The owning list of a result's fields, in column order.
class TFields : public rtl::TObject {
 public:
  TFields() = default;
  TFields(const TFields&) = delete;
  TFields& operator=(const TFields&) = delete;
  const char* ClassName() const override { return "TFields"; }

  int Count() const { return static_cast<int>(FItems.size()); }
  // Throws EListError for an index out of range.
  TField* Fields(int Index) const;
  TField* operator[](int Index) const { return Fields(Index); }
  TField* Add(std::unique_ptr<TField> Field);
  void Clear() { FItems.clear(); }
  // First field of that name, letter case ignored; null when absent.
  TField* FindField(std::string_view Name) const;
  // Like FindField; throws EDatabaseError "Field 'Name' not found" when absent.
  TField* FieldByName(std::string_view Name) const;
  int IndexOf(const TField* Field) const;

 private:
  std::vector<std::unique_ptr<TField>> FItems;
};

}  // namespace xds::db
