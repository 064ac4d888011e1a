// Lexical reading of statement text: literals, quoted names, comments and
// words per dialect, and the line splitting, comment test and password
// masking built on it.
#include "core/xdsSQLText.h"

#include "platform/rtl/Text.h"

namespace xds {

namespace {

struct Rules {
  bool Backslash = false;       // MySQL: backslash escapes inside '...' and "..."
  bool DoubleQuoteLiteral = false;  // MySQL: "..." is a string
  bool HashComment = false;     // MySQL: # to the end of the line
  bool DashNeedsBlank = false;  // MySQL: "--" starts a comment only before a blank
  bool Backtick = false;        // MySQL: `name`
  bool Brackets = false;        // Transact-SQL and SQL Anywhere: [name]
  bool Dollar = false;          // PostgreSQL: $tag$ ... $tag$, E'...'
  bool Nested = false;          // PostgreSQL, Transact-SQL: /* /* */ */ nests
  bool QQuote = false;          // Firebird and Oracle: q'{...}'
};

Rules RulesOf(TDatabaseType Kind) {
  Rules r;
  switch (Kind) {
    case dbMySQL:
      r.Backslash = r.DoubleQuoteLiteral = r.HashComment = r.DashNeedsBlank = r.Backtick = true;
      break;
    case dbPostgreSQL: r.Dollar = r.Nested = true; break;
    case dbMSSQL:
    case dbSybaseASE:
      r.Brackets = r.Nested = true;
      break;
    case dbSybaseASA:
    case dbMSAccess:
      r.Brackets = true;
      break;
    case dbInterBase:
    case dbOracle:
      r.QQuote = true;
      break;
    default: break;
  }
  return r;
}

enum TokenKind : std::uint8_t { tkSpace, tkWord, tkSymbol, tkLiteral, tkName, tkLineComment, tkBlockComment };

struct Token {
  TokenKind Kind;
  size_t Begin, End;            // the whole token
  size_t ValueBegin, ValueEnd;  // a literal's or name's content
};

bool IsWordChar(unsigned char c, const Rules& R) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '$' ||
         c == '@' || (c == '#' && !R.HashComment) || c >= 0x80;
}

class Scanner {
 public:
  Scanner(std::string_view Text, TDatabaseType Kind) : T(Text), R(RulesOf(Kind)) {}

  std::vector<Token> Tokens() {
    std::vector<Token> out;
    size_t i = 0;
    while (i < T.size()) out.push_back(Next(i));
    return out;
  }

 private:
  unsigned char At(size_t i) const { return i < T.size() ? static_cast<unsigned char>(T[i]) : 0; }

  // A quoted token from Open at i: Close ends it, Close doubled continues it.
  Token Quoted(size_t& i, TokenKind Kind, char Close, bool Backslash) {
    const size_t begin = i++;
    const size_t value = i;
    while (i < T.size()) {
      if (Backslash && T[i] == '\\') {
        i += 2;
        continue;
      }
      if (T[i] == Close) {
        if (At(i + 1) == static_cast<unsigned char>(Close)) {
          i += 2;
          continue;
        }
        const size_t end = i++;
        return {Kind, begin, i, value, end};
      }
      ++i;
    }
    i = T.size();  // unterminated: to the end
    return {Kind, begin, i, value, i};
  }

  Token Next(size_t& i) {
    const size_t b = i;
    const unsigned char c = At(i);
    if (c <= 0x20) {
      while (i < T.size() && At(i) <= 0x20) ++i;
      return {tkSpace, b, i, b, i};
    }
    if ((c == '-' && At(i + 1) == '-' && (!R.DashNeedsBlank || At(i + 2) <= 0x20)) || (c == '#' && R.HashComment)) {
      while (i < T.size() && T[i] != '\r' && T[i] != '\n') ++i;
      return {tkLineComment, b, i, b, i};
    }
    if (c == '/' && At(i + 1) == '*') {
      int depth = 0;
      while (i < T.size()) {
        if (T[i] == '/' && At(i + 1) == '*') {
          ++depth;
          i += 2;
        } else if (T[i] == '*' && At(i + 1) == '/') {
          i += 2;
          if (--depth == 0 || !R.Nested) break;
        } else {
          ++i;
        }
      }
      return {tkBlockComment, b, i, b, i};
    }
    if (c == '\'') return Quoted(i, tkLiteral, '\'', R.Backslash);
    if (c == '"') return Quoted(i, R.DoubleQuoteLiteral ? tkLiteral : tkName, '"', R.Backslash);
    if (c == '`' && R.Backtick) return Quoted(i, tkName, '`', false);
    if (c == '[' && R.Brackets) return Quoted(i, tkName, ']', false);
    if (c == '$' && R.Dollar) {
      // $tag$ ... $tag$ (a "$" followed by a digit is a parameter).
      size_t j = i + 1;
      while (j < T.size() && (IsWordChar(At(j), R) && At(j) != '$') && !(j == i + 1 && At(j) >= '0' && At(j) <= '9'))
        ++j;
      if (At(j) == '$') {
        const std::string_view tag = T.substr(i, j - i + 1);
        const size_t value = j + 1;
        const size_t close = T.find(tag, value);
        const size_t end = close == std::string_view::npos ? T.size() : close;
        i = close == std::string_view::npos ? T.size() : close + tag.size();
        return {tkLiteral, b, i, value, end};
      }
    }
    if (IsWordChar(c, R)) {
      while (i < T.size() && IsWordChar(At(i), R)) ++i;
      const std::string_view word = T.substr(b, i - b);
      // E'...' (PostgreSQL escapes) and q'{...}' (alternative quoting).
      if (At(i) == '\'' && R.Dollar && (word == "E" || word == "e")) {
        Token t = Quoted(i, tkLiteral, '\'', true);
        t.Begin = b;
        return t;
      }
      if (At(i) == '\'' && R.QQuote && (word == "q" || word == "Q") && i + 1 < T.size()) {
        const char open = T[i + 1];
        const char close = open == '[' ? ']' : open == '{' ? '}' : open == '(' ? ')' : open == '<' ? '>' : open;
        const size_t value = i + 2;
        size_t j = value;
        while (j + 1 < T.size() && !(T[j] == close && T[j + 1] == '\'')) ++j;
        if (j + 1 < T.size()) {
          i = j + 2;
          return {tkLiteral, b, i, value, j};
        }
        i = T.size();
        return {tkLiteral, b, i, value, i};
      }
      return {tkWord, b, i, b, i};
    }
    ++i;
    return {tkSymbol, b, i, b, i};
  }

  std::string_view T;
  Rules R;
};

bool Quoted(const Token& t) { return t.Kind == tkLiteral || t.Kind == tkName; }

// The content ranges of the password values of the text: the first literal
// among the few tokens after PASSWORD or IDENTIFIED (which also finds it in
// a statement the server refuses, "IDENTIFIED BY BY 'x'"), else the word
// right after IDENTIFIED BY (an unquoted password).
std::vector<std::pair<size_t, size_t>> PasswordRanges(std::string_view Text, TDatabaseType Kind) {
  std::vector<Token> all = Scanner(Text, Kind).Tokens();
  std::vector<Token> t;  // without blanks and comments
  for (const Token& x : all)
    if (x.Kind != tkSpace && x.Kind != tkLineComment && x.Kind != tkBlockComment) t.push_back(x);
  auto word = [&](size_t i, const char* w) {
    return i < t.size() && t[i].Kind == tkWord && rtl::SameText(Text.substr(t[i].Begin, t[i].End - t[i].Begin), w);
  };
  auto ends = [&](size_t i) { return t[i].Kind == tkSymbol && (Text[t[i].Begin] == ';' || Text[t[i].Begin] == ','); };
  const size_t window = 4;
  std::vector<std::pair<size_t, size_t>> r;
  for (size_t i = 0; i < t.size(); ++i) {
    const bool identified = word(i, "IDENTIFIED");
    // The system procedures that create a login or an application role take
    // the password as their second argument.
    if (word(i, "SP_ADDLOGIN") || word(i, "SP_ADDAPPROLE")) {
      size_t j = i + 1;
      while (j < t.size() && j <= i + window && !ends(j)) ++j;
      if (j < t.size() && Text[t[j].Begin] == ',') {
        if (word(j + 1, "N")) ++j;
        if (j + 1 < t.size() && Quoted(t[j + 1])) {
          r.emplace_back(t[j + 1].ValueBegin, t[j + 1].ValueEnd);
          i = j + 1;
        }
      }
      continue;
    }
    if (!identified && !word(i, "PASSWORD") && !word(i, "@PASSWORD") && !word(i, "@PASSWD")) continue;
    size_t found = 0;
    for (size_t j = i + 1; j < t.size() && j <= i + window && !ends(j); ++j) {
      if (Quoted(t[j])) {
        found = j;
        break;
      }
    }
    if (found != 0) {
      r.emplace_back(t[found].ValueBegin, t[found].ValueEnd);
      i = found;
    } else if (identified && word(i + 1, "BY") && i + 2 < t.size() && t[i + 2].Kind == tkWord) {
      r.emplace_back(t[i + 2].Begin, t[i + 2].End);
      i += 2;
    }
  }
  return r;
}

}  // namespace

std::vector<std::string> SplitStatementLines(std::string_view Text, TDatabaseType Kind) {
  std::vector<std::string> lines;
  std::string line;
  bool open = false;  // a line has begun
  for (const Token& t : Scanner(Text, Kind).Tokens()) {
    if (Quoted(t)) {
      line.append(Text.substr(t.Begin, t.End - t.Begin));
      open = true;
      continue;
    }
    for (size_t i = t.Begin; i < t.End; ++i) {
      const char c = Text[i];
      if (c == '\r' || c == '\n') {
        lines.push_back(std::move(line));
        line.clear();
        open = false;
        if (c == '\r' && i + 1 < t.End && Text[i + 1] == '\n') ++i;
      } else {
        line += c;
        open = true;
      }
    }
  }
  if (open) lines.push_back(std::move(line));
  return lines;
}

bool EndsInLineComment(std::string_view Text, TDatabaseType Kind) {
  std::vector<Token> t = Scanner(Text, Kind).Tokens();
  for (auto it = t.rbegin(); it != t.rend(); ++it)
    if (it->Kind != tkSpace) return it->Kind == tkLineComment;
  return false;
}

std::string MaskPasswords(std::string_view Text, TDatabaseType Kind) {
  std::string r;
  size_t from = 0;
  for (auto [b, e] : PasswordRanges(Text, Kind)) {
    r.append(Text.substr(from, b - from));
    r += "*******";
    from = e;
  }
  r.append(Text.substr(from));
  return r;
}

std::vector<std::string> PasswordValues(std::string_view Text, TDatabaseType Kind) {
  std::vector<std::string> r;
  for (auto [b, e] : PasswordRanges(Text, Kind)) r.emplace_back(Text.substr(b, e - b));
  return r;
}

}  // namespace xds
