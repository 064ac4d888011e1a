// SQL Anywhere dialect unit: keyword table lookup and identifier quoting over
// the generated word tables.
#include "parsing/xdsASAParser.h"

#include "parsing/generated/xdsASAWords.inc"
#include "parsing/xdsResWords.h"
#include "platform/rtl/Set.h"
#include "platform/rtl/Text.h"

namespace xds {

// ---- Keywords and identifier quoting ------------------------------------

std::uint8_t ASAFindResWord(std::string_view Word) {
  // The index is a function-local static, built from the generated table on the first call and
  // reused by later ones.
  static const TResWordIndex words(ASAResWords);
  return words.Find(Word);
}

std::string ASAQuoteName(std::string_view Name) {
  if (Name.empty()) return {};
  static const TResWordIndex reserved(ASAReservedWords);
  const std::string upper = rtl::UpperCase(Name);
  // This test comes before the character test, so a word from either table is quoted even if its
  // characters are plain.
  if (ASAFindResWord(upper) != tkIdentifier || reserved.Contains(upper))
    return DelimitName(upper, '"', '"');
  static const rtl::TByteSet first = rtl::TByteSet::Of("#$@_") | rtl::TByteSet::Range('A', 'Z');
  static const rtl::TByteSet later = first | rtl::TByteSet::Range('0', '9');
  bool plain = first.Contains(static_cast<unsigned char>(upper[0]));
  for (std::size_t i = 1; plain && i < upper.size(); ++i)
    plain = later.Contains(static_cast<unsigned char>(upper[i]));
  // Only the test copy was upper-cased: "a1" is checked as "A1" and comes back as "a1", while "1a"
  // fails on its first character and is quoted.
  return plain ? std::string(Name) : DelimitName(Name, '"', '"');
}

}  // namespace xds
