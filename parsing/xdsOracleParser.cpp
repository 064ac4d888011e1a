// Oracle dialect unit: keyword table lookup and identifier quoting over the
// generated keyword table.
#include "parsing/xdsOracleParser.h"

#include "parsing/generated/xdsOracleWords.inc"
#include "parsing/xdsResWords.h"
#include "platform/rtl/Set.h"

namespace xds {

std::uint8_t OracleFindResWord(std::string_view Word) {
  // Built from the generated table on the first call and reused by later ones.
  static const TResWordIndex words(OracleResWords);
  return words.Find(Word);
}

std::string OracleQuoteName(std::string_view Name) {
  if (Name.empty()) return {};
  static const rtl::TByteSet first = rtl::TByteSet::Range('A', 'Z');
  static const rtl::TByteSet later = first | rtl::TByteSet::Range('0', '9') | rtl::TByteSet::Of("#$_");
  // The lookup ignores letter case while the first-character set does not: abc fails on its first
  // letter, A_1 stays bare unless it is a keyword, and A-1 is caught by the loop, which is skipped
  // once quoting is decided.
  bool quote = OracleFindResWord(Name) != tkIdentifier || !first.Contains(static_cast<unsigned char>(Name[0]));
  for (std::size_t i = 1; !quote && i < Name.size(); ++i)
    quote = !later.Contains(static_cast<unsigned char>(Name[i]));
  return quote ? DelimitName(Name, '"', '"') : std::string(Name);
}

}  // namespace xds
