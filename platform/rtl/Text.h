// The text toolkit: ASCII-only case folding (the one place it is done),
// trimming, searching, number conversion, line handling and text files.
// Strings are UTF-8; bytes >= 0x80 are "other" characters everywhere here.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace xds::rtl {

inline constexpr const char* sLineBreak = "\r\n";

inline char UpCase(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }
inline char LoCase(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

std::string UpperCase(std::string_view s);
std::string LowerCase(std::string_view s);
// Ordinal comparison with A-Z folded to a-z: <0, 0, >0.
int CompareText(std::string_view a, std::string_view b);
// Ordinal, case-sensitive comparison: <0, 0, >0.
int CompareStr(std::string_view a, std::string_view b);
bool SameText(std::string_view a, std::string_view b);

// Trimming removes characters <= 0x20, compared as unsigned bytes.
std::string Trim(std::string_view s);
std::string TrimLeft(std::string_view s);
std::string TrimRight(std::string_view s);

// 1-based position of Sub in S, 0 when absent (Sub empty gives 0).
int Pos(std::string_view Sub, std::string_view S, int Offset = 1);
// Same, with A-Z folded.
int PosText(std::string_view Sub, std::string_view S);
// Copy of S from 1-based Index, Count characters (clamped).
std::string Copy(std::string_view S, int Index, int Count);
bool StartsText(std::string_view Sub, std::string_view S);
bool EndsText(std::string_view Sub, std::string_view S);

std::string IntToStr(std::int64_t v);
std::string IntToHex(std::uint64_t v, int Digits);
// Integer text in the platform's conversion syntax: optional blanks, sign,
// decimal digits or "$"/"0x" hexadecimal; 32-bit range. False on anything else.
bool TryStrToInt(std::string_view s, std::int32_t& out);
bool TryStrToInt64(std::string_view s, std::int64_t& out);
// Throws EConvertError "'s' is not a valid integer value".
std::int32_t StrToInt(std::string_view s);
std::int32_t StrToIntDef(std::string_view s, std::int32_t def);

// printf-style formatting into a std::string.
std::string Format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

enum TReplaceFlag : std::uint8_t { rfReplaceAll = 1, rfIgnoreCase = 2 };
std::string StringReplace(std::string_view S, std::string_view Old, std::string_view New, unsigned Flags);

// Single-quoted text with inner quotes doubled.
std::string QuotedStr(std::string_view s, char quote = '\'');

// Splits text at CR LF, LF or a lone CR; a final line break adds no empty line.
std::vector<std::string> SplitLines(std::string_view s);
// Every line break (CR LF, LF, lone CR) becomes CR LF.
std::string NormalizeLineBreaks(std::string_view s);

// Decodes bytes of a text file: a UTF-8 mark is dropped, UTF-16 LE/BE marks
// are converted to UTF-8; otherwise the bytes are taken as they are.
std::string DecodeTextBytes(std::string_view bytes);
// Reads a text file as UTF-8 with CR LF line breaks. Throws EFOpenError
// "Cannot open file \"name\". <reason>" when it cannot be read.
std::string LoadTextFile(const std::string& FileName);
// Writes UTF-8 text without a byte-order mark. Throws EFCreateError.
void SaveTextFile(const std::string& FileName, std::string_view text);

// File-name helpers ('/' is the path delimiter; '\\' is accepted on input).
bool FileExists(const std::string& FileName);
std::string ExtractFileName(const std::string& FileName);
std::string ExtractFilePath(const std::string& FileName);
std::string ExtractFileExt(const std::string& FileName);
std::string ChangeFileExt(const std::string& FileName, const std::string& Ext);

// Unicode conversions used at the control layer, the ODBC layer and the
// UTF-16 decoder. Ill-formed input (overlong forms, surrogates, code points
// above U+10FFFF, truncated or stray bytes; lone UTF-16 surrogates) becomes
// U+FFFD, one for each maximal ill-formed part, so no ill-formed sequence can
// turn into another character (an overlong C0 A7 never becomes a quote).
std::u16string Utf8ToUtf16(std::string_view s);
std::string Utf16ToUtf8(std::u16string_view s);
// True when s is well-formed UTF-8; otherwise BadOffset (when given) gets the
// offset of the first ill-formed byte.
bool IsValidUtf8(std::string_view s, size_t* BadOffset = nullptr);
// s with each maximal ill-formed part replaced by U+FFFD (s itself when it is
// well-formed).
std::string ReplaceInvalidUtf8(std::string_view s);
// Appends the UTF-8 form of one code point.
void AppendUtf8(std::string& out, char32_t cp);

}  // namespace xds::rtl
