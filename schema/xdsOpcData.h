// TOpcData: a PostgreSQL operator class: the operators (TOpcOprData) and
// support functions (TOpcFncData) an index method uses for a data type.
// Keyed by name and index method. Writes CREATE and DROP OPERATOR CLASS; a
// changed class is dropped and created again (schema/xdsComp_Opr.h).
// Nothing in the library reads operator classes: other code fills them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/xdsClasses.h"

namespace xds {

class TOpcData;

// An OPERATOR entry of a class.
class TOpcOprData : public rtl::TObject {
 public:
  const char* ClassName() const override { return "TOpcOprData"; }
  // Empty without operand types, else " (left, right)" with NONE for a
  // missing side.
  std::string ArgsText() const;
  // "OPERATOR n symbol" and ArgsText.
  std::string Text() const;

  std::int32_t StrategyNumber = 0;
  std::string OperatorName;
  std::string LeftType;
  std::string RightType;
};

// A FUNCTION entry of a class.
class TOpcFncData : public rtl::TObject {
 public:
  explicit TOpcFncData(TOpcData* AOwnerClass = nullptr) : OwnerClass(AOwnerClass) {}
  TOpcFncData(const TOpcFncData&) = delete;
  TOpcFncData& operator=(const TOpcFncData&) = delete;
  const char* ClassName() const override { return "TOpcFncData"; }
  // "(" the argument types joined by ", " ")"; "()" without any.
  std::string ArgsText() const;
  // "FUNCTION n name" and ArgsText; the name quoted for the owning class.
  std::string Text() const;

  TOpcData* OwnerClass = nullptr;  // not owned
  std::int32_t SupportNumber = 0;
  std::string FunctionName;
  rtl::TStringList ArgTypes{true};  // argument type names; attached objects are owned
};

class TOpcData : public TDbObj {
 public:
  explicit TOpcData(TCustomObjs* AObjs = nullptr) : TDbObj(AObjs) { FObjType = dboOperatorClass; }
  const char* ClassName() const override { return "TOpcData"; }
  TKindList GetKindList() const override { return klOpc; }

  // The name, "(", the index method, ")".
  std::string GetKeyName() const override { return GetObjName() + "(" + IndexMethod + ")"; }
  std::string GetCaption() const override { return GetKeyName(); }
  std::string GetCreateSQL() const override;
  std::string GetDropSQL() const override;

  // Appends an entry (owned by the class); returns it.
  TOpcOprData* AddOperator(std::int32_t Strategy, const std::string& Name, const std::string& Left = std::string(),
                           const std::string& Right = std::string());
  TOpcFncData* AddFunction(std::int32_t Support, const std::string& Name);

  bool IsDefault = false;
  std::string DataTypeName;  // FOR TYPE
  std::string IndexMethod;   // USING
  rtl::TObjectList<TOpcOprData> Operators;
  rtl::TObjectList<TOpcFncData> Functions;
  std::string StorageTypeName;  // STORAGE; empty for none

 private:
  // The quoted schema and "."; empty without a schema.
  std::string SchemaPrefix() const;
};

}  // namespace xds
