// The SQL parser base: comments, the terminator and "||" tokens, skipping to
// the end of a statement, SELECT scopes with column-reference linking, and the
// linking of indexes, constraints, grants and users after a whole script.
#include <unordered_map>

#include "parsing/xdsParser.h"
#include "platform/rtl/Text.h"
#include "schema/xdsCompObj.h"

namespace xds {

// Adds the SQL rules to the base scanner and links the objects a script produced. ParseStatements
// drives a dialect's statement reader, and the tokens it asks for pass through the comment,
// terminator and "||" handling here. While a SELECT is read, Scopes holds its FROM sources, and
// column references are resolved against them. AfterParse links indexes, constraints, grants and
// users once the script is read, since a statement may name an object created later. Position runs
// one past the current character, so Position - 1 is that character's 1-based index and Position -
// 2 its offset in FSource. Without Objs no links are made.
TCustomSQLParser::TCustomSQLParser(TCustomExtract* AExtract)
    : TCustomParser(AExtract), ScratchField(std::make_unique<TFldData>(Objs)) {}

TCustomSQLParser::~TCustomSQLParser() = default;

const TTokenSet& TCustomSQLParser::EndKinds() {
  // Built once, on the first call, and shared by all parsers; given to SkipUntil it drops the rest
  // of a statement but leaves the terminator current.
  static const TTokenSet kinds{tkEOF, tkTerminator};
  return kinds;
}

// ---- Lexical rules ---------------------------------------------------------------

void TCustomSQLParser::ScanToken() {
  TokenStart = Position - 1;
  // Cleared here because the terminator and "||" branches return before the base scanner runs; the
  // quote of the previous token would otherwise stay set.
  QuoteChar = 0;
  // Tested before any other token, because SetTerminator accepts any text, including characters
  // that would otherwise be read as an operator or a word.
  if (CheckTerminator()) return;
  if (CurChar == '|' && PeekChar() == '|') {
    TokenKind = tkConcat;
    NextChar();
    NextChar();
    return;
  }
  TCustomParser::ScanToken();
}

// Comments count as blanks. A single "-" or "/" is no comment and falls through to the base, so it
// can still become an operator token.
bool TCustomSQLParser::SkipBlanks() {
  if ((CurChar == '-' && PeekChar() == '-') || (CurChar == '/' && PeekChar() == '*')) return ParseComment();
  return TCustomParser::SkipBlanks();
}

bool TCustomSQLParser::ParseComment() {
  if (CurChar == '-' && PeekChar() == '-') {
    NextChar();
    NextChar();
    // Index of the first character after the dashes. For "--ab" at the start of the source, start
    // is 3 and SkipLine leaves Position at 6, so 6 - 1 - 3 = 2 characters are kept; the line break
    // is not part of the comment.
    const std::int32_t start = Position - 1;
    SkipLine();
    LastComment = CopySource(start, Position - 1 - start);
    return true;
  }
  if (CurChar == '/' && PeekChar() == '*') {
    const auto open = static_cast<std::size_t>(Position - 2);
    const std::size_t close = FSource.find("*/", open + 2);
    const std::size_t end = close == std::string::npos ? FSource.size() : close + 2;
    LastComment = FSource.substr(open + 2, (close == std::string::npos ? FSource.size() : close) - open - 2);
    AdvanceTo(end);
    // Reported after the move to the end of the source. The result is still true, as the rest of
    // the text was consumed as a comment.
    if (close == std::string::npos) Error("Unterminated comment.");
    return true;
  }
  return false;
}

void TCustomSQLParser::SkipUntil(const TTokenSet& Kinds) {
  while (!Kinds.Contains(TokenKind)) {
    NextToken();
    // The end of the text stops the loop even when tkEOF is not in Kinds; otherwise it would never
    // finish.
    if (TokenKind == tkEOF) break;
  }
}

std::string TCustomSQLParser::SourceFrom(std::int32_t Index) const {
  return rtl::Trim(SourceView(Index, TokenStart - Index));
}

void TCustomSQLParser::ParseScript(rtl::TStringList* Lines, TObjs* Repository) {
  TCustomParser::ParseScript(Lines, Repository);
  // Copied after the parse, because the statements of the script itself fill ConnectionOptions.
  if (Objs != nullptr) Objs->ConnectionOptions.Assign(&ConnectionOptions);
}

// ---- Helpers -----------------------------------------------------------------------

std::string TCustomSQLParser::QualifyName(const std::string& Name, const std::string& Owner, bool UseDefault) const {
  std::string owner = Owner;
  if (UseDefault && owner.empty()) {
    switch (FDatabaseType) {
      case dbMSSQL:
      case dbSybaseASE: owner = "dbo"; break;
      case dbSybaseASA: owner = "DBA"; break;
      case dbPostgreSQL: owner = "public"; break;
      default: break;
    }
  }
  return owner.empty() ? Name : owner + "." + Name;
}

// Covers the place in the text and the current token's kind, start and Ident, enough to read a
// SELECT list again once its FROM list is known. Literal values are not saved, so do not rely on
// them after RestoreScanState.
void TCustomSQLParser::SaveScanState(TSelectContext& Scope) const {
  Scope.Line = Line;
  Scope.Column = Column;
  Scope.Position = Position;
  Scope.CurChar = CurChar;
  Scope.TokenKind = TokenKind;
  Scope.TokenStart = TokenStart;
  Scope.Ident = Ident;
}

void TCustomSQLParser::RestoreScanState(const TSelectContext& Scope) {
  Line = Scope.Line;
  Column = Scope.Column;
  Position = Scope.Position;
  CurChar = Scope.CurChar;
  TokenKind = Scope.TokenKind;
  TokenStart = Scope.TokenStart;
  Ident = Scope.Ident;
}

TSelectContext* TCustomSQLParser::PushScope() {
  // Each scope has its own allocation, so a returned pointer stays valid while further scopes are
  // pushed and ends with the PopScope that removes it.
  Scopes.push_back(std::make_unique<TSelectContext>());
  return Scopes.back().get();
}

void TCustomSQLParser::PopScope() {
  if (!Scopes.empty()) Scopes.pop_back();
}

std::string TCustomSQLParser::ReadSignedInteger() {
  std::string sign;
  if (TokenKind == tkMinus || TokenKind == tkPlus) {
    sign = TokenKind == tkMinus ? "-" : "";
    NextToken();
  }
  Expect(tkInteger);
  // Taken before the final NextToken, which may replace ValueText. "-7" returns "-7" and negates
  // both values; "+7" returns "7". When no integer follows, Expect only records the message and
  // the token is still passed over.
  std::string text = sign + ValueText;
  if (sign == "-") {
    IntValue = -IntValue;
    Int64Value = -Int64Value;
  }
  NextToken();
  return text;
}

void TCustomSQLParser::ScanUntil(const std::vector<std::string>& Markers, std::string& Text) {
  const std::int32_t start = Position - 1;
  while (!AtEnd()) {
    const auto at = static_cast<std::size_t>(Position - 2);
    bool hit = false;
    for (const std::string& marker : Markers) {
      // A marker that begins with CR LF also matches with a lone LF.
      std::string_view m = marker;
      // With the marker CR LF "/" and the text "a", LF, "/", the shortened marker matches at
      // offset 1 and Text becomes "a". The marker itself is not consumed: its first matched
      // character stays current.
      if (m.substr(0, 2) == "\r\n" && FSource[at] == '\n') m.remove_prefix(1);
      if (at + m.size() > FSource.size()) continue;
      if (rtl::CompareText(std::string_view(FSource).substr(at, m.size()), m) != 0) continue;
      // A "/" at the start of a line that is followed by "*" opens a comment, so it must not end
      // the text.
      if (m.size() >= 2 && m.substr(m.size() - 2) == "\n/" && at + m.size() < FSource.size() &&
          FSource[at + m.size()] == '*')
        continue;
      hit = true;
      break;
    }
    if (hit) break;
    NextChar();
  }
  Text = CopySource(start, Position - 1 - start);
}

// ---- Column references -----------------------------------------------------------

std::string TCustomSQLParser::ResolveQualifier(const std::string& Qualifier) const {
  // Innermost scope first, so an alias in a subquery hides the same alias outside. Within a scope
  // aliases go before source names: for EMP with alias E, "E" finds index 0 and gives "EMP".
  for (auto it = Scopes.rbegin(); it != Scopes.rend(); ++it) {
    const TSelectContext& s = **it;
    int i = s.Aliases.IndexOf(Qualifier);
    if (i < 0) i = s.Sources.IndexOf(Qualifier);
    if (i >= 0 && i < s.Sources.Count()) return s.Sources[i];
  }
  return std::string();
}

void TCustomSQLParser::AddColumnDependency(TDbObj* Obj, const std::string& Qualifier, const std::string& ColumnName) {
  if (Objs == nullptr) return;
  const TSelectContext* scope = Scopes.empty() ? nullptr : Scopes.back().get();
  // With no sources to search, a bare name can only be linked as a generator, unless it is a known
  // local name.
  if (scope == nullptr || (scope->InUse && scope->Sources.Empty())) {
    if (ExcludedNames.IndexOf(ColumnName) < 0) LinkDepend(Obj, ColumnName, {dboGenerator});
    return;
  }
  // Until the FROM list is read the sources are unknown, so nothing is linked; the references are
  // caught when the list is read again.
  if (!scope->InUse || ColumnName.empty()) return;
  auto source = [&](const std::string& Name) -> TDbObj* {
    if (TDbObj* t = Objs->FindTable(Name)) return t;
    if (TDbObj* v = Objs->FindView(Name)) return v;
    return Objs->FindProcedure(Name);
  };
  if (ColumnName == "*") {
    if (!Qualifier.empty()) {
      AddDependency(Obj, source(ResolveQualifier(Qualifier)), std::string());
    } else {
      for (int i = 0; i < scope->Sources.Count(); ++i) AddDependency(Obj, source(scope->Sources[i]), std::string());
    }
    return;
  }
  if (!Qualifier.empty()) {
    AddDependency(Obj, source(ResolveQualifier(Qualifier)), ColumnName);
    return;
  }
  // An unqualified column may belong to an outer query, so the search goes outwards. The first
  // source that has the column gets the link and ends the search; for a procedure the output
  // parameters count as columns.
  for (auto it = Scopes.rbegin(); it != Scopes.rend(); ++it) {
    for (int i = 0; i < (*it)->Sources.Count(); ++i) {
      const std::string& name = (*it)->Sources[i];
      TDbObj* found = nullptr;
      if (TTblData* t = Objs->FindTable(name); t != nullptr && t->FindField(ColumnName) != nullptr)
        found = t;
      else if (TViwData* v = Objs->FindView(name); v != nullptr && v->FindField(ColumnName) != nullptr)
        found = v;
      else if (TPrcData* p = Objs->FindProcedure(name); p != nullptr && p->OutParams.IndexOf(ColumnName) >= 0)
        found = p;
      if (found != nullptr) {
        AddDependency(Obj, found, ColumnName);
        return;
      }
    }
  }
}

// ---- Post-parse linking -----------------------------------------------------------

std::string TCustomSQLParser::TableKey(const TDbObj& Obj, const std::string& Table) const {
  // The result must equal the key the table is filed under, or FindTable misses it. Schema S and
  // table T give "S.T"; without a schema or creator the bare name is used.
  switch (FDatabaseType) {
    case dbOracle:
    case dbMSSQL:
    case dbPostgreSQL:
      if (!Obj.GetSchemaName().empty()) return Obj.GetSchemaName() + "." + Table;
      break;
    case dbSybaseASA:
      if (!Obj.CreatorName.empty()) return Obj.CreatorName + "." + Table;
      break;
    default: break;
  }
  return Table;
}

std::string TCustomSQLParser::RefTableKey(const TDbObj& Obj) const {
  // Obj must be a constraint, as the cast is unchecked. A reference without its own schema or
  // owner takes that of the constraint.
  const auto& c = static_cast<const TCtrData&>(Obj);
  switch (FDatabaseType) {
    case dbOracle:
    case dbMSSQL:
    case dbPostgreSQL: {
      const std::string& schema = c.RefSchemaName.empty() ? c.GetSchemaName() : c.RefSchemaName;
      if (!schema.empty()) return schema + "." + c.RefTableName;
      break;
    }
    case dbSybaseASA: {
      const std::string& owner = c.RefOwner.empty() ? c.CreatorName : c.RefOwner;
      if (!owner.empty()) return owner + "." + c.RefTableName;
      break;
    }
    default: break;
  }
  return c.RefTableName;
}

// A dialect that overrides this must still call it, or the links between the script's objects are
// not made.
void TCustomSQLParser::AfterParse() { LinkAfterParse(); }

TDbObj* TCustomSQLParser::FindByKind(std::uint8_t Kind, const std::string& Name) const {
  if (Objs == nullptr) return nullptr;
  // Grants find their objects through this switch, so a kind added to the grant linking needs a
  // case here too.
  switch (Kind) {
    case dboTable: return Objs->FindTable(Name);
    case dboView: return Objs->FindView(Name);
    case dboProcedure: return Objs->FindProcedure(Name);
    case dboTrigger: return Objs->FindTrigger(Name);
    case dboDomain: return Objs->FindDomain(Name);
    case dboException: return Objs->FindException(Name);
    case dboFunction: return Objs->FindUdf(Name);
    case dboGenerator: return Objs->FindGenerator(Name);
    case dboIndex: return Objs->FindIndex(Name);
    case dboPackage: return Objs->FindPackage(Name);
    case dboRole: return Objs->FindRole(Name);
    case dboUser: return Objs->FindUser(Name);
    default: return nullptr;
  }
}

void TCustomSQLParser::LinkAfterParse() {
  if (Objs == nullptr) return;
  Objs->RekeyGrants();
  // Each index and constraint to its table and the columns it names.
  auto linkColumns = [&](TDbObj* Obj, TTblData* Table, const rtl::TStringList& Fields) {
    // The empty column name links the table as a whole. Fields ID and X on a table without X give
    // two links: the table and ID.
    AddDependency(Obj, Table, std::string());
    for (int i = 0; i < Fields.Count(); ++i)
      if (Table->FindField(Fields[i]) != nullptr) AddDependency(Obj, Table, Fields[i]);
  };
  for (int i = 0; i < Objs->Idx.Count(); ++i) {
    auto* x = static_cast<TIdxData*>(Objs->Idx.Objects(i));
    if (TTblData* t = Objs->FindTable(TableKey(*x, x->TableName))) linkColumns(x, t, x->Fields);
  }
  struct KeyRef {
    TCtrData* Key;
    std::string Columns;
  };
  // Filled completely before any foreign key is matched, since a foreign key can come before the
  // key it refers to. The column lists are then compared as exact text.
  std::unordered_map<std::string, std::vector<KeyRef>> keysByTable;
  std::vector<TCtrData*> foreignKeys;
  for (int i = 0; i < Objs->Ctr.Count(); ++i) {
    auto* c = static_cast<TCtrData*>(Objs->Ctr.Objects(i));
    if (TTblData* t = Objs->FindTable(TableKey(*c, c->TableName))) linkColumns(c, t, c->Fields);
    if (c->ConstraintType == ctForeignKey || c->ConstraintType == ctReferences) {
      if (TTblData* r = Objs->FindTable(RefTableKey(*c))) linkColumns(c, r, c->RefFields);
    }
    if (c->ConstraintType == ctForeignKey) foreignKeys.push_back(c);
    if (c->ConstraintType == ctPrimaryKey || c->ConstraintType == ctUnique)
      keysByTable[c->TableName].push_back(KeyRef{c, c->FieldListText()});
  }
  // Each foreign key to the keys it refers to.
  for (TCtrData* fk : foreignKeys) {
    auto it = keysByTable.find(fk->RefTableName);
    if (it == keysByTable.end()) continue;
    const std::string refColumns = fk->RefFieldListText();
    for (const KeyRef& k : it->second)
      if (k.Columns == refColumns) AddDependency(fk, k.Key, std::string());
  }
  for (int i = 0; i < Objs->Gnt.Count(); ++i) {
    auto* g = static_cast<TGntData*>(Objs->Gnt.Objects(i));
    // Kinds linked at either end of a grant; a table is accepted only as the granted object, not
    // as the grantee.
    const auto linked = [](std::uint8_t Kind) {
      return Kind == dboProcedure || Kind == dboTrigger || Kind == dboView || Kind == dboRole || Kind == dboUser;
    };
    if (linked(g->ObjectKind) || g->ObjectKind == dboTable)
      AddDependency(g, FindByKind(g->ObjectKind, g->GrantObject), std::string());
    if (linked(g->GranteeKind)) AddDependency(g, FindByKind(g->GranteeKind, g->Grantee), std::string());
  }
  for (int i = 0; i < Objs->Rol.Count(); ++i) {
    auto* r = static_cast<TRolData*>(Objs->Rol.Objects(i));
    if (r->RoleKind == rkUser) AddDependency(r, Objs->FindLogin(r->LoginName), std::string());
  }
}

void TCustomSQLParser::ParseStatements(const std::function<void()>& ParseOne) {
  NextToken();
  while (TokenKind != tkEOF && !StopRequested()) {
    const std::int32_t before = TokenStart;
    const std::uint8_t kind = TokenKind;
    ParseOne();
    // Guarantees progress. If ParseOne rejects a stray token at index 10 without moving, start and
    // kind are unchanged and that token is skipped; otherwise the loop would repeat it for ever.
    if (TokenStart == before && TokenKind == kind && TokenKind != tkEOF) NextToken();
  }
}

}  // namespace xds
