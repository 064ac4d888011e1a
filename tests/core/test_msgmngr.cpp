// The message list of core/xdsMsgMngr (order, kinds, errors, merging) and
// the host message routines of core/xdsMsg.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/xdsMsg.h"
#include "core/xdsMsgMngr.h"
#include "platform/rtl/Hooks.h"

namespace xds {
namespace {

// Stands in for a schema object: the list only keeps the pointer.
TDbObj* FakeObj(int n) { return reinterpret_cast<TDbObj*>(static_cast<std::uintptr_t>(0x1000 * n)); }

// A value copy of one message. The defaulted operator== compares member by member, so a whole list
// can be checked with one EXPECT_EQ; Obj is compared by address.
struct Fields {
  std::string Text;
  int Kind;
  std::string Source;
  int Column;
  int Line;
  TDbObj* Obj;
  bool operator==(const Fields&) const = default;
};

// Reads the list through Count and operator[] in index order, so comparing two results also checks
// the order of the messages.
std::vector<Fields> Contents(const TMsgManager& m) {
  std::vector<Fields> out;
  for (int i = 0; i < m.Count(); ++i) {
    const TMsgData* d = m[i];
    out.push_back({d->Text, d->Kind, d->Source, d->Column, d->Line, d->Obj});
  }
  return out;
}

// Goes through each of the three add routines, AddMessage both with and without an object. kFilled
// lists the same four messages in the same order, so the two must be changed together.
void Fill(TMsgManager& m) {
  m.AddMessage("plain", mkInformation, nullptr);
  m.AddSourceMessage("parse error", "a.sql", 4, 12, mkError);
  m.AddObjectMessage("about T1", FakeObj(1), 2, 3, mkWarning);
  m.AddMessage("with object", mkWarning, FakeObj(2));
}

const std::vector<Fields> kFilled = {{"plain", 0, "", 0, 0, nullptr},
                                     {"parse error", 2, "a.sql", 4, 12, nullptr},
                                     {"about T1", 1, "", 2, 3, FakeObj(1)},
                                     {"with object", 1, "", 0, 0, FakeObj(2)}};

TEST(MsgManager, KeepsMessagesInArrivalOrderWithAllFields) {
  TMsgManager m;
  EXPECT_EQ(m.Count(), 0);
  Fill(m);
  EXPECT_EQ(Contents(m), kFilled);
  m.Clear();
  EXPECT_EQ(m.Count(), 0);
}

TEST(MsgManager, HasKindAndHasErrors) {
  TMsgManager m;
  EXPECT_FALSE(m.HasErrors());
  m.AddMessage("w", mkWarning);
  m.AddMessage("i", mkInformation);
  EXPECT_TRUE(m.HasKind(mkWarning));
  EXPECT_TRUE(m.HasKind(mkInformation));
  EXPECT_FALSE(m.HasErrors()) << "warnings are not errors";
  m.AddSourceMessage("e", "s.sql", 0, 1, mkError);
  EXPECT_TRUE(m.HasErrors());
  m.Clear();
  EXPECT_FALSE(m.HasKind(mkWarning));
}

TEST(MsgManager, AppendMessagesCopiesIndependently) {
  TMsgManager dst;
  dst.AddMessage("first", mkInformation);
  // A null source is accepted and adds nothing, so the count stays at 1.
  dst.AppendMessages(nullptr);
  EXPECT_EQ(dst.Count(), 1);

  TMsgManager src;
  Fill(src);
  dst.AppendMessages(&src);
  std::vector<Fields> want = {{"first", 0, "", 0, 0, nullptr}};
  want.insert(want.end(), kFilled.begin(), kFilled.end());
  EXPECT_EQ(Contents(dst), want);
  // dst already held "first", so the copy of src[0] landed at index 1. The two pointers must
  // differ, or src.Clear() below would take the message away from dst too.
  EXPECT_NE(dst[1], src[0]);

  src.Clear();
  EXPECT_EQ(Contents(dst), want) << "copies survive clearing the source";

  // A list appended to itself is copied once.
  TMsgManager self;
  Fill(self);
  self.AppendMessages(&self);
  // Four messages become eight. Appending has to fix the number to copy beforehand, since the list
  // being read grows with each copy.
  ASSERT_EQ(self.Count(), 8);
  EXPECT_EQ(self[7]->Text, "with object");
}

TEST(HostMessages, ForwardToTheHostHooks) {
  std::vector<std::string> shown;
  int processed = 0;
  // Each setter returns the hook it replaces. The lambdas capture locals by reference, so the old
  // hooks must be back in place before this test returns.
  auto oldBox = rtl::SetMessageBoxHook([&](const std::string& t) { shown.push_back(t); });
  auto oldProc = rtl::SetProcessMessagesHook([&] { ++processed; });
  ShowMessageBox("Cannot connect");
  ProcessHostMessages();
  ProcessHostMessages();
  rtl::SetMessageBoxHook(oldBox);
  rtl::SetProcessMessagesHook(oldProc);
  EXPECT_EQ(shown, std::vector<std::string>{"Cannot connect"});
  EXPECT_EQ(processed, 2);
}

}  // namespace
}  // namespace xds
