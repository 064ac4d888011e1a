// Character-set names, ids and conversion of the client components: iconv
// for the multi-byte sets, a byte table (made from iconv, corrected where the
// server reads a byte otherwise) for the single-byte sets.
#include "platform/ibx/IBCharset.h"

#include <iconv.h>

#include <array>
#include <cerrno>
#include <unordered_map>

#include "platform/ibx/IBError.h"
#include "platform/rtl/Text.h"

namespace xds::ibx {

namespace {

// Converts text between the server's character sets and UTF-8. A name is looked up in kCharsets,
// whose row decides the path: no iconv name passes the bytes through, multi-byte sets go to iconv,
// and single-byte sets use a table built on first use. Iconv handles and tables are kept in the
// converter for later calls. A handle carries conversion state, so calls on one converter must not
// overlap.
struct CharsetInfo {
  int Id;
  const char* Name;
  const char* Iconv;  // null: text passes as it is
  int BytesPerChar;
};

// Every character set of the server (RDB$CHARACTER_SETS of Firebird 3 and 4).
const CharsetInfo kCharsets[] = {
    {0, "NONE", nullptr, 1},          {1, "OCTETS", nullptr, 1},        {2, "ASCII", nullptr, 1},
    {3, "UNICODE_FSS", nullptr, 3},   {4, "UTF8", nullptr, 4},          {5, "SJIS_0208", "SHIFT_JIS", 2},
    {6, "EUCJ_0208", "EUC-JP", 2},    {9, "DOS737", "CP737", 1},        {10, "DOS437", "CP437", 1},
    {11, "DOS850", "CP850", 1},       {12, "DOS865", "CP865", 1},       {13, "DOS860", "CP860", 1},
    {14, "DOS863", "CP863", 1},       {15, "DOS775", "CP775", 1},       {16, "DOS858", "CP858", 1},
    {17, "DOS862", "CP862", 1},       {18, "DOS864", "CP864", 1},       {19, "NEXT", "NEXTSTEP", 1},
    {21, "ISO8859_1", "ISO-8859-1", 1}, {22, "ISO8859_2", "ISO-8859-2", 1}, {23, "ISO8859_3", "ISO-8859-3", 1},
    {34, "ISO8859_4", "ISO-8859-4", 1}, {35, "ISO8859_5", "ISO-8859-5", 1}, {36, "ISO8859_6", "ISO-8859-6", 1},
    {37, "ISO8859_7", "ISO-8859-7", 1}, {38, "ISO8859_8", "ISO-8859-8", 1}, {39, "ISO8859_9", "ISO-8859-9", 1},
    {40, "ISO8859_13", "ISO-8859-13", 1}, {44, "KSC_5601", "EUC-KR", 2},  {45, "DOS852", "CP852", 1},
    {46, "DOS857", "CP857", 1},       {47, "DOS861", "CP861", 1},       {48, "DOS866", "CP866", 1},
    {49, "DOS869", "CP869", 1},       {50, "CYRL", "CP1251", 1},        {51, "WIN1250", "CP1250", 1},
    {52, "WIN1251", "CP1251", 1},     {53, "WIN1252", "CP1252", 1},     {54, "WIN1253", "CP1253", 1},
    {55, "WIN1254", "CP1254", 1},     {56, "BIG_5", "BIG5", 2},         {57, "GB_2312", "GB2312", 2},
    {58, "WIN1255", "CP1255", 1},     {59, "WIN1256", "CP1256", 1},     {60, "WIN1257", "CP1257", 1},
    {63, "KOI8R", "KOI8-R", 1},       {64, "KOI8U", "KOI8-U", 1},       {65, "WIN1258", "CP1258", 1},
    {66, "TIS620", "TIS-620", 1},     {67, "GBK", "GBK", 2},            {68, "CP943C", "CP932", 2},
    {69, "GB18030", "GB18030", 4},
};

// Bytes that the server reads otherwise than the system's converter: the
// server's meaning holds (0: the server has no character for the byte).
struct ByteMeaning {
  const char* Charset;
  unsigned char Byte;
  char32_t CodePoint;
};
// Table matches the name exactly against CharsetInfo::Name and indexes by Byte - 0x80, so each
// Byte here must be 0x80 or above.
const ByteMeaning kServerMeanings[] = {
    {"ISO8859_7", 0xA1, 0x02BD}, {"ISO8859_7", 0xA2, 0x02BC}, {"ISO8859_7", 0xA4, 0},
    {"ISO8859_7", 0xA5, 0},      {"ISO8859_7", 0xAA, 0},      {"ISO8859_8", 0xAF, 0x203E},
    {"ISO8859_8", 0xFD, 0},      {"ISO8859_8", 0xFE, 0},      {"KOI8U", 0xAE, 0x045E},
    {"KOI8U", 0xBE, 0x040E},
};

// Blanks around the name and letter case do not matter: " utf-8 " finds UTF8. Null means an
// unknown name.
const CharsetInfo* FindByName(std::string_view Name) {
  std::string n = rtl::UpperCase(rtl::Trim(Name));
  if (n == "UTF-8") n = "UTF8";
  for (const auto& c : kCharsets)
    if (n == c.Name) return &c;
  return nullptr;
}

bool IsAscii(std::string_view S) {
  for (unsigned char ch : S)
    if (ch >= 0x80) return false;
  return true;
}

// The code point of the shortest well-formed UTF-8 sequence at Text[Pos]
// (Pos moves past it); false for anything else.
bool NextCodePoint(std::string_view Text, size_t& Pos, char32_t& C) {
  const auto b = [&](size_t i) { return static_cast<unsigned char>(Text[i]); };
  unsigned char c0 = b(Pos);
  // The lead byte gives the length; 0 marks a byte that cannot start a sequence, such as a
  // continuation byte.
  size_t n = c0 < 0x80 ? 1 : (c0 & 0xE0) == 0xC0 ? 2 : (c0 & 0xF0) == 0xE0 ? 3 : (c0 & 0xF8) == 0xF0 ? 4 : 0;
  if (n == 0 || Pos + n > Text.size()) return false;
  char32_t v = n == 1 ? c0 : n == 2 ? (c0 & 0x1F) : n == 3 ? (c0 & 0x0F) : (c0 & 0x07);
  for (size_t i = 1; i < n; ++i) {
    if ((b(Pos + i) & 0xC0) != 0x80) return false;
    // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
    v = (v << 6) | (b(Pos + i) & 0x3F);
  }
  // Indexed by sequence length. C0 80 decodes to 0, below the two-byte minimum 0x80, and is
  // refused as overlong; surrogates are refused too.
  static const char32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
  if (v < kMin[n] || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF)) return false;
  Pos += n;
  C = v;
  return true;
}

EIBError Unconvertible(std::string_view Charset, bool ToUtf8) {
  return EIBError(ToUtf8 ? "Cannot convert text from " + std::string(Charset) +
                               " to UTF-8 (invalid or unmappable character)"
                         : "Cannot convert text from UTF-8 to " + std::string(Charset) +
                               " (invalid or unmappable character)");
}

}  // namespace

// The bytes 0x80 to 0xFF of a single-byte character set (0: no character).
struct TCharsetConverter::ByteTable {
  // Indexed by the byte minus 0x80.
  std::array<char32_t, 128> ToUnicode{};
  std::unordered_map<char32_t, unsigned char> FromUnicode;
};

std::string CharsetNameOfId(int Id) {
  for (const auto& c : kCharsets)
    if (c.Id == Id) return c.Name;
  return std::string();
}

int CharsetBytesPerChar(std::string_view Name) {
  const CharsetInfo* c = FindByName(Name);
  // An unknown name counts as one byte per character.
  return c ? c->BytesPerChar : 1;
}

bool CharsetIsPassThrough(std::string_view Name) {
  const CharsetInfo* c = FindByName(Name);
  return c != nullptr && c->Iconv == nullptr;
}

TCharsetConverter::TCharsetConverter() = default;

TCharsetConverter::~TCharsetConverter() {
  for (auto& [k, h] : FHandles) iconv_close(static_cast<iconv_t>(h));
}

std::string TCharsetConverter::Convert(const std::string& From, const std::string& To, std::string_view In,
                                       std::string_view Charset) {
  std::string key = From + ">" + To;
  auto it = FHandles.find(key);
  iconv_t cd;
  if (it == FHandles.end()) {
    cd = iconv_open(To.c_str(), From.c_str());
    // A failed open is not stored in FHandles; Table relies on this to tell a missing converter
    // from a bad byte.
    if (cd == reinterpret_cast<iconv_t>(-1))
      throw EIBError("Character set " + std::string(Charset) + " cannot be converted to or from UTF-8 here");
    FHandles[key] = cd;
  } else {
    cd = static_cast<iconv_t>(it->second);
  }
  // Returns the reused handle to its initial state, since an earlier conversion may have stopped
  // midway.
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  std::string out;
  // A first guess only, 56 bytes for 10 of input; the E2BIG branch enlarges it.
  out.resize(In.size() * 4 + 16);
  char* inp = const_cast<char*>(In.data());
  size_t inLeft = In.size();
  char* outp = out.data();
  size_t outLeft = out.size();
  // A last pass without input flushes what a converter holds back (a base
  // character that a combining mark might still follow).
  for (bool flushed = false; !flushed;) {
    const bool flush = inLeft == 0;
    size_t r = flush ? iconv(cd, nullptr, nullptr, &outp, &outLeft) : iconv(cd, &inp, &inLeft, &outp, &outLeft);
    if (r == static_cast<size_t>(-1)) {
      if (errno == E2BIG) {
        // Resizing can move the buffer, so the position is kept as an offset and the pointer
        // rebuilt. iconv has already advanced the input, so the next pass resumes where it
        // stopped.
        size_t used = static_cast<size_t>(outp - out.data());
        out.resize(out.size() * 2);
        outp = out.data() + used;
        outLeft = out.size() - used;
        continue;
      }
      throw Unconvertible(Charset, To == "UTF-8");
    }
    // The loop ends only after a flush pass succeeds; a flush that runs out of room is repeated.
    // Empty input goes straight to the flush.
    flushed = flush;
  }
  out.resize(static_cast<size_t>(outp - out.data()));
  return out;
}

const TCharsetConverter::ByteTable& TCharsetConverter::Table(const char* Name, const char* Iconv) {
  auto it = FTables.find(Name);
  if (it != FTables.end()) return *it->second;
  auto t = std::make_unique<ByteTable>();
  for (int b = 0x80; b <= 0xFF; ++b) {
    std::string utf8;
    try {
      utf8 = Convert(Iconv, "UTF-8", std::string(1, static_cast<char>(b)), Name);
    } catch (const EIBError&) {
      // Convert throws the same type for both cases. A stored handle means that only this byte
      // failed; the key must be spelled as Convert builds it.
      if (FHandles.find(std::string(Iconv) + ">UTF-8") == FHandles.end()) throw;  // no converter at all
      continue;                                                                  // no character
    }
    size_t pos = 0;
    char32_t c = 0;
    // A byte counts only if it yields exactly one code point; otherwise its entry stays 0.
    if (!utf8.empty() && NextCodePoint(utf8, pos, c) && pos == utf8.size()) t->ToUnicode[b - 0x80] = c;
  }
  // Applied before the reverse map is built, so both directions agree: ISO8859_7 byte 0xA4 is set
  // to 0 and gets no reverse entry.
  for (const ByteMeaning& m : kServerMeanings)
    if (std::string_view(m.Charset) == Name) t->ToUnicode[m.Byte - 0x80] = m.CodePoint;
  // emplace keeps the first entry, so when two bytes share a code point the lower byte is used for
  // encoding.
  for (int b = 0x80; b <= 0xFF; ++b)
    if (char32_t c = t->ToUnicode[b - 0x80]; c != 0) t->FromUnicode.emplace(c, static_cast<unsigned char>(b));
  // Stored only when complete, so an exception above leaves no partial table behind.
  return *(FTables[Name] = std::move(t));
}

std::string TCharsetConverter::ToUtf8(std::string_view Charset, std::string_view Bytes) {
  const CharsetInfo* c = FindByName(Charset);
  // The ASCII test comes before the check for an unknown name: "abc" passes under any name, and
  // only text with a byte of 0x80 or above raises the error. Pass-through sets are returned
  // without validation.
  if ((c != nullptr && c->Iconv == nullptr) || IsAscii(Bytes)) return std::string(Bytes);
  if (c == nullptr) throw EIBError("Character set " + std::string(Charset) + " is not known to this client");
  if (c->BytesPerChar > 1) return Convert(c->Iconv, "UTF-8", Bytes, c->Name);
  const ByteTable& t = Table(c->Name, c->Iconv);
  std::string out;
  out.reserve(Bytes.size() * 2);
  for (unsigned char b : Bytes) {
    if (b < 0x80) {
      out += static_cast<char>(b);
    } else if (char32_t u = t.ToUnicode[b - 0x80]; u != 0) {
      rtl::AppendUtf8(out, u);
    } else {
      throw Unconvertible(c->Name, true);
    }
  }
  return out;
}

std::string TCharsetConverter::FromUtf8(std::string_view Charset, std::string_view Text) {
  const CharsetInfo* c = FindByName(Charset);
  if ((c != nullptr && c->Iconv == nullptr) || IsAscii(Text)) return std::string(Text);
  if (c == nullptr) throw EIBError("Character set " + std::string(Charset) + " is not known to this client");
  if (c->BytesPerChar > 1) return Convert("UTF-8", c->Iconv, Text, c->Name);
  const ByteTable& t = Table(c->Name, c->Iconv);
  std::string out;
  out.reserve(Text.size());
  for (size_t pos = 0; pos < Text.size();) {
    char32_t u = 0;
    // Malformed UTF-8 gives the same error as a character the set lacks.
    if (!NextCodePoint(Text, pos, u)) throw Unconvertible(c->Name, false);
    if (u < 0x80) {
      out += static_cast<char>(u);
      continue;
    }
    auto it = t.FromUnicode.find(u);
    // No substitute character is written; one unmappable character fails the whole text.
    if (it == t.FromUnicode.end()) throw Unconvertible(c->Name, false);
    out += static_cast<char>(it->second);
  }
  return out;
}

}  // namespace xds::ibx
