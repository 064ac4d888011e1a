// Data-set layer (see ParamScan.h): the one scanner of ":name" parameter
// references, with the literal and comment rules of each dialect.
#include "platform/db/ParamScan.h"

#include <cstring>

namespace xds::db {

namespace {

bool IsBlankOrControl(char c) { return static_cast<unsigned char>(c) <= 0x20; }

bool IsNameDelimiter(char c, TSQLDialect D) {
  return IsBlankOrControl(c) || std::strchr("!\"%&'()*+,-/;<=>?[\\]^`|~", c) != nullptr ||
         (D == sdPostgreSQL && c == ':');
}

bool IsWordChar(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

// Identifier characters of PostgreSQL (for dollar-quote tags and the E prefix).
bool IsPgIdentChar(char c) { return IsWordChar(c) || c == '$' || static_cast<unsigned char>(c) >= 0x80; }

bool IsLiteralQuote(char c, TSQLDialect D) { return c == '\'' || c == '"' || (c == '`' && D != sdPostgreSQL); }

class Scanner {
 public:
  Scanner(std::string_view S, TSQLDialect D, std::vector<std::string>* N) : SQL(S), Dialect(D), Names(N) {}

  std::string Run() {
    Out.reserve(SQL.size());
    while (I < SQL.size()) {
      size_t end = SkipLength();
      if (end > I) {
        Out.append(SQL.substr(I, end - I));
        I = end;
      } else if (SQL[I] == ':') {
        Colon();
      } else {
        Out += SQL[I++];
      }
    }
    return std::move(Out);
  }

 private:
  char At(size_t k) const { return k < SQL.size() ? SQL[k] : '\0'; }

  // The end of a literal or comment that starts at I; I when none starts here.
  size_t SkipLength() const {
    char c = SQL[I];
    if (c == '-' && At(I + 1) == '-') {
      if (Dialect == sdMySQL && I + 2 < SQL.size() && !IsBlankOrControl(SQL[I + 2])) return I;
      return LineEnd(I + 2);
    }
    if (c == '#' && Dialect == sdMySQL) return LineEnd(I + 1);
    if (c == '/' && At(I + 1) == '*') {
      if (Dialect == sdMySQL && At(I + 2) == '!') return I;  // executable comment: SQL text
      return BlockCommentEnd();
    }
    if (IsLiteralQuote(c, Dialect)) return LiteralEnd(I, c, Backslashes(c));
    if (c == '$' && Dialect == sdPostgreSQL) return DollarQuoteEnd();
    return I;
  }

  bool Backslashes(char Quote) const {
    if (Dialect == sdMySQL) return Quote != '`';
    if (Dialect == sdPostgreSQL && Quote == '\'')
      return I > 0 && (SQL[I - 1] == 'E' || SQL[I - 1] == 'e') && (I < 2 || !IsPgIdentChar(SQL[I - 2]));
    return false;
  }

  size_t LineEnd(size_t k) const {
    while (k < SQL.size() && SQL[k] != '\n') ++k;
    return k < SQL.size() ? k + 1 : k;
  }

  size_t BlockCommentEnd() const {
    size_t k = I + 2;
    int depth = 1;
    while (k < SQL.size()) {
      if (SQL[k] == '*' && At(k + 1) == '/') {
        k += 2;
        if (--depth == 0) return k;
      } else if (Dialect == sdPostgreSQL && SQL[k] == '/' && At(k + 1) == '*') {
        k += 2;
        ++depth;
      } else {
        ++k;
      }
    }
    return k;  // unterminated: the rest of the text
  }

  // From the opening quote at K to after its closing quote (a doubled quote
  // stays inside; with Escapes a backslash takes the next character along).
  size_t LiteralEnd(size_t K, char Quote, bool Escapes) const {
    size_t k = K + 1;
    while (k < SQL.size()) {
      char c = SQL[k];
      if (Escapes && c == '\\') {
        k += 2;
      } else if (c == Quote) {
        if (At(k + 1) != Quote) return k + 1;
        k += 2;
      } else {
        ++k;
      }
    }
    return SQL.size();
  }

  // $$...$$ or $tag$...$tag$; I when the dollar starts none ($1, a$b).
  size_t DollarQuoteEnd() const {
    if (I > 0 && IsPgIdentChar(SQL[I - 1])) return I;
    size_t k = I + 1;
    if (k < SQL.size() && SQL[k] >= '0' && SQL[k] <= '9') return I;
    while (k < SQL.size() && SQL[k] != '$' && IsPgIdentChar(SQL[k])) ++k;
    if (k >= SQL.size() || SQL[k] != '$') return I;
    std::string_view tag = SQL.substr(I, k + 1 - I);
    size_t close = SQL.find(tag, k + 1);
    return close == std::string_view::npos ? SQL.size() : close + tag.size();
  }

  // The colon at I: "::", a reference, or a plain colon.
  void Colon() {
    if (At(I + 1) == ':') {
      Out += Dialect == sdPostgreSQL ? "::" : ":";
      I += 2;
      return;
    }
    if (!StartsReference()) {
      Out += ':';
      ++I;
      return;
    }
    size_t j = I + 1;
    std::string name;
    char quote = SQL[j];
    if (IsLiteralQuote(quote, Dialect)) {
      size_t close = SQL.find(quote, j + 1);
      if (close == std::string_view::npos) close = SQL.size();
      name = std::string(SQL.substr(j + 1, close - j - 1));
      j = close < SQL.size() ? close + 1 : close;
    } else {
      while (j < SQL.size() && !IsNameDelimiter(SQL[j], Dialect)) ++j;
      name = std::string(SQL.substr(I + 1, j - I - 1));
      if (name.empty()) {
        Out += ':';
        ++I;
        return;
      }
    }
    if (Names) Names->push_back(std::move(name));
    Out += '?';
    I = j;
  }

  bool StartsReference() const {
    if (I == 0 || I + 1 >= SQL.size() || IsBlankOrControl(SQL[I + 1])) return false;
    char prev = SQL[I - 1];
    if (!IsWordChar(prev)) return true;
    if (prev < '0' || prev > '9') return false;
    for (size_t k = 0; k < I; ++k)
      if (!((SQL[k] >= '0' && SQL[k] <= '9') || IsBlankOrControl(SQL[k]))) return false;
    return true;
  }

  std::string_view SQL;
  TSQLDialect Dialect;
  std::vector<std::string>* Names;
  std::string Out;
  size_t I = 0;
};

}  // namespace

std::string ScanSQLParams(std::string_view SQL, TSQLDialect Dialect, std::vector<std::string>* Names) {
  return Scanner(SQL, Dialect, Names).Run();
}

}  // namespace xds::db
