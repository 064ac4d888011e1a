// Local SQL (Paradox and dBASE tables) dialect unit: keyword table lookup and
// identifier quoting over the generated keyword table.
#include "parsing/xdsLocalSQLParser.h"

#include "parsing/generated/xdsLocalSQLWords.inc"
#include "parsing/xdsResWords.h"
#include "platform/rtl/Set.h"

namespace xds {

std::uint8_t LocalSQLFindResWord(std::string_view Word) {
  static const TResWordIndex words(LocalSQLResWords);
  return words.Find(Word);
}

std::string LocalSQLQuoteName(std::string_view Name) {
  if (Name.empty()) return {};
  // A blank, quote or other character would split the name or end the
  // statement, so such names are quoted too.
  static const rtl::TByteSet plain =
      rtl::TByteSet::Range('A', 'Z') | rtl::TByteSet::Range('a', 'z') | rtl::TByteSet::Range('0', '9') |
      rtl::TByteSet::Of("_$");
  bool quote = LocalSQLFindResWord(Name) != tkIdentifier;
  for (std::size_t i = 0; !quote && i < Name.size(); ++i)
    quote = !plain.Contains(static_cast<unsigned char>(Name[i]));
  return quote ? DelimitName(Name, '"', '"') : std::string(Name);
}

}  // namespace xds
