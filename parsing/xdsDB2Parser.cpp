// DB2 dialect unit: keyword table lookup and identifier quoting over the
// generated keyword table.
#include "parsing/xdsDB2Parser.h"

#include "parsing/generated/xdsDB2Words.inc"
#include "parsing/xdsResWords.h"
#include "platform/rtl/Set.h"

namespace xds {

std::uint8_t DB2FindResWord(std::string_view Word) {
  static const TResWordIndex words(DB2ResWords);
  return words.Find(Word);
}

std::string DB2QuoteName(std::string_view Name) {
  if (Name.empty()) return {};
  static const rtl::TByteSet first = rtl::TByteSet::Range('A', 'Z');
  static const rtl::TByteSet later = first | rtl::TByteSet::Range('0', '9') | rtl::TByteSet::Of("#$@_");
  // The characters are tested as passed, without upper-casing, so a lower-case letter forces
  // quotes: a non-keyword EMP stays bare, while Emp stops at "m" and is quoted. Unlike the ASA
  // routine, a keyword also keeps its letter case between the quotes.
  bool quote = DB2FindResWord(Name) != tkIdentifier || !first.Contains(static_cast<unsigned char>(Name[0]));
  for (std::size_t i = 1; !quote && i < Name.size(); ++i)
    quote = !later.Contains(static_cast<unsigned char>(Name[i]));
  return quote ? DelimitName(Name, '"', '"') : std::string(Name);
}

}  // namespace xds
