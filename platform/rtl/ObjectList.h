// TObjectList<T>: an ordered list that owns its objects (frees them on
// Delete, Clear and destruction). Extract hands one back without freeing it.
#pragma once

#include <algorithm>
#include <memory>
#include <vector>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Text.h"

namespace xds::rtl {

template <class T>
class TObjectList {
 public:
  TObjectList() = default;
  TObjectList(const TObjectList&) = delete;
  TObjectList& operator=(const TObjectList&) = delete;
  TObjectList(TObjectList&&) noexcept = default;
  TObjectList& operator=(TObjectList&&) noexcept = default;

  int Count() const { return static_cast<int>(FItems.size()); }
  bool Empty() const { return FItems.empty(); }
  T* Items(int Index) const {
    Check(Index);
    return FItems[static_cast<size_t>(Index)].get();
  }
  T* operator[](int Index) const { return Items(Index); }
  T* First() const { return Items(0); }
  T* Last() const { return Items(Count() - 1); }

  // Takes ownership; returns the new index.
  int Add(std::unique_ptr<T> Obj) {
    FItems.push_back(std::move(Obj));
    return Count() - 1;
  }
  void Insert(int Index, std::unique_ptr<T> Obj) {
    if (Index < 0 || Index > Count()) Fail(Index);
    FItems.insert(FItems.begin() + Index, std::move(Obj));
  }
  // Frees the object at Index.
  void Delete(int Index) {
    Check(Index);
    std::unique_ptr<T> gone = std::move(FItems[static_cast<size_t>(Index)]);
    FItems.erase(FItems.begin() + Index);
  }
  // Removes and hands back the object at Index.
  std::unique_ptr<T> Extract(int Index) {
    Check(Index);
    std::unique_ptr<T> obj = std::move(FItems[static_cast<size_t>(Index)]);
    FItems.erase(FItems.begin() + Index);
    return obj;
  }
  // Removes and hands back Obj; null when it is not in the list.
  std::unique_ptr<T> Extract(const T* Obj) {
    int i = IndexOf(Obj);
    return i < 0 ? nullptr : Extract(i);
  }
  // Frees Obj when it is in the list; returns its former index or -1.
  int Remove(const T* Obj) {
    int i = IndexOf(Obj);
    if (i >= 0) Delete(i);
    return i;
  }
  int IndexOf(const T* Obj) const {
    for (size_t i = 0; i < FItems.size(); ++i)
      if (FItems[i].get() == Obj) return static_cast<int>(i);
    return -1;
  }
  void Exchange(int A, int B) {
    Check(A);
    Check(B);
    std::swap(FItems[static_cast<size_t>(A)], FItems[static_cast<size_t>(B)]);
  }
  void Move(int From, int To) {
    Check(From);
    Check(To);
    std::unique_ptr<T> obj = std::move(FItems[static_cast<size_t>(From)]);
    FItems.erase(FItems.begin() + From);
    FItems.insert(FItems.begin() + To, std::move(obj));
  }
  // Frees every object; objects freed later may not refer to earlier ones.
  void Clear() {
    std::vector<std::unique_ptr<T>> items;
    items.swap(FItems);
    items.clear();
  }
  template <class Less>
  void Sort(Less less) {
    std::stable_sort(FItems.begin(), FItems.end(),
                     [&](const std::unique_ptr<T>& a, const std::unique_ptr<T>& b) { return less(a.get(), b.get()); });
  }

  // Iteration yields T*.
  class iterator {
   public:
    using base = typename std::vector<std::unique_ptr<T>>::const_iterator;
    explicit iterator(base it) : it_(it) {}
    T* operator*() const { return it_->get(); }
    iterator& operator++() {
      ++it_;
      return *this;
    }
    bool operator!=(const iterator& o) const { return it_ != o.it_; }
    bool operator==(const iterator& o) const { return it_ == o.it_; }

   private:
    base it_;
  };
  iterator begin() const { return iterator(FItems.begin()); }
  iterator end() const { return iterator(FItems.end()); }

 private:
  void Check(int Index) const {
    if (Index < 0 || Index >= Count()) Fail(Index);
  }
  [[noreturn]] static void Fail(int Index) { throw EListError("List index out of bounds (" + IntToStr(Index) + ")"); }

  std::vector<std::unique_ptr<T>> FItems;
};

}  // namespace xds::rtl
