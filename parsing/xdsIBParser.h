// InterBase/Firebird dialect unit: keyword recognition by server version,
// identifier quoting, and the script parser TIbParser: statement splitting and
// reports, the SET statements, INPUT files, the database clause, the data-type
// reader, the statements that build objects (tables, constraints, indexes:
// xdsIBParserTables.cpp; routines, packages, triggers, views, domains,
// exceptions, generators, collations, roles, grants, external functions,
// EXECUTE BLOCK: xdsIBParserObjects.cpp), and the linking
// after a script. The body parser TIbExParser (parsing/xdsIBExParser.h)
// derives from it; every parser of this dialect the system creates is a
// TIbExParser.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "core/xdsDBOptions.h"
#include "parsing/generated/xdsIBTokens.inc"
#include "parsing/xdsParser.h"

namespace xds {

// ---- Keywords and identifier quoting ------------------------------------

// Token code of Word (any letter case) when it is a keyword of Version, else 1.
std::uint8_t IBFindResWord(std::string_view Word, TIBSQLServerVersionType Version);

// True when Name must be written between double quotes in SQL dialect 3 for
// Version: a first character other than A-Z, a later one outside A-Z, 0-9,
// "_" and "$", a keyword of the version or one of its reserved words. An
// empty name never needs quotes. The caller adds the quotes (IBQuoteName).
bool IBNeedsQuotes(std::string_view Name, TIBSQLServerVersionType Version);

// Dialect-3 written form: Name between double quotes, embedded double quotes
// doubled, when IBNeedsQuotes holds; else Name as passed.
std::string IBQuoteName(std::string_view Name, TIBSQLServerVersionType Version);

// ---- The script parser ----------------------------------------------------

class TIbExParser;
class TTblData;
class TCtrData;
class TIdxData;
class TPrcData;
class TGntData;

// Reads InterBase, Firebird and Yaffil scripts into statement reports and the
// objects of a collection. Keywords follow the collection's server version and
// names its SQL dialect (without a collection: ServerOptions), both read at the
// moment of each test, so SET SQL DIALECT and SET NAMES act on the rest of the
// script. Never throws on bad input.
class TIbParser : public TCustomSQLParser {
 public:
  explicit TIbParser(TCustomExtract* AExtract = nullptr);
  ~TIbParser() override;
  const char* ClassName() const override { return "TIbParser"; }

  // Reads the INPUT files of a script; created on the first INPUT, sharing
  // this parser's extractor, collection and events.
  std::unique_ptr<TIbExParser> InputParser;
  TStatement* LastStatement = nullptr;  // handed back for the last report
  std::string QualifierName;            // parts of a name read by ReadQualifiedName
  std::string ObjectName;
  // The settings used while no collection is attached.
  TIBServerOptions ServerOptions;

  // The collection's InterBase options, else ServerOptions.
  TIBServerOptions* GetServerOptions();
  const TIBServerOptions* GetServerOptions() const;

  void FillWordList() override;
  std::uint8_t LookupWord() override;
  void ScanToken() override;
  // Starts in SQL dialect 1 until SET SQL DIALECT changes it.
  void ParseScript(rtl::TStringList* Lines, TObjs* Repository) override;
  void Parse() override;
  std::string NormalizeName(const std::string& Name) const override;
  void AfterParse() override;

  // Captures the source of a body or expression into the object, starting
  // at the 1-based index Start (-1: the current character). Columns, indexes
  // and check constraints take a parenthesised expression from the current
  // "(" on; routines, triggers and packages their body up to the end of the
  // statement; views the rest of the statement. Called with the current token
  // on the last token before the body: AS for routines, packages, views and
  // EXECUTE BLOCK (a trigger passes the start of its AS), CHECK, the "(" of a
  // computed column. The text goes to Body; a package header's to
  // PackageHeader.
  virtual void CaptureBodyText(TDbObj* Obj, std::int32_t Start);
  // The text of a DEFAULT value as written; the scanner moves past it.
  virtual void ParseDefaultValue(TFldData& Column, std::string& Text);

  // name ["." name] into QualifierName and ObjectName (QualifierName empty
  // for a plain name); the scanner moves past it.
  void ReadQualifiedName();

  // Reads a routine statement from its PROCEDURE or FUNCTION word: name,
  // parameters, RETURNS and the body (CaptureBodyText). The collection's
  // routine of that name is read again (odbAlter: its old body and the
  // links of that body go, a parameter named again keeps its object) or a
  // new one handed over (odbCreate); reported, the terminator passed.
  void ParseRoutine();
  // EXECUTE BLOCK from the token after BLOCK: parameters and body into a
  // temporary routine, freed when read (with every link of its body);
  // reported as stExecuteBlock.
  void ParseExecuteBlock();

 protected:
  TIBSQLServerVersionType Version() const { return GetServerOptions()->SQLServerVersion; }
  TIBSQLDialectType Dialect() const { return GetServerOptions()->SQLDialect; }
  bool VersionIn(std::initializer_list<TIBSQLServerVersionType> Versions) const;
  // True when the current token spells the keyword Code, whether the server
  // version makes that word a keyword or a plain (unquoted) word.
  bool TokenIs(std::uint8_t Code) const {
    return TokenKind == Code || (TokenKind == tkIdentifier && QuoteChar == 0 && FWordCode == Code);
  }
  // ExpectNext for a word that some versions make a keyword (TokenIs).
  void ExpectNextIs(std::uint8_t Code) {
    if (TokenIs(Code))
      NextToken();
    else
      ExpectNext(Code);
  }
  // The name of the current token (identifier, or keyword as a name); the
  // scanner moves past it. Records an error when no name is there.
  std::string ReadName();
  // Ends a statement: records a missing terminator (unless the statement has
  // an error already), skips to it, reports the statement and moves past the
  // terminator. Returns what the handler handed back (also LastStatement).
  TStatement* EndStatement(TStatType StatType, const std::string& ObjName, TDbObject ObjType,
                           TDbOperation Operation, const std::string& OwnName = std::string());

  // The statement dispatcher and its handlers.
  void ParseStatement();
  // The object kind the current word names after DROP, COMMENT ON and
  // DESCRIBE (domain, exception, generator or sequence, index, procedure,
  // role, table, trigger, view, package, collation, user); dboUnknown else.
  TDbObject ObjectKindWord() const;
  void ParseDatabaseClause(bool Create);
  void ParseInput();
  void ParseSetStatement();
  void ParseCreate(bool Recreate);
  void ParseCreateOrAlter();
  void ParseAlter();
  void ParseDrop();
  void ParseCommentOn();
  void ParseDescribe();

  // Tables, columns, constraints and indexes.
  // What a value's options may hold: a plain value (parameter, argument), a
  // table column (column constraints), a domain (a named CHECK).
  enum TValueKind : std::uint8_t { vkValue = 0, vkColumn = 1, vkDomain = 2 };
  // What one ALTER TABLE clause reports.
  struct TClauseReport {
    std::string Name;
    TDbObject Kind = dboUnknown;
    TDbOperation Operation = odbUnknown;
  };
  void ParseCreateTable(bool Temporary);
  // Links a column of a domain to the collection's domain.
  void LinkDomain(TFldData& Column);
  // The data type with its options into Column (a table column carries its
  // table's name in TableName); Table is the collection's table, if any.
  void ParseDataType(TFldData& Column, TTblData* Table, TValueKind Kind);
  void ParseColumnOptions(TFldData& Column, TTblData* Table, TValueKind Kind);
  // The type token of the current token after the type-word conversion.
  std::uint8_t TypeToken() const;
  // One constraint from its type word on (Ctr carries a CONSTRAINT name when
  // given, else null); Column for a column constraint. Hands it over; a
  // clause of ALTER TABLE gets its report values in Report.
  void ParseConstraint(std::unique_ptr<TCtrData> Ctr, TFldData* Column, const std::string& TableName,
                       TTblData* Table, TClauseReport* Report);
  // True when the source after the current token, past blanks, begins with
  // Word (ignoring case; a word must end there).
  bool PeekWord(std::string_view Word) const;
  // A parenthesised text from the current "(" through its ")", by tokens.
  void SkipParenthesised();
  // The collection's primary key of the table, if any.
  TCtrData* ExistingPrimaryKey(const std::string& TableName, TTblData* Table) const;
  void ParseUsingIndex(TCtrData& Ctr);
  void ParseReferentialRules(TCtrData& Ctr);
  // "(" name {"," name} ")"; with Objects each name carries a column object.
  void ParseNameList(rtl::TStringList& Names, bool Objects);
  void ParseCreateIndex();
  void ParseAlterIndex();
  void ParseAlterTable();

  // Routines, packages, triggers, views, domains, exceptions, generators,
  // collations, roles, grants, external functions
  // (xdsIBParserObjects.cpp). Each is called with the current token after
  // its kind word and reads up to and past the terminator.
  // Parameters "(" name type {"," name type} ")" into InParams or
  // OutParams of Prc; an old parameter (in Old) of the same name keeps its
  // object (its links and description) and takes the new definition.
  void ParseParams(TPrcData& Prc, bool Output, rtl::TStringList& Old);
  // A routine's header after the name: parameters and RETURNS.
  void ParseRoutineHeader(TPrcData& Prc);
  void ParsePackage();
  // AlterForm (ALTER, CREATE OR ALTER) and Recreate reuse the collection's
  // trigger of the name; the create forms require BEFORE / AFTER or ON.
  void ParseTrigger(bool AlterForm, bool Recreate);
  // Reuse: the collection's view of the name is read again (odbAlter).
  void ParseView(bool Reuse);
  void ParseDomain();
  void ParseAlterDomain();
  // Every form reads into the collection's exception of the name when it has one.
  void ParseException();
  void ParseGenerator(bool Reuse);
  void ParseAlterSequence();
  void ParseCollation();
  void ParseRole();
  void ParseGrant();
  void ParseExternalFunction();
  // The generator of the collection that SET GENERATOR or ALTER SEQUENCE names.
  void SetGeneratorValue(const std::string& Name, std::int64_t Value);
  // Removes the links Obj's old body made (every UseOf entry but the one to Keep).
  static void DropBodyLinks(TDbObj& Obj, const TDbObj* Keep);
  // True when a reader found no name (the error is recorded): the statement
  // is skipped and reported.
  bool NameMissing(const std::string& Name, TDbObject Kind, TDbOperation Operation, bool HasBody);
  // SQL SECURITY DEFINER | INVOKER (Firebird 4), when it stands here.
  void SkipSqlSecurity();

  // Statements whose objects the collection does not hold (users, mappings,
  // shadows, ...): the name is read, the rest is skipped to the end of the
  // statement and the statement is reported with the kind and operation given.
  void ParseObjectStatement(TDbObject Kind, TDbOperation Operation, bool HasBody);
  // Skips a routine, trigger or package body to the end of the statement.
  void SkipBody();
  // A clause of ALTER TABLE up to "," or the terminator, outside parentheses.
  void SkipClause();

  // Number of error messages recorded so far.
  int ErrorCount() const;

  std::uint8_t FWordCode = tkIdentifier;  // table code of the last identifier's word
  int FStatementErrors = 0;               // errors recorded before the current statement
  mutable int FMessagesCounted = 0;       // messages ErrorCount has looked at
  mutable int FErrorsCounted = 0;
  bool FIsInputParser = false;
  bool FPackageBody = false;  // the package statement being read is a PACKAGE BODY
};

}  // namespace xds
