// TStringList of platform/rtl, sorted and unsorted: order, lookup,
// duplicates, case, objects, and long (chunked) lists behaving as short ones.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "platform/rtl/Rtl.h"

using namespace xds::rtl;

namespace {

// Counts live instances through a counter owned by the test, so a missed free leaves it too high
// and a double free would take it too low.
struct Counted : TObject {
  explicit Counted(int* alive) : alive_(alive) { ++*alive_; }
  ~Counted() override { --*alive_; }
  int* alive_;
};

TEST(StringList, SortedAddIgnoresDuplicatesAndFindGivesLowestIndex) {
  TStringList l;
  l.SetSorted(true);
  l.Add("b");
  l.Add("a");
  // For an ignored duplicate, Add returns the index of the entry already there: "b" sits at 1
  // because "a" was sorted before it.
  EXPECT_EQ(l.Add("B"), 1);  // case-insensitive by default: present already
  l.Add("c");
  EXPECT_EQ(l.Text(), "a\r\nb\r\nc\r\n");

  TStringList d;
  d.Duplicates = dupAccept;
  d.SetSorted(true);
  // The list ends as a, m, m, m, x. Find reports the first of the equal entries, 1, and for the
  // absent "n" the place before x, 4.
  for (const char* s : {"x", "m", "m", "m", "a"}) d.Add(s);
  int i = -1;
  ASSERT_TRUE(d.Find("M", i));
  EXPECT_EQ(i, 1);
  EXPECT_FALSE(d.Find("n", i));
  EXPECT_EQ(i, 4);  // insertion point
  d.Duplicates = dupError;
  EXPECT_THROW(d.Add("m"), EStringListError);
}

TEST(StringList, CaseChangeResorts) {
  TStringList l;
  l.SetSorted(true);
  for (const char* s : {"b", "A", "a", "B"}) l.Add(s);
  EXPECT_EQ(l.Count(), 2);  // "a" and "B" were duplicates without case
  l.Clear();
  l.SetCaseSensitive(true);
  for (const char* s : {"b", "A", "a", "B"}) l.Add(s);
  // Upper-case letters have lower byte values than lower-case ones, so both capitals come first.
  EXPECT_EQ(l.Text(), "A\r\nB\r\na\r\nb\r\n");  // ordinal order
  // The sorted list is put in order again under the new comparison, and entries that are now equal
  // are kept. Which form of "a" comes first is left open, so the check below folds both.
  l.SetCaseSensitive(false);
  EXPECT_EQ(l.Strings(0).size(), 1u);
  int i;
  EXPECT_TRUE(l.Find("a", i));
  EXPECT_EQ(i, 0);
  EXPECT_EQ(UpperCase(l[0]) + UpperCase(l[1]), "AA");
}

TEST(StringList, OwnedObjectsAreFreedOnDeleteClearAndDestruction) {
  int alive = 0;
  {
    TStringList l(true);
    l.AddObject("one", new Counted(&alive));
    l.AddObject("two", new Counted(&alive));
    l.AddObject("three", new Counted(&alive));
    l.Delete(0);
    EXPECT_EQ(alive, 2);
    // "one" is already deleted, so index 0 is "two". Extract hands the object to the caller
    // without freeing it, and alive falls only at the delete.
    TObject* kept = l.Extract(0);
    EXPECT_EQ(alive, 2);
    delete kept;
    EXPECT_EQ(alive, 1);
    TStringList copy;
    // Only l may free the shared object. The copy must be non-owning, or the object would be freed
    // twice at the end of the block.
    copy.Assign(&l);  // a non-owning copy shares the pointers
    EXPECT_EQ(copy.Objects(0), l.Objects(0));
    TStringList owningCopy(true);
    owningCopy.Assign(&l);  // an owning copy never takes another list's objects
    EXPECT_EQ(owningCopy.Objects(0), nullptr);
  }
  EXPECT_EQ(alive, 0);
}

// An owned object that looks at its list while it is freed (as a link
// removing its mirror does) finds the list already empty, short or long.
TEST(StringList, ClearEmptiesTheListBeforeFreeingItsObjects) {
  // The destructor records the count the list reports at that moment, so seen gets one entry for
  // each object freed.
  struct Watcher : TObject {
    TStringList* List = nullptr;
    std::vector<int>* Seen = nullptr;
    ~Watcher() override { Seen->push_back(List->Count()); }
  };
  for (int n : {3, 1500}) {
    std::vector<int> seen;
    TStringList l(true);
    for (int i = 0; i < n; ++i) {
      auto* w = new Watcher;
      w->List = &l;
      w->Seen = &seen;
      l.AddObject("W" + std::to_string(i), w);
    }
    l.Clear();
    // Comparing with n zeros proves two things at once: each object was freed once, and the list
    // was already empty each time.
    EXPECT_EQ(seen, std::vector<int>(static_cast<size_t>(n), 0)) << n;
    l.Add("again");
    EXPECT_EQ(l.Text(), "again\r\n");
  }
}

TEST(StringList, TextSplitsEveryLineBreakFormAndValuesWork) {
  TStringList l;
  // A CR LF pair counts as one break, while a lone LF or CR is a break of its own, so there are
  // four lines and no empty one.
  l.SetText("a\r\nb\nc\rd");
  EXPECT_EQ(l.Count(), 4);
  EXPECT_EQ(l.Text(), "a\r\nb\r\nc\r\nd\r\n");
  l.Clear();
  l.SetValue("Password", "x");
  l.SetValue("user", "u");
  EXPECT_EQ(l.Values("PASSWORD"), "x");
  // Setting an empty value removes the entry, whatever the case of the name, so only "user"
  // remains.
  l.SetValue("password", "");
  EXPECT_EQ(l.Count(), 1);
  EXPECT_THROW(l.Strings(5), EStringListError);
}

TEST(StringList, SortedListRefusesPositionalChanges) {
  TStringList l;
  l.SetSorted(true);
  l.Add("a");
  EXPECT_THROW(l.Insert(0, "b"), EStringListError);
  EXPECT_THROW(l.SetString(0, "b"), EStringListError);
}

// Long lists live in chunks: every operation is checked against a plain
// vector through sizes that cross into chunks and back, with entries re-keyed
// while the list is unsorted and sorted again, and objects found by pointer.
TEST(StringList, LongListsBehaveAsShortOnes) {
  // The pool owns the objects and l does not, so one object can be attached to many entries and
  // dropped from any of them. It is declared before l and so outlives it.
  std::vector<std::unique_ptr<TObject>> pool;
  // Most objects are attached once (found through the object map), a few
  // often (found by a scan).
  for (int i = 0; i < 6000; ++i) pool.push_back(std::make_unique<TObject>());
  // The fixed seed repeats the same sequence of operations, so a failing step number can be
  // reached again.
  std::mt19937 rnd(20240611);
  auto anObject = [&]() -> TObject* {
    // One draw in eight is limited to the first eight objects, so each of those comes up about
    // once in 64 draws, and any other about once in 6857.
    return pool[static_cast<size_t>(rnd() % 8 == 0 ? rnd() % 8 : rnd() % pool.size())].get();
  };
  auto pick = [&](int N) { return static_cast<int>(rnd() % static_cast<unsigned>(N)); };
  // With 4000 numbers and two endings, names repeat often, and some differ only in case, such as
  // N12a and N12A.
  auto name = [&] { return "N" + std::to_string(pick(4000)) + (pick(3) == 0 ? "a" : "A"); };

  TStringList l;
  l.Duplicates = dupAccept;
  std::vector<std::pair<std::string, TObject*>> m;  // the model
  bool sorted = false, sensitive = false;
  // Reads sensitive at each call, so the model's searches and sorts follow a change of mode at
  // once.
  auto cmp = [&](const std::string& a, const std::string& b) { return sensitive ? CompareStr(a, b) : CompareText(a, b); };
  auto lowerBound = [&](const std::string& s) {
    return static_cast<int>(std::lower_bound(m.begin(), m.end(), s, [&](const auto& e, const std::string& v) {
                              return cmp(e.first, v) < 0;
                            }) - m.begin());
  };
  auto resort = [&] {
    // The sort must be stable: check compares entry by entry, so equal names have to keep their
    // earlier order in both the list and the model.
    std::stable_sort(m.begin(), m.end(), [&](const auto& a, const auto& b) { return cmp(a.first, b.first) < 0; });
  };
  auto checkObjects = [&](int Step, int Times) {
    for (int k = 0; k < Times; ++k) {
      // Even rounds take any pool object, which may be absent and then expects -1. Odd rounds take
      // the object of an existing entry, which may be null.
      TObject* o = k % 2 == 0 || m.empty() ? anObject() : m[static_cast<size_t>(pick(static_cast<int>(m.size())))].second;
      int expected = -1;
      for (size_t i = 0; i < m.size(); ++i)
        if (m[i].second == o) {
          expected = static_cast<int>(i);
          break;
        }
      ASSERT_EQ(l.IndexOfObject(o), expected) << "step " << Step;
    }
  };
  auto check = [&](int Step) {
    ASSERT_EQ(l.Count(), static_cast<int>(m.size())) << "step " << Step;
    std::vector<std::pair<std::string, TObject*>> seen;
    for (int i = 0; i < l.Count(); ++i) seen.emplace_back(l.Strings(i), l.Objects(i));
    ASSERT_TRUE(seen == m) << "step " << Step;
    checkObjects(Step, 16);
    for (int k = 0; k < 16; ++k) {
      if (sorted) {
        // A new name, an entry's own, the last entry's.
        std::string s = k % 3 == 0 || m.empty() ? name()
                        : k % 3 == 1          ? m[static_cast<size_t>(pick(static_cast<int>(m.size())))].first
                                              : m.back().first;
        int at = -1;
        // On a miss the index is still compared, because Find must then give the insertion point,
        // the same lower bound the model computes.
        bool found = l.Find(s, at);
        int lb = lowerBound(s);
        ASSERT_EQ(at, lb) << "step " << Step << " " << s;
        ASSERT_EQ(found, lb < static_cast<int>(m.size()) && cmp(m[static_cast<size_t>(lb)].first, s) == 0);
      }
    }
  };
  for (int step = 0; step < 8000; ++step) {
    // Grow past a thousand entries (into chunks), shrink back, grow again.
    const bool grow = (step / 2000) % 2 == 0 ? pick(20) < 17 : pick(20) < 3;
    // Also picks between append and insert when growing. While sorted, 80 to 95 match no branch,
    // so that step changes neither side.
    const int op = pick(100);
    if (grow || m.empty()) {
      std::string s = name();
      TObject* o = pick(8) == 0 ? nullptr : anObject();
      if (sorted) {
        // A sorted add goes behind its equals: adding M to a, m, m, x starts at lower bound 1 and
        // ends at 3.
        int at = lowerBound(s);
        while (at < static_cast<int>(m.size()) && cmp(m[static_cast<size_t>(at)].first, s) == 0) ++at;
        ASSERT_EQ(l.AddObject(s, o), at);
        m.insert(m.begin() + at, {s, o});
      } else if (op < 50) {
        l.AddObject(s, o);
        m.push_back({s, o});
      } else {
        int at = pick(static_cast<int>(m.size()) + 1);
        l.Insert(at, s, o);
        m.insert(m.begin() + at, {s, o});
      }
    } else if (op < 70) {
      int at = pick(static_cast<int>(m.size()));
      if (op < 60) {
        l.Delete(at);
      } else {
        EXPECT_EQ(l.Extract(at), m[static_cast<size_t>(at)].second);
      }
      m.erase(m.begin() + at);
    } else if (op < 80) {
      int at = pick(static_cast<int>(m.size()));
      TObject* o = anObject();
      l.SetObject(at, o);
      m[static_cast<size_t>(at)].second = o;
    } else if (op < 88 && !sorted) {
      int a = pick(static_cast<int>(m.size())), b = pick(static_cast<int>(m.size()));
      if (op < 84) {
        l.Exchange(a, b);
        std::swap(m[static_cast<size_t>(a)], m[static_cast<size_t>(b)]);
      } else {
        // The target index counts after the removal: moving 1 to 3 in a, b, c, d, e gives a, c, d,
        // b, e.
        l.Move(a, b);
        auto e = m[static_cast<size_t>(a)];
        m.erase(m.begin() + a);
        m.insert(m.begin() + b, e);
      }
    } else if (op < 96 && !sorted) {
      int at = pick(static_cast<int>(m.size()));
      std::string s = name();
      l.SetString(at, s);  // re-keyed while unsorted
      m[static_cast<size_t>(at)].first = s;
    } else if (op == 96) {
      sorted = !sorted;
      l.SetSorted(sorted);
      // Turning sorting off leaves the order as it is, so the model is sorted only when it is
      // turned on.
      if (sorted) resort();
    } else if (op == 97) {
      sensitive = !sensitive;
      l.SetCaseSensitive(sensitive);
      if (sorted) resort();
    }
    checkObjects(step, 2);
    // The full comparison walks the whole list, so it runs on selected steps only, while the two
    // object lookups above run on every step.
    if (step % 1000 == 0 || (op >= 96 && op <= 97 && step % 4 == 0)) check(step);
  }
  check(-1);
  l.Clear();
  EXPECT_EQ(l.Count(), 0);
  EXPECT_EQ(l.IndexOfObject(pool[0].get()), -1);

  // Growing and shrinking at the end: each new last entry is found at once.
  TStringList tail;
  tail.SetSorted(true);
  int idx = -1;
  for (int i = 0; i < 3000; ++i) {
    // Starting at 100000 keeps all numbers at six digits, so text order equals number order and
    // each new name belongs at the end, at index i.
    const std::string s = "K" + std::to_string(100000 + i);
    tail.Add(s);
    ASSERT_TRUE(tail.Find(s, idx)) << s;
    ASSERT_EQ(idx, i);
  }
  for (int i = 2999; i > 0; --i) {
    tail.Delete(i);
    const std::string s = "K" + std::to_string(100000 + i - 1);
    ASSERT_TRUE(tail.Find(s, idx)) << s;
    ASSERT_EQ(idx, i - 1);
    ASSERT_FALSE(tail.Find("K" + std::to_string(100000 + i), idx));
  }
}

TEST(StringList, OwnedObjectsOfALongListAreFreedOnce) {
  int alive = 0;
  {
    TStringList l(true);
    l.SetSorted(true);
    // 7919 shares no factor with 5000, so the products modulo 5000 give each number once, in
    // scattered order. No name is a duplicate, and all 5000 objects are kept.
    for (int i = 0; i < 5000; ++i) l.AddObject("K" + std::to_string((i * 7919) % 5000), new Counted(&alive));
    EXPECT_EQ(alive, 5000);
    for (int i = 0; i < 4000; ++i) l.Delete(l.Count() / 2);
    EXPECT_EQ(alive, 1000);
    // The replaced object is freed as the new one is taken over, so alive stays at 1000.
    l.SetObject(10, new Counted(&alive));
    EXPECT_EQ(alive, 1000);
    const std::uint32_t before = l.ChangeCount();
    l.Delete(0);
    EXPECT_GT(l.ChangeCount(), before);
  }
  EXPECT_EQ(alive, 0);
}

}  // namespace
