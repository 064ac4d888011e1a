// Containers of platform/rtl: sets, owning object lists and streams.
// (String lists have their own tests.)
#include <gtest/gtest.h>

#include "platform/rtl/Rtl.h"
#include "tests/fixtures/TempDir.h"

using namespace xds::rtl;

namespace {

// The values are bit positions, not masks: cRed sets bit 0 and cBlue bit 2, which gives 0b101
// below.
enum Color : std::uint8_t { cRed = 0, cGreen = 1, cBlue = 2 };

TEST(Set, OperationsAndMasks) {
  Set<Color, std::uint8_t> s{cRed, cBlue};
  EXPECT_EQ(s.Mask(), 0b101);
  EXPECT_TRUE(s.Contains(cBlue));
  EXPECT_FALSE(s.Contains(cGreen));
  auto t = Set<Color, std::uint8_t>::FromMask(0b011);
  EXPECT_EQ((s | t).Mask(), 0b111);
  EXPECT_EQ((s & t).Mask(), 0b001);
  EXPECT_EQ((s - t).Mask(), 0b100);
  // Both calls change s in place and can be chained: 0b101 becomes 0b100, then 0b110.
  s.Exclude(cRed).Include(cGreen);
  EXPECT_EQ(s, (Set<Color, std::uint8_t>{cGreen, cBlue}));
  TByteSet chars = TByteSet::Of("_$") | TByteSet::Range('A', 'Z');
  EXPECT_TRUE(chars.Contains('Q'));
  EXPECT_FALSE(chars.Contains('q'));
  EXPECT_FALSE(chars.Contains(300));
}

TEST(ObjectList, OwnsAndExtracts) {
  TObjectList<std::string> l;
  l.Add(std::make_unique<std::string>("a"));
  l.Add(std::make_unique<std::string>("b"));
  std::unique_ptr<std::string> b = l.Extract(1);
  EXPECT_EQ(*b, "b");
  EXPECT_EQ(l.Count(), 1);
  // Extract passed ownership to b, so the list no longer knows the pointer and b frees the string.
  EXPECT_EQ(l.Remove(b.get()), -1);
  EXPECT_THROW(l.Items(3), EListError);
}

TEST(Streams, MemoryAndFileStreams) {
  TMemoryStream m;
  m.WriteString("hello");
  // Reading three bytes from position 1 leaves the position at 4 of 5. One byte remains, so the
  // next read of three throws.
  m.SetPosition(1);
  char buf[3];
  m.ReadBuffer(buf, 3);
  EXPECT_EQ(std::string(buf, 3), "ell");
  EXPECT_THROW(m.ReadBuffer(buf, 3), EReadError);

  xds::test::TempDir dir;
  m.SaveToFile(dir.File("m.bin"));
  TFileStream f(dir.File("m.bin"), fmOpenRead);
  EXPECT_EQ(f.GetSize(), 5);
  TMemoryStream copy;
  // A count of 0 copies everything, not nothing: all five bytes arrive.
  copy.CopyFrom(f, 0);
  EXPECT_EQ(copy.AsString(), "hello");
  EXPECT_THROW(TFileStream(dir.File("none"), fmOpenRead), EFOpenError);
}

}  // namespace
