// InterBase/Firebird dialect unit: keyword recognition by server version,
// identifier quoting over the generated word tables, and the script parser's
// lexical rules, statement loop and dispatcher, the database clause, INPUT,
// the SET statements, DROP, COMMENT ON, DESCRIBE and the linking after a
// script. Data types, tables, constraints and indexes: xdsIBParserTables.cpp.
#include "parsing/xdsIBParser.h"

#include "parsing/generated/xdsIBWords.inc"
#include "parsing/xdsIBExParser.h"
#include "parsing/xdsResWords.h"
#include "platform/rtl/Set.h"
#include "platform/rtl/Text.h"
#include "schema/xdsCompObj.h"

namespace xds {

// ---- Keywords and identifier quoting ------------------------------------

namespace {

bool ValidVersion(TIBSQLServerVersionType Version) {
  return static_cast<unsigned>(Version) < std::size(IBKeywordSets);
}

bool InKeywordSet(TIBSQLServerVersionType Version, std::uint8_t Code) {
  const TIBKeywordSet& set = IBKeywordSets[Version];
  return (set.Bits[Code / 64] >> (Code % 64)) & 1u;
}

}  // namespace

std::uint8_t IBFindResWord(std::string_view Word, TIBSQLServerVersionType Version) {
  if (!ValidVersion(Version)) return tkIdentifier;
  static const TResWordIndex words(IBResWords);
  const std::uint8_t code = words.Find(Word);
  if (code != tkIdentifier && InKeywordSet(Version, code)) return code;
  return tkIdentifier;
}

bool IBNeedsQuotes(std::string_view Name, TIBSQLServerVersionType Version) {
  if (Name.empty()) return false;
  static const rtl::TByteSet first = rtl::TByteSet::Range('A', 'Z');
  static const rtl::TByteSet later = first | rtl::TByteSet::Range('0', '9') | rtl::TByteSet::Of("_$");
  if (!first.Contains(static_cast<unsigned char>(Name[0]))) return true;
  for (std::size_t i = 1; i < Name.size(); ++i)
    if (!later.Contains(static_cast<unsigned char>(Name[i]))) return true;
  if (IBFindResWord(Name, Version) != tkIdentifier) return true;
  if (!ValidVersion(Version)) return false;
  static const std::vector<TResWordIndex> reserved = [] {
    std::vector<TResWordIndex> r;
    for (const TIBReservedList& l : IBReservedLists) r.emplace_back(l.Words);
    return r;
  }();
  return reserved[Version].Contains(Name);
}

std::string IBQuoteName(std::string_view Name, TIBSQLServerVersionType Version) {
  if (IBNeedsQuotes(Name, Version)) return DelimitName(Name, '"', '"');
  return std::string(Name);
}

// ---- Construction, options and lexical rules ---------------------------------

TIbParser::TIbParser(TCustomExtract* AExtract) : TCustomSQLParser(AExtract) {
  SetDatabaseType(dbInterBase);
  TIbParser::FillWordList();
}

TIbParser::~TIbParser() = default;

TIBServerOptions* TIbParser::GetServerOptions() { return Objs != nullptr ? &Objs->IBServerOptions : &ServerOptions; }

const TIBServerOptions* TIbParser::GetServerOptions() const {
  return Objs != nullptr ? &Objs->IBServerOptions : &ServerOptions;
}

bool TIbParser::VersionIn(std::initializer_list<TIBSQLServerVersionType> Versions) const {
  const TIBSQLServerVersionType v = Version();
  for (TIBSQLServerVersionType x : Versions)
    if (x == v) return true;
  return false;
}

void TIbParser::FillWordList() {
  TCustomSQLParser::FillWordList();
  for (const TResWordSymb& e : IBResWords) WordList.AddWord(e.Word, e.Code);
}

std::uint8_t TIbParser::LookupWord() {
  FWordCode = TCustomSQLParser::LookupWord();
  const TIBSQLServerVersionType v = Version();
  if (FWordCode == tkIdentifier || !ValidVersion(v) || !InKeywordSet(v, FWordCode)) return tkIdentifier;
  return FWordCode;
}

namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

bool IsBlankChar(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

void TIbParser::ScanToken() {
  TokenStart = Position - 1;
  QuoteChar = 0;
  if (CurChar == '_') {
    // Character-set introducer: "_" and the name that follows it.
    NextChar();
    ScanIdent();
    Ident = "_" + Ident;
    TokenKind = ibCHARSET_INTRODUCER;
    return;
  }
  const TIBSQLServerVersionType v = Version();
  if ((CurChar == '0' || CurChar == 'x' || CurChar == 'X') &&
      (v == st_Firebird_25 || v == st_Firebird_30 || v == st_Firebird_40)) {
    if (CurChar == '0' && (PeekChar() == 'x' || PeekChar() == 'X') && HexDigit(PeekChar2()) >= 0) {
      NextChar();
      NextChar();
      ValueText.clear();
      while (!AtEnd() && HexDigit(CurChar) >= 0) {
        ValueText += CurChar;
        NextChar();
      }
      // Up to 8 digits an INTEGER, up to 16 a BIGINT, both two's complement.
      std::uint64_t value = 0;
      for (char c : ValueText) value = (value << 4) | static_cast<std::uint64_t>(HexDigit(c));
      Int64Value = static_cast<std::int64_t>(value);
      IntValue = ValueText.size() <= 8 ? static_cast<std::int32_t>(static_cast<std::uint32_t>(value)) : 0;
      TokenKind = tkInteger;
      return;
    }
    if ((CurChar == 'x' || CurChar == 'X') && PeekChar() == '\'') {
      NextChar();
      ScanString();
      std::string bytes;
      int high = -1;
      for (char c : ValueText) {
        const int d = HexDigit(c);
        if (d < 0) continue;
        if (high < 0) {
          high = d;
        } else {
          bytes += static_cast<char>((high << 4) | d);
          high = -1;
        }
      }
      ValueText = std::move(bytes);
      TokenKind = tkString;
      return;
    }
  }
  TCustomSQLParser::ScanToken();
  if (TokenKind == tkString && QuoteChar == '"' && Dialect() == 3 && !ValueText.empty()) {
    TokenKind = tkIdentifier;
    Ident = ValueText;
    FWordCode = tkIdentifier;
  }
}

std::string TIbParser::NormalizeName(const std::string& Name) const {
  if (Dialect() == 3 && IBNeedsQuotes(Name, Version())) return DelimitName(Name, '"', '"');
  return Name;
}

void TIbParser::ParseScript(rtl::TStringList* Lines, TObjs* Repository) {
  (Repository != nullptr ? Repository->IBServerOptions : ServerOptions).SQLDialect = 1;
  TCustomSQLParser::ParseScript(Lines, Repository);
}

std::string TIbParser::ReadName() {
  if (TokenKind == tkIdentifier) {
    std::string name = Ident;
    NextToken();
    return name;
  }
  // A keyword of this version used as a name.
  if (TokenKind >= SharedTokenCount && !Ident.empty() && rtl::UpCase(Ident[0]) >= 'A' && rtl::UpCase(Ident[0]) <= 'Z') {
    std::string name = rtl::UpperCase(Ident);
    NextToken();
    return name;
  }
  Expect(tkIdentifier);
  return std::string();
}

void TIbParser::ReadQualifiedName() {
  QualifierName.clear();
  ObjectName = ReadName();
  if (TokenKind == tkPoint) {
    NextToken();
    QualifierName = ObjectName;
    ObjectName = ReadName();
  }
}

// ---- Statement loop ------------------------------------------------------------

void TIbParser::Parse() {
  FMessagesCounted = FErrorsCounted = 0;  // the message list may have been cleared between runs
  ParseStatements([this] { ParseStatement(); });
}

TStatement* TIbParser::EndStatement(TStatType StatType, const std::string& ObjName, TDbObject ObjType,
                                    TDbOperation Operation, const std::string& OwnName) {
  if (TokenKind != tkTerminator) {
    // A statement that has an error already gets no second one for its end.
    if (ErrorCount() == FStatementErrors) Expect(tkTerminator);
    SkipUntil(EndKinds());
  }
  LastStatement = EmitStatement(StatType, ObjName, ObjType, Operation, OwnName);
  if (TokenKind == tkTerminator) NextToken();
  return LastStatement;
}

void TIbParser::SkipBody() {
  if (GetTerminator() != ";") {
    SkipUntil(EndKinds());
    return;
  }
  // With ";" as terminator the body ends at the first ";" outside its blocks
  // that does not end a declaration (DECLARE ... ; or a sub-routine).
  int depth = 0, parens = 0;
  bool phraseStart = true, declaration = false;
  while (TokenKind != tkEOF) {
    if (TokenKind == tkTerminator) {
      if (depth == 0 && !declaration) return;
      if (depth == 0) {
        phraseStart = true;
        declaration = false;
        parens = 0;
      }
      NextToken();
      continue;
    }
    if (depth == 0 && phraseStart) {
      declaration = TokenIs(ibDECLARE);
      phraseStart = false;
    }
    if (TokenKind == tkOpenParen) {
      ++parens;
    } else if (TokenKind == tkCloseParen) {
      --parens;
    } else if (TokenIs(ibBEGIN) || TokenIs(ibCASE)) {
      ++depth;
    } else if (TokenIs(ibEND) && depth > 0 && --depth == 0) {
      phraseStart = true;  // a sub-routine's END may be followed by ";"
    } else if (depth == 0 && parens == 0 && !declaration && TokenKind == ibAS) {
      phraseStart = true;  // the header ends: declarations may follow
    }
    NextToken();
  }
}

void TIbParser::ParseObjectStatement(TDbObject Kind, TDbOperation Operation, bool HasBody) {
  const std::string name = ReadName();
  if (HasBody)
    SkipBody();
  else
    SkipUntil(EndKinds());
  EndStatement(stStatement, name, Kind, Operation);
}

int TIbParser::ErrorCount() const {
  // Messages only grow during a run: count the new ones since the last call.
  if (Messages.Count() < FMessagesCounted) FMessagesCounted = FErrorsCounted = 0;
  for (; FMessagesCounted < Messages.Count(); ++FMessagesCounted)
    FErrorsCounted += Messages[FMessagesCounted]->Kind == mkError;
  return FErrorsCounted;
}

void TIbParser::ParseStatement() {
  StatementStart = TokenStart;
  LastStatement = nullptr;
  FStatementErrors = ErrorCount();
  // Skipped to the end and reported as they stand.
  auto plain = [&](TStatType StatType, const std::string& Name, TDbObject Kind, TDbOperation Operation) {
    SkipUntil(EndKinds());
    EndStatement(StatType, Name, Kind, Operation);
  };
  if (TokenKind == tkTerminator) {
    NextToken();  // an empty statement
  } else if (IsWord("CONNECT")) {
    NextToken();
    if (TokenIs(ibDATABASE)) NextToken();
    ParseDatabaseClause(false);
  } else if (IsWord("RECONNECT")) {
    NextToken();
    EndStatement(stReconnect, std::string(), dboUnknown, odbUnknown);
  } else if (TokenIs(ibDESCRIBE)) {
    ParseDescribe();
  } else if (IsWord("COMMENT")) {
    ParseCommentOn();
  } else if (IsWord("REINSERT")) {
    plain(stStatement, std::string(), dboUnknown, odbUnknown);
  } else if (IsWord("INPUT")) {
    ParseInput();
  } else if (TokenKind == ibALTER) {
    ParseAlter();
  } else if (TokenIs(ibCOMMIT)) {
    NextToken();
    if (TokenIs(ibWORK)) NextToken();
    EndStatement(st_Commit, std::string(), dboUnknown, odbCommit);
  } else if (TokenKind == ibCREATE) {
    ParseCreate(false);
  } else if (TokenIs(ibRECREATE)) {
    ParseCreate(true);
  } else if (TokenKind == ibDECLARE) {
    NextToken();
    if (TokenKind == ibEXTERNAL) {
      NextToken();
      Expect(ibFUNCTION);
      NextToken();
      ParseExternalFunction();
    } else if (TokenIs(ibFILTER)) {
      NextToken();
      ParseObjectStatement(dboBlobFilter, odbCreate, false);
    } else {
      Error("Missing/unknown: DDL-statement: " + TokenCaption());
      SkipUntil(EndKinds());
    }
  } else if (TokenKind == ibDELETE) {
    NextToken();
    ExpectNext(ibFROM);
    const std::string name = ReadName();
    plain(stDelete, name, dboTable, odbDelete);
  } else if (TokenKind == ibDROP) {
    ParseDrop();
  } else if (TokenKind == ibEXECUTE) {
    NextToken();
    if (IsWord("BLOCK")) {
      NextToken();
      ParseExecuteBlock();
    } else if (TokenKind == ibPROCEDURE) {
      NextToken();
      ReadQualifiedName();
      plain(stStatement, ObjectName, dboProcedure, odbUnknown);
    } else {
      plain(stStatement, std::string(), dboUnknown, odbUnknown);  // EXECUTE STATEMENT and the like
    }
  } else if (TokenKind == ibGRANT) {
    ParseGrant();
  } else if (TokenKind == ibINSERT) {
    NextToken();
    ExpectNext(ibINTO);
    const std::string name = ReadName();
    plain(stInsert, name, dboTable, odbInsert);
  } else if (TokenKind == ibREVOKE) {
    plain(stStatement, std::string(), dboGrant, odbDrop);
  } else if (TokenKind == ibSELECT || TokenKind == ibWITH) {
    plain(stSelect, std::string(), dboUnknown, odbUnknown);
  } else if (TokenKind == ibSET) {
    ParseSetStatement();
  } else if (TokenKind == ibUPDATE) {
    NextToken();
    if (TokenKind == ibOR) {  // UPDATE OR INSERT INTO table
      NextToken();
      ExpectNext(ibINSERT);
      ExpectNext(ibINTO);
    }
    const std::string name = ReadName();
    plain(stUpdate, name, dboTable, odbUpdate);
  } else if (TokenKind == ibMERGE) {
    NextToken();
    ExpectNext(ibINTO);
    const std::string name = ReadName();
    plain(stUpdate, name, dboTable, odbUpdate);
  } else {
    if (TokenKind == tkIdentifier)
      Error("Unknown statement: " + TokenName(tkIdentifier));
    else
      Error("Missing/unknown: DDL-statement: " + TokenCaption());
    SkipUntil(EndKinds());
    if (TokenKind == tkTerminator) NextToken();
  }
}

// ---- CREATE, RECREATE, CREATE OR ALTER, ALTER, DROP --------------------------------

void TIbParser::ParseCreate(bool Recreate) {
  NextToken();
  if (!Recreate && TokenKind == ibOR) {
    NextToken();
    ExpectNext(ibALTER);
    ParseCreateOrAlter();
    return;
  }
  auto object = [&](TDbObject Kind, bool HasBody) {
    NextToken();
    ParseObjectStatement(Kind, odbCreate, HasBody);
  };
  if (TokenKind == ibTABLE) {
    NextToken();
    ParseCreateTable(false);
  } else if (TokenIs(ibGLOBAL)) {
    NextToken();
    if (IsWord("MAPPING")) {
      object(dboUnknown, false);
      return;
    }
    if (TokenIs(ibTEMPORARY))
      NextToken();
    else
      Error("TEMPORARY expected, but " + rtl::UpperCase(Ident) + " found.");
    ExpectNext(ibTABLE);
    ParseCreateTable(true);
  } else if (TokenIs(ibUNIQUE) || TokenIs(ibASC) || TokenIs(ibDESC) || TokenIs(ibINDEX)) {
    ParseCreateIndex();
  } else if (TokenKind == ibPROCEDURE || (TokenKind == ibFUNCTION && VersionIn({st_Firebird_30, st_Firebird_40}))) {
    ParseRoutine();
  } else if (TokenKind == ibTRIGGER) {
    NextToken();
    ParseTrigger(false, Recreate);
  } else if (TokenKind == ibVIEW) {
    NextToken();
    ParseView(Recreate);
  } else if (IsWord("PACKAGE")) {
    NextToken();
    ParsePackage();
  } else if (TokenIs(ibROLE)) {
    NextToken();
    ParseRole();
  } else if (TokenIs(ibGENERATOR) || IsWord("SEQUENCE")) {
    NextToken();
    ParseGenerator(Recreate);
  } else if (TokenIs(ibDOMAIN)) {
    NextToken();
    ParseDomain();
  } else if (TokenIs(ibDATABASE)) {
    NextToken();
    ParseDatabaseClause(true);
  } else if (TokenIs(ibEXCEPTION)) {
    NextToken();
    ParseException();
  } else if (IsWord("COLLATION") &&
             VersionIn({st_Firebird_21, st_Firebird_25, st_Firebird_30, st_Firebird_40, st_InterBase_2020})) {
    NextToken();
    ParseCollation();
  } else if (TokenKind == ibUSER) {
    object(dboUser, false);
  } else if (IsWord("SHADOW") || IsWord("MAPPING")) {
    object(dboUnknown, false);
  } else {
    Error("Unknown CREATE-statement");
    SkipBody();  // a routine's body up to its end
  }
}

void TIbParser::ParseCreateOrAlter() {
  auto object = [&](TDbObject Kind, bool HasBody) {
    NextToken();
    ParseObjectStatement(Kind, odbAlter, HasBody);
  };
  if (TokenKind == ibPROCEDURE || TokenKind == ibFUNCTION) {
    ParseRoutine();
  } else if (TokenKind == ibTRIGGER) {
    NextToken();
    ParseTrigger(true, false);
  } else if (TokenKind == ibVIEW) {
    NextToken();
    ParseView(true);
  } else if (IsWord("PACKAGE") && VersionIn({st_Firebird_30, st_Firebird_40})) {
    NextToken();
    ParsePackage();
  } else if (TokenIs(ibEXCEPTION)) {
    NextToken();
    ParseException();
  } else if (TokenIs(ibGENERATOR) || IsWord("SEQUENCE")) {
    NextToken();
    ParseGenerator(true);
  } else if (TokenKind == ibUSER) {
    object(dboUser, false);
  } else if (IsWord("MAPPING") || TokenIs(ibGLOBAL)) {
    if (TokenIs(ibGLOBAL)) NextToken();
    object(dboUnknown, false);
  } else {
    Error("Unknown ALTER-statement");
    SkipUntil(EndKinds());
  }
}

void TIbParser::ParseAlter() {
  NextToken();
  auto object = [&](TDbObject Kind, TDbOperation Operation, bool HasBody) {
    NextToken();
    ParseObjectStatement(Kind, Operation, HasBody);
  };
  if (TokenKind == ibTABLE) {
    NextToken();
    ParseAlterTable();
  } else if (TokenKind == ibPROCEDURE || TokenKind == ibFUNCTION) {
    ParseRoutine();
  } else if (IsWord("PACKAGE")) {
    NextToken();
    ParsePackage();
  } else if (TokenKind == ibINDEX) {
    ParseAlterIndex();
  } else if (TokenKind == ibTRIGGER) {
    NextToken();
    ParseTrigger(true, false);
  } else if (TokenIs(ibDOMAIN)) {
    NextToken();
    ParseAlterDomain();
  } else if (IsWord("SEQUENCE") || TokenIs(ibGENERATOR)) {
    NextToken();
    ParseAlterSequence();
  } else if (TokenIs(ibEXCEPTION)) {
    NextToken();
    ParseException();  // read as CREATE EXCEPTION
  } else if (IsWord("SESSION") && Version() == st_Firebird_40) {
    SkipUntil(EndKinds());
    EndStatement(stSet, std::string(), dboUnknown, odbSet);
  } else if (TokenKind == ibVIEW) {
    NextToken();
    ParseView(true);
  } else if (TokenKind == ibEXTERNAL) {
    NextToken();
    object(dboFunction, odbAlter, false);
  } else if (TokenIs(ibROLE)) {
    object(dboRole, odbAlter, false);
  } else if (TokenKind == ibUSER) {
    object(dboUser, odbAlter, false);
  } else if (TokenKind == ibCHAR) {  // ALTER CHARACTER SET
    NextToken();
    object(dboUnknown, odbAlter, false);
  } else if (TokenIs(ibDATABASE)) {
    SkipUntil(EndKinds());
    EndStatement(stStatement, std::string(), dboDatabase, odbAlter);
  } else if (IsWord("MAPPING") || TokenIs(ibGLOBAL)) {
    if (TokenIs(ibGLOBAL)) NextToken();
    object(dboUnknown, odbAlter, false);
  } else {
    Error("Unknown ALTER statement.");
    SkipUntil(EndKinds());
  }
}

TDbObject TIbParser::ObjectKindWord() const {
  if (TokenIs(ibDOMAIN)) return dboDomain;
  if (TokenIs(ibEXCEPTION)) return dboException;
  if (TokenIs(ibGENERATOR) || IsWord("SEQUENCE")) return dboGenerator;
  if (TokenKind == ibINDEX) return dboIndex;
  if (TokenKind == ibPROCEDURE) return dboProcedure;
  if (TokenIs(ibROLE)) return dboRole;
  if (TokenKind == ibTABLE) return dboTable;
  if (TokenKind == ibTRIGGER) return dboTrigger;
  if (TokenKind == ibVIEW) return dboView;
  if (IsWord("PACKAGE")) return dboPackage;
  if (IsWord("COLLATION")) return dboCollation;
  if (TokenKind == ibUSER) return dboUser;
  return dboUnknown;
}

void TIbParser::ParseDrop() {
  NextToken();
  TDbObject kind = ObjectKindWord();
  if (kind == dboPackage) {
    NextToken();
    if (IsWord("BODY")) NextToken();
  } else if (kind != dboUnknown) {
    NextToken();
  } else if (TokenKind == ibEXTERNAL) {
    NextToken();
    ExpectNext(ibFUNCTION);
    kind = dboFunction;
  } else if (TokenKind == ibFUNCTION) {
    NextToken();
    kind = dboProcedure;
  } else if (TokenIs(ibFILTER)) {
    NextToken();
    kind = dboBlobFilter;
  } else if (IsWord("SHADOW") || IsWord("MAPPING")) {
    NextToken();
  } else {
    Error("Unknown DROP statement");
    SkipUntil(EndKinds());
    EndStatement(stStatement, std::string(), dboUnknown, odbDrop);
    return;
  }
  const std::string name = ReadName();
  SkipUntil(EndKinds());
  EndStatement(stStatement, name, kind, odbDrop);
}

// ---- The database clause, INPUT and SET -------------------------------------------------

void TIbParser::ParseDatabaseClause(bool Create) {
  std::string name;
  if (TokenKind == tkString) {
    name = ValueText;
    ConnectionOptions.DatabaseName = name;
    DoLog("Database connect: " + name);
    NextToken();
  } else {
    Expect(tkString);
  }
  auto text = [&](std::string& Into) {
    NextToken();
    Expect(tkString);
    if (TokenKind == tkString) Into = ValueText;
    NextToken();
  };
  while (TokenKind != tkTerminator && TokenKind != tkEOF) {
    if (TokenIs(ibPAGE_SIZE)) {
      NextToken();
      if (TokenKind == tkEqual) NextToken();
      Expect(tkInteger);
      GetServerOptions()->GetIBDatabaseOptions()->PageSize = IntValue;
      NextToken();
    } else if (TokenKind == ibDEFAULT) {
      NextToken();
      ExpectNext(ibCHAR);
      ExpectNext(ibSET);
      GetServerOptions()->SetDBCharSet(ReadName());
    } else if (IsWord("COLLATION")) {
      NextToken();
      ReadName();
    } else if (TokenKind == ibUSER) {
      text(ConnectionOptions.UserName);
    } else if (TokenIs(ibPASSWORD)) {
      text(ConnectionOptions.Password);
    } else if (TokenIs(ibROLE)) {
      text(ConnectionOptions.RoleName);
    } else {
      Error("Unknown token in DB-declaration.");
      break;
    }
  }
  EndStatement(Create ? stCreateDb : stConnect, name, dboUnknown, odbSet);
}

void TIbParser::ParseInput() {
  NextToken();
  std::string name;
  if (TokenKind == tkString) {
    name = ValueText;
    NextToken();
  } else {
    // An unquoted file name runs to the terminator.
    const std::int32_t start = TokenStart;
    SkipUntil(EndKinds());
    name = SourceFrom(start);
  }
  if (TokenKind != tkTerminator) {
    Expect(tkTerminator);
    SkipUntil(EndKinds());
  }
  if (!name.empty()) {
    if (FIsInputParser) {
      Warning("INPUT inside an INPUT file is ignored: " + name);
    } else {
      std::string path = name;
      if (path.find_first_of("/\\") == std::string::npos) path = rtl::ExtractFilePath(ScriptName) + path;
      if (!rtl::FileExists(path)) {
        Error("Cannot open file \"" + path + "\".");
      } else {
        if (!InputParser) {
          InputParser = std::make_unique<TIbExParser>();
          InputParser->FIsInputParser = true;
          InputParser->FParentParser = this;
        }
        TIbExParser& p = *InputParser;
        p.Extract = Extract;
        p.OnErrorMessage = OnErrorMessage;
        p.OnLogNextLine = OnLogNextLine;
        p.OnDebugMessage = OnDebugMessage;
        p.OnStatement = OnStatement;
        p.ShowProgress = false;
        p.ScriptName = path;
        if (Objs == nullptr) p.ServerOptions.Assign(&ServerOptions);
        p.Messages.Clear();
        try {
          p.ParseFile(path, Objs);
        } catch (const std::exception& e) {
          p.Error(e.what());
        }
        if (Objs == nullptr) ServerOptions.Assign(&p.ServerOptions);
        Messages.AppendMessages(&p.Messages);
        p.Messages.Clear();
      }
    }
  }
  if (TokenKind == tkTerminator) NextToken();
}

void TIbParser::ParseSetStatement() {
  NextToken();
  if (IsWord("AUTODDL")) {
    NextToken();
    if (TokenKind == ibON || IsWord("OFF"))
      NextToken();
    else
      Error("Missing: ON/OFF in \"SET AUTODDL...\"");
    EndStatement(stSet, std::string(), dboUnknown, odbSet);
  } else if (IsWord("SQL")) {
    NextToken();
    ExpectWord("DIALECT");
    NextToken();
    if (TokenKind == tkEqual) NextToken();
    Expect(tkInteger);
    const std::string dialect = ValueText;
    if (TokenKind == tkInteger) GetServerOptions()->SQLDialect = IntValue;
    NextToken();
    EndStatement(stSqlDialect, dialect, dboUnknown, odbSet);
  } else if (IsWord("BLOBFILE")) {
    NextToken();
    Expect(tkString);
    const std::string file = ValueText;
    NextToken();
    EndStatement(stSetBlobFile, file, dboUnknown, odbSet);
  } else if (IsWord("TERM")) {
    // The new terminator is the run of characters after TERM.
    while (!AtEnd() && IsBlankChar(CurChar)) NextChar();
    const std::int32_t start = Position - 1;
    const std::string& old = GetTerminator();
    while (!AtEnd() && !IsBlankChar(CurChar) && (old.empty() || CurChar != old[0])) NextChar();
    const std::string term = CopySource(start, Position - 1 - start);
    NextToken();
    if (TokenKind != tkTerminator) {
      Expect(tkTerminator);
      SkipUntil(EndKinds());
    }
    if (term.empty())
      Error("Missing: new terminator in SET TERM");
    else
      SetTerminator(term);
    if (TokenKind == tkTerminator) NextToken();
  } else if (TokenIs(ibGENERATOR)) {
    NextToken();
    const std::string name = ReadName();
    if (LogWanted()) DoLog("Generator: " + name);
    ExpectNext(ibTO);
    ReadSignedInteger();
    SetGeneratorValue(name, Int64Value);
    EndStatement(stStatement, name, dboGenerator, odbAlter);
  } else if (TokenIs(ibNAMES)) {
    NextToken();
    const std::string charset = ReadName();
    GetServerOptions()->SetDBCharSet(charset);
    EndStatement(stSetNames, charset, dboUnknown, odbSet);
  } else if (TokenIs(ibSTATISTICS)) {
    NextToken();
    ExpectNext(ibINDEX);
    const std::string name = ReadName();
    EndStatement(stStatement, name, dboIndex, odbSet);
  } else {
    SkipUntil(EndKinds());
    EndStatement(stSet, std::string(), dboUnknown, odbSet);
  }
}

// ---- COMMENT ON and DESCRIBE ----------------------------------------------------------

void TIbParser::ParseCommentOn() {
  NextToken();
  ExpectNext(ibON);
  TDbObj* obj = nullptr;
  TDbObject kind = ObjectKindWord();
  std::string name, owner;
  bool known = true;
  // routine "." parameter, table "." column
  auto pair = [&](TDbObject Kind) {
    kind = Kind;
    NextToken();
    owner = ReadName();
    ExpectNext(tkPoint);
    name = ReadName();
    if (Objs == nullptr) return;
    if (Kind == dboParam)
      obj = Objs->FindProcParam(owner, name);
    else if (!(obj = Objs->FindTableField(owner, name)))
      obj = Objs->FindViewField(owner, name);
  };
  if (kind == dboCollation) {
    NextToken();
    name = ReadName();
    if (Objs != nullptr)
      if (int i = 0; Objs->Clt.Find(name, i)) obj = static_cast<TDbObj*>(Objs->Clt.Objects(i));
  } else if (kind != dboUnknown && kind != dboUser) {
    NextToken();
    if (kind == dboProcedure && TokenKind == ibPARAMETER) {
      pair(dboParam);  // PROCEDURE PARAMETER routine.parameter
    } else {
      name = ReadName();
      obj = FindByKind(kind, name);
    }
  } else if (TokenKind == ibFUNCTION || TokenKind == ibEXTERNAL) {
    if (TokenKind == ibEXTERNAL) ExpectNext(ibEXTERNAL);
    NextToken();
    if (TokenKind == ibPARAMETER) {
      pair(dboParam);
    } else {
      name = ReadName();
      kind = dboProcedure;
      if ((obj = FindByKind(dboProcedure, name)) == nullptr && (obj = FindByKind(dboFunction, name)) != nullptr)
        kind = dboFunction;
    }
  } else if (TokenKind == ibPARAMETER) {
    pair(dboParam);
  } else if (TokenIs(ibCOLUMN)) {
    pair(dboField);
  } else if (TokenIs(ibDATABASE)) {
    kind = dboDatabase;
    NextToken();
  } else if (kind != dboUnknown || TokenKind == ibCHAR || TokenIs(ibFILTER) || IsWord("MAPPING") ||
             TokenIs(ibGLOBAL)) {
    SkipUntil(TTokenSet{tkEOF, tkTerminator, ibIS});  // objects the collection does not hold
  } else {
    Error("Unknown Comment-statement");
    known = false;
  }
  if (known) {
    ExpectNext(ibIS);
    std::string text;
    if (TokenKind == tkString) {
      text = ValueText;
      NextToken();
    } else if (TokenKind == ibNULL) {
      NextToken();
    } else {
      Error("Invalid comment text");
      obj = nullptr;
    }
    if (obj != nullptr) obj->SetDescription(text);
  }
  SkipUntil(EndKinds());
  EndStatement(stStatement, name, kind, odbComment, owner);
}

void TIbParser::ParseDescribe() {
  NextToken();
  TDbObj* obj = nullptr;
  TDbObject kind = ObjectKindWord();
  std::string name, owner;
  if (kind == dboCollation || kind == dboUser || kind == dboPackage) kind = dboUnknown;
  if (TokenKind == ibFUNCTION) kind = dboFunction;
  if (kind != dboUnknown) {
    NextToken();
    name = ReadName();
    obj = FindByKind(kind, name);
  } else if (TokenKind == ibPARAMETER) {
    kind = dboParam;
    NextToken();
    name = ReadName();
    ExpectNext(ibPROCEDURE);
    owner = ReadName();
    if (Objs != nullptr) obj = Objs->FindProcParam(owner, name);
  } else if (IsWord("FIELD")) {
    kind = dboField;
    NextToken();
    name = ReadName();
    const bool view = TokenKind == ibVIEW;
    if (!view) Expect(ibTABLE);
    NextToken();
    owner = ReadName();
    if (Objs != nullptr)
      obj = view ? static_cast<TDbObj*>(Objs->FindViewField(owner, name)) : Objs->FindTableField(owner, name);
  } else {
    Error("Unknown DESCRIBE statement.");
    SkipUntil(EndKinds());
    if (TokenKind == tkTerminator) NextToken();
    return;
  }
  Expect(tkString);
  const std::string text = TokenKind == tkString ? ValueText : std::string();
  if (TokenKind == tkString) NextToken();
  if (obj != nullptr) obj->SetDescription(text);
  if (TStatement* st = EndStatement(stDescription, name, kind, odbDescription, owner)) st->Description = text;
}

// ---- After a whole script --------------------------------------------------------------

void TIbParser::AfterParse() {
  if (Objs == nullptr) return;
  // Grant classes by the kind of their grantee.
  for (int i = 0; i < Objs->Gnt.Count(); ++i) {
    auto* g = static_cast<TGntData*>(Objs->Gnt.Objects(i));
    if (g->GrantClass != coGrant) continue;
    // A grantee whose kind is known (the live reader's) is settled by it: a
    // user and a procedure of one name are two grantees.
    const auto kind = static_cast<TDbObject>(g->GranteeKind);
    if (kind == dboRole || (kind == dboUnknown && Objs->FindRole(g->Grantee) != nullptr))
      g->GrantClass = coRoleGrant;
    else if (kind == dboUser || kind == dboUserGroup)
      g->GrantClass = coUserGrant;
    else if (kind != dboUnknown || Objs->FindTable(g->Grantee) || Objs->FindView(g->Grantee) ||
             Objs->FindProcedure(g->Grantee) || Objs->FindTrigger(g->Grantee))
      g->GrantClass = coObjGrant;
    else
      g->GrantClass = coUserGrant;
  }
  // Indexes that only repeat the index of a key constraint.
  auto columns = [](const rtl::TStringList& L) {
    std::string r;
    for (int i = 0; i < L.Count(); ++i) r += (i > 0 ? "\r\n" : "") + L[i];
    return r;
  };
  for (int i = Objs->Idx.Count() - 1; i >= 0; --i) {
    auto* x = static_cast<TIdxData*>(Objs->Idx.Objects(i));
    TCtrData* c = Objs->FindConstraint(x->GetObjName());
    if (c == nullptr || c->ConstraintType > ctForeignKey || c->TableName != x->TableName ||
        columns(c->Fields) != columns(x->Fields))
      continue;
    if (LogWanted()) DoLog("Remove index: " + x->GetCreateSQL() + "\r\nfor constraint: " + c->GetCreateSQL());
    // Freeing the index removes every link to it.
    std::unique_ptr<TDbObj> gone(static_cast<TDbObj*>(Objs->Idx.Extract(i)));
  }
  TCustomSQLParser::AfterParse();
  // Columns of a domain link it; views that use such a column do too.
  for (int i = 0; i < Objs->Tbl.Count(); ++i) {
    auto* t = static_cast<TTblData*>(Objs->Tbl.Objects(i));
    for (int j = 0; j < t->Fields.Count(); ++j) {
      TFldData* f = t->Field(j);
      if (f->DataType != dtDomainType) continue;
      TDmnData* d = Objs->FindDomain(f->DomainName);
      if (d == nullptr) continue;
      AddDependency(f, d, std::string());
      for (int k = 0; k < f->UseIn.Count(); ++k) {
        TDbObj* user = f->UseInLink(k)->LinkedObj;
        if (user != nullptr && user->GetObjType() == dboView) AddDependency(user, d, std::string());
      }
    }
  }
}

}  // namespace xds
