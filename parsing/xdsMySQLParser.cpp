// MySQL dialect unit: identifier quoting over the generated reserved-word list.
#include "parsing/xdsMySQLParser.h"

#include "parsing/generated/xdsMySQLWords.inc"
#include "parsing/xdsResWords.h"
#include "platform/rtl/Set.h"
#include "platform/rtl/Text.h"

namespace xds {

// ---- Keywords and identifier quoting ------------------------------------

std::string MySQLQuoteName(std::string_view Name) {
  if (Name.empty()) return {};
  // Names with any other character (blank, quote, dot, ...) would not read
  // back as one identifier, so they are quoted as well.
  static const rtl::TByteSet plain =
      rtl::TByteSet::Range('A', 'Z') | rtl::TByteSet::Range('a', 'z') | rtl::TByteSet::Range('0', '9') |
      rtl::TByteSet::Of("_$");
  bool quote = rtl::UpperCase(Name) != Name || IsListedWord(MySQLReservedWords, Name);
  for (std::size_t i = 0; !quote && i < Name.size(); ++i)
    quote = !plain.Contains(static_cast<unsigned char>(Name[i]));
  return quote ? DelimitName(Name, '`', '`') : std::string(Name);
}

}  // namespace xds
