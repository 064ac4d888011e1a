// Data-set layer: statement parameters. A query keeps one TParam per
// parameter reference of its text, in order of appearance; back ends bind
// them by position.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/db/Fields.h"
#include "platform/rtl/Object.h"
#include "platform/rtl/Streams.h"

namespace xds::db {

class TParam : public rtl::TPersistent {
 public:
  explicit TParam(std::string AName = std::string()) : Name(std::move(AName)) {}
  const char* ClassName() const override { return "TParam"; }
  // Copies name, kind and value of another TParam.
  void Assign(const rtl::TPersistent* Source) override;

  std::string Name;
  TFieldType DataType = ftUnknown;  // kind of the value last set (ftUnknown: none)

  const TValue& Value() const { return FValue; }
  void SetValue(TValue V, TFieldType Kind);
  bool IsNull() const { return FValue.IsNull(); }
  // Back to null; the kind stays.
  void Clear() { FValue = TValue(); }

  void SetAsString(const std::string& V) { SetValue(TValue::Text(V), ftString); }
  void SetAsInteger(std::int32_t V) { SetValue(TValue::Integer(V), ftInteger); }
  void SetAsLargeInt(std::int64_t V) { SetValue(TValue::Integer(V), ftLargeint); }
  void SetAsFloat(double V) { SetValue(TValue::Float(V), ftFloat); }
  void SetAsBoolean(bool V) { SetValue(TValue::Boolean(V), ftBoolean); }
  void SetAsDate(TDateTime V) { SetValue(TValue::Date(V), ftDate); }
  void SetAsTime(TDateTime V) { SetValue(TValue::Time(V), ftTime); }
  void SetAsDateTime(TDateTime V) { SetValue(TValue::DateTime(V), ftDateTime); }
  // BLOB content: Kind ftMemo for text, ftBlob (default) for bytes.
  void SetAsBlob(std::string Bytes, TFieldType Kind = ftBlob);
  // Reads the rest of Stream from its position as a BLOB value of Kind.
  void LoadFromStream(rtl::TStream& Stream, TFieldType Kind = ftBlob);
  // Value and kind of a field (null stays null).
  void AssignField(const TField& Field);

  std::string AsString() const { return FValue.AsString(); }
  std::int32_t AsInteger() const { return FValue.AsInteger(); }
  std::int64_t AsLargeInt() const { return FValue.AsLargeInt(); }
  double AsFloat() const { return FValue.AsFloat(); }
  bool AsBoolean() const { return FValue.AsBoolean(); }
  TDateTime AsDateTime() const { return FValue.AsDateTime(); }

 private:
  TValue FValue;
};

// The owning, ordered list of a statement's parameters.
class TParams : public rtl::TPersistent {
 public:
  TParams() = default;
  TParams(const TParams&) = delete;
  TParams& operator=(const TParams&) = delete;
  const char* ClassName() const override { return "TParams"; }
  // Copies every parameter (names, kinds, values) of another TParams.
  void Assign(const rtl::TPersistent* Source) override;

  int Count() const { return static_cast<int>(FItems.size()); }
  // Throws EListError for an index out of range.
  TParam* Items(int Index) const;
  TParam* operator[](int Index) const { return Items(Index); }
  // Appends a new null parameter of that name and returns it.
  TParam* CreateParam(const std::string& Name);
  void Clear() { FItems.clear(); }
  // First parameter of that name, letter case ignored; null when absent.
  TParam* FindParam(std::string_view Name) const;
  // Like FindParam; throws EDatabaseError "Parameter 'Name' not found".
  TParam* ParamByName(std::string_view Name) const;
  // For each parameter of Source, copies its value into every parameter of
  // this list with the same name.
  void AssignValues(const TParams& Source);

 private:
  std::vector<std::unique_ptr<TParam>> FItems;
};

}  // namespace xds::db
