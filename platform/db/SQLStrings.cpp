// Data-set layer (see SQLStrings.h): the statement text lines of a query,
// with change notification to their owner.
#include "platform/db/SQLStrings.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/Text.h"

namespace xds::db {

// Edits the lines of a statement and reports each edit through Changed, which calls OnChange at
// once or, inside an update block, only marks the change as pending. The outermost EndUpdate then
// reports it once.
void TSQLStrings::Assign(const rtl::TPersistent* Source) {
  if (auto* s = dynamic_cast<const TSQLStrings*>(Source)) {
    if (s == this) return;
    FLines = s->FLines;
    Changed();
    return;
  }
  if (auto* l = dynamic_cast<const rtl::TStringList*>(Source)) {
    FLines.clear();
    for (int i = 0; i < l->Count(); ++i) FLines.push_back(l->Strings(i));
    Changed();
    return;
  }
  rtl::TPersistent::Assign(Source);
}

const std::string& TSQLStrings::Strings(int Index) const {
  if (Index < 0 || Index >= Count()) throw rtl::EListError("List index out of bounds (" + rtl::IntToStr(Index) + ")");
  return FLines[static_cast<size_t>(Index)];
}

void TSQLStrings::SetString(int Index, const std::string& S) {
  // Called for its range check, which throws before anything is modified or reported.
  Strings(Index);
  FLines[static_cast<size_t>(Index)] = S;
  Changed();
}

int TSQLStrings::Add(const std::string& S) {
  FLines.push_back(S);
  Changed();
  return Count() - 1;
}

void TSQLStrings::Insert(int Index, const std::string& S) {
  // An index equal to Count is allowed and appends.
  if (Index < 0 || Index > Count()) throw rtl::EListError("List index out of bounds (" + rtl::IntToStr(Index) + ")");
  FLines.insert(FLines.begin() + Index, S);
  Changed();
}

void TSQLStrings::Delete(int Index) {
  Strings(Index);
  FLines.erase(FLines.begin() + Index);
  Changed();
}

void TSQLStrings::Clear() {
  // Clearing an empty list is no change and is not reported.
  if (FLines.empty()) return;
  FLines.clear();
  Changed();
}

std::string TSQLStrings::Text() const {
  std::string r;
  for (const auto& l : FLines) {
    // Lines "a" and "b" give "a\r\nb\r\n"; an empty list gives an empty string.
    r += l;
    r += "\r\n";
  }
  return r;
}

void TSQLStrings::SetText(std::string_view Value) {
  FLines = rtl::SplitLines(Value);
  Changed();
}

void TSQLStrings::EndUpdate() {
  // An EndUpdate without a BeginUpdate does nothing, as the count never drops below zero.
  if (FUpdateCount > 0 && --FUpdateCount == 0 && FPending) Changed();
}

void TSQLStrings::Changed() {
  if (FUpdateCount > 0) {
    FPending = true;
    return;
  }
  // Reset before the call, so an empty update block inside the handler does not report again.
  FPending = false;
  if (OnChange) OnChange();
}

}  // namespace xds::db
