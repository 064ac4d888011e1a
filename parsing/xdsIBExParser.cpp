// The body parser's entry points (ParseBody, ParseObject, the capture of a
// body while a script is read, parenthesised defaults, the prefixed error),
// the declarations of a body, its blocks and its statements. Queries and
// expressions: xdsIBExParserExpr.cpp.
#include "parsing/xdsIBExParser.h"

#include <algorithm>

#include "platform/rtl/Text.h"
#include "schema/xdsCompObj.h"

namespace xds {

// ---- Helpers -----------------------------------------------------------------

bool TIbExParser::TDepthGuard::TooDeep() {
  // The caller returns without parsing when this is true, so one token is consumed below to keep
  // the loops above it moving. End of text and the terminator stay current, because those loops
  // need to see them in order to stop. The message is given once, until ParseObject clears the
  // flag for the next body.
  if (FP.FDepth <= MaxDepth) return false;
  if (!FP.FDepthReported) {
    FP.FDepthReported = true;
    FP.Error("Body nested too deeply.");
  }
  if (FP.TokenKind != tkEOF && FP.TokenKind != tkTerminator) FP.NextToken();
  return true;
}

bool TIbExParser::IsTriggerBody(const TDbObj* Obj) const { return dynamic_cast<const TTrgData*>(Obj) != nullptr; }

bool TIbExParser::IsCheckConstraint(const TDbObj* Obj) const {
  const auto* c = dynamic_cast<const TCtrData*>(Obj);
  return c != nullptr && c->ConstraintType == ctCheck;
}

bool TIbExParser::IsLocalRoutine(const std::string& Name) const {
  for (const std::string& n : FLocalRoutines)
    if (n == Name) return true;
  return false;
}

TDbObj* TIbExParser::TableOrView(const std::string& Name) const {
  // A table is preferred to a view of the same name. Without a collection or a name there is
  // nothing to look up and the result is null.
  if (Objs == nullptr || Name.empty()) return nullptr;
  if (TDbObj* t = Objs->FindTable(Name)) return t;
  return Objs->FindView(Name);
}

TDbObj* TIbExParser::TriggerTable(const TDbObj* Obj) const {
  const auto* t = dynamic_cast<const TTrgData*>(Obj);
  if (t == nullptr || Objs == nullptr) return nullptr;
  // The table object already linked to the trigger is used first; the lookup by name serves a
  // trigger that holds only its table's name.
  return t->TableObj != nullptr ? t->TableObj : TableOrView(t->TableName);
}

std::string TIbExParser::ReadBodyName() { return ReadName(); }

char TIbExParser::NextCharAfterBlanks() const {
  // Looks ahead without moving the scanner. p counts from 1 and src from 0, so with Position at 5
  // the first character examined is src[3]. Spaces, tabs and line breaks are passed over, and
  // running out of source gives a zero character.
  std::int32_t p = Position - 1;  // the current character
  const std::string_view src = SourceView(1, SourceLength());
  while (p >= 1 && p <= SourceLength()) {
    const char c = src[static_cast<std::size_t>(p - 1)];
    if (c != ' ' && c != '\t' && c != '\r' && c != '\n') return c;
    ++p;
  }
  return '\0';
}

// ---- Errors --------------------------------------------------------------------

void TIbExParser::Error(const std::string& Text) {
  // CaptureBodyText sets FQuiet for its trial scan. The same text is parsed again afterwards, so
  // messages from the trial would otherwise appear twice.
  if (FQuiet) return;
  // With no body being parsed there is no object to name, and the base parser reports the text in
  // its own way.
  if (CurrentObject == nullptr) {
    TIbParser::Error(Text);
    return;
  }
  TDbObj* o = CurrentObject;
  std::string prefix;
  if (dynamic_cast<TPrcData*>(o) != nullptr)
    prefix = "Procedure ";
  else if (dynamic_cast<TTrgData*>(o) != nullptr)
    prefix = "Trigger ";
  else if (dynamic_cast<TViwData*>(o) != nullptr)
    prefix = "View ";
  else if (dynamic_cast<TIdxData*>(o) != nullptr)
    prefix = "Index ";
  else if (IsCheckConstraint(o))
    prefix = "Check-constraint ";
  // This replaces the prefix instead of adding to it: column C of table T with a body gives "Field
  // T/C: ", while a column without one gives just "C: ".
  if (auto* f = dynamic_cast<TFldData*>(o); f != nullptr && !f->Body.empty())
    prefix = "Field " + f->TableName + "/" + o->GetObjName() + ": ";
  else
    prefix += o->GetObjName() + ": ";
  // DoError is called only while the chain holds no error, but the message is filed in Messages
  // each time, under the script's name when there is one and otherwise against the object.
  if (!HasErrorsInChain()) DoError(prefix + Text + PositionText());
  if (!ScriptName.empty())
    Messages.AddSourceMessage(prefix + Text, ScriptName, Column - 1, Line, mkError);
  else
    Messages.AddObjectMessage(prefix + Text, o, Column - 1, Line, mkError);
}

// ---- Entry points ----------------------------------------------------------------

void TIbExParser::ParseBody(TDbObj* Obj) {
  if (Obj == nullptr) {
    Error("Expression / body parsing not implemented.");
    return;
  }
  auto parse = [&](const std::string& Text) {
    // Text made up only of blanks and control characters is passed over, so an object with an
    // empty body gives no error.
    if (std::all_of(Text.begin(), Text.end(), [](char c) { return static_cast<unsigned char>(c) <= ' '; })) return;
    // The terminator is set before the source is read, so that a ";" inside the body arrives as
    // tkSemicolon between statements and does not end the whole text.
    SetTerminator("^");
    SetSource(Text);
    NextToken();
    ParseObject(Obj);
  };
  const bool check = IsCheckConstraint(Obj);
  if (auto* d = dynamic_cast<TDmnData*>(Obj)) {
    // A domain carries two separate texts, its check and its default. Each goes through
    // ParseObject on its own, as the header and body of a package do below, so names collected
    // from one do not reach the other.
    if (d->TypeField) {
      parse(d->TypeField->CheckText);
      parse(d->TypeField->GetDefaultText());
    }
  } else if (auto* p = dynamic_cast<TPkgData*>(Obj)) {
    parse(p->PackageHeader);
    parse(p->Body);
  } else if (check || dynamic_cast<TPrcData*>(Obj) || dynamic_cast<TTrgData*>(Obj) || dynamic_cast<TViwData*>(Obj) ||
             dynamic_cast<TIdxData*>(Obj) || dynamic_cast<TFldData*>(Obj)) {
    parse(Obj->Body);
  } else {
    Error(std::string("Body parsing for DB-Obj: (") + Obj->ClassName() + ") not implemented.");
  }
  SetTerminator("^");
}

void TIbExParser::ParseObject(TDbObj* Obj) {
  if (Obj == nullptr) return;
  // The caller must already have read the first token of the text. Names, local routines and the
  // depth flag belong to one body, so they are reset before parsing starts; the names and routines
  // are cleared again at the end.
  ExcludedNames.Clear();
  FLocalRoutines.clear();
  CurrentObject = Obj;
  FDepthReported = false;  // each body too deep says so
  const std::size_t scopes = Scopes.size();
  if (dynamic_cast<TTrgData*>(Obj) != nullptr) {
    if (TokenKind == ibAS) NextToken();
    ParseDeclarations(Obj);
    ParsePsqlBlock(Obj);
  } else if (auto* p = dynamic_cast<TPrcData*>(Obj)) {
    // Its parameters are local names too, never generators.
    for (const rtl::TStringList* l : {&p->InParams, &p->OutParams})
      for (int i = 0; i < l->Count(); ++i) ExcludedNames.Add((*l)[i]);
    if (TokenKind == ibAS) NextToken();
    ParseDeclarations(Obj);
    ParsePsqlBlock(Obj);
  } else if (dynamic_cast<TPkgData*>(Obj) != nullptr) {
    if (TokenKind == ibAS) NextToken();
    // A package holds only routines at its outer level, so the block is read in package mode, with
    // no declarations in front of it.
    ParsePsqlBlock(Obj, true);
  } else if (dynamic_cast<TViwData*>(Obj) != nullptr) {
    ParseQuery(Obj);
  } else if (dynamic_cast<TFldData*>(Obj) != nullptr || dynamic_cast<TIdxData*>(Obj) != nullptr ||
             dynamic_cast<TCtrData*>(Obj) != nullptr) {
    std::string table;
    if (auto* f = dynamic_cast<TFldData*>(Obj))
      table = f->TableName;
    else if (auto* x = dynamic_cast<TIdxData*>(Obj))
      table = x->TableName;
    else
      table = static_cast<TCtrData*>(Obj)->TableName;
    // The expression stands outside any query, so its own table is entered as a source without an
    // alias to give column names something to refer to. A domain has no table and therefore gets
    // no scope below.
    TSelectContext* scope = PushScope();
    scope->Sources.Add(table);
    scope->Aliases.Add(std::string());
    scope->InUse = true;
    ExpectNext(tkOpenParen);
    ParseExpression(Obj);
    ExpectNext(tkCloseParen);
  } else if (dynamic_cast<TDmnData*>(Obj) != nullptr) {
    ParseExpression(Obj);
  }
  // Drops the scope pushed above and any that a query left behind. Once CurrentObject is null,
  // Error goes back to the base parser's form without an object prefix.
  Scopes.resize(scopes);
  CurrentObject = nullptr;
  ExcludedNames.Clear();
  FLocalRoutines.clear();
}

namespace {

// True when the statement text before the captured body reads
// PACKAGE BODY (a package body, not its header).
bool ReadsPackageBody(std::string_view Head) {
  // The text is cut into upper-cased words and the first PACKAGE decides: "create package body P"
  // gives true, "create package P" compares P with BODY and gives false. A PACKAGE with no word
  // after it also gives false.
  std::vector<std::string> words;
  std::string w;
  for (char c : Head) {
    const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
                        c == '$';
    if (letter) {
      w += rtl::UpCase(c);
    } else if (!w.empty()) {
      words.push_back(std::move(w));
      // A moved-from string has an unspecified value, so it is cleared before the next word is
      // collected in it.
      w.clear();
    }
  }
  if (!w.empty()) words.push_back(std::move(w));
  for (std::size_t i = 0; i + 1 < words.size(); ++i)
    if (words[i] == "PACKAGE") return words[i + 1] == "BODY";
  return false;
}

}  // namespace

void TIbExParser::CaptureBodyText(TDbObj* Obj, std::int32_t Start) {
  if (Obj == nullptr) return;
  // A negative Start means that the body text begins right after the current token. For a package
  // this is replaced below by the start of the first body token.
  std::int32_t start = Start >= 0 ? Start : Position - 1;
  const bool column = dynamic_cast<TFldData*>(Obj) != nullptr;
  auto* package = dynamic_cast<TPkgData*>(Obj);
  const bool parenthesised =
      column || dynamic_cast<TIdxData*>(Obj) != nullptr || dynamic_cast<TCtrData*>(Obj) != nullptr;
  const std::string saved = GetTerminator();
  // With ";" as terminator, the statement ends where the script reader ends
  // it: found first, without messages, and the parse is held to it.
  TSelectContext before, end;
  const std::uint8_t beforeWord = FWordCode;
  const int errors = ErrorCount();
  const bool bounded = saved == ";" && !parenthesised;
  if (bounded) {
    // The trial scan must leave no trace: the progress flag, the quiet flag, the scan state and
    // the word code are all put back, so the real parse begins at the same token. Only the end
    // position is kept.
    SaveScanState(before);
    const bool progress = ShowProgress;
    ShowProgress = false;
    FQuiet = true;
    NextToken();
    if (dynamic_cast<TViwData*>(Obj) != nullptr)
      SkipUntil(EndKinds());
    else
      SkipBody();
    SaveScanState(end);
    FQuiet = false;
    ShowProgress = progress;
    RestoreScanState(before);
    FWordCode = beforeWord;
  }
  // For a column the opening parenthesis is already the current token, and ParseObject expects to
  // find it there; for the other kinds the current token still precedes the body.
  if (!column) NextToken();
  if (package != nullptr) start = TokenStart;
  // While ";" is the terminator it would end the statement at the first inner semicolon. Under "^"
  // it reads as tkSemicolon, which the block and statement methods consume. Any other terminator
  // is left as it is.
  if (saved == ";") SetTerminator("^");
  ParseObject(Obj);
  SetTerminator(saved);
  if (bounded && TokenStart != end.TokenStart) {
    // The body did not end where the statement does: the rest of the
    // statement is left to its reader, with an error unless it has one.
    if (ErrorCount() == errors) Expect(tkTerminator);
    RestoreScanState(end);
  }
  // The closing ";" may have been read while "^" was in force and so carry the wrong kind. It is
  // turned back into the terminator for the statement reader that called this method.
  if (TokenKind == tkSemicolon && saved == ";") TokenKind = tkTerminator;
  const std::string text = SourceFrom(start);
  // The words between the start of the statement and the start of the body tell a package header
  // from a package body; both arrive here with the same object type.
  if (package != nullptr && !ReadsPackageBody(SourceView(StatementStart, start - StatementStart)))
    package->PackageHeader = text;
  else
    Obj->SetBody(text);
}

void TIbExParser::ParseDefaultValue(TFldData& Column, std::string& Text) {
  // Outside a body there is no current object, so whatever the default expression refers to is
  // recorded against the column itself.
  TDbObj* obj = CurrentObject != nullptr ? CurrentObject : &Column;
  if (TokenKind == tkOpenParen) {
    const std::int32_t start = TokenStart;
    NextToken();
    ParseExpression(obj);
    // The copy is made while the closing parenthesis is current, and it includes both parentheses:
    // with "(1+2)" starting at 10, Position - 1 is 15 and five characters are taken. Reading on
    // first would move Position past that point.
    Text = CopySource(start, Position - 1 - start);
    ExpectNext(tkCloseParen);
    return;
  }
  // A variable or parameter of a body can take a whole expression as its default, so the base
  // parser's narrower reading is used only outside declarations.
  if (FInDeclaration) {
    const std::int32_t start = TokenStart;
    ParseExpression(obj);
    Text = SourceFrom(start);
    return;
  }
  TIbParser::ParseDefaultValue(Column, Text);
}

// ---- Declarations and local routines -----------------------------------------

void TIbExParser::LinkTypeSource(TDbObj* Obj, const TFldData& Field) {
  // Only a type that refers to something else is linked. A type taken from a table column records
  // that table and column, and this form has priority over a domain name.
  if (Objs == nullptr || Field.DataType != dtDomainType) return;
  if (!Field.TypeOfTable.empty())
    AddDependency(Obj, TableOrView(Field.TypeOfTable), Field.TypeOfColumn);
  else if (!Field.DomainName.empty())
    LinkDepend(Obj, Field.DomainName, {dboDomain});
}

void TIbExParser::ParseLocalType(TDbObj* Obj) {
  // The field only receives the parsed type so that its source can be linked; the next local type
  // replaces it. FInDeclaration is saved and restored, not simply cleared, so a call made while it
  // is already set leaves it set.
  ScratchField = std::make_unique<TFldData>(Objs);
  const bool was = FInDeclaration;
  FInDeclaration = true;
  ParseDataType(*ScratchField, nullptr, vkValue);
  FInDeclaration = was;
  LinkTypeSource(Obj, *ScratchField);
}

void TIbExParser::ParseDeclarations(TDbObj* Obj) {
  while (TokenIs(ibDECLARE)) {
    NextToken();
    // Before Firebird 3.0 there are no local routines, so there the word falls through to the
    // reading of a variable.
    if ((TokenKind == ibFUNCTION || TokenKind == ibPROCEDURE) && VersionFrom(st_Firebird_30)) {
      ParseLocalRoutine(Obj);
      continue;
    }
    if (TokenIs(ibVARIABLE)) NextToken();
    const std::string name = ReadBodyName();
    // Local names are excluded so that a later use of them in the body is not taken for a
    // generator.
    if (!name.empty()) ExcludedNames.Add(name);
    if (IsWord("SCROLL")) {
      NextToken();
    } else if (TokenKind == ibNO && PeekWord("SCROLL")) {
      NextToken();
      NextToken();
    }
    if (TokenIs(ibCURSOR)) {
      // NextExpect moves on and then checks, so the token goes from CURSOR to FOR to the
      // parenthesis, and the NextToken that follows enters the query.
      NextExpect(ibFOR);
      NextExpect(tkOpenParen);
      NextToken();
      ParseQuery(Obj);
      ExpectNext(tkCloseParen);
    } else if (!AtBlockEnd() && TokenKind != tkSemicolon && !TokenIs(ibBEGIN)) {
      ParseLocalType(Obj);
      if (TokenKind == tkEqual || TokenKind == ibDEFAULT) {
        NextToken();
        ParseExpression(Obj);
      }
    }
    if (TokenKind == tkSemicolon) NextToken();
  }
}

void TIbExParser::ParseLocalParams(TDbObj* Obj, TPrcData& Routine, bool Output) {
  ExpectNext(tkOpenParen);
  while (TokenKind != tkCloseParen && !AtBlockEnd()) {
    // The position is remembered to guarantee progress. After a parameter, a comma continues the
    // list; if nothing at all was consumed, one token is skipped so the loop cannot hang;
    // otherwise the list ends and a missing parenthesis is reported after it.
    const std::int32_t before = TokenStart;
    auto f = std::make_unique<TFldData>(Objs);
    f->SetObjName(ReadBodyName());
    f->SetObjType(dboParam);
    ExcludedNames.Add(f->GetObjName());
    // Ownership of the parameter passes to Routine. The returned pointer only borrows it so that
    // the type can be filled in.
    TFldData* param = Routine.AddParam(std::move(f), Output);
    const bool was = FInDeclaration;
    FInDeclaration = true;
    ParseDataType(*param, nullptr, vkValue);
    FInDeclaration = was;
    LinkTypeSource(Obj, *param);
    if (TokenKind == tkComma)
      NextToken();
    else if (TokenStart == before)
      NextToken();
    else
      break;
  }
  ExpectNext(tkCloseParen);
}

void TIbExParser::ParseLocalRoutine(TDbObj* Obj) {
  const bool function = TokenKind == ibFUNCTION;
  NextToken();
  // Read into an object of its own, never filed: the collection keeps its
  // top-level routines, and a local routine's links belong to Obj.
  TPrcData routine(Objs);
  routine.IsFunction = function;
  routine.SetObjName(ReadBodyName());
  // The name is entered before the parameters and body are read, so a routine that calls itself,
  // or one declared ahead of its body, is recognised as local and not linked to a stored routine
  // of the same name.
  if (!routine.GetObjName().empty()) FLocalRoutines.push_back(routine.GetObjName());
  if (TokenKind == tkOpenParen) ParseLocalParams(Obj, routine, false);
  if (TokenKind == ibRETURNS) {
    NextToken();
    // A function returns a single type without a name, kept as an output parameter, whereas a
    // procedure returns a parenthesised list of named ones.
    if (function) {
      auto f = std::make_unique<TFldData>(Objs);
      f->SetObjType(dboParam);
      TFldData* result = routine.AddParam(std::move(f), true);
      ParseDataType(*result, nullptr, vkValue);
      LinkTypeSource(Obj, *result);
      if (IsWord("DETERMINISTIC")) NextToken();
    } else {
      ParseLocalParams(Obj, routine, true);
    }
  }
  if (TokenKind == tkSemicolon) {  // a declaration only
    NextToken();
    return;
  }
  if (TokenKind == ibEXTERNAL) {  // EXTERNAL NAME '...' ENGINE ...
    while (TokenKind != tkSemicolon && !AtBlockEnd()) NextToken();
    if (TokenKind == tkSemicolon) NextToken();
    return;
  }
  ExpectNext(ibAS);
  // A local routine can have declarations of its own, so this comes back through ParseDeclarations
  // before its block is read.
  ParseDeclarations(Obj);
  ParsePsqlBlock(Obj);
  if (TokenKind == tkSemicolon) NextToken();
}

// ---- Blocks and statements -----------------------------------------------------

void TIbExParser::ParsePsqlBlock(TDbObj* Obj, bool Package) {
  // The guard covers this block for as long as the method runs, and ParsePsqlStatement holds
  // another, so nested blocks count towards the limit at both levels.
  TDepthGuard guard(*this);
  if (guard.TooDeep()) return;
  ExpectNext(ibBEGIN);
  if (Package) {
    while (TokenKind == ibFUNCTION || TokenKind == ibPROCEDURE) ParseLocalRoutine(Obj);
  } else {
    while (!AtBlockEnd()) {
      const std::int32_t before = TokenStart;
      ParsePsqlStatement(Obj);
      // A statement that consumed nothing is stepped over, or the loop would meet the same token
      // for ever. At the block's end the token is kept for the END check below.
      if (TokenStart == before && !AtBlockEnd()) NextToken();
    }
  }
  ExpectNext(ibEND);
}

void TIbExParser::ParseDo(TDbObj* Obj) {
  if (TokenIs(ibDO))
    NextToken();
  else
    Expect(ibDO);
  // Expect reports a missing DO without moving, so the statement after it is still parsed and its
  // references are still recorded.
  ParsePsqlStatement(Obj);
}

void TIbExParser::ParsePsqlStatement(TDbObj* Obj) {
  TDepthGuard guard(*this);
  if (guard.TooDeep()) return;
  if (TokenIs(ibBEGIN)) {
    ParsePsqlBlock(Obj);
  } else if (TokenIs(ibEXCEPTION)) {
    NextToken();
    if (TokenKind == tkIdentifier) {
      LinkDepend(Obj, Ident, {dboException});
      NextToken();
    }
    // The exception's name and its message are both optional: a bare EXCEPTION followed by ";"
    // links nothing and parses no expression.
    if (TokenKind != tkSemicolon && !AtBlockEnd()) ParseExpression(Obj);
  } else if (TokenIs(ibIF)) {
    NextToken();
    ExpectNext(tkOpenParen);
    ParseExpression(Obj);
    ExpectNext(tkCloseParen);
    ExpectNext(ibTHEN);
    ParsePsqlStatement(Obj);
    // The statement after THEN has already consumed its own semicolon, so in "IF (A = 1) THEN B =
    // 2; ELSE B = 3;" the token here is ELSE.
    if (TokenKind == ibELSE) {
      NextToken();
      ParsePsqlStatement(Obj);
    }
  } else if (TokenKind == ibALTER) {
    NextToken();
    if (IsWord("SEQUENCE")) {
      NextToken();
      LinkDepend(Obj, ReadBodyName(), {dboGenerator});
      ExpectWord("RESTART");
      NextToken();
      if (TokenKind == ibWITH) {
        NextToken();
        ParseExpression(Obj);
      }
    } else if (IsWord("SESSION") && Version() == st_Firebird_40) {
      NextToken();
      ExpectWord("RESET");
      NextToken();
    } else {
      Error("Unknown ALTER-statement");
      NextToken();
    }
  } else if (TokenKind == ibDELETE) {
    ParseDelete(Obj);
  } else if (TokenKind == ibEXECUTE) {
    ParseExecute(Obj);
  } else if (TokenKind == ibFOR) {
    ParseFor(Obj);
  } else if (TokenKind == ibINSERT) {
    ParseInsert(Obj);
  } else if (TokenKind == ibMERGE) {
    ParseMerge(Obj);
  } else if (TokenKind == ibPOST_EVENT) {
    NextToken();
    ParseExpression(Obj);
  } else if (TokenKind == ibSELECT || TokenKind == ibWITH) {
    ParseQuery(Obj);
    if (TokenKind == ibINTO) {
      NextToken();
      ParseIntoList(Obj);
    }
  } else if (TokenKind == ibSET) {
    ParseSetStatement(Obj);
  } else if (TokenKind == ibUPDATE) {
    ParseUpdate(Obj);
  } else if (TokenKind == ibWHEN) {
    ParseWhen(Obj);
  } else if (TokenKind == ibWHILE) {
    NextToken();
    ExpectNext(tkOpenParen);
    ParseExpression(Obj);
    ExpectNext(tkCloseParen);
    ParseDo(Obj);
  } else if (TokenIs(ibEXIT) || TokenIs(ibSUSPEND) || IsWord("BREAK") || IsWord("LEAVE") || IsWord("CONTINUE")) {
    NextToken();
    if (TokenKind == tkIdentifier) NextToken();  // a label
  } else if (TokenKind == ibIN) {
    NextToken();
    if (IsWord("AUTONOMOUS"))
      NextToken();
    else
      Error("AUTONOMOUS expected, but " + rtl::UpperCase(Ident) + " found.");
    if (IsWord("TRANSACTION"))
      NextToken();
    else
      Error("TRANSACTION expected, but " + rtl::UpperCase(Ident) + " found.");
    ParseDo(Obj);
  } else if (IsWord("RETURN")) {
    NextToken();
    ParseExpression(Obj);
  } else if (TokenIs(ibOPEN) || TokenIs(ibCLOSE)) {
    NextToken();
    ReadBodyName();
  } else if (TokenIs(ibFETCH)) {
    NextToken();
    // The word after the direction decides whether it is one. In "FETCH NEXT FROM C" NEXT is
    // skipped, but in "FETCH NEXT INTO X" it is the cursor's name; ABSOLUTE and RELATIVE are
    // likewise names when INTO follows.
    if ((IsWord("NEXT") || IsWord("PRIOR") || IsWord("FIRST") || IsWord("LAST")) && PeekWord("FROM")) {
      NextToken();
    } else if ((IsWord("ABSOLUTE") || IsWord("RELATIVE")) && !PeekWord("INTO")) {
      NextToken();
      ParseExpression(Obj);
    }
    if (TokenKind == ibFROM) NextToken();
    ReadBodyName();
    ExpectNext(ibINTO);
    ParseIntoList(Obj);
  } else if (TokenKind == ibDECLARE) {
    // Declarations belong before the block; read them all the same.
    ParseDeclarations(Obj);
    return;
  } else {
    if (TokenKind == tkColon) NextToken();
    const bool identifier = TokenKind == tkIdentifier;
    // Ident changes with the next token, so the name is copied first. The token after it then
    // separates a label, a call and an assignment.
    const std::string name = Ident;
    NextToken();
    if (TokenKind == tkColon) {  // a label
      NextToken();
      if (!AtBlockEnd()) ParsePsqlStatement(Obj);
      // The labelled statement has consumed its own semicolon, so the shared check at the end is
      // bypassed.
      return;
    }
    if (TokenKind == tkOpenParen && identifier) {
      // A local routine hides a stored function of the same name, so only a name that is not local
      // is linked.
      if (!IsLocalRoutine(name)) LinkDepend(Obj, name, {dboFunction});
      ParseCallArguments(Obj);
    } else {
      ParseAssignment(Obj, name);
    }
  }
  if (TokenKind == tkSemicolon) NextToken();
}

void TIbExParser::ParseAssignment(TDbObj* Obj, const std::string& Name) {
  // On entry the name has been consumed and the token after it is current. NEW and OLD stand for
  // the row of the trigger's table, so the column is linked to that table, and outside a trigger
  // they are an error. The "*" form names no single column and adds no link.
  if (TokenKind == tkPoint && (Name == "NEW" || Name == "OLD")) {
    NextToken();
    std::string column;
    if (TokenKind == tkAsterisk && Version() == st_Firebird_40) {
      column = "*";
    } else {
      Expect(tkIdentifier);
      if (TokenKind == tkIdentifier) column = Ident;
    }
    if (!IsTriggerBody(Obj))
      Error("NEW./OLD. context variable is not into trigger body.");
    else if (!column.empty() && column != "*")
      AddDependency(Obj, TriggerTable(Obj), column);
    if (!AtBlockEnd()) NextToken();
  } else if (TokenKind == tkPoint) {
    NextToken();
    const std::string column = ReadBodyName();
    if (!column.empty()) AddColumnDependency(Obj, Name, column);
  } else if (!Scopes.empty()) {
    AddColumnDependency(Obj, std::string(), Name);
  }
  if (TokenKind == tkOpenBracket) ParseSubscripts(Obj);
  if (TokenKind == tkEqual) {
    NextToken();
    ParseExpression(Obj);
  } else if (TokenKind == tkColon) {
    NextToken();
  } else {
    Error("Invalid statement (? assignment)");
  }
}

void TIbExParser::ParseArguments(TDbObj* Obj) {
  // Parentheses are optional, so both "P (1, 2)" and "P 1, 2" are read, and "()" is an empty list.
  // Stopping at RETURNING_VALUES lets ParseExecute use this method for the inputs and then for the
  // outputs.
  if (TokenKind == tkOpenParen) {
    NextToken();
    if (TokenKind != tkCloseParen) ParseExpressionList(Obj);
    ExpectNext(tkCloseParen);
  } else if (TokenKind != tkSemicolon && TokenKind != ibRETURNING_VALUES && !AtBlockEnd()) {
    ParseExpressionList(Obj);
  }
}

void TIbExParser::ParseExecute(TDbObj* Obj) {
  NextToken();
  if (TokenKind == ibPROCEDURE) {
    NextToken();
    ReadQualifiedName();
    // A qualified call is linked to its package and not to the procedure inside it. An unqualified
    // one is linked to the stored procedure unless a local routine has that name.
    if (!QualifierName.empty())
      LinkPackage(Obj, QualifierName);
    else if (Objs != nullptr && !IsLocalRoutine(ObjectName))
      AddDependency(Obj, Objs->FindProcedure(ObjectName), std::string());
    ParseArguments(Obj);
    if (TokenKind == ibRETURNING_VALUES) {
      NextToken();
      ParseArguments(Obj);
    }
  } else if (IsWord("STATEMENT")) {
    NextToken();
    ParseExecuteStatement(Obj);
    if (TokenKind == ibINTO) {
      NextToken();
      ParseIntoList(Obj);
    }
  } else if (IsWord("BLOCK")) {
    // Read as a routine of the body: its links are the body's.
    NextToken();
    TPrcData block(Objs);
    if (TokenKind == tkOpenParen) ParseLocalParams(Obj, block, false);
    if (TokenKind == ibRETURNS) {
      NextToken();
      ParseLocalParams(Obj, block, true);
    }
    ExpectNext(ibAS);
    ParseDeclarations(Obj);
    ParsePsqlBlock(Obj);
  } else {
    Error("Must be: PROCEDURE / STATEMENT.");
  }
}

void TIbExParser::ParseExecuteStatement(TDbObj* Obj) {
  ParseExpression(Obj);
  if (TokenKind == tkOpenParen) {
    // The parameter list is passed over to its matching parenthesis.
    int depth = 0;
    // For "((A), B)" the depth runs 1, 2, 1, 0, and the token after the last parenthesis becomes
    // current. The tests for the end of the text stop the loop when a parenthesis is not closed.
    do {
      if (TokenKind == tkOpenParen) ++depth;
      if (TokenKind == tkCloseParen) --depth;
      NextToken();
    } while (depth > 0 && TokenKind != tkEOF && TokenKind != tkTerminator);
  }
  // The options may come in any order and may repeat. Each branch consumes its leading word before
  // anything else, so every turn makes progress, and the first token that starts no option ends
  // the loop.
  for (;;) {
    if (TokenKind == ibWITH) {
      NextToken();
      if (IsWord("AUTONOMOUS") || IsWord("COMMON")) {
        NextToken();
        ExpectWord("TRANSACTION");
        NextToken();
      } else if (IsWord("CALLER")) {
        NextToken();
        if (TokenIs(ibPRIVILEGES)) NextToken();
      } else if (!AtBlockEnd()) {
        NextToken();
      }
    } else if (TokenKind == ibAS) {
      NextToken();
      if (TokenKind == ibUSER) NextToken();
      ParseExpression(Obj);
    } else if (TokenKind == ibPASSWORD || (IsWord("PASSWORD") && VersionFrom(st_Firebird_30))) {
      NextToken();
      ParseExpression(Obj);
    } else if (TokenIs(ibROLE)) {
      NextToken();
      ParseExpression(Obj);
    } else if (TokenKind == ibON) {
      NextToken();
      if (TokenKind == ibEXTERNAL) NextToken();
      if (IsWord("DATA")) {
        NextToken();
        if (IsWord("SOURCE")) NextToken();
      }
      ParseExpression(Obj);
    } else {
      break;
    }
  }
}

void TIbExParser::ParseFor(TDbObj* Obj) {
  NextToken();
  if (TokenKind == ibSELECT || TokenKind == ibWITH) {
    ParseQuery(Obj);
  } else if (TokenKind == ibEXECUTE) {
    NextToken();
    ExpectWord("STATEMENT");
    NextToken();
    ParseExecuteStatement(Obj);
  } else {
    Error("Must be: SELECT / EXECUTE / WITH");
    // One token is skipped after the error so that the statement loop does not stop at the same
    // place again.
    if (!AtBlockEnd()) NextToken();
    return;
  }
  if (TokenKind == ibINTO) {
    NextToken();
    ParseIntoList(Obj);
  }
  ParseDo(Obj);
}

void TIbExParser::ParseWhen(TDbObj* Obj) {
  NextToken();
  if (TokenKind == ibANY) {
    NextToken();
  } else {
    // Conditions of different kinds can share one handler, as in "WHEN EXCEPTION E, SQLCODE -1
    // DO". Each turn reads one condition, and a comma asks for another.
    for (;;) {
      if (TokenIs(ibEXCEPTION)) {
        NextToken();
        LinkDepend(Obj, ReadBodyName(), {dboException});
      } else if (TokenKind == ibGDSCODE || TokenKind == ibSQLCODE || IsWord("SQLSTATE")) {
        NextToken();
        ParseSum(Obj);
      } else {
        return;  // no WHEN form: the statement ends
      }
      if (TokenKind != tkComma) break;
      NextToken();
    }
  }
  ParseDo(Obj);
}

void TIbExParser::ParseDmlTail(TDbObj* Obj) {
  // The clauses are optional but are looked for in this fixed order. The caller's target scope
  // must still be open, because the expressions here can name the target's columns.
  if (TokenKind == ibWHERE) {
    NextToken();
    if (TokenKind == ibCURRENT) {
      // "WHERE CURRENT OF" takes a cursor name, which is local to the body and so is read without
      // adding a link.
      NextToken();
      ExpectNext(ibOF);
      ReadBodyName();
    } else {
      ParseExpression(Obj);
    }
  }
  if (TokenKind == ibPLAN) ParsePlan(Obj);
  ParseOrderBy(Obj);
  if (TokenKind == ibROWS) ParseRows(Obj);
  ParseReturning(Obj);
}

void TIbExParser::ParseReturning(TDbObj* Obj) {
  if (!IsWord("RETURNING")) return;
  NextToken();
  ParseExpressionList(Obj);
  if (TokenKind == ibINTO) {
    NextToken();
    ParseIntoList(Obj);
  }
}

namespace {

// The target of an INSERT, UPDATE or DELETE: the innermost scope, in use.
TSelectContext* TargetScope(TCustomSQLParser& P, const std::string& Table, const std::string& Alias) {
  // Sources and Aliases are filled in step, so an entry in one belongs to the entry at the same
  // index in the other. The caller notes the size of Scopes beforehand and cuts it back when the
  // statement is finished.
  TSelectContext* s = P.PushScope();
  s->Sources.Add(Table);
  s->Aliases.Add(Alias);
  s->InUse = true;
  return s;
}

}  // namespace

void TIbExParser::ParseInsert(TDbObj* Obj) {
  // ParseUpdate comes here for UPDATE OR INSERT with INSERT already consumed, so the word is
  // skipped only when present.
  if (TokenKind == ibINSERT) NextToken();
  ExpectNext(ibINTO);
  const std::string table = ReadBodyName();
  std::string alias;
  if (TokenKind == ibAS) NextToken();
  // These three words arrive as ordinary identifiers, so without the tests "INSERT INTO T
  // RETURNING A" would take RETURNING as the table's alias.
  if (TokenKind == tkIdentifier && !IsWord("MATCHING") && !IsWord("OVERRIDING") && !IsWord("RETURNING")) {
    alias = Ident;
    NextToken();
  }
  const std::size_t scopes = Scopes.size();
  TargetScope(*this, table, alias);
  AddDependency(Obj, TableOrView(table), std::string());
  if (TokenKind == tkOpenParen) ParseParenthesisedList(Obj);
  if (IsWord("OVERRIDING")) {  // OVERRIDING SYSTEM | USER VALUE
    NextToken();
    NextToken();
    if (TokenKind == ibVALUE) NextToken();
  }
  if (TokenKind == ibVALUES) {
    NextToken();
    ParseParenthesisedList(Obj);
  } else if (TokenKind == ibDEFAULT) {
    NextToken();
    ExpectNext(ibVALUES);
  } else if (TokenKind == ibSELECT || TokenKind == ibWITH) {
    ParseQuery(Obj);
  } else {
    Expect(ibVALUES);
  }
  if (IsWord("MATCHING")) {
    NextToken();
    ParseParenthesisedList(Obj);
  }
  ParseReturning(Obj);
  Scopes.resize(scopes);
}

void TIbExParser::ParseSetList(TDbObj* Obj, TDbObj* Table) {
  for (;;) {
    const std::int32_t before = TokenStart;
    const std::string column = ReadBodyName();
    // Without a column name the list ends, and an unusable token is stepped over first so that
    // callers can go on.
    if (column.empty()) {
      if (TokenStart == before && !AtBlockEnd()) NextToken();
      return;
    }
    // In "SET A = 1, T.B = 2" A is linked to the target here, while T.B is left to
    // ParseAssignment, which reads the part after the point. ParseMerge opens no scope of its own,
    // so its bare columns rely on this link.
    if (TokenKind != tkPoint) AddDependency(Obj, Table, column);
    ParseAssignment(Obj, column);
    if (TokenKind != tkComma) return;
    NextToken();
  }
}

void TIbExParser::ParseUpdate(TDbObj* Obj) {
  NextToken();
  if (TokenKind == ibOR) {  // UPDATE OR INSERT
    NextToken();
    ExpectNext(ibINSERT);
    ParseInsert(Obj);
    return;
  }
  const std::size_t scopes = Scopes.size();
  const std::string table = ReadBodyName();
  std::string alias;
  if (TokenKind == ibAS) NextToken();
  if (TokenKind == tkIdentifier) {
    alias = Ident;
    NextToken();
  }
  TargetScope(*this, table, alias);
  // The target is looked up once and handed to ParseSetList, so the table link and the column
  // links refer to the same object.
  TDbObj* target = TableOrView(table);
  AddDependency(Obj, target, std::string());
  ExpectNext(ibSET);
  ParseSetList(Obj, target);
  ParseDmlTail(Obj);
  Scopes.resize(scopes);
}

void TIbExParser::ParseDelete(TDbObj* Obj) {
  NextToken();
  ExpectNext(ibFROM);
  const std::size_t scopes = Scopes.size();
  const std::string table = ReadBodyName();
  std::string alias;
  if (TokenKind == tkIdentifier && !IsWord("RETURNING")) {
    alias = Ident;
    NextToken();
  }
  TargetScope(*this, table, alias);
  AddDependency(Obj, TableOrView(table), std::string());
  ParseDmlTail(Obj);
  Scopes.resize(scopes);
}

void TIbExParser::ParseMerge(TDbObj* Obj) {
  NextToken();
  ExpectNext(ibINTO);
  const std::string table = ReadBodyName();
  if (TokenKind == ibAS) NextToken();
  // USING can pass for an identifier, so it is ruled out before the token is skipped as an alias.
  // The alias itself is not kept.
  if (TokenKind == tkIdentifier && !TokenIs(ibUSING)) NextToken();
  TDbObj* target = TableOrView(table);
  AddDependency(Obj, target, std::string());
  if (TokenIs(ibUSING))
    NextToken();
  else
    Expect(ibUSING);
  if (TokenKind == tkOpenParen) {
    NextToken();
    ParseQuery(Obj);
    ExpectNext(tkCloseParen);
  } else {
    // The source is used as much as the target.
    const std::string source = ReadBodyName();
    // A source given by name may be a table, a view or a procedure, so all three kinds are offered
    // for the link.
    if (!source.empty()) LinkDepend(Obj, source, {dboTable, dboView, dboProcedure});
  }
  if (TokenKind == ibAS) NextToken();
  if (TokenKind == tkIdentifier) NextToken();
  ExpectNext(ibON);
  ParseExpression(Obj);
  // At least one WHEN branch is required. If it is missing, the error is reported and one token is
  // skipped, so a WHEN directly after a stray token is still picked up by the loop.
  if (TokenKind != ibWHEN) {
    Expect(ibWHEN);
    if (!AtBlockEnd()) NextToken();
  }
  while (TokenKind == ibWHEN) {
    NextToken();
    // NOT MATCHED leads only to an INSERT, while MATCHED leads to an UPDATE or, from Firebird 3.0
    // on, a DELETE. Either may add a condition after AND.
    if (TokenKind == ibNOT) {
      NextToken();
      ExpectWord("MATCHED");
      NextToken();
      if (TokenKind == ibAND) {
        NextToken();
        ParseExpression(Obj);
      }
      ExpectNext(ibTHEN);
      ExpectNext(ibINSERT);
      if (TokenKind == tkOpenParen) ParseParenthesisedList(Obj);
      if (TokenKind == ibVALUES) {
        NextToken();
        ParseParenthesisedList(Obj);
      }
    } else {
      ExpectWord("MATCHED");
      NextToken();
      if (TokenKind == ibAND) {
        NextToken();
        ParseExpression(Obj);
      }
      ExpectNext(ibTHEN);
      if (TokenKind == ibUPDATE) {
        NextToken();
        ExpectNext(ibSET);
        ParseSetList(Obj, target);
      } else if (TokenKind == ibDELETE && VersionFrom(st_Firebird_30)) {
        NextToken();
      } else {
        Error("Must be: UPDATE");
        if (!AtBlockEnd()) NextToken();
      }
    }
  }
  ParseReturning(Obj);
}

void TIbExParser::ParseSetStatement(TDbObj* Obj) {
  NextToken();
  if (TokenIs(ibGENERATOR)) {
    NextToken();
    LinkDepend(Obj, ReadBodyName(), {dboGenerator});
    ExpectNext(ibTO);
    ParseExpression(Obj);
  } else if (TokenIs(ibSTATISTICS)) {
    NextToken();
    ExpectNext(ibINDEX);
    LinkDepend(Obj, ReadBodyName(), {dboIndex});
  } else if (Version() == st_Firebird_40 && (IsWord("DECFLOAT") || IsWord("INT128"))) {
    NextToken();
    if (IsWord("BIND")) {
      NextToken();
      if (IsWord("NATIVE")) {
        NextToken();
      } else {
        TFldData scratch(Objs);
        // The type is noted before ParseDataType moves past it, because only BIGINT may be
        // followed by a comma and an integer, as in "BIGINT, 3".
        const bool bigint = TypeToken() == ibBIGINT;
        ParseDataType(scratch, nullptr, vkValue);
        if (bigint && TokenKind == tkComma) {
          NextToken();
          Expect(tkInteger);
          NextToken();
        }
      }
    } else if (IsWord("ROUND")) {
      NextToken();
      ReadBodyName();
    } else if (IsWord("TRAPS")) {
      NextToken();
      ExpectNext(ibTO);
      for (;;) {
        ReadBodyName();
        if (TokenKind != tkComma) break;
        NextToken();
      }
    } else {
      Error("Unknown SET-statement for DECFLOAT");
      if (!AtBlockEnd()) NextToken();
    }
  } else if (Version() == st_Firebird_40 && (IsWord("SESSION") || IsWord("STATEMENT"))) {
    NextToken();
    // IDLE is optional here, as is the unit after the value, so "SESSION IDLE TIMEOUT 5 MINUTE"
    // and "STATEMENT TIMEOUT 5" take the same path.
    if (IsWord("IDLE")) NextToken();
    ExpectWord("TIMEOUT");
    NextToken();
    if (TokenKind == ibTO) NextToken();
    ParseExpression(Obj);
    if (IsWord("HOUR") || IsWord("MINUTE") || IsWord("SECOND") || IsWord("MILLISECOND")) NextToken();
  } else if (Version() == st_Firebird_40 && IsWord("LOCAL_TIMEOUT")) {
    NextToken();
    ParseExpression(Obj);
  } else if (Version() == st_Firebird_40 && TokenIs(ibROLE)) {
    NextToken();
    ParseExpression(Obj);
  } else if (Version() == st_Firebird_40 && IsWord("TRUSTED")) {
    NextToken();
    if (TokenIs(ibROLE)) NextToken();
  } else if (Version() == st_Firebird_40 && TokenKind == ibTIME) {
    NextToken();
    ExpectWord("ZONE");
    NextToken();
    if (IsWord("BIND")) {
      NextToken();
      ReadBodyName();
    } else {
      ParseExpression(Obj);
    }
  } else {
    Error("Unknown SET-statement");
    // Skipping one token gets past the unknown word; at the block's end the token stays, so that
    // ParsePsqlBlock can still match its END.
    if (!AtBlockEnd()) NextToken();
  }
}

}  // namespace xds
