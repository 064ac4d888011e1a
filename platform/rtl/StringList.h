// TStringList: a list of texts, each with an attached object, sorted or not,
// compared with or without regard to case (A-Z only), optionally owning the
// attached objects. Text is joined with CR LF.
//
// A short list is one block of entries (none while the list is empty). A long
// one (more than about a thousand entries)
// is kept in chunks of a few hundred entries with a running count over them,
// so that inserting into a sorted list, deleting, finding an entry's object
// (IndexOfObject) and reaching an entry by index all stay about logarithmic;
// walking the entries in index order stays constant per step. Not safe for
// concurrent use, not even for concurrent reads (the walk keeps a cursor).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/rtl/Object.h"

namespace xds::rtl {

enum TDuplicates : std::uint8_t { dupIgnore = 0, dupAccept = 1, dupError = 2 };

class TStringList : public TPersistent {
 public:
  TStringList();
  explicit TStringList(bool OwnsObjects);
  ~TStringList() override;
  TStringList(const TStringList&) = delete;
  TStringList& operator=(const TStringList&) = delete;

  const char* ClassName() const override { return "TStringList"; }
  // Copies the texts and attached object pointers of another string list
  // (the pointers only when this list does not own its objects).
  void Assign(const TPersistent* Source) override;

  int Count() const { return IsLong() ? ChunkedCount() : static_cast<int>(FSize); }
  bool Empty() const { return Count() == 0; }
  const std::string& Strings(int Index) const {
    if (!IsLong() && static_cast<std::uint32_t>(Index) < FSize) return FData[Index].S;
    return ChunkedStrings(Index);
  }
  void SetString(int Index, const std::string& S);
  const std::string& operator[](int Index) const { return Strings(Index); }
  TObject* Objects(int Index) const {
    if (!IsLong() && static_cast<std::uint32_t>(Index) < FSize) return FData[Index].Obj;
    return ChunkedObjects(Index);
  }
  // Replaces the attached object (an owned one is freed first).
  void SetObject(int Index, TObject* Obj);

  // Appends (unsorted) or inserts at the sorted position. On a sorted list a
  // text already present is not added again under dupIgnore (the index of the
  // present one is returned and Obj is not taken), raises under dupError.
  int Add(const std::string& S);
  int AddObject(const std::string& S, TObject* Obj);
  void AddStrings(const TStringList& Other);
  // Inserts at Index; fails on a sorted list.
  void Insert(int Index, const std::string& S, TObject* Obj = nullptr);
  // Removes an entry (its owned object is freed).
  void Delete(int Index);
  // Removes an entry and hands back its object without freeing it.
  TObject* Extract(int Index);
  void Clear();
  void Exchange(int A, int B);
  void Move(int From, int To);

  int IndexOf(std::string_view S) const;
  // The lowest index of the entry holding Obj; -1 when none does.
  int IndexOfObject(const TObject* Obj) const;
  // Sorted lists only: true when S is present; Index gets the lowest index of
  // an equal entry, or where S would be inserted.
  bool Find(std::string_view S, int& Index) const;

  bool GetSorted() const { return FSorted; }
  void SetSorted(bool Value);
  bool GetCaseSensitive() const { return FCaseSensitive; }
  void SetCaseSensitive(bool Value);
  bool GetOwnsObjects() const { return FOwnsObjects; }
  void SetOwnsObjects(bool Value) { FOwnsObjects = Value; }
  void Sort();

  // Lines joined with CR LF, each line followed by one.
  std::string Text() const;
  // Replaces the contents by the lines of the text (any line-break form).
  void SetText(std::string_view Value);
  // "Name=Value" entries.
  std::string Names(int Index) const;
  std::string ValueFromIndex(int Index) const;
  std::string Values(std::string_view Name) const;
  void SetValue(std::string_view Name, const std::string& Value);
  int IndexOfName(std::string_view Name) const;

  void LoadFromFile(const std::string& FileName);
  void SaveToFile(const std::string& FileName) const;

  // Compares two texts the way this list does.
  int CompareStrings(std::string_view A, std::string_view B) const;

  // Grows with every change of the entries (added, removed, moved, a text or
  // an object replaced, re-sorted): what a cache kept beside the list checks.
  std::uint32_t ChangeCount() const { return FChanges; }

 private:
  struct Item {
    std::string S;
    TObject* Obj = nullptr;
  };
  struct TChunks;  // the storage of a long list
  // FCapacity of a long list.
  static constexpr std::uint32_t kLongList = ~std::uint32_t{0};

  bool IsLong() const { return FCapacity == kLongList; }
  void CheckIndex(int Index) const;
  // The out-of-line paths of Count, Strings and Objects (a long list, or an
  // index out of bounds).
  int ChunkedCount() const;
  const std::string& ChunkedStrings(int Index) const;
  TObject* ChunkedObjects(int Index) const;
  void FreeObject(TObject* Obj);
  // Storage: the entry at an index (unchecked), insertion and removal at an
  // index, and all entries at once in index order.
  Item& At(int Index);
  const Item& At(int Index) const;
  void InsertAt(int Index, Item&& It);
  Item RemoveAt(int Index);
  std::vector<Item> TakeAll();
  void PutAll(std::vector<Item>&& Items);
  // The block of a short list: its entries moved into one of Capacity
  // entries; and the block freed (with its entries), the list left empty.
  void Reallocate(std::uint32_t Capacity);
  void FreeBlock();
  int FindSorted(std::string_view S, bool& Found) const;

  // A short list: FSize entries in a block of FCapacity (no block while
  // FCapacity is 0); a long list: FCapacity is kLongList, FChunks its storage.
  // Kept small: every schema object has two lists, mostly empty.
  union {
    Item* FData = nullptr;
    TChunks* FChunks;
  };
  std::uint32_t FSize = 0;
  std::uint32_t FCapacity = 0;
  std::uint32_t FChanges = 0;
  bool FSorted = false;
  bool FCaseSensitive = false;
  bool FOwnsObjects = false;

 public:
  TDuplicates Duplicates = dupIgnore;
};

}  // namespace xds::rtl
