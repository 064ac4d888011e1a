// The parser base of every SQL dialect: the keyword list (TResWordList), the
// character scanner and tokenizer with error recording (TCustomParser), and
// the SQL layer above it (TCustomSQLParser): comments, the statement
// terminator, statement reports for script executors, handing built objects
// to a collection, SELECT scopes and the dependency linking after a script.
// Dialect parsers (parsing/xdsIBParser.h ...) derive from TCustomSQLParser.
//
// A parser never throws on bad input: it records a message with script name,
// line and column and goes on; only the first error of a run reaches the
// error event (or the host message box).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/xdsClasses.h"
#include "parsing/xdsResWords.h"
#include "platform/rtl/Set.h"

namespace xds {

class TObjs;
class TFldData;

// Text of a statement as the SQL Server reader stores it: line breaks made
// CR LF, every line right-trimmed, the whole text trimmed.
std::string TrimSqlText(std::string_view Text);
// While the text begins with "((" and ends with "))", its first and last
// characters are removed.
std::string StripDoubleParens(std::string_view Text);

// ---------------------------------------------------------------------------
// TResWordList: the words of a dialect with their token codes, sorted without
// regard to letter case (A-Z). The first entry of a word wins.
class TResWordList : public rtl::TObject {
 public:
  TResWordList() = default;
  TResWordList(const TResWordList&) = delete;
  TResWordList& operator=(const TResWordList&) = delete;
  const char* ClassName() const override { return "TResWordList"; }

  // Adds the word with its code; an equal word (ignoring case) already in
  // the list keeps its entry and this one is dropped.
  void AddWord(std::string_view Word, std::uint8_t Code);
  // The code of the word (any letter case); tkIdentifier when absent.
  std::uint8_t Lookup(std::string_view Word) const;
  // The word of the last entry, in sorted order, that carries the code;
  // "<???>" when none does.
  std::string FindName(std::uint8_t Code) const;
  int Count() const { return static_cast<int>(FEntries.size()); }
  // The entries in sorted order.
  const std::string& Words(int Index) const { return FEntries[Sorted()[static_cast<size_t>(Index)]].Word; }
  std::uint8_t Codes(int Index) const { return FEntries[Sorted()[static_cast<size_t>(Index)]].Code; }
  void Clear();

 private:
  struct Entry {
    std::string Word;   // as added
    std::string Upper;  // A-Z folded
    std::uint32_t Hash;
    std::uint8_t Code;
  };
  // Index of the entry of the upper-cased word with that hash, -1 when absent.
  int Find(std::string_view Upper, std::uint32_t Hash) const;
  void Place(std::int32_t Entry);
  void Rehash(std::size_t Slots);
  const std::vector<std::int32_t>& Sorted() const;

  std::vector<Entry> FEntries;         // in the order they were added
  std::vector<std::int32_t> FSlots;    // open addressing: entry index, -1 free
  mutable std::vector<std::int32_t> FOrder;  // entry indexes sorted without regard to case
  std::size_t FMaxLength = 0;
};

// The statement report: Sender, the statement text, its kind, object name,
// object kind, operation, parent object (the table of a trigger or column),
// and the statement the handler created for it (nil on entry; the handler
// hands back what it created, or leaves nil).
using TParserStatementEvent =
    std::function<void(TObject* Sender, const std::string& SQL, TStatType StatType, const std::string& ObjName,
                       TDbObject ObjType, TDbOperation Operation, const std::string& OwnName, TStatement*& Statement)>;

// A set of token kinds (bit n is kind n).
using TTokenSet = rtl::TByteSet;

// ---------------------------------------------------------------------------
// TCustomParser: scanner, tokenizer, keyword lookup, messages and the entry
// points of one dialect. Not a component; not copyable. Refers to (never
// owns) its extractor and the collection it fills.
class TCustomParser : public rtl::TObject {
 public:
  // Takes the collection of the extractor's structure when there is one.
  explicit TCustomParser(TCustomExtract* AExtract = nullptr);
  ~TCustomParser() override;
  TCustomParser(const TCustomParser&) = delete;
  TCustomParser& operator=(const TCustomParser&) = delete;
  const char* ClassName() const override { return "TCustomParser"; }

  TCustomExtract* Extract = nullptr;  // the owning extractor, not owned
  TObjs* Objs = nullptr;              // the collection being filled, not owned
  bool ShowProgress = true;
  std::string ScriptName;  // shown in messages
  TMsgManager Messages;
  TResWordList WordList;
  rtl::TByteSet IdentChars;  // characters that continue an identifier

  TErrorMessageEvent OnErrorMessage;
  TLogNextLineEvent OnLogNextLine;
  TLogNextLineEvent OnDebugMessage;
  TProgressUpdateEvent OnProgressUpdate;
  TParserStatementEvent OnStatement;

  // --- scanner state (1-based indexes into the source text) ---
  std::int32_t Position = 1;  // index of the character after the current one
  char CurChar = 0;           // the current character; 0 at the end
  std::int32_t Line = 1;
  std::int32_t Column = 1;  // one more than the 1-based column of CurChar
  std::int32_t TotalLines = 0;
  // --- the current token ---
  std::uint8_t TokenKind = tkEOF;
  std::int32_t TokenStart = 1;      // index of the token's first character
  std::int32_t StatementStart = 1;  // index where the current statement began
  std::string Ident;                // upper-cased for identifiers, as written for keywords
  std::string ValueText;            // a number's text, a literal's value without quotes
  std::int32_t IntValue = 0;        // an integer's value when it fits 32 bits, else 0
  std::int64_t Int64Value = 0;      // an integer's value (saturated beyond 64 bits)
  double FloatValue = 0;
  char QuoteChar = 0;  // the quote of a literal or quoted name; 0 otherwise

  TDatabaseType GetDatabaseType() const { return FDatabaseType; }
  // Display name of the current token's kind.
  std::string TokenCaption() const { return TokenName(TokenKind); }
  const std::string& GetTerminator() const { return FTerminator; }
  // An empty terminator switches terminator recognition off.
  void SetTerminator(const std::string& Value) { FTerminator = Value; }

  // --- virtual operations ---
  virtual void SetDatabaseType(TDatabaseType Value);
  virtual bool CheckTerminator();
  virtual void DoProgress();
  virtual void DoLog(const std::string& Text);
  virtual void DoError(const std::string& Text);
  virtual void DoDebugMessage(const std::string& Text);
  // Statement reports (TCustomSQLParser): the current statement, or an
  // explicit text. Return what the OnStatement handler handed back.
  virtual TStatement* EmitStatementText(const std::string& SQL, TStatType StatType, const std::string& ObjName,
                                        TDbObject ObjType, TDbOperation Operation, const std::string& OwnName);
  virtual TStatement* EmitStatement(TStatType StatType, const std::string& ObjName, TDbObject ObjType,
                                    TDbOperation Operation, const std::string& OwnName = std::string());
  virtual std::string TokenName(std::uint8_t Code) const;
  // Hands a built object to the extractor or the collection. Returns true
  // when it was filed (Obj is then empty). Otherwise the object is freed when
  // FreeWhenNotTaken (or when the extractor refused it), else left in Obj.
  virtual bool AddDbObject(std::unique_ptr<TDbObj>& Obj, bool FreeWhenNotTaken);
  // Records "Missing: ..." when the current token is not of the kind.
  virtual void Expect(std::uint8_t Kind);
  virtual void ExpectNext(std::uint8_t Kind);
  virtual void NextExpect(std::uint8_t Kind);
  // "(" precision ["," scale] ")" into the column; without "(" 9 and 0.
  virtual void ParseSize(TFldData& Column);
  virtual char NextChar();
  virtual char PeekChar() const;
  virtual char PeekChar2() const;
  virtual std::int32_t ScanNumber();
  virtual void ScanString();
  virtual void NextToken();
  virtual void ScanIdent();
  // A balanced parenthesised text as written, from the current character.
  virtual std::string ScanExpression();
  // Advances to the line break (CR LF or LF) that ends the current line.
  virtual void SkipLine();
  virtual void ScanToken();
  virtual void SkipWhitespace();
  virtual void AfterToken() {}
  virtual bool SkipBlanks();
  virtual void FillWordList();
  // True when the current token is an unquoted identifier equal to Word
  // (ignoring case). A keyword token never matches.
  virtual bool IsWord(std::string_view Word) const;
  virtual void ExpectWord(std::string_view Word);
  // Parse the lines (line breaks made CR LF) / the file into the collection
  // (null: statements are only reported). ParseFile throws the platform's
  // file error when the file cannot be read.
  virtual void ParseScript(rtl::TStringList* Lines, TObjs* Repository);
  virtual void ParseFile(const std::string& FileName, TObjs* Repository);
  virtual void Parse();
  virtual void Error(const std::string& Text);
  virtual std::string PositionText() const;
  virtual std::uint8_t LookupWord();
  virtual std::string TerminatorText() const { return ";"; }
  virtual std::string CommentText(const std::string& Text) const { return "/* " + Text + " */"; }
  virtual void AfterParse() {}
  // Parses the stored source of an object of the collection (its body, a
  // domain's check and default) to link what it uses; the dialect parsers
  // that read bodies override it.
  virtual void ParseBody(TDbObj* /*Obj*/) {}

  // --- non-virtual operations ---
  void Warning(const std::string& Text);
  // Sets the source (a UTF-8 byte-order mark at its start is skipped) and
  // makes its first character current.
  void SetSource(std::string Text);
  std::string CopySource(std::int32_t Index, std::int32_t Count) const;
  std::string_view SourceView(std::int32_t Index, std::int32_t Count) const;
  std::int32_t SourceLength() const { return static_cast<std::int32_t>(FSource.size()); }
  // True at the end of the source text.
  bool AtEnd() const { return Position > SourceLength() + 1; }

  // The domain pass a script extractor runs after its files when no error
  // was recorded, before AfterParse: ParseBody of every domain of the
  // collection, in list order (parsing a domain does not change the list).
  // Nothing without a collection.
  void ParseDomainBodies();

  // One dependency link, through the collection, at the current position.
  void AddDependency(TDbObj* Obj, TDbObj* Used, const std::string& ColumnName);
  // Resolves Name among the kinds and links Obj to what it finds.
  void LinkDepend(TDbObj* Obj, const std::string& Name, std::initializer_list<TDbObject> Kinds);

 protected:
  // True when some log sink would receive a DoLog line.
  bool LogWanted() const;
  // True when this parser (or the parser whose INPUT file it reads) has
  // recorded an error already.
  bool HasErrorsInChain() const;
  // Runs Parse over the current source, with the terminator reset to ";".
  void RunParse();
  // Makes the character at the 0-based index current, counting the lines passed.
  void AdvanceTo(std::size_t Index);
  // NextChar for the scanner's own loops, inline for a plain character.
  void Step() {
    const auto p = static_cast<std::size_t>(Position - 1);
    if (p < FSource.size()) {
      const char c = FSource[p];
      if (c != '\n' && c != 26) {
        CurChar = c;
        ++Position;
        ++Column;
        return;
      }
    }
    NextChar();
  }

  TDatabaseType FDatabaseType = dbAbstract;
  std::string FTerminator = ";";
  std::string FSource;
  TCustomParser* FParentParser = nullptr;  // the parser whose INPUT file this one reads
  bool FRescan = false;                    // ScanToken skipped an invalid character
};

// ---------------------------------------------------------------------------
// One SELECT scope: the saved scanner state for a second pass and the FROM
// sources with their aliases.
class TSelectContext : public rtl::TObject {
 public:
  const char* ClassName() const override { return "TSelectContext"; }

  std::int32_t Line = 0;
  std::int32_t Column = 0;
  std::int32_t Position = 0;
  char CurChar = 0;
  std::uint8_t TokenKind = 0;
  std::int32_t TokenStart = 0;
  std::string Ident;
  rtl::TStringList Sources;
  rtl::TStringList Aliases;  // parallel to Sources
  bool InUse = false;        // the FROM list is read: references resolve against it
};

// ---------------------------------------------------------------------------
// TCustomSQLParser: the SQL lexical rules ("--" and "/* */" comments, "||",
// the terminator token), statement reports, scopes and post-parse linking.
class TCustomSQLParser : public TCustomParser {
 public:
  explicit TCustomSQLParser(TCustomExtract* AExtract = nullptr);
  ~TCustomSQLParser() override;
  const char* ClassName() const override { return "TCustomSQLParser"; }

  TConnectionOptions ConnectionOptions;  // from CONNECT / CREATE DATABASE
  std::string LastComment;
  std::unique_ptr<TFldData> ScratchField;  // data types of locals and CAST targets
  std::vector<std::unique_ptr<TSelectContext>> Scopes;  // innermost last
  rtl::TStringList ExcludedNames;  // local names never linked as generators

  void ScanToken() override;
  bool SkipBlanks() override;
  void ParseScript(rtl::TStringList* Lines, TObjs* Repository) override;
  void AfterParse() override;

  // --- new virtual operations ---
  virtual bool ParseComment();
  // NextToken until the current kind is in the set (nothing when it is).
  virtual void SkipUntil(const TTokenSet& Kinds);
  // The source from the 1-based index to the start of the current token, trimmed.
  virtual std::string SourceFrom(std::int32_t Index) const;
  virtual void AddColumnDependency(TDbObj* Obj, const std::string& Qualifier, const std::string& ColumnName);
  virtual std::string NormalizeName(const std::string& Name) const { return Name; }
  virtual void ParseObject(TDbObj* /*Obj*/) {}

  // --- non-virtual operations ---
  // Owner "." Name; with UseDefault and no owner the server kind's default owner.
  std::string QualifyName(const std::string& Name, const std::string& Owner, bool UseDefault) const;
  void SaveScanState(TSelectContext& Scope) const;
  void RestoreScanState(const TSelectContext& Scope);
  // Pushes a new innermost scope (owned by Scopes) / pops and frees it.
  TSelectContext* PushScope();
  void PopScope();
  // ["+" | "-"] integer: its text with the sign; the values are negated for "-".
  std::string ReadSignedInteger();
  // Collects characters until the rest of the text begins with one of the
  // upper-case markers (CR LF "/" not when "*" follows); stops at the end.
  void ScanUntil(const std::vector<std::string>& Markers, std::string& Text);

 protected:
  // Kinds {end of text, terminator}.
  static const TTokenSet& EndKinds();
  // Post-parse linking of indexes, constraints, foreign-key targets, grants, users.
  void LinkAfterParse();
  // The table key of an index or constraint of the collection's kind.
  std::string TableKey(const TDbObj& Obj, const std::string& Table) const;
  std::string RefTableKey(const TDbObj& Ctr) const;
  // The collection's object of that kind (table, view, procedure, trigger,
  // domain, exception, external function, generator, index, package, role,
  // user) and key; null when absent or without a collection.
  TDbObj* FindByKind(std::uint8_t Kind, const std::string& Name) const;
  // The source, resolved through the scopes, of a qualifier; empty when none.
  std::string ResolveQualifier(const std::string& Qualifier) const;
  // The statement loop of a script: ParseOne reads one statement at the
  // current token; every statement moves the scanner on, whatever went wrong
  // in it.
  void ParseStatements(const std::function<void()>& ParseOne);
};

}  // namespace xds
