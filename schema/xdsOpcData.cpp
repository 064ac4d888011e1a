// PostgreSQL operator classes (see xdsOpcData.h): their CREATE and DROP
// texts; the compare steps are in xdsComp_Opr.
#include "schema/xdsOpcData.h"

#include <vector>

namespace xds {

std::string TOpcOprData::ArgsText() const {
  // With one side given the other is written as NONE, so LeftType "int4" and an empty RightType
  // give " (int4, NONE)".
  if (LeftType.empty() && RightType.empty()) return std::string();
  return " (" + (LeftType.empty() ? std::string("NONE") : LeftType) + ", " +
         (RightType.empty() ? std::string("NONE") : RightType) + ")";
}

std::string TOpcOprData::Text() const {
  return "OPERATOR " + rtl::IntToStr(StrategyNumber) + " " + OperatorName + ArgsText();
}

std::string TOpcFncData::ArgsText() const {
  std::string r = "(";
  for (int i = 0; i < ArgTypes.Count(); ++i) r += (i > 0 ? ", " : "") + ArgTypes.Strings(i);
  return r + ")";
}

std::string TOpcFncData::Text() const {
  // Quoting rules come from the owning class; an entry made without one writes its name as stored.
  const std::string name = OwnerClass != nullptr ? OwnerClass->QuoteName(FunctionName) : FunctionName;
  return "FUNCTION " + rtl::IntToStr(SupportNumber) + " " + name + ArgsText();
}

std::string TOpcData::SchemaPrefix() const {
  return GetSchemaName().empty() ? std::string() : QuoteName(GetSchemaName()) + ".";
}

std::string TOpcData::GetCreateSQL() const {
  std::string r = "CREATE OPERATOR CLASS " + SchemaPrefix() + QuoteName(GetObjName());
  if (IsDefault) r += " DEFAULT";
  r += " FOR TYPE " + QuoteName(DataTypeName) + " USING " + IndexMethod + " AS\r\n";
  // All entries are gathered before any is written, so one loop can place the commas: two
  // operators, one function and no storage type make three entries, with a comma after the first
  // two.
  std::vector<std::string> entries;
  for (int i = 0; i < Operators.Count(); ++i) entries.push_back(Operators[i]->Text());
  for (int i = 0; i < Functions.Count(); ++i) entries.push_back(Functions[i]->Text());
  if (!StorageTypeName.empty()) entries.push_back("STORAGE " + StorageTypeName);
  for (size_t i = 0; i < entries.size(); ++i) r += entries[i] + (i + 1 < entries.size() ? ",\r\n" : "");
  return r;
}

// USING belongs in the DROP as well, because PostgreSQL keeps operator class names apart by index
// method; GetKeyName pairs the two for the same reason.
std::string TOpcData::GetDropSQL() const {
  return "DROP OPERATOR CLASS " + SchemaPrefix() + QuoteName(GetObjName()) + " USING " + IndexMethod;
}

TOpcOprData* TOpcData::AddOperator(std::int32_t Strategy, const std::string& Name, const std::string& Left,
                                   const std::string& Right) {
  auto o = std::make_unique<TOpcOprData>();
  o->StrategyNumber = Strategy;
  o->OperatorName = Name;
  o->LeftType = Left;
  o->RightType = Right;
  // The plain pointer is taken before the move, which leaves o empty. The list owns the entry from
  // then on, so the returned pointer is good only while the entry stays in Operators.
  TOpcOprData* r = o.get();
  Operators.Add(std::move(o));
  return r;
}

TOpcFncData* TOpcData::AddFunction(std::int32_t Support, const std::string& Name) {
  // The entry keeps a pointer back to this class, which TopcFncData::Text uses to quote the
  // function name.
  auto f = std::make_unique<TOpcFncData>(this);
  f->SupportNumber = Support;
  f->FunctionName = Name;
  TOpcFncData* r = f.get();
  Functions.Add(std::move(f));
  return r;
}

}  // namespace xds
