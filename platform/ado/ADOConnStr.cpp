// Connection-string scanning, masking and translation to the ODBC form.
#include "platform/ado/ADOConnStr.h"

#include "platform/rtl/Text.h"

namespace xds::ado {

namespace {

// One scanned part: key text and the raw span of its value in the string.
struct RawPart {
  std::string_view Key;
  size_t ValueBegin = 0;
  size_t ValueEnd = 0;
  bool HasValue = false;
  bool Unterminated = false;
  char Quote = 0;  // '{', '"', '\'' or 0
};

bool IsBlank(char c) { return static_cast<unsigned char>(c) <= 0x20; }

// Scans the part that starts at Pos; Pos ends after its ";" (or at the end).
RawPart ScanPart(std::string_view S, size_t& Pos) {
  RawPart p;
  size_t k = Pos;
  while (k < S.size() && S[k] != '=' && S[k] != ';') ++k;
  p.Key = S.substr(Pos, k - Pos);
  if (k >= S.size() || S[k] == ';') {
    Pos = k < S.size() ? k + 1 : k;
    return p;
  }
  p.HasValue = true;
  size_t v = k + 1;
  while (v < S.size() && IsBlank(S[v])) ++v;
  p.ValueBegin = v;
  if (v < S.size() && (S[v] == '{' || S[v] == '"' || S[v] == '\'')) {
    p.Quote = S[v];
    char close = S[v] == '{' ? '}' : S[v];
    size_t i = v + 1;
    for (;;) {
      if (i >= S.size()) {
        p.Unterminated = true;
        p.ValueEnd = S.size();
        Pos = S.size();
        return p;
      }
      if (S[i] == close) {
        if (i + 1 < S.size() && S[i + 1] == close) {
          i += 2;
          continue;
        }
        break;
      }
      ++i;
    }
    p.ValueEnd = i + 1;
    size_t e = p.ValueEnd;
    while (e < S.size() && S[e] != ';') ++e;
    Pos = e < S.size() ? e + 1 : e;
    return p;
  }
  size_t e = v;
  while (e < S.size() && S[e] != ';') ++e;
  p.ValueEnd = e;
  Pos = e < S.size() ? e + 1 : e;
  return p;
}

std::string Unquote(std::string_view S, const RawPart& p) {
  std::string_view raw = S.substr(p.ValueBegin, p.ValueEnd - p.ValueBegin);
  if (p.Quote == 0) return rtl::Trim(raw);
  char close = p.Quote == '{' ? '}' : p.Quote;
  std::string out;
  for (size_t i = 1; i + 1 < raw.size(); ++i) {
    out += raw[i];
    if (raw[i] == close) ++i;  // doubled closing character
  }
  return out;
}

}  // namespace

std::vector<TConnStrPart> ParseConnectionString(std::string_view S) {
  std::vector<TConnStrPart> parts;
  size_t pos = 0;
  while (pos < S.size()) {
    RawPart p = ScanPart(S, pos);
    std::string key = rtl::Trim(p.Key);
    if (p.Unterminated)
      throw EADOError("Malformed connection string: the value of \"" + key + "\" is not closed.");
    if (key.empty() && !p.HasValue) continue;
    if (key.empty()) throw EADOError("Malformed connection string: a value without a key.");
    parts.push_back({key, p.HasValue ? Unquote(S, p) : std::string()});
  }
  return parts;
}

bool IsPasswordKey(std::string_view Key) {
  std::string k = rtl::Trim(Key);
  return rtl::SameText(k, "Password") || rtl::SameText(k, "PWD");
}

std::string MaskConnectionString(std::string_view S, std::string_view Mask) {
  std::string out;
  size_t pos = 0, copied = 0;
  while (pos < S.size()) {
    RawPart p = ScanPart(S, pos);
    if (p.HasValue && IsPasswordKey(p.Key) && p.ValueEnd > p.ValueBegin) {
      out.append(S.substr(copied, p.ValueBegin - copied));
      out.append(Mask);
      copied = p.ValueEnd;
    }
  }
  out.append(S.substr(copied));
  return out;
}

std::string OdbcQuote(std::string_view V) {
  std::string out = "{";
  for (char c : V) {
    out += c;
    if (c == '}') out += '}';
  }
  return out + "}";
}

std::string OdbcValue(std::string_view V) {
  bool plain = V.find_first_of(";{}") == std::string_view::npos && rtl::Trim(V) == V;
  return plain ? std::string(V) : OdbcQuote(V);
}

std::string ToOdbcConnectionString(std::string_view S) {
  std::vector<TConnStrPart> parts = ParseConnectionString(S);
  const TConnStrPart* provider = nullptr;
  for (const auto& p : parts)
    if (rtl::SameText(p.Key, "Provider")) {
      provider = &p;
      break;
    }
  if (provider == nullptr) return std::string(S);
  if (!rtl::SameText(provider->Value, "PostgreSQL"))
    throw EADOError("Provider \"" + provider->Value + "\" has no ODBC driver here.");

  std::string out = "DRIVER={PostgreSQL Unicode};";
  for (const auto& p : parts) {
    if (&p == provider) continue;
    std::string key = p.Key;
    if (rtl::SameText(key, "Data Source"))
      key = "SERVER";
    else if (rtl::SameText(key, "Location"))
      key = "DATABASE";
    else if (rtl::SameText(key, "User ID"))
      key = "UID";
    else if (rtl::SameText(key, "Password"))
      key = "PWD";
    // The PostgreSQL driver unquotes braces only in the password; other
    // values are braced only when they cannot be written plain.
    bool plain = !IsPasswordKey(key) && p.Value.find_first_of(";{}") == std::string::npos &&
                 rtl::Trim(p.Value) == p.Value;
    out += key + "=" + (plain ? p.Value : OdbcQuote(p.Value)) + ";";
  }
  return out;
}

}  // namespace xds::ado
