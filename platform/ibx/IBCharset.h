// InterBase client components, part 2: character sets. Strings cross into
// and out of the engine in the connection's character set (or, on a
// connection without one, in each column's own); these routines convert them
// from and to UTF-8.
#pragma once

#include <map>
#include <string>
#include <string_view>

namespace xds::ibx {

// The server's name of a character-set id (low byte of a text column's
// subtype); empty for an id this layer does not know.
std::string CharsetNameOfId(int Id);
// Bytes per character of a server character set (1 for unknown ones).
int CharsetBytesPerChar(std::string_view Name);
// True when text of that character set needs no conversion to or from UTF-8
// (UTF8, UNICODE_FSS, ASCII) or must not be converted (NONE, OCTETS, an
// unknown name).
bool CharsetIsPassThrough(std::string_view Name);

// Converts with iconv, keeping one converter per character set and
// direction. Not thread-safe; each database object has its own.
class TCharsetConverter {
 public:
  TCharsetConverter() = default;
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
  std::string Convert(const std::string& From, const std::string& To, std::string_view In);
  std::map<std::string, void*> FHandles;
};

}  // namespace xds::ibx
