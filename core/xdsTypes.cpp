// The engine's shared vocabulary (see xdsTypes.h): qualified and bracketed
// names, statement terminators, literal quoting per server kind, and the
// texts of table spaces and type directives.
#include "core/xdsTypes.h"

namespace xds {

bool IsCharInSet(unsigned Code, const rtl::TByteSet& Chars) { return Chars.Contains(Code); }

bool ParseInteger(std::string_view Text, std::int32_t& Value) { return rtl::TryStrToInt(Text, Value); }

std::string QualifiedName(const std::string& Owner, const std::string& Name) {
  return Owner.empty() ? Name : Owner + "." + Name;
}

std::string BracketedName(std::string_view Name) {
  std::string r = "[";
  for (char c : Name) {
    r += c;
    if (c == ']') r += ']';
  }
  return r + "]";
}

std::string StatementTerminator(TDatabaseType DbType) {
  switch (DbType) {
    case dbSybaseASA:
    case dbSybaseASE:
      return "\r\ngo\r\n";
    case dbMSSQL:
      return "\r\nGO\r\n";
    default:
      return ";\r\n";
  }
}

static std::string QuoteMySQL(std::string_view s) {
  std::string r = "'";
  for (char c : s) {
    switch (c) {
      case '"': r += "\\\""; break;
      case '\'': r += "\\'"; break;
      case '\\': r += "\\\\"; break;
      case '\0': r += "\\0"; break;
      case '\b': r += "\\b"; break;
      case '\t': r += "\\t"; break;
      case '\n': r += "\\n"; break;
      case '\r': r += "\\r"; break;
      case '\x1a': r += "\\Z"; break;
      default: r += c;
    }
  }
  return r + "'";
}

// PostgreSQL reads a plain literal's backslashes as themselves (standard
// conforming strings) and an E literal's as escapes, whatever the server's
// setting; so a text with a backslash or a control character that needs an
// escape is written in the E form, every other text in the plain form.
static std::string QuotePostgreSQL(std::string_view s) {
  bool escape = false;
  for (char c : s)
    if (c == '\\' || c == '\b' || c == '\0') escape = true;
  std::string r = escape ? "E'" : "'";
  for (char c : s) {
    if (c == '\'') r += "''";
    else if (!escape) r += c;
    else if (c == '\\') r += "\\\\";
    else if (c == '\b') r += "\\b";
    else if (c == '\t') r += "\\t";
    else if (c == '\0') r += "\\x00";
    else r += c;
  }
  return r + "'";
}

std::string QuoteLiteral(std::string_view Text, TDatabaseType DbType) {
  if (DbType == dbInterBase) return rtl::QuotedStr(Text);
  std::string valid;
  if (!rtl::IsValidUtf8(Text)) {
    valid = rtl::ReplaceInvalidUtf8(Text);
    Text = valid;
  }
  switch (DbType) {
    case dbMySQL:
      return QuoteMySQL(Text);
    case dbPostgreSQL:
      return QuotePostgreSQL(Text);
    default:
      return rtl::QuotedStr(Text);
  }
}

std::string TableSpaceClause(const TTableSpace& TS) {
  std::string r;
  auto num = [&r](const char* word, std::int32_t v) {
    if (v != 0) r += std::string("   ") + word + " " + rtl::IntToStr(v) + "\r\n";
  };
  num("pctfree", TS.PctFree);
  num("pctused", TS.PctUsed);
  num("initrans", TS.IniTrans);
  num("maxtrans", TS.MaxTrans);
  if (!TS.StorageClause.empty()) r += "   storage\r\n" + TS.StorageClause;
  if (!TS.ExtraClause.empty()) r += "   " + TS.ExtraClause + "\r\n";
  return rtl::Trim(r);
}

void MergeTableSpaces(TTableSpace& A, TTableSpace& B) {
  auto fill = [](TTableSpace& to, const TTableSpace& from) {
    if (to.PctFree == 0 && from.PctFree != 0) to.PctFree = from.PctFree;
    if (to.PctUsed == 0 && from.PctUsed != 0) to.PctUsed = from.PctUsed;
    if (to.IniTrans == 0 && from.IniTrans != 0) to.IniTrans = from.IniTrans;
    if (to.MaxTrans == 0 && from.MaxTrans != 0) to.MaxTrans = from.MaxTrans;
    if (to.StorageClause.empty() && !from.StorageClause.empty()) to.StorageClause = from.StorageClause;
  };
  fill(A, B);
  fill(B, A);
}

std::string TypeDirectiveText(const TTypeDirective& D) {
  std::string r;
  if (D.Overriding) r += "OVERRIDING ";
  if (D.NotInstantiable) r += "NOT INSTANTIABLE ";
  if (D.NotFinal) r += "NOT FINAL ";
  if (D.Instantiable) r += "INSTANTIABLE ";
  if (D.Final) r += "FINAL ";
  return r;
}

void ResetIndexOptions(TIndexOptions& Options) {
  std::string usingText = std::move(Options.UsingText);
  Options = TIndexOptions();
  Options.UsingText = std::move(usingText);
}

}  // namespace xds
