// TStringList: a list of texts, each with an attached object, sorted or not,
// compared with or without regard to case (A-Z only), optionally owning the
// attached objects. Text is joined with CR LF.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/rtl/Object.h"

namespace xds::rtl {

enum TDuplicates : std::uint8_t { dupIgnore = 0, dupAccept = 1, dupError = 2 };

class TStringList : public TPersistent {
 public:
  TStringList() = default;
  explicit TStringList(bool OwnsObjects) : FOwnsObjects(OwnsObjects) {}
  ~TStringList() override;
  TStringList(const TStringList&) = delete;
  TStringList& operator=(const TStringList&) = delete;

  const char* ClassName() const override { return "TStringList"; }
  // Copies the texts and attached object pointers of another string list
  // (the pointers only when this list does not own its objects).
  void Assign(const TPersistent* Source) override;

  int Count() const { return static_cast<int>(FItems.size()); }
  bool Empty() const { return FItems.empty(); }
  const std::string& Strings(int Index) const;
  void SetString(int Index, const std::string& S);
  const std::string& operator[](int Index) const { return Strings(Index); }
  TObject* Objects(int Index) const;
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
  int IndexOfObject(const TObject* Obj) const;
  // Sorted lists only: true when S is present; Index gets the lowest index of
  // an equal entry, or where S would be inserted.
  bool Find(std::string_view S, int& Index) const;

  bool GetSorted() const { return FSorted; }
  void SetSorted(bool Value);
  bool GetCaseSensitive() const { return FCaseSensitive; }
  void SetCaseSensitive(bool Value);
  TDuplicates Duplicates = dupIgnore;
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

 private:
  struct Item {
    std::string S;
    TObject* Obj = nullptr;
  };
  void CheckIndex(int Index) const;
  void FreeObject(TObject* Obj);

  std::vector<Item> FItems;
  bool FSorted = false;
  bool FCaseSensitive = false;
  bool FOwnsObjects = false;
};

}  // namespace xds::rtl
