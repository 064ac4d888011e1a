// PostgreSQL dialect unit: keyword table lookup and identifier quoting over the
// generated keyword table.
#include "parsing/xdsPGSQLParser.h"

#include "parsing/generated/xdsPGSQLWords.inc"
#include "parsing/xdsResWords.h"
#include "platform/rtl/Set.h"

namespace xds {

std::uint8_t PGSQLFindResWord(std::string_view Word) {
  // A function-local static, so the index is built from the generated table once, on the first
  // call.
  static const TResWordIndex words(PGSQLResWords);
  return words.Find(Word);
}

// The character tests come first and return early, so the keyword lookup runs just for names that
// are otherwise plain. For a non-keyword, ab_1 returns false, while Ab fails on its first
// character and a-b in the loop.
bool PGSQLNeedsQuotes(std::string_view Name) {
  if (Name.empty()) return false;
  static const rtl::TByteSet first = rtl::TByteSet::Of("_") | rtl::TByteSet::Range('a', 'z');
  static const rtl::TByteSet later = first | rtl::TByteSet::Range('0', '9') | rtl::TByteSet::Of("$");
  if (!first.Contains(static_cast<unsigned char>(Name[0]))) return true;
  for (std::size_t i = 1; i < Name.size(); ++i)
    if (!later.Contains(static_cast<unsigned char>(Name[i]))) return true;
  return PGSQLFindResWord(Name) != tkIdentifier;
}

std::string PGSQLQuoteName(std::string_view Name) {
  return PGSQLNeedsQuotes(Name) ? DelimitName(Name, '"', '"') : std::string(Name);
}

}  // namespace xds
