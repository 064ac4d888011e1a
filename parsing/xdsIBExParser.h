// InterBase/Firebird body parser: the parser of this dialect that every part
// of the system creates. Beside the script reading of TIbParser it reads the
// procedural language of routine, trigger and package bodies, view queries,
// the expressions of computed columns, expression indexes and check
// constraints, and the check and default of domains, only to find what each
// of them uses: every reference it recognises becomes a dependency link of
// the collection. It builds no expression tree and keeps nothing else of
// what it reads. Entry points, declarations and statements are in
// xdsIBExParser.cpp; queries, expressions and the built-in functions in
// xdsIBExParserExpr.cpp.
#pragma once

#include <string>
#include <vector>

#include "parsing/xdsIBParser.h"

namespace xds {

class TPrcData;

class TIbExParser : public TIbParser {
 public:
  explicit TIbExParser(TCustomExtract* AExtract = nullptr) : TIbParser(AExtract) {}
  const char* ClassName() const override { return "TIbExParser"; }

  // The object whose body or expression is being parsed (not owned); set by
  // ParseObject for its duration, null otherwise. Prefixes error messages.
  TDbObj* CurrentObject = nullptr;

  // Parses the stored source of one object of the collection and links what
  // it uses: the Body of a procedure or function, trigger, view, expression
  // index, computed column or check constraint, a package's header and body,
  // a domain's CHECK text and then its default. This is the entry of a
  // reader that fills the collection itself (the live reader after reading
  // every kind, a script extractor after a script): create the parser with
  // the reader as extractor (or attach the collection to Objs), give it the
  // collection's server options, call ParseBody per object, then AfterParse.
  // Stored texts are those the server keeps: a routine's text after AS, a
  // trigger's from AS on, a view's SELECT, a package's BEGIN ... END, an
  // expression in parentheses. Any other object records "Body parsing for
  // DB-Obj: (<class>) not implemented." (null: "Expression / body parsing not
  // implemented."). Never throws; errors are recorded with the object's name
  // in front (Error). The collection is not changed but for links: a local
  // sub-routine or package routine is read for its links, which the object
  // itself receives, and never becomes a routine of the collection. Leaves
  // "^" as terminator.
  void ParseBody(TDbObj* Obj) override;
  // Parses the definition from the current token on with the grammar of the
  // object's class (see ParseBody); links go to Obj.
  void ParseObject(TDbObj* Obj) override;
  // Called by the statement readers with the current token on the last token
  // before the body: AS of a routine, trigger, view or package, CHECK of a
  // check constraint, COMPUTED or BY of an expression index, the "(" itself
  // of a computed column. Start is the 1-based index where the stored text
  // begins, -1 for the character after the current token (a package always
  // starts at the token after it). The body is parsed with ";" read as a
  // plain token (the terminator switched to "^" for the time when it is
  // ";"); a body that ends at a ";" of the script ends where the script
  // reader would end it, so a broken body never swallows the statements
  // after it. Afterwards the current token is the statement's terminator (or
  // what follows the expression), and the text from Start to it is stored:
  // into the package's PackageHeader unless the statement reads PACKAGE
  // BODY, else into the object's Body.
  void CaptureBodyText(TDbObj* Obj, std::int32_t Start) override;
  // A parenthesised DEFAULT is parsed as an expression (its links go to the
  // object being parsed, else to Column) and returned with its parentheses;
  // so is any default of a parameter or local variable read inside a body.
  // Other defaults: TIbParser.
  void ParseDefaultValue(TFldData& Column, std::string& Text) override;
  // As the SQL base; a computed column of a table that is still being read
  // (CREATE TABLE) resolves its own table through the column's owner.
  void AddColumnDependency(TDbObj* Obj, const std::string& Qualifier, const std::string& ColumnName) override;
  // Records an error; while an object is parsed the text gets its kind and
  // name in front ("Procedure P: ", "Field T/C: " ...), and with no script
  // name the message carries the object.
  void Error(const std::string& Text) override;

  // The grammar rules that other rules call by name; each records the links
  // of Obj and reads from the current token.
  void ParseDeclarations(TDbObj* Obj);
  // BEGIN ... END; a package body's block holds routines.
  void ParsePsqlBlock(TDbObj* Obj, bool Package = false);
  void ParsePsqlStatement(TDbObj* Obj);
  // [WITH ...] SELECT ...
  void ParseQuery(TDbObj* Obj);
  // The rest of a SELECT, the current token after the word SELECT.
  void ParseSelect(TDbObj* Obj);
  void ParseExpression(TDbObj* Obj);
  // An identifier in an expression: a built-in function of the server
  // version, a context variable, a call or a column reference.
  void ParseBuiltinFunction(TDbObj* Obj);

 protected:
  // ---- declarations and statements (xdsIBExParser.cpp) ----
  // DECLARE PROCEDURE / FUNCTION, and a routine of a package: its header,
  // then, unless it is a declaration, its body. The routine's links go to
  // Obj; the routine itself is not kept.
  void ParseLocalRoutine(TDbObj* Obj);
  // "(" name type ... ")" of a local routine into Routine.
  void ParseLocalParams(TDbObj* Obj, TPrcData& Routine, bool Output);
  // A data type into a fresh ScratchField; a domain or TYPE OF COLUMN it
  // names is linked.
  void ParseLocalType(TDbObj* Obj);
  void LinkTypeSource(TDbObj* Obj, const TFldData& Field);
  void ParseAssignment(TDbObj* Obj, const std::string& Name);
  void ParseExecute(TDbObj* Obj);
  void ParseExecuteStatement(TDbObj* Obj);
  void ParseFor(TDbObj* Obj);
  void ParseWhen(TDbObj* Obj);
  void ParseInsert(TDbObj* Obj);
  void ParseUpdate(TDbObj* Obj);
  void ParseDelete(TDbObj* Obj);
  void ParseMerge(TDbObj* Obj);
  void ParseSetStatement(TDbObj* Obj);
  // "(" list ")" or a list without parentheses (EXECUTE PROCEDURE).
  void ParseArguments(TDbObj* Obj);
  // A list of UPDATE or MERGE assignments, each column linked to Table.
  void ParseSetList(TDbObj* Obj, TDbObj* Table);
  // WHERE [CURRENT OF c | expr] [PLAN] [ORDER BY] [ROWS] [RETURNING ...].
  void ParseDmlTail(TDbObj* Obj);
  void ParseReturning(TDbObj* Obj);
  // DO (keyword or word) and a statement.
  void ParseDo(TDbObj* Obj);

  // ---- queries and expressions (xdsIBExParserExpr.cpp) ----
  // One SELECT of a UNION, from after its word SELECT; true when UNION
  // follows (its scope is closed then).
  bool ParseSelectMember(TDbObj* Obj);
  void ParseExpressionList(TDbObj* Obj);
  // "(" list ")".
  void ParseParenthesisedList(TDbObj* Obj);
  // [ORDER BY list].
  void ParseOrderBy(TDbObj* Obj);
  void ParseIntoList(TDbObj* Obj);
  void ParseFromList(TDbObj* Obj);
  void ParseFromItem(TDbObj* Obj);
  void ParseJoins(TDbObj* Obj);
  void ParsePlan(TDbObj* Obj);
  void ParsePlanExpression(TDbObj* Obj);
  void ParseRows(TDbObj* Obj);
  void ParseWindow(TDbObj* Obj);
  void ParseComparison(TDbObj* Obj);
  void ParsePredicateTail(TDbObj* Obj);
  void ParseOperand(TDbObj* Obj);
  void ParseSum(TDbObj* Obj);
  void ParseTerm(TDbObj* Obj);
  void ParseFactor(TDbObj* Obj);
  // name "." ... , name "[" ... , name "(" ... after the name was read.
  void ParseColumnReference(TDbObj* Obj, const std::string& Name);
  // "(" [list] ")" of a call; the current token is "(".
  void ParseCallArguments(TDbObj* Obj);
  void ParseSubscripts(TDbObj* Obj);
  void ParseExtract(TDbObj* Obj);
  // GEN_ID ( generator [, step] ).
  void ParseGenId(TDbObj* Obj);
  // "(" query ")" or "(" list ")" after ALL, ANY, EXISTS, IN, SINGULAR, SOME.
  void ParseParenthesisedQueryOrList(TDbObj* Obj);
  // Links NEW.column / OLD.column of a trigger or check constraint.
  void LinkContextColumn(TDbObj* Obj, const std::string& Column);
  // Links a call of name: an external function (and for a computed column
  // the column's table to it), else a stored function of the collection.
  void LinkCall(TDbObj* Obj, const std::string& Name);
  // Links the package of a qualified routine name (package.routine).
  void LinkPackage(TDbObj* Obj, const std::string& Package);

  // The character after the blanks that follow the current token.
  char NextCharAfterBlanks() const;
  // A version in [From, To] of the enumeration order.
  bool VersionFrom(TIBSQLServerVersionType From, TIBSQLServerVersionType To = st_InterBase_2020) const {
    return Version() >= From && Version() <= To;
  }
  bool IsTriggerBody(const TDbObj* Obj) const;
  bool IsCheckConstraint(const TDbObj* Obj) const;
  // A routine declared inside the body being parsed (never linked by name).
  bool IsLocalRoutine(const std::string& Name) const;
  // The table or view a trigger is for.
  TDbObj* TriggerTable(const TDbObj* Obj) const;
  // The collection's table or view of that name.
  TDbObj* TableOrView(const std::string& Name) const;
  // A name at the current token: an identifier, or a keyword spelled as a
  // word; the scanner moves past it. Empty (and an error) otherwise.
  std::string ReadBodyName();
  // True at the end of a block or of the text being parsed.
  bool AtBlockEnd() const { return TokenKind == tkEOF || TokenKind == tkTerminator || TokenIs(ibEND); }

  // Nesting guard of the recursive rules: a body nested deeper than the
  // limit records one error and is skipped token by token.
  class TDepthGuard {
   public:
    explicit TDepthGuard(TIbExParser& P) : FP(P) { ++FP.FDepth; }
    ~TDepthGuard() { --FP.FDepth; }
    TDepthGuard(const TDepthGuard&) = delete;
    TDepthGuard& operator=(const TDepthGuard&) = delete;
    // True (and the current token skipped) when the nesting is too deep.
    bool TooDeep();

   private:
    TIbExParser& FP;
  };
  static constexpr int MaxDepth = 200;

  int FDepth = 0;
  bool FDepthReported = false;
  bool FQuiet = false;         // errors are not recorded (the look-ahead of a capture)
  bool FInDeclaration = false;  // defaults of parameters and locals are expressions
  int FSelectFirstPasses = 0;   // SELECTs in their first pass around the current one
  std::vector<std::string> FLocalRoutines;
};

}  // namespace xds
