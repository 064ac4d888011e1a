// MySQL dialect unit: the keyword lookup, identifier quoting over the
// generated word tables, and the script parser's lexical rules (backquoted
// names, "#" comments, conditional comments, "@" variables and definers,
// introducers), statement loop and dispatcher, SET, USE, DROP, views,
// routines, triggers, ParseObject and the body links after a script.
// Tables, columns, keys and indexes: xdsMySQLParserTables.cpp.
#include "parsing/xdsMySQLParser.h"

#include "parsing/generated/xdsMySQLWords.inc"
#include "parsing/xdsResWords.h"
#include "platform/rtl/Set.h"
#include "platform/rtl/Text.h"
#include "schema/xdsCompObj.h"

namespace xds {

// ---- Keywords and identifier quoting ------------------------------------

std::uint8_t MySQLFindResWord(std::string_view Word) {
  static const TResWordIndex words(MySQLResWords);
  return words.Find(Word);
}

namespace {
bool MySQLReserved(std::string_view Word) {
  static const TResWordIndex reserved(MySQLReservedWords);
  return reserved.Contains(Word);
}
}  // namespace

std::string MySQLQuoteName(std::string_view Name) {
  if (Name.empty()) return {};
  // Names with any other character (blank, quote, dot, ...) would not read
  // back as one identifier, so they are quoted as well.
  static const rtl::TByteSet plain =
      rtl::TByteSet::Range('A', 'Z') | rtl::TByteSet::Range('a', 'z') | rtl::TByteSet::Range('0', '9') |
      rtl::TByteSet::Of("_$");
  // Upper-casing that changes the name is enough to quote it: "Orders" comes back between
  // backquotes, "ORDERS" stays bare. The test asks the reserved list and not the whole keyword
  // table, so an upper-case keyword that is not reserved stays bare too.
  bool quote = rtl::UpperCase(Name) != Name || MySQLReserved(Name);
  for (std::size_t i = 0; !quote && i < Name.size(); ++i)
    quote = !plain.Contains(static_cast<unsigned char>(Name[i]));
  return quote ? DelimitName(Name, '`', '`') : std::string(Name);
}

// ---- Construction and lexical rules ------------------------------------------

namespace {

// Operator characters of MySQL that the shared token kinds do not name
// ("|", "^", "~", "!", "?", "{", "}"): one token kind of their own.
constexpr std::uint8_t myOperator = 101;

bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsHexDigit(char c) { return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// The version a conditional comment names from which no server runs it:
// MariaDB's dump marks its sandbox command so.
constexpr long NeverRunVersion = 999999;

}  // namespace

TMySQLParser::TMySQLParser(TCustomExtract* AExtract) : TCustomSQLParser(AExtract) {
  SetDatabaseType(dbMySQL);
  TMySQLParser::FillWordList();
  // Unquoted names may hold any character beyond ASCII.
  IdentChars = IdentChars | rtl::TByteSet::Range(0x80, 0xFF);
}

TMySQLParser::~TMySQLParser() = default;

void TMySQLParser::FillWordList() {
  TCustomSQLParser::FillWordList();
  for (const TResWordSymb& e : MySQLResWords) WordList.AddWord(e.Word, e.Code);
}

// Without a collection no compare options are at hand, so the answer is false and names keep their
// case. When true, ScanToken and ReadName hand out upper-case names, which gives lookups by name
// one spelling for "Orders" and "ORDERS".
bool TMySQLParser::FoldsNames() const {
  return Objs != nullptr && !Objs->MySQLServerOptions.GetMySQLCompareOptions()->CaseSensitiveIdentifiers;
}

// Position runs one past the 1-based index of CurChar, so Position - 1 is the index just behind
// the token. For "AB C" the first token starts at 1 and ends at 3, a length of 2. The previous end
// is saved first, because text cut up to the last token must leave out the blanks and comments
// skipped on the way to the current one. The cap keeps the end at most one past the source.
void TMySQLParser::NextToken() {
  FLastTokenEnd = FTokenEnd;
  TCustomSQLParser::NextToken();
  FTokenEnd = std::min(Position - 1, SourceLength() + 1);
}

// Gives the word without the name folding of ScanToken: a literal or a backquoted name yields
// ValueText, another token is cut from the source, so "Utf8" stays "Utf8" where Ident may already
// be "UTF8".
std::string TMySQLParser::WrittenWord() const {
  if (TokenKind == tkString || TokenKind == tkInteger || TokenKind == tkFloat || QuoteChar == '`') return ValueText;
  return CopySource(TokenStart, FTokenEnd - TokenStart);
}

std::string TMySQLParser::SourceToLastToken(std::int32_t Index) const {
  return rtl::Trim(SourceView(Index, FLastTokenEnd - Index));
}

// The order of the tests decides the meaning of a character: the terminator is tried first, then
// the MySQL forms, and what none of them claims goes to the shared scanner. A branch must leave
// Position behind its token, since NextToken takes the token's end from there.
void TMySQLParser::ScanToken() {
  // SkipBlanks leaves the start of a conditional comment it has just entered; the first token
  // inside takes it over and clears it, so later tokens of the comment carry 0.
  FTokenCondStart = FCondOpenPending;
  FCondOpenPending = 0;
  FStringPrefix = 0;
  TokenStart = Position - 1;
  QuoteChar = 0;
  // A delimiter such as "$$" would otherwise be read by the identifier branch below, as "$" may
  // start a name.
  if (CheckTerminator()) return;
  const char c = CurChar;
  const char n = PeekChar();
  const auto u = static_cast<unsigned char>(c);
  if (c == '_' && IdentChars.Contains(static_cast<unsigned char>(n))) {
    // Character-set introducer: "_" and the name that follows.
    NextChar();
    ScanIdent();
    Ident = "_" + Ident;
    TokenKind = myCHARSET_INTRODUCER;
    FStringPrefix = '_';
    return;
  }
  if (c == '`') {
    // A backquoted name: doubled backquotes stand for one, no escapes.
    QuoteChar = '`';
    ValueText.clear();
    Step();
    for (;;) {
      if (AtEnd()) {
        Error("Unterminated string literal.");
        break;
      }
      if (CurChar == '`') {
        // One backquote is passed, and the character behind it decides: another backquote is added
        // to the name once, anything else or the end of the source closes the name. `a``b` thus
        // reads as a`b.
        Step();
        if (CurChar != '`' || AtEnd()) break;
      }
      ValueText += CurChar;
      Step();
    }
    TokenKind = tkIdentifier;
    Ident = FoldsNames() ? rtl::UpperCase(ValueText) : ValueText;
    return;
  }
  // The letter counts as a prefix only when the quote follows at once. This must stand before the
  // identifier branch, which would take x'1F' as a name x and a separate string. The prefix is
  // kept in upper case, "N" for n'abc'.
  if ((c == 'x' || c == 'X' || c == 'b' || c == 'B' || c == 'n' || c == 'N') && n == '\'') {
    FStringPrefix = rtl::UpCase(c);
    Step();
    TokenKind = tkString;
    ScanString();
    return;
  }
  if (c == '0' && (n == 'x' || n == 'b') && IsHexDigit(PeekChar2())) {
    // 0x1F, 0b101: an integer written in hex or binary, kept as written.
    Step();
    Step();
    const int base = n == 'x' ? 16 : 2;
    std::uint64_t v = 0;
    while (!AtEnd() && (base == 16 ? IsHexDigit(CurChar) : (CurChar == '0' || CurChar == '1'))) {
      // For 0x1F the value goes 0, 1, then 1 * 16 + 15 = 31; for 0b101 it goes 1, 2, 5.
      const int d = IsDigit(CurChar) ? CurChar - '0' : rtl::UpCase(CurChar) - 'A' + 10;
      v = v * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(d);
      Step();
    }
    TokenKind = tkInteger;
    ValueText = CopySource(TokenStart, Position - 1 - TokenStart);
    Int64Value = static_cast<std::int64_t>(v);
    IntValue = v <= 0x7FFFFFFF ? static_cast<std::int32_t>(v) : 0;
    return;
  }
  if (IsLetter(c) || c == '$' || u >= 0x80) {
    ScanIdent();
    TokenKind = LookupWord();
    if (TokenKind == tkIdentifier && FoldsNames()) Ident = rtl::UpperCase(Ident);
    return;
  }
  if (c == '@') {
    // "@name", "@@name", and the host part of a definer (`u`@`h`, 'u'@'h').
    const std::int32_t start = TokenStart;
    // The nested ScanToken call below reads the part behind "@" as a token of its own and
    // overwrites the start positions, so both are saved and put back afterwards. For 'u'@'h' the
    // second token becomes one identifier with the Ident "@h".
    const std::int32_t condStart = FTokenCondStart;
    std::string text = "@";
    Step();
    if (CurChar == '@') {
      text += '@';
      Step();
    }
    if (!AtEnd() && (IdentChars.Contains(static_cast<unsigned char>(CurChar)) || CurChar == '`' ||
                     CurChar == '\'' || CurChar == '"')) {
      ScanToken();
      text += TokenKind == tkString ? ValueText : Ident;
    }
    FTokenCondStart = condStart;
    TokenStart = start;
    TokenKind = tkIdentifier;
    // Cleared even if the part was backquoted: a QuoteChar would make AtName take a variable such
    // as @`v` for an object name.
    QuoteChar = 0;
    Ident = text;
    return;
  }
  if ((c == '|' && n != '|') || c == '^' || c == '~' || (c == '!' && n != '=') || c == '?' || c == '{' ||
      c == '}') {
    TokenKind = myOperator;
    Ident = std::string(1, c);
    Step();
    return;
  }
  TCustomSQLParser::ScanToken();
}

bool TMySQLParser::SkipBlanks() {
  if (CurChar == '#') return ParseComment();
  if (CurChar == '/' && PeekChar() == '*') {
    // "/*!NNNNN" and "/*M!NNNNNN": SQL for every server from that version on.
    const auto at = static_cast<std::size_t>(Position - 2);
    std::size_t p = at + 2;
    if (p + 1 < FSource.size() && FSource[p] == 'M' && FSource[p + 1] == '!')
      p += 2;
    else if (p < FSource.size() && FSource[p] == '!')
      p += 1;
    else
      return TCustomSQLParser::SkipBlanks();
    std::size_t d = p;
    long version = 0;
    while (d < FSource.size() && IsDigit(FSource[d]) && d - p < 6) version = version * 10 + (FSource[d++] - '0');
    if (version >= NeverRunVersion) return TCustomSQLParser::SkipBlanks();
    FCondOpenPending = static_cast<std::int32_t>(at) + 1;
    ++FCondDepth;
    AdvanceTo(d);
    return true;
  }
  if (FCondDepth > 0 && CurChar == '*' && PeekChar() == '/') {
    Step();
    Step();
    --FCondDepth;
    return true;
  }
  return TCustomSQLParser::SkipBlanks();
}

bool TMySQLParser::ParseComment() {
  if (CurChar == '#') {
    Step();
    const std::int32_t start = Position - 1;
    SkipLine();
    LastComment = CopySource(start, Position - 1 - start);
    return true;
  }
  return TCustomSQLParser::ParseComment();
}

// ---- Messages --------------------------------------------------------------------

int TMySQLParser::ErrorCount() const {
  int n = 0;
  for (int i = 0; i < Messages.Count(); ++i) n += Messages[i]->Kind == mkError;
  return n;
}

void TMySQLParser::Error(const std::string& Text) {
  if (FQuiet) return;
  if (CurrentObject == nullptr) {
    TCustomSQLParser::Error(Text);
    return;
  }
  std::string prefix;
  TDbObj* o = CurrentObject;
  if (dynamic_cast<TPrcData*>(o) != nullptr) {
    prefix = "Procedure ";
  } else if (dynamic_cast<TTrgData*>(o) != nullptr) {
    prefix = "Trigger ";
  } else if (dynamic_cast<TViwData*>(o) != nullptr) {
    prefix = "View ";
  } else if (dynamic_cast<TIdxData*>(o) != nullptr) {
    prefix = "Index ";
  } else if (auto* c = dynamic_cast<TCtrData*>(o); c != nullptr && c->ConstraintType == ctCheck) {
    prefix = "Check-constraint ";
  } else if (auto* f = dynamic_cast<TFldData*>(o); f != nullptr && f->IsComputed()) {
    prefix = "Field " + f->TableName + "/";
  }
  // An error in routine P1 reads "Procedure P1: ...". An object that matches none of the kinds
  // above, such as a table, is named without a prefix; a computed field gets its table in front,
  // as in "Field T1/F1: ...".
  const std::string text = prefix + o->GetObjName() + ": " + Text;
  // DoError is called for the first error only, and the question must come before the message is
  // added below, because that message would itself count as an error.
  if (!Messages.HasErrors()) DoError(text + PositionText());
  if (!ScriptName.empty())
    Messages.AddSourceMessage(text, ScriptName, Column - 1, Line, mkError);
  else
    Messages.AddObjectMessage(text, o, Column - 1, Line, mkError);
}

// ---- Names -------------------------------------------------------------------------

bool TMySQLParser::IsWordOrKeyword(std::string_view Word) const {
  if (TokenKind == tkIdentifier) return QuoteChar == 0 && rtl::SameText(Ident, Word);
  return TokenKind >= SharedTokenCount && TokenKind != myOperator && rtl::SameText(Ident, Word);
}

// A quoted identifier is a name whatever it holds, while a bare one starting with "@" is a
// variable or host part. Of the keywords, those outside the reserved list may name an object too.
bool TMySQLParser::AtName() const {
  if (TokenKind == tkIdentifier) return QuoteChar != 0 || Ident.empty() || Ident[0] != '@';
  return TokenKind >= SharedTokenCount && TokenKind != myOperator && TokenKind != myCHARSET_INTRODUCER &&
         !MySQLReserved(Ident);
}

// Returns an empty string when no name stands here, and callers test for that before they search
// the collection or drop a table. From DB1.ORDERS it returns ORDERS; when no name follows the
// point, the part before it is kept.
std::string TMySQLParser::ReadName() {
  if (!AtName()) {
    Expect(tkIdentifier);
    return std::string();
  }
  auto take = [this]() {
    std::string name = Ident;
    if (TokenKind != tkIdentifier && FoldsNames()) name = rtl::UpperCase(name);
    NextToken();
    return name;
  };
  std::string name = take();
  if (TokenKind == tkPoint) {  // db.name: the database is dropped
    NextToken();
    if (AtName())
      name = take();
    else
      Expect(tkIdentifier);
  }
  return name;
}

void TMySQLParser::SkipIfExists(bool Not) {
  if (TokenKind != myIF) return;
  NextToken();
  if (Not) ExpectNext(myNOT);
  ExpectNext(myEXISTS);
}

// Returns the account as written, quotes included: `root`@`%` comes back whole, because it is cut
// from the source and not joined from token values. The token after the account must be current by
// then, as the cut ends before it.
std::string TMySQLParser::ReadDefiner() {
  const std::int32_t start = TokenStart;
  if (IsWord("CURRENT_USER")) {
    NextToken();
    if (TokenKind == tkOpenParen) {
      NextToken();
      ExpectNext(tkCloseParen);
    }
  } else if (TokenKind == tkIdentifier || TokenKind == tkString) {
    NextToken();
    // The host part reads as one "@host" identifier.
    if (TokenKind == tkIdentifier && !Ident.empty() && Ident[0] == '@') NextToken();
  } else {
    Expect(tkIdentifier);
  }
  return SourceToLastToken(start);
}

void TMySQLParser::Report(TStatType StatType, const std::string& ObjName, TDbObject ObjType, TDbOperation Operation,
                          const std::string& OwnName) {
  // Only notes what the statement was; ParseStatement sends it out when the end of the statement
  // is reached. A branch that fails without calling this leaves Set false, and nothing is sent.
  FReport.Set = true;
  FReport.StatType = StatType;
  FReport.ObjName = ObjName;
  FReport.ObjType = ObjType;
  FReport.Operation = Operation;
  FReport.OwnName = OwnName;
}

// ---- Statement loop ------------------------------------------------------------

void TMySQLParser::BeginSource() {
  FCondDepth = 0;
  FCondOpenPending = 0;
  FTokenCondStart = 0;
  FTokenEnd = FLastTokenEnd = 1;
  FPending.clear();
}

void TMySQLParser::RewindToToken() {
  if (TokenStart >= Position - 1) return;
  // NextChar reads the character at Position and moves one on. For a token from 5 to 7, Position
  // is 9: it is set to 5, ends at 6, and CurChar is the token's first character again. Column goes
  // back by 4, of which NextChar returns 1.
  Column -= Position - 1 - TokenStart + 1;
  Position = TokenStart;
  NextChar();
}

void TMySQLParser::Parse() {
  BeginSource();
  ParseStatements([this] { ParseStatement(); });
}

namespace {

// First words of statements that are run as they stand: no object is built
// for them, they are reported as plain statements.
constexpr std::string_view PlainStatementWords[] = {
    "ANALYZE",  "BACKUP",  "BEGIN",   "BINLOG",   "CACHE",   "CHANGE",   "CHECK",   "CHECKSUM", "DEALLOCATE",
    "DESCRIBE", "DESC",    "DO",      "EXECUTE",  "EXPLAIN", "FLUSH",    "HANDLER", "HELP",     "INSTALL",
    "KILL",     "LOAD",    "LOCK",    "OPTIMIZE", "PREPARE", "PURGE",    "RELEASE", "RENAME",   "REPAIR",
    "RESET",    "RESIGNAL", "ROLLBACK", "SAVEPOINT", "SHOW",  "SHUTDOWN", "SIGNAL",  "START",    "STOP",
    "TRUNCATE", "UNINSTALL", "UNLOCK", "XA",
};

bool PlainStatementWord(std::string_view Word) {
  static const TResWordIndex words(PlainStatementWords);
  return words.Contains(Word);
}

}  // namespace

void TMySQLParser::ParseStatement() {
  StatementStart = FTokenCondStart != 0 ? FTokenCondStart : TokenStart;
  FReport = TReport();
  FStatementErrors = ErrorCount();
  if (TokenKind == tkTerminator) {
    NextToken();  // an empty statement
    return;
  }
  if (IsWord("DELIMITER")) {
    ReadDelimiter();
    return;
  }
  auto plain = [&](const std::string& Name, TDbObject Kind, TDbOperation Operation) {
    SkipUntil(EndKinds());
    Report(stStatement, Name, Kind, Operation);
  };
  auto dml = [&](TStatType StatType, TDbOperation Operation) {
    // [LOW_PRIORITY | DELAYED | HIGH_PRIORITY | QUICK | IGNORE] ... [INTO | FROM] table
    while (IsWord("LOW_PRIORITY") || IsWord("DELAYED") || IsWord("HIGH_PRIORITY") || IsWord("QUICK") ||
           IsWord("IGNORE"))
      NextToken();
    if (StatType == stDelete)
      ExpectNext(myFROM);
    else if (TokenKind == myINTO)
      NextToken();
    const std::string name = ReadName();
    SkipUntil(EndKinds());
    Report(StatType, name, dboTable, Operation);
  };
  if (IsWord("COMMIT")) {
    NextToken();
    SkipUntil(EndKinds());
    Report(st_Commit, std::string(), dboUnknown, odbUnknown);
  } else if (TokenKind == mySET) {
    ParseSet();
  } else if (TokenKind == myCREATE) {
    ParseCreate();
  } else if (TokenKind == myDROP) {
    ParseDrop();
  } else if (TokenKind == myALTER) {
    NextToken();
    while (IsWord("ONLINE") || IsWord("IGNORE")) NextToken();
    if (TokenKind == myTABLE) {
      ParseAlterTable();
    } else if (IsWord("ALGORITHM") || IsWord("DEFINER") || TokenKind == mySQL || IsWord("VIEW")) {
      ParseView(nullptr, std::string());
    } else if (TokenKind == myDATABASE || IsWord("SCHEMA")) {
      plain(std::string(), dboDatabase, odbAlter);
    } else if (IsWord("PROCEDURE") || IsWord("FUNCTION")) {
      NextToken();
      const std::string name = ReadName();
      plain(name, dboProcedure, odbAlter);
    } else {
      plain(std::string(), dboUnknown, odbAlter);
    }
  } else if (TokenKind == myINSERT) {
    NextToken();
    dml(stInsert, odbInsert);
  } else if (TokenKind == myREPLACE) {
    NextToken();
    dml(stInsert, odbInsert);
  } else if (TokenKind == myUPDATE) {
    NextToken();
    dml(stUpdate, odbUpdate);
  } else if (TokenKind == myDELETE) {
    NextToken();
    dml(stDelete, odbDelete);
  } else if (TokenKind == myUSE) {
    NextToken();
    const std::string name = ReadName();
    ConnectionOptions.DatabaseName = name;
    SkipUntil(EndKinds());
    Report(stConnect, name, dboUnknown, odbUnknown);
  } else if (TokenKind == mySELECT || IsWord("WITH") || TokenKind == tkOpenParen || IsWord("VALUES") ||
             IsWord("TABLE")) {
    SkipUntil(EndKinds());
    Report(stSelect, std::string(), dboUnknown, odbUnknown);
  } else if (TokenKind == myCALL) {
    NextToken();
    const std::string name = ReadName();
    plain(name, dboProcedure, odbUnknown);
  } else if (IsWord("GRANT")) {
    plain(std::string(), dboGrant, odbCreate);
  } else if (IsWord("REVOKE")) {
    plain(std::string(), dboGrant, odbDrop);
  } else if (TokenKind == tkIdentifier && QuoteChar == 0 && PlainStatementWord(Ident)) {
    plain(std::string(), dboUnknown, odbUnknown);
  } else {
    Error("Missing: DDL-statement. <Proc: ParseText>");
    SkipUntil(EndKinds());
    if (TokenKind == tkTerminator) NextToken();
    return;
  }
  // The end of the statement: its report carries the whole text.
  if (TokenKind != tkTerminator && TokenKind != tkEOF) {
    // Words left over after a complete statement, such as Y in SET BLOBFILE 'X' Y, are an error,
    // but only one is given: if the statement has failed already, the rest is skipped silently.
    if (ErrorCount() == FStatementErrors) Expect(tkTerminator);
    SkipUntil(EndKinds());
  }
  if (FReport.Set)
    EmitStatement(FReport.StatType, FReport.ObjName, FReport.ObjType, FReport.Operation, FReport.OwnName);
  if (TokenKind == tkTerminator) NextToken();
}

// Enter with DELIMITER as the current token, so that CurChar is the character behind it. The
// characters are read raw because a delimiter need not form one token.
void TMySQLParser::ReadDelimiter() {
  // The characters after DELIMITER up to a blank, tab or line break.
  while (!AtEnd() && (CurChar == ' ' || CurChar == '\t')) NextChar();
  std::string text;
  while (!AtEnd() && CurChar != ' ' && CurChar != '\t' && CurChar != '\r' && CurChar != '\n') {
    text += CurChar;
    NextChar();
  }
  if (!text.empty()) SetTerminator(text);
  NextToken();
}

// ---- SET ---------------------------------------------------------------------------

void TMySQLParser::ParseSet() {
  NextToken();
  // Field picks the option to fill, names or character set. The report keeps the quotes of a
  // string while the option gets the bare text: SET NAMES 'utf8' reports 'utf8' with its quotes
  // and stores utf8.
  auto charset = [&](TStatType StatType, const char* Message, std::string TMySQLServerOptions::*Field) {
    std::string value;
    if (TokenKind == tkString) {
      value = "'" + ValueText + "'";
      if (Objs != nullptr) Objs->MySQLServerOptions.*Field = ValueText;
    } else if (AtName()) {
      value = WrittenWord();
      if (Objs != nullptr) Objs->MySQLServerOptions.*Field = value;
    } else {
      Error(Message);
    }
    NextToken();
    SkipUntil(EndKinds());  // COLLATE ...
    Report(StatType, value, dboUnknown, odbUnknown);
  };
  if (IsWord("BLOBFILE")) {
    NextExpect(tkString);
    const std::string file = ValueText;
    NextToken();
    Report(stSetBlobFile, file, dboUnknown, odbUnknown);
  } else if (IsWord("NAMES")) {
    NextToken();
    charset(stSetNames, "Unknown/Invalid SET NAMES-statement.", &TMySQLServerOptions::Names);
  } else if (TokenKind == myCHAR || IsWord("CHARSET")) {
    if (TokenKind == myCHAR) NextExpect(mySET);
    NextToken();
    charset(stCharSet, "Unknown/Invalid SET CHARACTER SET-statement.", &TMySQLServerOptions::CharSet);
  } else if (AtName() || TokenKind == tkIdentifier || TokenKind == myDEFAULT) {
    // Assignments (session variables, @user variables, PASSWORD, ROLE,
    // TRANSACTION ...) run on the server as they stand.
    SkipUntil(EndKinds());
    Report(stStatement, std::string(), dboUnknown, odbSet);
  } else {
    Error("Unknown/Invalid SET-statement.");
    NextToken();
  }
}

// ---- CREATE and DROP ---------------------------------------------------------------

void TMySQLParser::ParseCreate() {
  NextToken();
  bool orReplace = false;
  std::string definer;
  // The clauses ahead of the object word are taken in whatever order they come. orReplace matters
  // to ParseTable alone; views, routines and triggers look up an earlier object by themselves.
  for (;;) {
    if (TokenKind == myOR) {
      NextExpect(myREPLACE);
      NextToken();
      orReplace = true;
    } else if (IsWord("DEFINER")) {
      NextExpect(tkEqual);
      NextToken();
      definer = ReadDefiner();
    } else if (IsWord("AGGREGATE")) {
      NextToken();
    } else {
      break;
    }
  }
  if (IsWord("ALGORITHM") || TokenKind == mySQL || IsWord("VIEW")) {
    ParseView(nullptr, definer);
  } else if (TokenKind == myDATABASE || IsWord("SCHEMA")) {
    ParseDatabase();
  } else if (IsWord("TRIGGER")) {
    ParseTrigger(nullptr, definer);
  } else if (IsWord("PROCEDURE") || IsWord("FUNCTION")) {
    ParseRoutine(IsWord("PROCEDURE"), definer);
  } else if (TokenKind == myINDEX) {
    ParseCreateIndex(false, false, false);
  } else if (TokenKind == myUNIQUE || TokenKind == myFULLTEXT || TokenKind == mySPATIAL) {
    const std::uint8_t kind = TokenKind;
    NextToken();
    if (TokenKind == myINDEX || TokenKind == myKEY)
      ParseCreateIndex(kind == myUNIQUE, kind == myFULLTEXT, kind == mySPATIAL);
    else
      Expect(myINDEX);
  } else if (TokenKind == myTABLE || TokenKind == myTEMPORARY) {
    ParseTable(nullptr, orReplace);
  } else if (IsWord("SEQUENCE") || IsWord("USER") || IsWord("ROLE") || IsWord("EVENT") || IsWord("SERVER") ||
             IsWord("TABLESPACE") || IsWord("LOGFILE") || IsWord("PACKAGE") || IsWord("SYNONYM")) {
    // No object of the collection: run as it stands.
    const TDbObject kind = IsWord("ROLE") ? dboRole : IsWord("USER") ? dboUser : dboUnknown;
    SkipUntil(EndKinds());
    Report(stStatement, std::string(), kind, odbCreate);
  } else {
    Error("Invalid/Unknown CREATE-statement.");
    NextToken();
  }
}

void TMySQLParser::ParseDatabase() {
  NextToken();
  SkipIfExists(true);
  const std::string name = ReadName();
  // [DEFAULT] CHARACTER SET, COLLATE, COMMENT: nothing is built.
  SkipUntil(EndKinds());
  Report(stStatement, name, dboDatabase, odbCreate);
}

void TMySQLParser::ParseDrop() {
  NextToken();
  if (TokenKind == myTEMPORARY) NextToken();
  if (TokenKind == myTABLE || TokenKind == myDATABASE || IsWord("SCHEMA")) {
    const bool table = TokenKind == myTABLE;
    NextToken();
    SkipIfExists(false);
    std::string first;
    // DROP TABLE A, B removes both tables from the collection, but the report names A. A database
    // list is not read: the loop ends after one name.
    for (;;) {
      const std::string name = ReadName();
      if (first.empty()) first = name;
      if (table && !name.empty()) DropTable(name);
      if (!table || TokenKind != tkComma) break;
      NextToken();
    }
    SkipUntil(EndKinds());  // RESTRICT | CASCADE
    Report(stStatement, first, table ? dboTable : dboDatabase, odbDrop);
    return;
  }
  TDbObject kind = dboUnknown;
  if (IsWord("VIEW"))
    kind = dboView;
  else if (IsWord("PROCEDURE") || IsWord("FUNCTION"))
    kind = dboProcedure;
  else if (IsWord("TRIGGER"))
    kind = dboTrigger;
  else if (TokenKind == myINDEX)
    kind = dboIndex;
  else if (IsWord("EVENT"))
    kind = dboEvent;
  const bool known = kind != dboUnknown || IsWord("SEQUENCE") || IsWord("USER") || IsWord("ROLE") ||
                     IsWord("SERVER") || IsWord("TABLESPACE") || IsWord("LOGFILE") || IsWord("PACKAGE");
  if (!known) {
    Error("Invalid DROP-statement (" + Ident + ")");
    NextToken();
    return;
  }
  // The object stays in the collection; the statement runs as it stands.
  NextToken();
  SkipIfExists(false);
  std::string name;
  if (kind != dboUnknown) name = ReadName();
  SkipUntil(EndKinds());
  Report(stStatement, name, kind, odbDrop);
}

void TMySQLParser::DropTable(const std::string& Name) {
  if (Objs == nullptr) return;
  TTblData* table = Objs->FindTable(Name);
  if (table == nullptr) return;
  // The server drops the table's keys, indexes and triggers with it.
  const std::string tableName = table->GetObjName();
  // Dependents go first, while the table still exists. Extract takes an object off its list and
  // hands it over, so it is deleted here; the table follows last in the same way.
  for (TKindList kind : {klTrg, klIdx, klCtr}) {
    rtl::TStringList& list = Objs->List(kind);
    for (TDbObj* o : Objs->ObjectsOfTable(kind, tableName)) {
      if (o->GetTableName() != tableName) continue;
      const int i = list.IndexOfObject(o);
      if (i >= 0) delete list.Extract(i);
    }
  }
  const int i = Objs->Tbl.IndexOfObject(table);
  if (i >= 0) delete Objs->Tbl.Extract(i);
}

// ---- Views -------------------------------------------------------------------------

void TMySQLParser::ParseView(TViwData* Given, const std::string& Definer) {
  std::string algorithm, security, definer = Definer;
  for (;;) {
    if (IsWord("ALGORITHM")) {
      NextExpect(tkEqual);
      NextToken();
      // The defaults, UNDEFINED here and DEFINER for SQL SECURITY below, are stored as an empty
      // text, so a view that spells them out equals one that leaves them out.
      if (!rtl::SameText(Ident, "UNDEFINED")) algorithm = rtl::UpperCase(Ident);
      NextToken();
    } else if (IsWord("DEFINER")) {
      NextExpect(tkEqual);
      NextToken();
      definer = ReadDefiner();
    } else if (TokenKind == mySQL) {
      NextToken();
      ExpectWord("SECURITY");
      NextToken();
      if (!rtl::SameText(Ident, "DEFINER")) security = rtl::UpperCase(Ident);
      NextToken();
    } else {
      break;
    }
  }
  ExpectWord("VIEW");
  NextToken();
  SkipIfExists(true);
  const std::string name = ReadName();
  // There are three sources for the target: the view the caller gave, one found under the same
  // name, or a new one held by made. Only a new view goes to AddDbObject further down, since the
  // others have an owner already.
  TViwData* view = Given;
  std::unique_ptr<TDbObj> made;
  TDbOperation op = odbCreate;
  if (view == nullptr && Objs != nullptr && !name.empty()) {
    // A later definition (CREATE OR REPLACE, ALTER VIEW, a dump's final
    // view after its stand-in) replaces the earlier one.
    view = Objs->FindView(name);
    if (view != nullptr) op = odbAlter;
  }
  if (view == nullptr) {
    made = std::make_unique<TViwData>(Objs);
    view = static_cast<TViwData*>(made.get());
  }
  view->SetObjName(name);
  view->Algorithm = algorithm;
  view->SqlSecurity = security;
  view->Definer = definer;
  view->Columns.Clear();
  if (TokenKind == tkOpenParen) {
    NextToken();
    while (AtName()) {
      auto f = std::make_unique<TFldData>(Objs);
      f->SetObjName(ReadName());
      view->AddColumn(std::move(f));
      if (TokenKind != tkComma) break;
      NextToken();
    }
    ExpectNext(tkCloseParen);
  }
  Expect(myAS);
  NextToken();
  const std::int32_t start = TokenStart;
  SkipUntil(EndKinds());
  view->Body = SourceToLastToken(start);
  if (made) AddDbObject(made, true);
  Report(stStatement, name, dboView, op);
}

// ---- Routines ----------------------------------------------------------------------

void TMySQLParser::ParseRoutine(bool Procedure, const std::string& /*Definer*/) {
  NextToken();
  SkipIfExists(true);
  const std::string name = ReadName();
  TDbOperation op = odbCreate;
  TPrcData* routine = Objs != nullptr && !name.empty() ? Objs->FindProcedure(name) : nullptr;
  std::unique_ptr<TDbObj> made;
  if (routine != nullptr) {
    // Read again into the collection's routine (the live reader's, or an
    // earlier definition of the script).
    op = odbAlter;
    routine->ClearParams();
    // The live reader's routine keeps what the catalogue gave it.
    if (!FInObject) routine->Characteristics = TMySQLCharacteristics();
  } else {
    made = std::make_unique<TPrcData>(Objs);
    routine = static_cast<TPrcData*>(made.get());
    routine->SetObjName(name);
  }
  routine->IsFunction = !Procedure;
  TDbObj* saved = CurrentObject;
  // Errors then carry the routine's name, as Error looks at CurrentObject. The former value is put
  // back after the body.
  if (FInObject) CurrentObject = routine;
  if (TokenKind == tkOpenParen) ParseParams(*routine);
  if (!Procedure) {
    ExpectWord("RETURNS");
    NextToken();
    auto result = std::make_unique<TFldData>(Objs);
    result->SetObjType(dboParam);
    // The result has no name of its own and takes the first word of its type, INT for RETURNS int.
    // The token is not passed, because ParseColumnType has to read it as the type.
    result->SetObjName(rtl::UpperCase(Ident));
    TFldData* f = routine->AddParam(std::move(result), true);
    ParseColumnType(routine, *f);
  }
  ParseCharacteristics(*routine);
  CaptureBody(*routine);
  DoLog((routine->IsFunction ? "Function: " : "Procedure: ") + name);
  CurrentObject = saved;
  if (made) AddDbObject(made, true);
  Report(stStatement, name, dboProcedure, op);
}

void TMySQLParser::ParseParams(TPrcData& Routine) {
  ExpectNext(tkOpenParen);
  while (TokenKind != tkCloseParen && TokenKind != tkEOF && TokenKind != tkTerminator) {
    std::uint8_t direction = 0;
    if (IsWord("IN"))
      direction = 1;
    else if (IsWord("OUT"))
      direction = 2;
    else if (IsWord("INOUT"))
      direction = 3;
    if (direction != 0) NextToken();
    auto p = std::make_unique<TFldData>(Objs);
    p->SetObjType(dboParam);
    p->ParamDirection = direction;
    p->SetObjName(ReadName());
    TFldData* f = Routine.AddParam(std::move(p), false);
    ParseColumnType(&Routine, *f);
    if (TokenKind != tkComma) break;
    NextToken();
  }
  ExpectNext(tkCloseParen);
}

// Clauses may come in any order. A branch ends on the last word of its clause, SQL in NO SQL or
// DATA in READS SQL DATA, and the NextToken at the foot passes it. The first token that starts no
// clause is left in place as the start of the body.
void TMySQLParser::ParseCharacteristics(TPrcData& Routine) {
  for (;;) {
    if (TokenKind == myNOT) {
      NextToken();
      ExpectWord("DETERMINISTIC");
      Routine.Characteristics.Include(mcNotDeterministic);
    } else if (IsWord("DETERMINISTIC")) {
      Routine.Characteristics.Include(mcDeterministic);
    } else if (IsWord("COMMENT")) {
      NextExpect(tkString);
      Routine.Description = ValueText;
    } else if (IsWord("LANGUAGE")) {
      NextExpect(mySQL);
      Routine.Characteristics.Include(mcLanguageSQL);
    } else if (IsWord("NO")) {
      NextExpect(mySQL);
      Routine.Characteristics.Include(mcNoSQL);
    } else if (IsWord("CONTAINS")) {
      NextExpect(mySQL);
      Routine.Characteristics.Include(mcContainsSQL);
    } else if (IsWord("READS") || IsWord("MODIFIES")) {
      const bool reads = IsWord("READS");
      NextExpect(mySQL);
      NextToken();
      ExpectWord("DATA");
      Routine.Characteristics.Include(reads ? mcReadsSQLData : mcModifiesSQLData);
    } else if (TokenKind == mySQL) {
      NextToken();
      ExpectWord("SECURITY");
      NextToken();
      if (IsWord("DEFINER"))
        Routine.Characteristics.Include(mcSecurityDefiner);
      else if (IsWord("INVOKER"))
        Routine.Characteristics.Include(mcSecurityInvoker);
      else
        Error("Missing: DEFINER / INVOKER");
    } else {
      return;
    }
    NextToken();
  }
}

// Takes the body as raw text, since joined tokens would lose its comments and layout. The first
// body token must be current: the scanner goes back to it and copies up to the terminator, and
// afterwards the current token is the one that follows the copied text.
void TMySQLParser::CaptureBody(TDbObj& Obj) {
  // From the current token to the terminator (the scanner stands after the token).
  RewindToToken();
  std::string text;
  const std::string terminator = GetTerminator().empty() ? std::string(";") : rtl::UpperCase(GetTerminator());
  ScanUntil({terminator}, text);
  text = rtl::Trim(rtl::NormalizeLineBreaks(text));
  // Inside a conditional comment the body ends before its "*/".
  if (FCondDepth > 0 && text.size() >= 2 && text.compare(text.size() - 2, 2, "*/") == 0) {
    text = rtl::Trim(text.substr(0, text.size() - 2));
    --FCondDepth;
  }
  Obj.Body = text;
  NextToken();
}

// ---- Triggers ----------------------------------------------------------------------

void TMySQLParser::ParseTrigger(TTrgData* Given, const std::string& /*Definer*/) {
  // There are two ways in: a header from TRIGGER on, or only the body of a given trigger, in which
  // case its timing, events and table are left untouched and CaptureBody follows at once.
  TTrgData* trigger = Given;
  std::unique_ptr<TDbObj> made;
  TDbOperation op = odbCreate;
  std::string name = Given != nullptr ? Given->GetObjName() : std::string();
  if (IsWord("TRIGGER")) {
    NextToken();
    SkipIfExists(true);
    name = ReadName();
    if (trigger == nullptr && Objs != nullptr && !name.empty()) {
      trigger = Objs->FindTrigger(name);
      if (trigger != nullptr) op = odbAlter;
    }
    if (trigger == nullptr) {
      made = std::make_unique<TTrgData>(Objs);
      trigger = static_cast<TTrgData*>(made.get());
    }
    trigger->SetObjName(name);
    trigger->TypeCode = 0;
    if (IsWord("BEFORE")) {
      trigger->Timing = 1;
    } else if (IsWord("AFTER")) {
      trigger->Timing = 2;
      trigger->TypeCode = 1;
    } else {
      Error("Must be: BEFORE / AFTER");
    }
    NextToken();
    trigger->Events = 0;
    for (int k = 0; k < 3; ++k) {
      std::int32_t code = 0;
      if (TokenKind == myINSERT) {
        trigger->Events |= teInsert;
        code = 1;
      } else if (TokenKind == myUPDATE) {
        trigger->Events |= teUpdate;
        code = 2;
      } else if (TokenKind == myDELETE) {
        trigger->Events |= teDelete;
        code = 3;
      } else {
        break;
      }
      // An event takes two bits, the first from bit 1, the next from bit 3, above the timing in
      // bit 0; the 1 taken off afterwards completes the code. BEFORE INSERT gives 2 - 1 = 1, AFTER
      // DELETE 1 + 6 - 1 = 6, BEFORE INSERT OR UPDATE 2 + 16 - 1 = 17. The order counts: BEFORE
      // UPDATE OR INSERT gives 4 + 8 - 1 = 11.
      trigger->TypeCode += code << (2 * k + 1);
      NextToken();
      if (TokenKind == myOR) NextToken();
    }
    trigger->TypeCode -= 1;
    ExpectNext(myON);
    trigger->SetTableName(ReadName());
    for (const char* word : {"FOR", "EACH", "ROW"}) {
      ExpectWord(word);
      NextToken();
    }
    if (IsWord("FOLLOWS") || IsWord("PRECEDES")) {
      NextToken();
      ReadName();
    }
  } else if (trigger == nullptr) {
    ExpectWord("TRIGGER");
    return;
  }
  CaptureBody(*trigger);
  DoLog("Trigger: " + name);
  if (made) AddDbObject(made, true);
  Report(stStatement, name, dboTrigger, op);
}

// ---- ParseObject and the links after a script -------------------------------------

void TMySQLParser::ParseObject(TDbObj* Obj) {
  if (Obj == nullptr || (Obj->Text.empty() && Obj->Body.empty())) return;
  SetTerminator(";");
  auto* trigger = dynamic_cast<TTrgData*>(Obj);
  if (!Obj->Text.empty()) {
    SetSource(Obj->Text);
  } else if (trigger != nullptr) {
    // The body may hold semicolons of its own, so "$$" is appended and made the terminator;
    // CaptureBody then runs to the end of the body.
    SetSource(Obj->Body + "$$");
    SetTerminator("$$");
  } else {
    return;
  }
  CurrentObject = Obj;
  // Tells ParseRoutine that an existing object is being read: it then keeps the routine's
  // characteristics and makes the routine the current object.
  FInObject = true;
  BeginSource();
  auto createPrefix = [this]() {
    NextToken();
    ExpectNext(myCREATE);
    if (TokenKind == myOR) {
      NextExpect(myREPLACE);
      NextToken();
    }
  };
  if (auto* table = dynamic_cast<TTblData*>(Obj)) {
    createPrefix();
    ParseTable(table, false);
  } else if (auto* view = dynamic_cast<TViwData*>(Obj)) {
    createPrefix();
    ParseView(view, std::string());
  } else if (dynamic_cast<TPrcData*>(Obj) != nullptr) {
    Parse();
  } else if (trigger != nullptr) {
    NextToken();
    ParseTrigger(trigger, std::string());
  }
  SetTerminator(std::string());
  CurrentObject = nullptr;
  FInObject = false;
}

void TMySQLParser::ParseBody(TDbObj* Obj) {
  if (Obj == nullptr || Objs == nullptr || Obj->Body.empty()) return;
  // The tables, views and routines the body names, a table's or view's
  // columns when qualified by it.
  SetTerminator(std::string());
  SetSource(Obj->Body);
  BeginSource();
  FQuiet = true;
  auto source = [&](const std::string& Name) -> TDbObj* {
    if (TDbObj* t = Objs->FindTable(Name)) return t;
    return Objs->FindView(Name);
  };
  NextToken();
  while (TokenKind != tkEOF) {
    if (TokenKind != tkIdentifier || (QuoteChar == 0 && !Ident.empty() && Ident[0] == '@')) {
      NextToken();
      continue;
    }
    std::string name = Ident;
    NextToken();
    if (TokenKind == tkPoint) {
      NextToken();
      if (TokenKind == tkIdentifier) {
        const std::string part = Ident;
        // T1.F1 links to T1 with the column F1; when T1 has no such field, the link is to T1 as a
        // whole. If the first part is no other table or view, the second is tried, which covers a
        // database name in front. An object is never linked to itself.
        if (TDbObj* s = source(name); s != nullptr && s != Obj) {
          AddDependency(Obj, s, s->FindField(part) != nullptr ? part : std::string());
        } else if (TDbObj* t = source(part); t != nullptr && t != Obj) {
          AddDependency(Obj, t, std::string());  // db.table
        }
        NextToken();
      }
      continue;
    }
    if (TDbObj* s = source(name); s != nullptr && s != Obj) {
      AddDependency(Obj, s, std::string());
    } else if (TDbObj* p = Objs->FindProcedure(name); p != nullptr && p != Obj) {
      AddDependency(Obj, p, std::string());
    }
  }
  FQuiet = false;
}

void TMySQLParser::AfterParse() {
  if (Objs != nullptr) {
    // Links wait until the script has been read because a body may name objects defined further
    // down. ParseBody also replaces the source text, which would cut off a script still being
    // read.
    for (TKindList kind : {klViw, klPrc, klTrg}) {
      rtl::TStringList& list = Objs->List(kind);
      for (int i = 0; i < list.Count(); ++i) ParseBody(static_cast<TDbObj*>(list.Objects(i)));
    }
  }
  TCustomSQLParser::AfterParse();
}

}  // namespace xds
