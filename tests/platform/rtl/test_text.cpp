// The text toolkit of platform/rtl: ASCII-only folding, trimming, numbers,
// text files, UTF-16 and ill-formed UTF-8.
#include <gtest/gtest.h>

#include "platform/rtl/Rtl.h"
#include "tests/fixtures/TempDir.h"

using namespace xds::rtl;

namespace {

TEST(Text, CaseFoldingTouchesAsciiLettersOnly) {
  EXPECT_EQ(UpperCase("abz\xc3\xa9"), "ABZ\xc3\xa9");
  EXPECT_EQ(LowerCase("ABZ\xc3\x89"), "abz\xc3\x89");
  EXPECT_TRUE(SameText("Rdb$Relations", "RDB$RELATIONS"));
  EXPECT_FALSE(SameText("a", "ab"));
  EXPECT_LT(CompareText("a", "B"), 0);
  // The byte value of "a" is 97 and that of "B" is 66, so the order is the reverse of the
  // case-insensitive one above.
  EXPECT_GT(CompareStr("a", "B"), 0);  // ordinal
}

TEST(Text, TrimRemovesControlCharactersAsUnsignedBytes) {
  EXPECT_EQ(Trim("\t\r\n x \x01"), "x");
  // Read as signed, these bytes would be below the space and be trimmed away.
  EXPECT_EQ(Trim("\xc3\xa9"), "\xc3\xa9");  // bytes >= 0x80 stay
  EXPECT_EQ(TrimLeft("  a "), "a ");
  EXPECT_EQ(TrimRight("  a "), "  a");
}

TEST(Text, IntegerConversion) {
  // The cases cover both ends of the 32-bit range, with 2147483648 one past the top, and both
  // hexadecimal prefixes. A leading space is accepted, a trailing one is not.
  struct Case {
    const char* text;
    bool ok;
    int value;
  } cases[] = {{"12", true, 12},        {"-2147483648", true, INT32_MIN}, {"2147483648", false, 0},
               {"$FF", true, 255},      {"0x10", true, 16},               {" 7", true, 7},
               {"7 ", false, 0},        {"", false, 0},                   {"1e3", false, 0},
               {"+5", true, 5},         {"-", false, 0}};
  for (const Case& c : cases) {
    std::int32_t v = 0;
    EXPECT_EQ(TryStrToInt(c.text, v), c.ok) << c.text;
    // The value is compared only after an expected success, so the tests demand nothing of it
    // after a failure.
    if (c.ok) {
      EXPECT_EQ(v, c.value) << c.text;
    }
  }
  EXPECT_THROW(StrToInt("x"), EConvertError);
  EXPECT_EQ(IntToHex(0x1F, 8), "0000001F");
}

TEST(Text, PosCopyAndReplace) {
  EXPECT_EQ(Pos("b", "abcb"), 2);
  // Positions count from 1, and the third argument is where the search starts: from 3, the "b" at
  // 2 is passed over.
  EXPECT_EQ(Pos("b", "abcb", 3), 4);
  EXPECT_EQ(Pos("", "abc"), 0);
  EXPECT_EQ(Copy("abcdef", 2, 3), "bcd");
  // A count reaching past the end is cut to what is there.
  EXPECT_EQ(Copy("abc", 3, 10), "c");
  EXPECT_EQ(StringReplace("aXbxc", "x", "-", rfReplaceAll | rfIgnoreCase), "a-b-c");
  EXPECT_EQ(StringReplace("axbxc", "x", "-", 0), "a-bxc");
  EXPECT_EQ(QuotedStr("it's"), "'it''s'");
}

TEST(Text, TextFilesAreDecodedByMarkAndNormalisedToCrLf) {
  xds::test::TempDir dir;
  struct Case {
    const char* name;
    // The UTF-16 texts contain zero bytes, so they need an explicit length: 2 bytes of mark and 8
    // units of 2 bytes make 18.
    std::string bytes;
  } cases[] = {
      {"plain", "a\nb\rc\r\nd"},
      {"utf8bom", "\xEF\xBB\xBF" "a\nb\rc\r\nd"},
      {"utf16le", std::string("\xFF\xFE" "a\0\n\0b\0\r\0c\0\r\0\n\0d\0", 18)},
      {"utf16be", std::string("\xFE\xFF" "\0a\0\n\0b\0\r\0c\0\r\0\n\0d", 18)},
  };
  for (const Case& c : cases) {
    std::string path = dir.File(c.name);
    SaveTextFile(path, c.bytes);
    EXPECT_EQ(LoadTextFile(path), "a\r\nb\r\nc\r\nd") << c.name;
  }
  // UTF-16 text outside ASCII arrives as UTF-8.
  SaveTextFile(dir.File("e"), std::string("\xFF\xFE\xE9\x00", 4));
  // E9 00 in little-endian order is U+00E9, which takes two bytes in UTF-8.
  EXPECT_EQ(LoadTextFile(dir.File("e")), "\xC3\xA9");
  try {
    LoadTextFile(dir.File("missing.sql"));
    FAIL();
  } catch (const EFOpenError& e) {
    EXPECT_NE(std::string(e.what()).find("missing.sql"), std::string::npos);
  }
}

TEST(Text, FileNameHelpers) {
  EXPECT_EQ(ChangeFileExt("/a/b.sql", ".LOB"), "/a/b.LOB");
  // The dot belongs to the directory, so the extension is appended, not put in place of "d/b".
  EXPECT_EQ(ChangeFileExt("/a.d/b", ".LOB"), "/a.d/b.LOB");
  EXPECT_EQ(ExtractFileName("c:\\x\\y.sql"), "y.sql");
  EXPECT_EQ(ExtractFilePath("/x/y.sql"), "/x/");
}

TEST(Text, Utf16RoundTrip) {
  // Characters of one, two, three and four bytes; the last needs a surrogate pair in UTF-16.
  std::string s = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80";
  EXPECT_EQ(Utf16ToUtf8(Utf8ToUtf16(s)), s);
  EXPECT_EQ(Utf8ToUtf16("\xC3").size(), 1u);  // truncated sequence -> one replacement
}

// Ill-formed UTF-8 never decodes to another character: each maximal
// ill-formed part becomes one U+FFFD.
TEST(Text, IllFormedUtf8BecomesReplacementCharacters) {
  const std::string R = "\xEF\xBF\xBD";
  struct Case {
    // In the first case the literal is split before "b", which would otherwise be read as another
    // hexadecimal digit of the escape.
    std::string In, Out;
  } cases[] = {
      {"a\xC0\xA7" "b", "a" + R + R + "b"},             // overlong quote
      {"\xE0\x80\xA7", R + R + R},                   // overlong in three bytes
      {"\xF0\x80\x80\xA7", R + R + R + R},           // and in four
      {"\xED\xA0\x80", R + R + R},                   // UTF-16 surrogate
      {"\xF4\x90\x80\x80", R + R + R + R},           // above U+10FFFF
      {"\xE2\x82", R},                               // truncated at the end
      {"\xE2\x82x", R + "x"},                        // truncated before ASCII
      {"\x80\xFF", R + R},                           // stray bytes
      {"caf\xC3\xA9 \xF0\x9F\x98\x80", "caf\xC3\xA9 \xF0\x9F\x98\x80"},  // well-formed stays
  };
  for (const Case& c : cases) {
    // Direct replacement and the trip through UTF-16 must give the same text, and a text is valid
    // exactly when replacement leaves it unchanged.
    EXPECT_EQ(ReplaceInvalidUtf8(c.In), c.Out) << c.In;
    EXPECT_EQ(Utf16ToUtf8(Utf8ToUtf16(c.In)), c.Out) << c.In;
    EXPECT_EQ(IsValidUtf8(c.In), c.In == c.Out) << c.In;
  }
  size_t bad = 0;
  EXPECT_FALSE(IsValidUtf8("ok\xC0\xA7", &bad));
  // The offset is that of the first ill-formed byte, counted from 0: "ok" fills 0 and 1.
  EXPECT_EQ(bad, 2u);
}

}  // namespace
