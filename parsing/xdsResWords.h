// Keyword-table entry shared by every dialect unit, and the lookups over the
// constant word tables of parsing/generated/. Token codes 0-29 are the shared
// token kinds (1 = identifier); dialect keyword codes run from 30 to 254.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/rtl/Text.h"

namespace xds {

// One keyword: the word in upper case and its token code.
struct TResWordSymb {
  std::string_view Word;
  std::uint8_t Code;
};

// The shared token kinds 0-29 of every dialect; keyword codes follow from 30.
inline constexpr std::uint8_t tkEOF = 0;
inline constexpr std::uint8_t tkIdentifier = 1;  // a word that is no keyword
inline constexpr std::uint8_t tkFloat = 2;       // a number with a decimal point or exponent
inline constexpr std::uint8_t tkString = 3;      // a quoted literal
inline constexpr std::uint8_t tkInteger = 4;     // a number without a decimal point
inline constexpr std::uint8_t tkOpenParen = 5;
inline constexpr std::uint8_t tkCloseParen = 6;
inline constexpr std::uint8_t tkComma = 7;
inline constexpr std::uint8_t tkMinus = 8;
inline constexpr std::uint8_t tkPlus = 9;
inline constexpr std::uint8_t tkAsterisk = 10;
inline constexpr std::uint8_t tkSlash = 11;
inline constexpr std::uint8_t tkTerminator = 12;  // the statement terminator
inline constexpr std::uint8_t tkSemicolon = 13;   // ";" when it is not the terminator
inline constexpr std::uint8_t tkEqual = 14;
inline constexpr std::uint8_t tkPoint = 15;
inline constexpr std::uint8_t tkColon = 16;
inline constexpr std::uint8_t tkConcat = 17;  // ||
inline constexpr std::uint8_t tkLess = 18;
inline constexpr std::uint8_t tkGreater = 19;
inline constexpr std::uint8_t tkLessEqual = 20;
inline constexpr std::uint8_t tkGreaterEqual = 21;
inline constexpr std::uint8_t tkNotEqual = 22;  // <> and !=
inline constexpr std::uint8_t tkDoubleEqual = 23;
inline constexpr std::uint8_t tkOpenBracket = 24;
inline constexpr std::uint8_t tkCloseBracket = 25;
inline constexpr std::uint8_t tkAt = 26;
inline constexpr std::uint8_t tkBackslash = 27;
inline constexpr std::uint8_t tkPercent = 28;
inline constexpr std::uint8_t tkAmpersand = 29;
inline constexpr int SharedTokenCount = 30;

// Display names of the shared token kinds, as messages show them.
inline constexpr std::string_view SharedTokenNames[SharedTokenCount] = {
    "<EOF>", "<Ident>", "<Float value>", "<String value>", "<Integer value>", "<(>", "<)>", "<,>", "<->", "<+>",
    "<*>",   "</>",     "<Terminator>",  "<;>",            "<=>",             "<.>", "<:>", "<||>", "\"<\"",
    "\">\"", "\"<=\"", "\">=\"", "[<>]", "<==>", "<[>", "<]>", "<@>", "\\", "%", "<&>",
};

// The words of one constant table or list by their text, for lookups that
// take about constant time: a word is found when its upper-cased form (A-Z
// folded only) equals an entry as written there. A table gives the code of its
// first equal entry; a list gives tkListedWord. Not found: tkIdentifier.
// Made once per table (a function-local static), then only read.
class TResWordIndex {
 public:
  explicit TResWordIndex(std::span<const TResWordSymb> Table);
  explicit TResWordIndex(std::span<const std::string_view> List);
  std::uint8_t Find(std::string_view Word) const;
  bool Contains(std::string_view Word) const { return Find(Word) != tkIdentifier; }

  // The code a list entry is found with.
  static constexpr std::uint8_t tkListedWord = 2;

 private:
  struct TSlot {
    std::string_view Word;  // empty: a free slot
    std::uint8_t Code = tkIdentifier;
  };
  void Add(std::string_view Word, std::uint8_t Code);
  std::vector<TSlot> FSlots;  // open addressing, a power of two long
  std::size_t FMaxLength = 0;
};

// Name between the delimiters Open and Close, every Close inside it doubled,
// so that the name cannot end the delimited identifier early.
inline std::string DelimitName(std::string_view Name, char Open, char Close) {
  std::string out;
  out.reserve(Name.size() + 2);
  out += Open;
  for (char c : Name) {
    out += c;
    if (c == Close) out += c;
  }
  out += Close;
  return out;
}

}  // namespace xds
