// MySQL dialect unit: the keyword table with its lookup, identifier quoting,
// and the script parser TMySQLParser. The parser splits MySQL and MariaDB
// scripts (DELIMITER, conditional comments) into statement reports for a
// script executor and builds tables with their columns, keys, foreign keys
// and indexes, views, routines and triggers into a collection; the live
// reader (extract/xdsMySQLDatabaseExtract.h) lets it fill one object from
// the CREATE text the server gives (ParseObject).
// Lexical rules, statement loop, SET, DROP, views, routines, triggers:
// xdsMySQLParser.cpp; tables, columns, keys, indexes, ALTER TABLE:
// xdsMySQLParserTables.cpp.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "parsing/generated/xdsMySQLTokens.inc"
#include "parsing/xdsParser.h"

namespace xds {

class TTblData;
class TCtrData;
class TIdxData;
class TViwData;
class TPrcData;
class TTrgData;

// ---- Keywords and identifier quoting ------------------------------------

// Code of the upper-cased word in the MySQL keyword table; 1 (identifier)
// when absent.
std::uint8_t MySQLFindResWord(std::string_view Word);

// Written form of Name: between backquotes (embedded backquotes doubled) when
// it holds a lower-case letter, a character outside A-Z, a-z, 0-9, "_" and
// "$", or is a reserved word; else, and when empty, as passed.
std::string MySQLQuoteName(std::string_view Name);

// ---- The script parser ----------------------------------------------------

// Reads MySQL scripts into statement reports and the objects of a
// collection. Unquoted and backquoted names are upper-cased only while the
// collection's MySQL compare option CaseSensitiveIdentifiers is off (without
// a collection they keep their case). Never throws on bad input.
//
// Conditional comments ("/*!50003 ... */", "/*M!100000 ... */") are read as
// SQL, as the server reads them; a statement that begins inside one is
// reported with the comment's opening, so its text runs as written.
class TMySQLParser : public TCustomSQLParser {
 public:
  explicit TMySQLParser(TCustomExtract* AExtract = nullptr);
  ~TMySQLParser() override;
  const char* ClassName() const override { return "TMySQLParser"; }

  // The object ParseObject fills; null otherwise. Prefixes error messages.
  TDbObj* CurrentObject = nullptr;

  void FillWordList() override;
  void NextToken() override;
  void ScanToken() override;
  bool SkipBlanks() override;
  bool ParseComment() override;
  void Parse() override;
  // With a CurrentObject the message is prefixed with the object's kind and
  // name; recorded with the script name, or with the object without one.
  void Error(const std::string& Text) override;
  // Fills Obj from its Text (a table, view or routine CREATE text, with
  // DELIMITER lines for a routine) or, for a trigger without Text, from its
  // Body. Nothing for an object with neither.
  void ParseObject(TDbObj* Obj) override;
  // Links a view, routine or trigger to the tables, views and routines its
  // Body names (and to a table's or view's column named with it).
  void ParseBody(TDbObj* Obj) override;
  // The bodies of every view, routine and trigger (ParseBody), then the
  // SQL base's linking of keys, indexes and grants.
  void AfterParse() override;

  // True while names are folded to upper case.
  bool FoldsNames() const;

 protected:
  // What the statement being read reports when it ends.
  struct TReport {
    bool Set = false;
    TStatType StatType = stStatement;
    std::string ObjName;
    TDbObject ObjType = dboUnknown;
    TDbOperation Operation = odbUnknown;
    std::string OwnName;
  };
  void Report(TStatType StatType, const std::string& ObjName, TDbObject ObjType, TDbOperation Operation,
              const std::string& OwnName = std::string());

  // Resets the lexical state for a new source.
  void BeginSource();
  // Makes the first character of the current token current again.
  void RewindToToken();
  // One statement from its first token through its terminator.
  void ParseStatement();
  void ReadDelimiter();
  void ParseSet();
  void ParseCreate();
  void ParseDrop();
  void ParseDatabase();
  // Skips "user", "user@host", CURRENT_USER[()] after "DEFINER =" and
  // returns the text as written.
  std::string ReadDefiner();

  // A name: an identifier or a keyword that MySQL does not reserve (its
  // text, folded like an identifier); "db." before it is dropped. Records
  // "Missing: <Ident>" and returns empty when none stands.
  std::string ReadName();
  bool AtName() const;
  // The current keyword or identifier spelled Word (no quoted name).
  bool IsWordOrKeyword(std::string_view Word) const;
  // Skips IF [NOT] EXISTS.
  void SkipIfExists(bool Not);

  // Tables (xdsMySQLParserTables.cpp).
  void ParseTable(TTblData* Given, bool OrReplace);
  void ParseTableOptions(TTblData& Table);
  TFldData* ParseColumn(TTblData* Owner, std::unique_ptr<TFldData>& Column);
  void ParseColumnType(TDbObj* Owner, TFldData& Column);
  void ParseColumnAttributes(TTblData* Owner, TFldData& Column);
  void ParseEnumValues(TFldData& Column);
  // CHARACTER SET | CHARSET | COLLATE and its name.
  void ParseTypeCharset(TFldData& Column);
  // Empties what ParseColumnType and ParseColumnAttributes fill.
  static void ResetColumnType(TFldData& Column);
  // True when the source after the current "(" begins with SELECT or LIKE.
  bool PeekWordIsSelect() const;
  // The default's text (DEFAULT is current); the scanner moves past it.
  std::string ParseDefault();
  std::string DefaultValueText();
  void ParsePrimaryKey(TTblData& Table, std::unique_ptr<TCtrData> Ctr);
  void ParseUnique(TTblData& Table, std::unique_ptr<TCtrData> Ctr);
  void ParseKey(TTblData& Table, bool Unique, bool FullText, bool Spatial, const std::string& Name);
  void ParseForeignKey(TTblData& Table, std::unique_ptr<TCtrData> Ctr);
  void ParseReferences(TTblData& Table, TCtrData& Ctr);
  void ParseReferenceRules(TCtrData& Ctr);
  void ParseCheck(TTblData& Table, std::unique_ptr<TCtrData> Ctr);
  void ParseConstraint(TTblData& Table);
  // One table element (column, key, index, constraint); false at none.
  bool ParseTableElement(TTblData& Table);
  // CREATE [UNIQUE|FULLTEXT|SPATIAL] INDEX name [USING ..] ON table (...).
  void ParseCreateIndex(bool Unique, bool FullText, bool Spatial);
  // "(" column ["(" length ")"] [ASC|DESC] {"," ...} ")" into the list.
  void ParseIndexColumns(rtl::TStringList& Fields, bool Objects);
  // USING BTREE|HASH|RTREE, COMMENT 'x', and the other index options.
  void ParseIndexOptions(TIdxData* Index);
  void ParseAlterTable();
  // Hands over what the table's CREATE text built (keys, indexes), once the
  // table is known to be filed; frees them when Keep is false.
  void FlushPending(bool Keep);
  void NameLikeTheServer(std::vector<std::unique_ptr<TDbObj>>& Pending);
  // The parenthesised text from the current "(" (as written) and moves past it.
  std::string ReadParenthesised();
  // Removes the table and what hangs on it from the collection.
  void DropTable(const std::string& Name);

  // Views, routines and triggers.
  void ParseView(TViwData* Given, const std::string& Definer);
  void ParseRoutine(bool Procedure, const std::string& Definer);
  void ParseParams(TPrcData& Routine);
  void ParseCharacteristics(TPrcData& Routine);
  void ParseTrigger(TTrgData* Given, const std::string& Definer);
  // The source from the current token to the terminator, as the body of Obj.
  void CaptureBody(TDbObj& Obj);

  // Number of error messages recorded so far.
  int ErrorCount() const;
  // The end (1-based, exclusive) of the last token read before the current one.
  std::int32_t LastTokenEnd() const { return FLastTokenEnd; }
  // The current token as written: a literal's or backquoted name's value,
  // a word's own spelling (never folded).
  std::string WrittenWord() const;
  // The source from Index to the end of the last token read, trimmed.
  std::string SourceToLastToken(std::int32_t Index) const;

  TReport FReport;
  std::vector<std::unique_ptr<TDbObj>> FPending;  // keys and indexes of the table being read
  int FStatementErrors = 0;
  int FCondDepth = 0;                // open conditional comments
  std::int32_t FCondOpenPending = 0;  // index of an opening just skipped, 0 none
  std::int32_t FTokenCondStart = 0;   // the opening right before the current token, 0 none
  std::int32_t FLastTokenEnd = 1;
  std::int32_t FTokenEnd = 1;
  char FStringPrefix = 0;  // X, B or N before the current string literal; "_" for an introducer
  bool FInObject = false;  // ParseObject is filling CurrentObject
  bool FQuiet = false;     // body links: errors are not recorded
};

}  // namespace xds
