// MS SQL Server (Transact-SQL) dialect unit: keyword table lookup and
// identifier quoting over the generated word tables.
#include "parsing/xdsMSSQLParser.h"

#include "parsing/generated/xdsMSSQLWords.inc"
#include "parsing/xdsResWords.h"
#include "platform/rtl/Set.h"

namespace xds {

// ---- Keywords and identifier quoting ------------------------------------

std::uint8_t MSSQLFindResWord(std::string_view Word) {
  static const TResWordIndex words(MSSQLResWords);
  return words.Find(Word);
}

bool MSSQLNeedsQuotes(std::string_view Name) {
  if (Name.empty() || Name[0] == '<') return false;
  static const rtl::TByteSet first =
      rtl::TByteSet::Of("#$_") | rtl::TByteSet::Range('A', 'Z') | rtl::TByteSet::Range('a', 'z');
  static const rtl::TByteSet later = first | rtl::TByteSet::Range('0', '9') | rtl::TByteSet::Of("@");
  // The two sets differ by the digits and "@", which may follow but not lead: "T1" and "a@b" pass
  // this test, while "1T" and "@a" are bracketed on their first character.
  if (!first.Contains(static_cast<unsigned char>(Name[0]))) return true;
  for (std::size_t i = 1; i < Name.size(); ++i)
    if (!later.Contains(static_cast<unsigned char>(Name[i]))) return true;
  // Fitting characters do not settle it: a plain word may still be a keyword or stand in the
  // separate reserved list, and a hit in either table is enough for brackets.
  static const TResWordIndex reserved(MSSQLReservedWords);
  return MSSQLFindResWord(Name) != tkIdentifier || reserved.Contains(Name);
}

std::string MSSQLQuoteName(std::string_view Name) {
  return MSSQLNeedsQuotes(Name) ? DelimitName(Name, '[', ']') : std::string(Name);
}

}  // namespace xds
