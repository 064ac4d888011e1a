// Sorted and unsorted string lists: order, lookup, duplicates, case, objects.
#include <gtest/gtest.h>

#include "platform/rtl/Rtl.h"

using namespace xds::rtl;

namespace {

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
  EXPECT_EQ(l.Add("B"), 1);  // case-insensitive by default: present already
  l.Add("c");
  EXPECT_EQ(l.Text(), "a\r\nb\r\nc\r\n");

  TStringList d;
  d.Duplicates = dupAccept;
  d.SetSorted(true);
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
  EXPECT_EQ(l.Text(), "A\r\nB\r\na\r\nb\r\n");  // ordinal order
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
    TObject* kept = l.Extract(0);
    EXPECT_EQ(alive, 2);
    delete kept;
    EXPECT_EQ(alive, 1);
    TStringList copy;
    copy.Assign(&l);  // a non-owning copy shares the pointers
    EXPECT_EQ(copy.Objects(0), l.Objects(0));
    TStringList owningCopy(true);
    owningCopy.Assign(&l);  // an owning copy never takes another list's objects
    EXPECT_EQ(owningCopy.Objects(0), nullptr);
  }
  EXPECT_EQ(alive, 0);
}

TEST(StringList, TextSplitsEveryLineBreakFormAndValuesWork) {
  TStringList l;
  l.SetText("a\r\nb\nc\rd");
  EXPECT_EQ(l.Count(), 4);
  EXPECT_EQ(l.Text(), "a\r\nb\r\nc\r\nd\r\n");
  l.Clear();
  l.SetValue("Password", "x");
  l.SetValue("user", "u");
  EXPECT_EQ(l.Values("PASSWORD"), "x");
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

}  // namespace
