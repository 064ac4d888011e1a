// InterBase/Firebird dialect unit: keyword recognition by server version and
// identifier quoting over the generated word tables.
#include "parsing/xdsIBParser.h"

#include "parsing/generated/xdsIBWords.inc"
#include "parsing/xdsResWords.h"
#include "platform/rtl/Set.h"

namespace xds {

// ---- Keywords and identifier quoting ------------------------------------

namespace {

bool ValidVersion(TIBSQLServerVersionType Version) {
  return static_cast<unsigned>(Version) < std::size(IBKeywordSets);
}

bool InKeywordSet(TIBSQLServerVersionType Version, std::uint8_t Code) {
  const TIBKeywordSet& set = IBKeywordSets[Version];
  return (set.Bits[Code / 64] >> (Code % 64)) & 1u;
}

}  // namespace

std::uint8_t IBFindResWord(std::string_view Word, TIBSQLServerVersionType Version) {
  if (!ValidVersion(Version)) return tkIdentifier;
  const std::uint8_t code = FindResWordIn(IBResWords, Word);
  if (code != tkIdentifier && InKeywordSet(Version, code)) return code;
  return tkIdentifier;
}

bool IBNeedsQuotes(std::string_view Name, TIBSQLServerVersionType Version) {
  if (Name.empty()) return false;
  static const rtl::TByteSet first = rtl::TByteSet::Range('A', 'Z');
  static const rtl::TByteSet later = first | rtl::TByteSet::Range('0', '9') | rtl::TByteSet::Of("_$");
  if (!first.Contains(static_cast<unsigned char>(Name[0]))) return true;
  for (std::size_t i = 1; i < Name.size(); ++i)
    if (!later.Contains(static_cast<unsigned char>(Name[i]))) return true;
  if (IBFindResWord(Name, Version) != tkIdentifier) return true;
  return ValidVersion(Version) && IsListedWord(IBReservedLists[Version].Words, Name);
}

std::string IBQuoteName(std::string_view Name, TIBSQLServerVersionType Version) {
  if (IBNeedsQuotes(Name, Version)) return DelimitName(Name, '"', '"');
  return std::string(Name);
}

}  // namespace xds
