// The text toolkit of the component framework (see Text.h): ASCII case
// folding, trimming, searching, numbers, UTF-8/UTF-16, lines and text files.
#include "platform/rtl/Text.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

#include "platform/rtl/Exceptions.h"

namespace xds::rtl {

// Works on texts as plain bytes, with functions that keep no state between calls and can be used
// in any order. Comparisons that ignore case fold one byte at a time and rest on CompareText, so
// lengths never change. Integer parsing goes through TryStrToInt64, which the 32-bit forms narrow.
// One decoder, DecodeUtf8At, decides what is well-formed UTF-8 for conversion, checking and
// repair. A text file is loaded as bytes, decoded by its byte-order mark and then given uniform CR
// LF line breaks.
std::string UpperCase(std::string_view s) {
  std::string r(s);
  for (char& c : r) c = UpCase(c);
  return r;
}

std::string LowerCase(std::string_view s) {
  std::string r(s);
  for (char& c : r) c = LoCase(c);
  return r;
}

// Bytes are compared unsigned after folding to lower case, so those from 0x80 up sort after ASCII.
// When one text is the beginning of the other, the shorter comes first.
int CompareText(std::string_view a, std::string_view b) {
  size_t n = a.size() < b.size() ? a.size() : b.size();
  for (size_t i = 0; i < n; ++i) {
    auto x = static_cast<unsigned char>(LoCase(a[i]));
    auto y = static_cast<unsigned char>(LoCase(b[i]));
    if (x != y) return x < y ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

int CompareStr(std::string_view a, std::string_view b) {
  int c = a.compare(b);
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

bool SameText(std::string_view a, std::string_view b) { return a.size() == b.size() && CompareText(a, b) == 0; }

// Control characters count as blank, not just spaces. The unsigned cast keeps the bytes of UTF-8
// sequences, from 0x80 up, from passing as negative and being trimmed.
static bool IsBlank(char c) { return static_cast<unsigned char>(c) <= 0x20; }

std::string Trim(std::string_view s) { return TrimLeft(TrimRight(s)); }

std::string TrimLeft(std::string_view s) {
  size_t i = 0;
  while (i < s.size() && IsBlank(s[i])) ++i;
  return std::string(s.substr(i));
}

std::string TrimRight(std::string_view s) {
  size_t n = s.size();
  while (n > 0 && IsBlank(s[n - 1])) --n;
  return std::string(s.substr(0, n));
}

// Positions count from 1, so 0 can mean not found. Searching for b in "abcb" from Offset 3 returns
// 4. An empty Sub is never found.
int Pos(std::string_view Sub, std::string_view S, int Offset) {
  if (Sub.empty() || Offset < 1 || static_cast<size_t>(Offset) > S.size()) return 0;
  size_t p = S.find(Sub, static_cast<size_t>(Offset - 1));
  return p == std::string_view::npos ? 0 : static_cast<int>(p) + 1;
}

int PosText(std::string_view Sub, std::string_view S) { return Pos(UpperCase(Sub), UpperCase(S)); }

std::string Copy(std::string_view S, int Index, int Count) {
  // A start before the text is moved to 1 without shortening Count: Copy("abc", 0, 2) gives "ab".
  // A Count past the end is cut by substr.
  if (Index < 1) Index = 1;
  if (Count <= 0 || static_cast<size_t>(Index) > S.size()) return {};
  return std::string(S.substr(static_cast<size_t>(Index - 1), static_cast<size_t>(Count)));
}

bool StartsText(std::string_view Sub, std::string_view S) {
  return S.size() >= Sub.size() && SameText(S.substr(0, Sub.size()), Sub);
}

bool EndsText(std::string_view Sub, std::string_view S) {
  return S.size() >= Sub.size() && SameText(S.substr(S.size() - Sub.size()), Sub);
}

std::string IntToStr(std::int64_t v) { return std::to_string(v); }

std::string IntToHex(std::uint64_t v, int Digits) {
  char buf[32];
  // Digits is a minimum width filled with zeros: 31 with 4 digits gives 001F, while 255 with 1
  // digit still gives FF.
  std::snprintf(buf, sizeof buf, "%0*llX", Digits, static_cast<unsigned long long>(v));
  return buf;
}

// Accepts leading spaces, a sign, and a $ or 0x prefix for hexadecimal, in that order. Anything
// after the digits, even a space, makes it fail, and out is then left unchanged.
bool TryStrToInt64(std::string_view s, std::int64_t& out) {
  size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  bool neg = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) neg = s[i++] == '-';
  bool hex = false;
  if (i < s.size() && s[i] == '$') {
    hex = true;
    ++i;
  } else if (i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
    hex = true;
    i += 2;
  }
  // A sign or prefix with no digits after it is not a number.
  if (i >= s.size()) return false;
  unsigned __int128 v = 0;
  for (; i < s.size(); ++i) {
    char c = s[i];
    int d;
    if (c >= '0' && c <= '9') d = c - '0';
    else if (hex && c >= 'a' && c <= 'f') d = c - 'a' + 10;
    else if (hex && c >= 'A' && c <= 'F') d = c - 'A' + 10;
    else return false;
    v = v * (hex ? 16 : 10) + static_cast<unsigned>(d);
    // Testing after each digit keeps v at or below 2^64, so the next multiplication fits in 128
    // bits however long the input is.
    if (v > (static_cast<unsigned __int128>(1) << 64)) return false;
  }
  // Unsigned hexadecimal may use all 64 bits and is taken as a bit pattern: $FFFFFFFFFFFFFFFF
  // gives -1. Decimal and signed texts must fit the signed range.
  if (hex && !neg && v <= UINT64_MAX) {
    out = static_cast<std::int64_t>(static_cast<std::uint64_t>(v));
    return true;
  }
  if (neg) {
    // The negative range reaches one further than the positive, so -9223372036854775808 is
    // accepted. Negating in 128 bits avoids overflow at that value.
    if (v > static_cast<unsigned __int128>(INT64_MAX) + 1) return false;
    out = static_cast<std::int64_t>(-static_cast<__int128>(v));
  } else {
    if (v > static_cast<unsigned __int128>(INT64_MAX)) return false;
    out = static_cast<std::int64_t>(v);
  }
  return true;
}

bool TryStrToInt(std::string_view s, std::int32_t& out) {
  std::int64_t v;
  if (!TryStrToInt64(s, v)) return false;
  // Hexadecimal texts wrap into the 32-bit range like the platform's conversion.
  bool hex = s.find('$') != std::string_view::npos || s.find("0x") != std::string_view::npos ||
             s.find("0X") != std::string_view::npos;
  // $FFFFFFFF parses as 4294967295 and becomes -1 here, while the same number in decimal is
  // rejected below.
  if (hex && v >= 0 && v <= static_cast<std::int64_t>(UINT32_MAX)) {
    out = static_cast<std::int32_t>(static_cast<std::uint32_t>(v));
    return true;
  }
  if (v < INT32_MIN || v > INT32_MAX) return false;
  out = static_cast<std::int32_t>(v);
  return true;
}

std::int32_t StrToInt(std::string_view s) {
  std::int32_t v;
  if (!TryStrToInt(s, v)) throw EConvertError("'" + std::string(s) + "' is not a valid integer value");
  return v;
}

std::int32_t StrToIntDef(std::string_view s, std::int32_t def) {
  std::int32_t v;
  return TryStrToInt(s, v) ? v : def;
}

std::string Format(const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  va_list ap2;
  // The measuring call uses up ap, so the second call needs its own copy of the arguments.
  va_copy(ap2, ap);
  int n = std::vsnprintf(nullptr, 0, fmt, ap);
  va_end(ap);
  std::string r;
  if (n > 0) {
    // vsnprintf also writes a terminating zero; the extra byte holds it and is then cut off.
    r.resize(static_cast<size_t>(n) + 1);
    std::vsnprintf(r.data(), r.size(), fmt, ap2);
    r.resize(static_cast<size_t>(n));
  }
  va_end(ap2);
  return r;
}

std::string StringReplace(std::string_view S, std::string_view Old, std::string_view New, unsigned Flags) {
  // An empty pattern matches at every position without moving forward, so replacing all would
  // never end.
  if (Old.empty()) return std::string(S);
  // The search runs on folded copies, but the output is taken from S. Offsets fit both because
  // folding keeps the length.
  std::string hay = (Flags & rfIgnoreCase) ? UpperCase(S) : std::string(S);
  std::string pat = (Flags & rfIgnoreCase) ? UpperCase(Old) : std::string(Old);
  std::string r;
  size_t from = 0;
  while (true) {
    size_t p = hay.find(pat, from);
    if (p == std::string::npos) break;
    r.append(S.substr(from, p - from));
    r.append(New);
    // The search continues after the match in the source, so inserted text is not searched again:
    // replacing all "aa" in "aaa" by "b" gives "ba".
    from = p + Old.size();
    if (!(Flags & rfReplaceAll)) break;
  }
  r.append(S.substr(from));
  return r;
}

std::string QuotedStr(std::string_view s, char quote) {
  std::string r(1, quote);
  for (char c : s) {
    r += c;
    // A quote inside the text is doubled: it's becomes 'it''s' with a single quote as the quote
    // character.
    if (c == quote) r += c;
  }
  r += quote;
  return r;
}

std::vector<std::string> SplitLines(std::string_view s) {
  std::vector<std::string> lines;
  size_t start = 0, i = 0;
  while (i < s.size()) {
    if (s[i] == '\r' || s[i] == '\n') {
      lines.emplace_back(s.substr(start, i - start));
      // CR LF counts as one break; without this step it would produce an extra empty line.
      if (s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n') ++i;
      start = ++i;
    } else {
      ++i;
    }
  }
  // A break at the very end adds no empty last line, while empty lines in between are kept: "a",
  // break, break, "b", break gives a, an empty line and b.
  if (start < s.size()) lines.emplace_back(s.substr(start));
  return lines;
}

std::string NormalizeLineBreaks(std::string_view s) {
  std::string r;
  r.reserve(s.size() + s.size() / 16);
  for (size_t i = 0; i < s.size(); ++i) {
    char c = s[i];
    if (c == '\r') {
      r += "\r\n";
      // The LF of a CR LF pair has already been written with the CR, so text in that form comes
      // out unchanged.
      if (i + 1 < s.size() && s[i + 1] == '\n') ++i;
    } else if (c == '\n') {
      r += "\r\n";
    } else {
      r += c;
    }
  }
  return r;
}

// Writes one to four bytes by the size of cp; 0x20AC becomes E2 82 AC. Surrogates and values above
// 0x10FFFF are not checked, so the caller must keep them out.
void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

std::string Utf16ToUtf8(std::u16string_view s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    char32_t c = s[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
      // Each half carries 10 bits: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
      c = 0x10000 + ((c - 0xD800) << 10) + (s[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      // A surrogate without its partner has no UTF-8 form, so the replacement character takes its
      // place.
      c = 0xFFFD;
    }
    AppendUtf8(out, c);
  }
  return out;
}

// The well-formed UTF-8 sequence at s[i]: its length and code point; 0 when
// ill-formed, with Bad the length of the maximal ill-formed part (at least 1).
static size_t DecodeUtf8At(std::string_view s, size_t i, char32_t& Cp, size_t& Bad) {
  auto at = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  unsigned char b = at(i);
  if (b < 0x80) {
    Cp = b;
    return 1;
  }
  size_t len;
  unsigned char lo = 0x80, hi = 0xBF;  // range of the second byte
  if (b >= 0xC2 && b <= 0xDF) {
    len = 2;
    Cp = b & 0x1F;
  } else if (b >= 0xE0 && b <= 0xEF) {
    len = 3;
    Cp = b & 0x0F;
    // After E0 a lower second byte would encode a value that fits in two bytes; after ED a higher
    // one would encode a surrogate. The limits for F0 and F4 likewise exclude overlong forms and
    // values above 0x10FFFF.
    if (b == 0xE0) lo = 0xA0;
    if (b == 0xED) hi = 0x9F;
  } else if (b >= 0xF0 && b <= 0xF4) {
    len = 4;
    Cp = b & 0x07;
    if (b == 0xF0) lo = 0x90;
    if (b == 0xF4) hi = 0x8F;
  } else {
    Bad = 1;
    return 0;
  }
  for (size_t k = 1; k < len; ++k) {
    if (i + k >= s.size() || at(i + k) < (k == 1 ? lo : 0x80) || at(i + k) > (k == 1 ? hi : 0xBF)) {
      // The k bytes accepted so far form the bad part and the offending byte is left for the next
      // call. In E2 82 41, Bad is 2 and decoding resumes at 41.
      Bad = k;
      return 0;
    }
    Cp = (Cp << 6) | (at(i + k) & 0x3F);
  }
  return len;
}

std::u16string Utf8ToUtf16(std::string_view s) {
  std::u16string out;
  out.reserve(s.size());
  size_t i = 0;
  while (i < s.size()) {
    auto b = static_cast<unsigned char>(s[i]);
    if (b < 0x80) {
      out += static_cast<char16_t>(b);
      ++i;
      continue;
    }
    char32_t cp = 0;
    size_t bad = 0, n = DecodeUtf8At(s, i, cp, bad);
    if (n == 0) {
      out += u'\xFFFD';
      // Bad is at least 1, so the loop moves on even over damaged input.
      i += bad;
      continue;
    }
    i += n;
    if (cp >= 0x10000) {
      // The remaining 20 bits are split in two: 0x1F600 leaves 0xF600, which gives D83D and DE00.
      cp -= 0x10000;
      out += static_cast<char16_t>(0xD800 + (cp >> 10));
      out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    } else {
      out += static_cast<char16_t>(cp);
    }
  }
  return out;
}

bool IsValidUtf8(std::string_view s, size_t* BadOffset) {
  size_t i = 0;
  while (i < s.size()) {
    if (static_cast<unsigned char>(s[i]) < 0x80) {
      ++i;
      continue;
    }
    char32_t cp = 0;
    size_t bad = 0, n = DecodeUtf8At(s, i, cp, bad);
    if (n == 0) {
      // Written only on failure, as the offset where the first ill-formed sequence begins.
      if (BadOffset) *BadOffset = i;
      return false;
    }
    i += n;
  }
  return true;
}

std::string ReplaceInvalidUtf8(std::string_view s) {
  size_t first = 0;
  if (IsValidUtf8(s, &first)) return std::string(s);
  // Everything before the first bad offset is known to be well formed, so it is copied whole and
  // scanning starts there.
  std::string out(s.substr(0, first));
  size_t i = first;
  while (i < s.size()) {
    char32_t cp = 0;
    size_t bad = 0, n = static_cast<unsigned char>(s[i]) < 0x80 ? 1 : DecodeUtf8At(s, i, cp, bad);
    if (n == 0) {
      // These bytes are U+FFFD in UTF-8, written once for each ill-formed part: C3 28 becomes EF
      // BF BD 28.
      out += "\xEF\xBF\xBD";
      i += bad;
    } else {
      out.append(s.substr(i, n));
      i += n;
    }
  }
  return out;
}

std::string DecodeTextBytes(std::string_view b) {
  auto at = [&](size_t i) { return static_cast<unsigned char>(b[i]); };
  if (b.size() >= 3 && at(0) == 0xEF && at(1) == 0xBB && at(2) == 0xBF) return std::string(b.substr(3));
  // FF FE marks little-endian UTF-16 and FE FF big-endian. Without a mark the bytes are returned
  // as they are, with no check that they are UTF-8.
  if (b.size() >= 2 && ((at(0) == 0xFF && at(1) == 0xFE) || (at(0) == 0xFE && at(1) == 0xFF))) {
    bool le = at(0) == 0xFF;
    std::u16string w;
    // Takes whole pairs only, so an odd byte at the end is dropped.
    for (size_t i = 2; i + 1 < b.size(); i += 2)
      w += static_cast<char16_t>(le ? (at(i) | (at(i + 1) << 8)) : ((at(i) << 8) | at(i + 1)));
    return Utf16ToUtf8(w);
  }
  return std::string(b);
}

std::string LoadTextFile(const std::string& FileName) {
  std::ifstream f(FileName, std::ios::binary);
  if (!f) throw EFOpenError("Cannot open file \"" + FileName + "\". " + std::strerror(errno));
  std::ostringstream ss;
  ss << f.rdbuf();
  if (f.bad()) throw EReadError("Cannot read file \"" + FileName + "\".");
  // Decoding comes first because in UTF-16 a line break is made of two-byte units, which the
  // byte-wise normalizing would not recognize.
  return NormalizeLineBreaks(DecodeTextBytes(ss.str()));
}

void SaveTextFile(const std::string& FileName, std::string_view text) {
  std::ofstream f(FileName, std::ios::binary | std::ios::trunc);
  if (!f) throw EFCreateError("Cannot create file \"" + FileName + "\". " + std::strerror(errno));
  f.write(text.data(), static_cast<std::streamsize>(text.size()));
  if (!f) throw EWriteError("Cannot write file \"" + FileName + "\".");
}

bool FileExists(const std::string& FileName) {
  struct stat st {};
  // A directory gives false; a symbolic link is judged by its target, since stat follows it.
  return ::stat(FileName.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

static size_t LastDelimiter(const std::string& s) {
  size_t p = s.find_last_of("/\\");
  return p;
}

std::string ExtractFileName(const std::string& FileName) {
  size_t p = LastDelimiter(FileName);
  return p == std::string::npos ? FileName : FileName.substr(p + 1);
}

std::string ExtractFilePath(const std::string& FileName) {
  size_t p = LastDelimiter(FileName);
  // The delimiter stays with the path, so path and file name joined give the original text again.
  return p == std::string::npos ? std::string() : FileName.substr(0, p + 1);
}

std::string ExtractFileExt(const std::string& FileName) {
  // Looking in the file name alone keeps a dot in a directory from counting: "v1.2/readme" has no
  // extension. The result includes the dot, and "a.tar.gz" gives ".gz".
  std::string name = ExtractFileName(FileName);
  size_t p = name.rfind('.');
  return p == std::string::npos ? std::string() : name.substr(p);
}

// Ext is appended as given, so it must bring its own dot: "dir/a.txt" with ".bak" gives
// "dir/a.bak". A name without an extension just gets Ext added.
std::string ChangeFileExt(const std::string& FileName, const std::string& Ext) {
  std::string path = ExtractFilePath(FileName), name = ExtractFileName(FileName);
  size_t p = name.rfind('.');
  if (p != std::string::npos) name.resize(p);
  return path + name + Ext;
}

}  // namespace xds::rtl
