// Character-set names, ids and iconv conversion of the client components.
#include "platform/ibx/IBCharset.h"

#include <iconv.h>

#include <cerrno>

#include "platform/ibx/IBError.h"
#include "platform/rtl/Text.h"

namespace xds::ibx {

namespace {

struct CharsetInfo {
  int Id;
  const char* Name;
  const char* Iconv;  // null: pass through
  int BytesPerChar;
};

const CharsetInfo kCharsets[] = {
    {0, "NONE", nullptr, 1},          {1, "OCTETS", nullptr, 1},        {2, "ASCII", nullptr, 1},
    {3, "UNICODE_FSS", nullptr, 3},   {4, "UTF8", nullptr, 4},          {5, "SJIS_0208", "SHIFT_JIS", 2},
    {6, "EUCJ_0208", "EUC-JP", 2},    {10, "DOS437", "CP437", 1},       {11, "DOS850", "CP850", 1},
    {12, "DOS865", "CP865", 1},       {13, "DOS860", "CP860", 1},       {14, "DOS863", "CP863", 1},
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

const CharsetInfo* FindByName(std::string_view Name) {
  std::string n = rtl::UpperCase(rtl::Trim(Name));
  if (n == "UTF-8") n = "UTF8";
  for (const auto& c : kCharsets)
    if (n == c.Name) return &c;
  return nullptr;
}

}  // namespace

std::string CharsetNameOfId(int Id) {
  for (const auto& c : kCharsets)
    if (c.Id == Id) return c.Name;
  return std::string();
}

int CharsetBytesPerChar(std::string_view Name) {
  const CharsetInfo* c = FindByName(Name);
  return c ? c->BytesPerChar : 1;
}

bool CharsetIsPassThrough(std::string_view Name) {
  const CharsetInfo* c = FindByName(Name);
  return c == nullptr || c->Iconv == nullptr;
}

TCharsetConverter::~TCharsetConverter() {
  for (auto& [k, h] : FHandles) iconv_close(static_cast<iconv_t>(h));
}

std::string TCharsetConverter::Convert(const std::string& From, const std::string& To, std::string_view In) {
  std::string key = From + ">" + To;
  auto it = FHandles.find(key);
  iconv_t cd;
  if (it == FHandles.end()) {
    cd = iconv_open(To.c_str(), From.c_str());
    if (cd == reinterpret_cast<iconv_t>(-1)) throw EIBError("Character set conversion from " + From + " to " + To + " is not available");
    FHandles[key] = cd;
  } else {
    cd = static_cast<iconv_t>(it->second);
  }
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  std::string out;
  out.resize(In.size() * 4 + 16);
  char* inp = const_cast<char*>(In.data());
  size_t inLeft = In.size();
  char* outp = out.data();
  size_t outLeft = out.size();
  while (inLeft > 0) {
    size_t r = iconv(cd, &inp, &inLeft, &outp, &outLeft);
    if (r == static_cast<size_t>(-1)) {
      if (errno == E2BIG) {
        size_t used = static_cast<size_t>(outp - out.data());
        out.resize(out.size() * 2);
        outp = out.data() + used;
        outLeft = out.size() - used;
        continue;
      }
      throw EIBError("Cannot convert text from " + From + " to " + To + " (invalid or unmappable character)");
    }
  }
  out.resize(static_cast<size_t>(outp - out.data()));
  return out;
}

std::string TCharsetConverter::ToUtf8(std::string_view Charset, std::string_view Bytes) {
  const CharsetInfo* c = FindByName(Charset);
  if (c == nullptr || c->Iconv == nullptr || Bytes.empty()) return std::string(Bytes);
  bool ascii = true;
  for (unsigned char ch : Bytes)
    if (ch >= 0x80) {
      ascii = false;
      break;
    }
  if (ascii) return std::string(Bytes);
  return Convert(c->Iconv, "UTF-8", Bytes);
}

std::string TCharsetConverter::FromUtf8(std::string_view Charset, std::string_view Text) {
  const CharsetInfo* c = FindByName(Charset);
  if (c == nullptr || c->Iconv == nullptr || Text.empty()) return std::string(Text);
  bool ascii = true;
  for (unsigned char ch : Text)
    if (ch >= 0x80) {
      ascii = false;
      break;
    }
  if (ascii) return std::string(Text);
  return Convert("UTF-8", c->Iconv, Text);
}

}  // namespace xds::ibx
