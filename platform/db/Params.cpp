// Data-set layer (see Params.h): statement parameters in order of their
// references.
#include "platform/db/Params.h"

#include "platform/rtl/Text.h"

namespace xds::db {

// Keeps statement parameters as a value with its kind, in an owning list ordered by their
// references. A name may occur more than once: FindParam returns the first match, while
// AssignValues fills every match. Both Assign methods copy from their own type and leave any other
// source to the base class.
void TParam::Assign(const rtl::TPersistent* Source) {
  if (auto* p = dynamic_cast<const TParam*>(Source)) {
    Name = p->Name;
    DataType = p->DataType;
    FValue = p->FValue;
    return;
  }
  rtl::TPersistent::Assign(Source);
}

void TParam::SetValue(TValue V, TFieldType Kind) {
  FValue = std::move(V);
  DataType = Kind;
}

void TParam::SetAsBlob(std::string Bytes, TFieldType Kind) {
  // The three memo kinds are stored as text, every other kind as bytes.
  SetValue(Kind == ftMemo || Kind == ftFmtMemo || Kind == ftWideMemo ? TValue::Text(std::move(Bytes))
                                                                    : TValue::Bytes(std::move(Bytes)),
           Kind);
}

void TParam::LoadFromStream(rtl::TStream& Stream, TFieldType Kind) {
  std::string data;
  char buf[65536];
  for (;;) {
    // A short read does not end the loop; only zero or a negative count does.
    std::int64_t n = Stream.Read(buf, sizeof buf);
    if (n <= 0) break;
    data.append(buf, static_cast<size_t>(n));
  }
  SetAsBlob(std::move(data), Kind);
}

void TParam::AssignField(const TField& Field) {
  // The parameter keeps its own name.
  FValue = Field.Value();
  DataType = Field.DataType;
}

void TParams::Assign(const rtl::TPersistent* Source) {
  if (auto* s = dynamic_cast<const TParams*>(Source)) {
    // Clearing the list first would destroy the source of a self-assignment.
    if (s == this) return;
    FItems.clear();
    for (const auto& p : s->FItems) CreateParam(p->Name)->Assign(p.get());
    return;
  }
  rtl::TPersistent::Assign(Source);
}

TParam* TParams::Items(int Index) const {
  if (Index < 0 || Index >= Count()) throw rtl::EListError("List index out of bounds (" + rtl::IntToStr(Index) + ")");
  return FItems[static_cast<size_t>(Index)].get();
}

TParam* TParams::CreateParam(const std::string& Name) {
  FItems.push_back(std::make_unique<TParam>(Name));
  return FItems.back().get();
}

TParam* TParams::FindParam(std::string_view Name) const {
  for (const auto& p : FItems)
    if (rtl::SameText(p->Name, Name)) return p.get();
  return nullptr;
}

TParam* TParams::ParamByName(std::string_view Name) const {
  TParam* p = FindParam(Name);
  if (p == nullptr) throw EDatabaseError("Parameter '" + std::string(Name) + "' not found");
  return p;
}

void TParams::AssignValues(const TParams& Source) {
  // If Source repeats a name, its last value wins; parameters without a match keep their values.
  for (const auto& src : Source.FItems)
    for (auto& p : FItems)
      if (rtl::SameText(p->Name, src->Name)) p->SetValue(src->Value(), src->DataType);
}

}  // namespace xds::db
