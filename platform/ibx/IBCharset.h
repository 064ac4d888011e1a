// InterBase client components: character sets. Strings cross into
// and out of the engine in the connection's character set (or, on a
// connection without one, in each column's own); these routines convert them
// from and to UTF-8.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace xds::ibx {

// The server's name of a character-set id (low byte of a text column's
// subtype); empty for an id this layer does not know.
std::string CharsetNameOfId(int Id);
// Bytes per character of a server character set (1 for unknown ones).
int CharsetBytesPerChar(std::string_view Name);
// True when text of that character set needs no conversion to or from UTF-8
// (UTF8, UNICODE_FSS, ASCII) or must not be converted (NONE, OCTETS).
bool CharsetIsPassThrough(std::string_view Name);

// Converts between UTF-8 and every character set of the server: the
// multi-byte sets with iconv (one converter per set and direction), the
// single-byte sets by a byte table made once per set. Text that holds only
// ASCII passes as it is. A set without a converter here, or a name this
// layer does not know, is refused with an EIBError naming it as soon as
// non-ASCII text is to be converted. Not thread-safe; each database object
// has its own.
class TCharsetConverter {
 public:
  TCharsetConverter();
  ~TCharsetConverter();
  TCharsetConverter(const TCharsetConverter&) = delete;
  TCharsetConverter& operator=(const TCharsetConverter&) = delete;

  // Bytes in the server character set to UTF-8. Bytes that are not valid in
  // that character set raise EIBError.
  std::string ToUtf8(std::string_view Charset, std::string_view Bytes);
  // UTF-8 to the server character set. A character that the set cannot hold
  // raises EIBError naming the character set.
  std::string FromUtf8(std::string_view Charset, std::string_view Text);

 private:
  struct ByteTable;
  // Charset is the server's name of the set, for the error text.
  std::string Convert(const std::string& From, const std::string& To, std::string_view In, std::string_view Charset);
  const ByteTable& Table(const char* Name, const char* Iconv);
  std::map<std::string, void*> FHandles;
  std::map<std::string, std::unique_ptr<ByteTable>> FTables;
};

}  // namespace xds::ibx
