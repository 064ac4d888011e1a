#include "platform/rtl/StringList.h"

#include <algorithm>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Text.h"

namespace xds::rtl {

TStringList::~TStringList() { Clear(); }

void TStringList::Assign(const TPersistent* Source) {
  if (auto* src = dynamic_cast<const TStringList*>(Source)) {
    if (src == this) return;
    Clear();
    for (const Item& it : src->FItems) {
      TObject* obj = FOwnsObjects ? nullptr : it.Obj;  // never share what this list would free
      if (FSorted) AddObject(it.S, obj);
      else FItems.push_back({it.S, obj});
    }
    return;
  }
  TPersistent::Assign(Source);
}

void TStringList::CheckIndex(int Index) const {
  if (Index < 0 || Index >= Count()) throw EStringListError("List index out of bounds (" + IntToStr(Index) + ")");
}

void TStringList::FreeObject(TObject* Obj) {
  if (FOwnsObjects) delete Obj;
}

const std::string& TStringList::Strings(int Index) const {
  CheckIndex(Index);
  return FItems[static_cast<size_t>(Index)].S;
}

void TStringList::SetString(int Index, const std::string& S) {
  CheckIndex(Index);
  if (FSorted) throw EStringListError("Operation not allowed on sorted list");
  FItems[static_cast<size_t>(Index)].S = S;
}

TObject* TStringList::Objects(int Index) const {
  CheckIndex(Index);
  return FItems[static_cast<size_t>(Index)].Obj;
}

void TStringList::SetObject(int Index, TObject* Obj) {
  CheckIndex(Index);
  TObject*& slot = FItems[static_cast<size_t>(Index)].Obj;
  if (slot != Obj) FreeObject(slot);
  slot = Obj;
}

int TStringList::CompareStrings(std::string_view A, std::string_view B) const {
  return FCaseSensitive ? CompareStr(A, B) : CompareText(A, B);
}

int TStringList::Add(const std::string& S) { return AddObject(S, nullptr); }

int TStringList::AddObject(const std::string& S, TObject* Obj) {
  if (!FSorted) {
    FItems.push_back({S, Obj});
    return Count() - 1;
  }
  int index;
  if (Find(S, index)) {
    if (Duplicates == dupIgnore) return index;
    if (Duplicates == dupError) throw EStringListError("String list does not allow duplicates");
    // dupAccept: after the equal entries.
    while (index < Count() && CompareStrings(FItems[static_cast<size_t>(index)].S, S) == 0) ++index;
  }
  FItems.insert(FItems.begin() + index, Item{S, Obj});
  return index;
}

void TStringList::AddStrings(const TStringList& Other) {
  for (int i = 0; i < Other.Count(); ++i) AddObject(Other.Strings(i), FOwnsObjects ? nullptr : Other.Objects(i));
}

void TStringList::Insert(int Index, const std::string& S, TObject* Obj) {
  if (FSorted) throw EStringListError("Operation not allowed on sorted list");
  if (Index < 0 || Index > Count()) throw EStringListError("List index out of bounds (" + IntToStr(Index) + ")");
  FItems.insert(FItems.begin() + Index, Item{S, Obj});
}

void TStringList::Delete(int Index) {
  CheckIndex(Index);
  TObject* obj = FItems[static_cast<size_t>(Index)].Obj;
  FItems.erase(FItems.begin() + Index);
  FreeObject(obj);
}

TObject* TStringList::Extract(int Index) {
  CheckIndex(Index);
  TObject* obj = FItems[static_cast<size_t>(Index)].Obj;
  FItems.erase(FItems.begin() + Index);
  return obj;
}

void TStringList::Clear() {
  std::vector<Item> items;
  items.swap(FItems);
  for (Item& it : items) FreeObject(it.Obj);
}

void TStringList::Exchange(int A, int B) {
  CheckIndex(A);
  CheckIndex(B);
  std::swap(FItems[static_cast<size_t>(A)], FItems[static_cast<size_t>(B)]);
}

void TStringList::Move(int From, int To) {
  if (From == To) return;
  CheckIndex(From);
  CheckIndex(To);
  Item it = FItems[static_cast<size_t>(From)];
  FItems.erase(FItems.begin() + From);
  FItems.insert(FItems.begin() + To, it);
}

int TStringList::IndexOf(std::string_view S) const {
  if (FSorted) {
    int index;
    return Find(S, index) ? index : -1;
  }
  for (int i = 0; i < Count(); ++i)
    if (CompareStrings(FItems[static_cast<size_t>(i)].S, S) == 0) return i;
  return -1;
}

int TStringList::IndexOfObject(const TObject* Obj) const {
  for (int i = 0; i < Count(); ++i)
    if (FItems[static_cast<size_t>(i)].Obj == Obj) return i;
  return -1;
}

bool TStringList::Find(std::string_view S, int& Index) const {
  int lo = 0, hi = Count() - 1;
  bool found = false;
  while (lo <= hi) {
    int mid = lo + (hi - lo) / 2;
    int c = CompareStrings(FItems[static_cast<size_t>(mid)].S, S);
    if (c < 0) {
      lo = mid + 1;
    } else {
      hi = mid - 1;
      if (c == 0) found = true;
    }
  }
  Index = lo;
  return found;
}

void TStringList::Sort() {
  std::stable_sort(FItems.begin(), FItems.end(),
                   [this](const Item& a, const Item& b) { return CompareStrings(a.S, b.S) < 0; });
}

void TStringList::SetSorted(bool Value) {
  if (Value && !FSorted) Sort();
  FSorted = Value;
}

void TStringList::SetCaseSensitive(bool Value) {
  if (Value == FCaseSensitive) return;
  FCaseSensitive = Value;
  if (FSorted) Sort();
}

std::string TStringList::Text() const {
  std::string r;
  for (const Item& it : FItems) {
    r += it.S;
    r += sLineBreak;
  }
  return r;
}

void TStringList::SetText(std::string_view Value) {
  Clear();
  for (std::string& line : SplitLines(Value)) AddObject(line, nullptr);
}

std::string TStringList::Names(int Index) const {
  const std::string& s = Strings(Index);
  size_t p = s.find('=');
  return p == std::string::npos ? std::string() : s.substr(0, p);
}

std::string TStringList::ValueFromIndex(int Index) const {
  const std::string& s = Strings(Index);
  size_t p = s.find('=');
  return p == std::string::npos ? std::string() : s.substr(p + 1);
}

int TStringList::IndexOfName(std::string_view Name) const {
  for (int i = 0; i < Count(); ++i) {
    const std::string& s = FItems[static_cast<size_t>(i)].S;
    size_t p = s.find('=');
    if (p != std::string::npos && CompareStrings(std::string_view(s).substr(0, p), Name) == 0) return i;
  }
  return -1;
}

std::string TStringList::Values(std::string_view Name) const {
  int i = IndexOfName(Name);
  return i < 0 ? std::string() : ValueFromIndex(i);
}

void TStringList::SetValue(std::string_view Name, const std::string& Value) {
  int i = IndexOfName(Name);
  std::string entry = std::string(Name) + "=" + Value;
  if (i >= 0) {
    if (Value.empty()) Delete(i);
    else if (FSorted) { Delete(i); Add(entry); }
    else FItems[static_cast<size_t>(i)].S = entry;
  } else if (!Value.empty()) {
    Add(entry);
  }
}

void TStringList::LoadFromFile(const std::string& FileName) { SetText(LoadTextFile(FileName)); }

void TStringList::SaveToFile(const std::string& FileName) const { SaveTextFile(FileName, Text()); }

}  // namespace xds::rtl
