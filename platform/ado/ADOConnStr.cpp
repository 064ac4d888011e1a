// ADO components (see ADOConnStr.h): connection-string scanning, masking
// and translation of provider strings to the ODBC form.
#include "platform/ado/ADOConnStr.h"

#include <algorithm>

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
    if (!p.HasValue || p.ValueEnd <= p.ValueBegin) continue;
    if (IsPasswordKey(p.Key)) {
      out.append(S.substr(copied, p.ValueBegin - copied));
      out.append(Mask);
      copied = p.ValueEnd;
      // An unquoted password holding ";" runs on into parts without "=".
      while (p.Quote == 0 && pos < S.size()) {
        size_t next = pos;
        RawPart q = ScanPart(S, next);
        if (q.HasValue || rtl::Trim(q.Key).empty()) break;
        copied = std::min(next, S.size());
        if (copied > 0 && copied <= S.size() && S[copied - 1] == ';') --copied;
        pos = next;
      }
    } else if (p.Quote != 0 && !p.Unterminated) {
      // A quoted value may itself be a connection string with a password
      // (Extended Properties="...;PWD=...").
      std::string inner = Unquote(S, p), masked = MaskConnectionString(inner, Mask);
      if (masked != inner) {
        char close = p.Quote == '{' ? '}' : p.Quote;
        std::string quoted(1, p.Quote);
        for (char c : masked) {
          quoted += c;
          if (c == close) quoted += c;
        }
        quoted += close;
        out.append(S.substr(copied, p.ValueBegin - copied));
        out.append(quoted);
        copied = p.ValueEnd;
      }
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

namespace {

// A value of the libpq option string: in single quotes, with backslash and
// quote escaped by a backslash.
std::string LibpqValue(std::string_view V) {
  std::string out = "'";
  for (char c : V) {
    if (c == '\\' || c == '\'') out += '\\';
    out += c;
  }
  return out + "'";
}

}  // namespace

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

  // The PostgreSQL driver unquotes braces in the password only; a host,
  // database or user that cannot be written plain (";", a leading brace,
  // outer blanks) goes into its libpq option string (pqopt), which it
  // unquotes, in libpq's own quoting.
  std::string out = "DRIVER={PostgreSQL Unicode};", libpq;
  for (const auto& p : parts) {
    if (&p == provider) continue;
    std::string key = p.Key;
    const char* libpqKey = nullptr;
    if (rtl::SameText(key, "Data Source")) {
      key = "SERVER";
      libpqKey = "host";
    } else if (rtl::SameText(key, "Location")) {
      key = "DATABASE";
      libpqKey = "dbname";
    } else if (rtl::SameText(key, "User ID")) {
      key = "UID";
      libpqKey = "user";
    } else if (rtl::SameText(key, "Password")) {
      key = "PWD";
    }
    bool plain = !p.Value.empty() && p.Value.find(';') == std::string::npos && p.Value.front() != '{' &&
                 rtl::Trim(p.Value) == p.Value;
    if (IsPasswordKey(key)) {
      out += key + "=" + OdbcQuote(p.Value) + ";";
    } else if (rtl::SameText(key, "pqopt")) {
      if (!libpq.empty()) libpq += ' ';
      libpq += p.Value;
    } else if (libpqKey != nullptr && !plain && !p.Value.empty()) {
      if (!libpq.empty()) libpq += ' ';
      libpq += std::string(libpqKey) + "=" + LibpqValue(p.Value);
    } else if (libpqKey != nullptr) {
      out += key + "=" + p.Value + ";";
    } else {
      out += key + "=" + OdbcValue(p.Value) + ";";
    }
  }
  if (!libpq.empty()) out += "pqopt=" + OdbcQuote(libpq) + ";";
  return out;
}

}  // namespace xds::ado
