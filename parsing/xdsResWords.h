// Keyword-table entry shared by every dialect unit, and the lookups over the
// constant word tables of parsing/generated/. Token codes 0-29 are the shared
// token kinds (1 = identifier); dialect keyword codes run from 30 to 254.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/rtl/Text.h"

namespace xds {

// One keyword: the word in upper case and its token code.
struct TResWordSymb {
  std::string_view Word;
  std::uint8_t Code;
};

// Token kind of a word that is no keyword.
inline constexpr std::uint8_t tkIdentifier = 1;

// Code of the first entry equal to the upper-cased Word (A-Z folded only),
// tkIdentifier when no entry is equal.
inline std::uint8_t FindResWordIn(std::span<const TResWordSymb> Table, std::string_view Word) {
  const std::string upper = rtl::UpperCase(Word);
  for (const TResWordSymb& e : Table)
    if (e.Word == upper) return e.Code;
  return tkIdentifier;
}

// True when the upper-cased Word is one of the words of List.
inline bool IsListedWord(std::span<const std::string_view> List, std::string_view Word) {
  const std::string upper = rtl::UpperCase(Word);
  for (std::string_view w : List)
    if (w == upper) return true;
  return false;
}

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
