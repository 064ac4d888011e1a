// The InterBase/Firebird script parser's object grammars beside the tables:
// procedures and functions with their parameters, packages, EXECUTE BLOCK,
// triggers, views, domains, exceptions, generators and sequences,
// collations, roles, GRANT and external functions. Bodies are captured
// through CaptureBodyText, which the body parser overrides to read them.
#include "parsing/xdsIBParser.h"
#include "platform/rtl/Text.h"
#include "schema/xdsCompObj.h"

namespace xds {

namespace {

// The object a statement reads: the collection's object of its name when
// the statement reads it again (odbAlter), else a new one (odbCreate) that
// is handed to the collection or extractor at the end of the statement.
template <class T>
class TStatementObject {
 public:
  // When Found is set, FOwned stays empty, and that emptiness is what Operation and HandOver later
  // read as "already known". When Found is null, a new object is made and owned here, so a
  // statement that is abandoned early frees it.
  TStatementObject(T* Found, TCustomObjs* Objs, const std::string& Name) : FObj(Found) {
    if (FObj != nullptr) return;
    FOwned = std::make_unique<T>(Objs);
    FOwned->SetObjName(Name);
    FObj = FOwned.get();
  }
  T* operator->() const { return FObj; }
  T& operator*() const { return *FObj; }
  T* Get() const { return FObj; }
  // Ask for this before HandOver: handing over empties FOwned, after which a newly created object
  // would be reported as odbAlter.
  TDbOperation Operation() const { return FOwned ? odbCreate : odbAlter; }
  // Does nothing for an object the collection already holds, since that one was edited in place.
  // For a new one, ownership leaves this wrapper, so the object must not be reached through it
  // afterwards. The local variable is needed because AddDbObject is given a unique_ptr of the base
  // type.
  void HandOver(TCustomParser& Parser) {
    if (!FOwned) return;
    std::unique_ptr<TDbObj> obj = std::move(FOwned);
    Parser.AddDbObject(obj, true);
  }

 private:
  std::unique_ptr<T> FOwned;
  T* FObj;
};

}  // namespace

// ---- Links and clauses shared by the readers ---------------------------------------------------

void TIbParser::DropBodyLinks(TDbObj& Obj, const TDbObj* Keep) {
  // Each link of a pair takes its mirror in the used object with it.
  for (int i = Obj.UseOf.Count() - 1; i >= 0; --i)
    if (Keep == nullptr || Obj.UseOfLink(i)->LinkedObj != Keep) Obj.UseOf.Delete(i);
}

// Guard that the readers call right after ReadName. On an empty name it skips the rest of the
// statement, reports the end with that empty name and returns true, and the caller must then
// return at once. HasBody picks the way to skip: SkipBody for routines, packages and triggers,
// whose text can hold a body, and a plain run to the end kinds for the others.
bool TIbParser::NameMissing(const std::string& Name, TDbObject Kind, TDbOperation Operation, bool HasBody) {
  if (!Name.empty()) return false;
  if (HasBody)
    SkipBody();
  else
    SkipUntil(EndKinds());
  EndStatement(stStatement, Name, Kind, Operation);
  return true;
}

// Returns without moving when the current word is not SQL, so callers can use it wherever the
// clause may stand. The choice of DEFINER or INVOKER is read past and not stored.
void TIbParser::SkipSqlSecurity() {
  if (!IsWord("SQL")) return;
  NextToken();
  ExpectWord("SECURITY");
  NextToken();
  if (IsWord("DEFINER") || IsWord("INVOKER"))
    NextToken();
  else
    ExpectWord("DEFINER");
}

// ---- Procedures and functions ----------------------------------------------------------

namespace {

// Moves the objects of a parameter list into Into (which then owns them).
void SetAside(rtl::TStringList& From, rtl::TStringList& Into) {
  // Extract takes the first entry out on each pass, which is what ends the loop. The name is
  // copied first because the entry is gone by the time it is filed in Into.
  while (From.Count() > 0) {
    const std::string name = From.Strings(0);
    Into.AddObject(name, From.Extract(0));
  }
}

// Files a parameter just read: an old parameter of its name keeps its object
// (the links that name it, its description) and takes the new definition.
void TakeParam(TPrcData& Prc, std::unique_ptr<TFldData> Fresh, rtl::TStringList& Old, bool Output) {
  // The match is by name, not by position: if P(A, B) is read again as P(B, C), the object of B is
  // reused and moves from position 1 to 0, C is new, and A stays behind in Old. The unnamed return
  // value of a function matches an earlier unnamed one in the same way, through the empty name.
  const int i = Old.IndexOf(Fresh->GetObjName());
  if (i >= 0) {
    // Extracting the entry takes it out of the owning list, so it is not freed with the leftovers,
    // and a second parameter of the same name in the new list finds nothing to reuse.
    std::unique_ptr<TFldData> kept(static_cast<TFldData*>(Old.Extract(i)));
    // The description is saved before Assign and put back after it, because the freshly read
    // parameter carries none from the script. Array bounds and the deterministic flag are copied
    // in their own right next to Assign.
    const std::string description = kept->Description;
    kept->Assign(*Fresh);
    kept->ArrayBounds = Fresh->ArrayBounds;
    kept->Deterministic = Fresh->Deterministic;
    kept->SetDescription(description);
    Fresh = std::move(kept);
  }
  // The count is taken before the parameter is added, so positions start at 0 and run separately
  // for input and output parameters.
  Fresh->Position = (Output ? Prc.OutParams : Prc.InParams).Count();
  Prc.AddParam(std::move(Fresh), Output);
}

}  // namespace

// Reads a parenthesised list into the input or the output parameters. An empty pair of parentheses
// is accepted and adds nothing. Old holds the parameters of the earlier reading, and TakeParam
// removes from it the ones that are named again.
void TIbParser::ParseParams(TPrcData& Prc, bool Output, rtl::TStringList& Old) {
  ExpectNext(tkOpenParen);
  if (TokenKind == tkCloseParen) {
    NextToken();
    return;
  }
  for (;;) {
    auto f = std::make_unique<TFldData>(Objs);
    f->SetObjName(ReadName());
    f->SetObjType(dboParam);
    f->TableName = Prc.GetObjName();
    f->OwnerObject = &Prc;
    // With vkValue a constraint word such as CHECK is not read as part of the parameter, while a
    // default written with DEFAULT or = is, through ParseColumnOptions.
    ParseDataType(*f, nullptr, vkValue);
    TakeParam(Prc, std::move(f), Old, Output);
    if (TokenKind != tkComma) break;
    NextToken();
  }
  ExpectNext(tkCloseParen);
}

// Shared by named routines and EXECUTE BLOCK. IsFunction must be set before the call, because it
// decides whether RETURNS is followed by a parameter list or by a single type. Both old lists are
// emptied even when the header has no parentheses, so a routine read again without parameters ends
// up without them.
void TIbParser::ParseRoutineHeader(TPrcData& Prc) {
  // The old parameters are set aside; those not named again are freed here.
  rtl::TStringList oldIn{true}, oldOut{true};
  SetAside(Prc.InParams, oldIn);
  SetAside(Prc.OutParams, oldOut);
  if (TokenKind == tkOpenParen) ParseParams(Prc, false, oldIn);
  if (!TokenIs(ibRETURNS)) return;
  NextToken();
  if (!Prc.IsFunction) {
    ParseParams(Prc, true, oldOut);
    return;
  }
  // A function returns one value: a parameter without a name.
  auto r = std::make_unique<TFldData>(Objs);
  r->SetObjType(dboParam);
  r->TableName = Prc.GetObjName();
  r->OwnerObject = &Prc;
  ParseDataType(*r, nullptr, vkValue);
  // The word is taken only for the server versions listed. Under another version it stays the
  // current token, and the caller meets it where it looks for AS or EXTERNAL.
  if (IsWord("DETERMINISTIC") && VersionIn({st_Firebird_30, st_Firebird_40, st_InterBase_2020})) {
    r->Deterministic = true;
    NextToken();
  }
  // The return value is filed as an output parameter with an empty name, so an earlier return
  // value of the same function keeps its object and description.
  TakeParam(Prc, std::move(r), oldOut, true);
}

// Reads a procedure or a function; the current token on entry tells which. The lookup by name is
// made whatever verb introduced the statement, so a known routine is edited in place. Header, body
// and links are then rebuilt in that order, and only a new routine is handed over at the end.
void TIbParser::ParseRoutine() {
  const bool function = TokenIs(ibFUNCTION);
  NextToken();
  const std::string name = ReadName();
  if (NameMissing(name, dboProcedure, odbCreate, true)) return;
  TStatementObject<TPrcData> prc(Objs != nullptr ? Objs->FindProcedure(name) : nullptr, Objs, name);
  // A routine read again loses its old body and what that body linked.
  prc->SetBody(std::string());
  DropBodyLinks(*prc, nullptr);
  // Has to come before ParseRoutineHeader, which reads this flag to choose the form of RETURNS.
  prc->IsFunction = function;
  if (LogWanted()) DoLog((function ? "Function: " : "Procedure: ") + name);
  ParseRoutineHeader(*prc);
  SkipSqlSecurity();
  if (TokenIs(ibEXTERNAL)) {
    // EXTERNAL NAME 'module!entry' ENGINE engine [AS 'text']: no PSQL body.
    NextToken();
    ExpectWord("NAME");
    NextToken();
    // Only the name string is kept. The engine and the optional text after it are skipped, and the
    // body stays empty as cleared above.
    if (TokenKind == tkString) prc->ExternalName = ValueText;
    Expect(tkString);
    SkipUntil(EndKinds());
  } else if (TokenIs(ibAS)) {
    // A start of -1 makes CaptureBodyText begin the text just behind the current token, so the
    // stored body does not include AS itself.
    CaptureBodyText(prc.Get(), -1);
  } else {
    Expect(ibAS);
    SkipBody();
  }
  // A semicolon left after the body is taken here, so that EndStatement starts from what follows
  // it.
  if (TokenKind == tkSemicolon) NextToken();
  // Functions are reported under dboProcedure too; IsFunction on the object is what tells them
  // apart.
  EndStatement(stStatement, name, dboProcedure, prc.Operation());
  prc.HandOver(*this);
}

// Uses an unnamed routine object as a temporary holder, so that parameters and body go through the
// same code as a stored procedure. The block is never handed over and is reported without a name,
// a kind or an operation.
void TIbParser::ParseExecuteBlock() {
  auto block = std::make_unique<TPrcData>(Objs);
  ParseRoutineHeader(*block);
  if (TokenIs(ibAS))
    CaptureBodyText(block.get(), -1);
  else {
    Expect(ibAS);
    SkipBody();
  }
  if (TokenKind == tkSemicolon) NextToken();
  EndStatement(stExecuteBlock, std::string(), dboUnknown, odbUnknown);
  // Freeing the block removes every link of its body, and every link to it.
}

// ---- Packages -----------------------------------------------------------------------

void TIbParser::ParsePackage() {
  // The word BODY separates the two halves of a package. Both are stored in one package object
  // found by name, so a body read after its header adds to that object.
  const bool body = IsWord("BODY");
  if (body) NextToken();
  const std::string name = ReadName();
  if (NameMissing(name, dboPackage, odbCreate, true)) return;
  TStatementObject<TPkgData> pkg(Objs != nullptr ? Objs->FindPackage(name) : nullptr, Objs, name);
  SkipSqlSecurity();
  // Parser state that CaptureBodyText reads: when false the text goes to PackageHeader, when true
  // to the body. It must be set before the capture and is put back to false below, so it applies
  // to this statement only.
  FPackageBody = body;
  if (TokenIs(ibAS)) {
    // A body read again loses what the old one linked. The header's links
    // (the types of its routines) go too: the body repeats every signature.
    // A header read again keeps the links, so a body read before keeps its.
    if (body && !pkg->Body.empty()) DropBodyLinks(*pkg, nullptr);
    CaptureBodyText(pkg.Get(), -1);
  } else {
    Expect(ibAS);
    SkipBody();
  }
  FPackageBody = false;
  // Unlike the readers of routines and triggers, this one takes no trailing semicolon before it
  // reports the end of the statement.
  EndStatement(stStatement, name, dboPackage, pkg.Operation());
  pkg.HandOver(*this);
}

// ---- Triggers -------------------------------------------------------------------------

void TIbParser::ParseTrigger(bool AlterForm, bool Recreate) {
  // The clauses between the name and AS are read in a loop that accepts them in varying order,
  // with two flags to resolve what ON means. The type code, timing and event set are derived from
  // them, and the body is captured last, once the table is known.
  const std::string name = ReadName();
  if (NameMissing(name, dboTrigger, odbCreate, true)) return;
  // Only the ALTER and RECREATE forms look for a known trigger. A plain CREATE builds a new object
  // even if the collection has one of that name.
  TStatementObject<TTrgData> trg((AlterForm || Recreate) && Objs != nullptr ? Objs->FindTrigger(name) : nullptr,
                                 Objs, name);
  bool tableRead = false, kindRead = false;
  // The name is set first because the dependency is then made to TableObj, the table object held
  // by the trigger. The flag keeps the later branches from putting DATABASE in place of the table.
  auto setTable = [&](const std::string& Table) {
    trg->SetTableName(Table);
    AddDependency(trg.Get(), trg->TableObj, std::string());
    tableRead = true;
  };
  if (TokenKind == ibFOR) {
    NextToken();
    setTable(ReadName());
  }
  for (;;) {
    if (TokenIs(ibACTIVE) || TokenIs(ibINACTIVE)) {
      trg->Active = TokenIs(ibACTIVE);
      NextToken();
    } else if (TokenKind == ibON && kindRead && !tableRead) {
      NextToken();  // BEFORE INSERT ... ON table
      setTable(ReadName());
    } else if (TokenKind == ibON) {
      // A database trigger.
      NextToken();
      kindRead = true;
      std::string event = rtl::UpperCase(TokenKind == tkIdentifier ? Ident : std::string());
      if (event == "TRANSACTION") {
        NextToken();
        // The transaction events have two words, so the second is joined with a blank, as in
        // "TRANSACTION COMMIT". COMMIT gets its own test because it need not arrive as a plain
        // identifier.
        event += " " + rtl::UpperCase(TokenKind == tkIdentifier || TokenIs(ibCOMMIT) ? Ident : std::string());
      }
      // A type of 0 means the event is not known. It is then reported, the token is left in place
      // and the trigger's fields are not touched.
      const std::int64_t type = IBDatabaseEventType(event);
      if (type == 0) {
        Error("Unknown event for database trigger");
      } else {
        NextToken();
        trg->DatabaseEvent = event;
        trg->TypeCode = type;
        // Zero timing and an empty event set replace the row-trigger values, which a known trigger
        // may still hold from its earlier definition.
        trg->Timing = 0;
        trg->Events = 0;
        if (!tableRead) trg->SetTableName("DATABASE");
      }
    } else if (TokenIs(ibBEFORE) || TokenIs(ibAFTER)) {
      const bool after = TokenIs(ibAFTER);
      kindRead = true;
      NextToken();
      // Timing is 1 for BEFORE and 2 for AFTER, and is set for row triggers and DDL triggers
      // alike.
      trg->Timing = after ? 2 : 1;
      if (TokenKind == ibINSERT || TokenKind == ibUPDATE || TokenKind == ibDELETE) {
        // Up to three row events: codes 1 to 3 in bits 1, 3 and 5.
        std::int64_t type = after ? 1 : 0;
        std::uint8_t set = 0;
        for (int shift = 1;; shift += 2) {
          const int code = TokenKind == ibINSERT ? 1 : TokenKind == ibUPDATE ? 2 : TokenKind == ibDELETE ? 3 : 0;
          if (code == 0 || shift > 5) {
            Expect(ibINSERT);
            break;
          }
          // The set has one bit per event, whatever the order they are written in: INSERT is 2,
          // UPDATE 4 and DELETE 8, so INSERT OR UPDATE gives 6. The type code, in contrast, fills
          // its slots in written order.
          set |= static_cast<std::uint8_t>(2 << (code - 1));
          type += std::int64_t{code} << shift;
          NextToken();
          if (TokenKind != ibOR) break;
          NextToken();
        }
        trg->Events = set;
        trg->TypeCode = type - 1;
      } else {
        // A DDL trigger: ANY DDL STATEMENT, or events joined by OR.
        std::int64_t events = 0;
        if (TokenKind == ibANY) {
          NextToken();
          ExpectWord("DDL");
          NextToken();
          ExpectWord("STATEMENT");
          NextToken();
          events = IBAnyDdlEvents;
        } else {
          for (;;) {
            // An event is built as text from a verb and an object word, such as "CREATE TABLE",
            // and then looked up. CHARACTER SET arrives with a keyword token, so its first word is
            // added by hand and SET follows as the object word, which gives "CREATE CHARACTER
            // SET".
            std::string event = rtl::UpperCase(Ident);
            NextToken();
            if (TokenKind == ibCHAR) {  // CHARACTER SET
              NextToken();
              event += " CHARACTER";
            }
            event += " " + rtl::UpperCase(Ident);
            NextToken();
            // CREATE PACKAGE and CREATE PACKAGE BODY are different events, so the optional third
            // word has to be read before the lookup.
            if (event == "CREATE PACKAGE" || event == "DROP PACKAGE") {
              if (IsWord("BODY")) {
                event += " BODY";
                NextToken();
              }
            }
            const std::int64_t bit = IBDdlEventBit(event);
            // An unknown event ends the list, but the bits gathered before it are still used for
            // the type code below.
            if (bit == 0) {
              Error("Unknown event for database trigger");
              break;
            }
            events |= bit;
            if (TokenKind != ibOR) break;
            NextToken();
          }
        }
        // Bit 0 carries the timing, set for AFTER, beside the kind marker and the event bits. The
        // event text is then made from the finished code, so the two agree however the script
        // spelled the list.
        trg->TypeCode = IBDdlTriggerKind | events | (after ? 1 : 0);
        trg->DatabaseEvent = IBDdlEventText(trg->TypeCode);
        trg->Events = 0;
        if (!tableRead) trg->SetTableName("DATABASE");
      }
    } else if (TokenIs(ibPOSITION)) {
      NextToken();
      ReadSignedInteger();
      trg->Position = IntValue;
    } else if (IsWord("SQL")) {
      SkipSqlSecurity();
    } else {
      break;
    }
  }
  // ALTER TRIGGER may change just the position or the active state, so a missing BEFORE or AFTER
  // is an error only for the other forms.
  if (!AlterForm && !kindRead) Error("Must be: BEFORE / AFTER");
  // A new trigger without a table is a database trigger; one the collection
  // knows keeps its table when ALTER names none.
  if (!tableRead && trg->TableName.empty()) trg->SetTableName("DATABASE");
  if (LogWanted()) DoLog("Trigger: " + name);
  if (TokenIs(ibAS)) {
    // Links of the old body go, but the link to the trigger's own table is spared, since it
    // belongs to the header and may come from an earlier reading when ALTER names no table.
    DropBodyLinks(*trg, trg->TableObj);
    // TokenStart is passed instead of -1, so a trigger's stored text begins with the word AS,
    // unlike that of a routine or a view.
    CaptureBodyText(trg.Get(), TokenStart);
  } else if (TokenIs(ibEXTERNAL)) {
    SkipUntil(EndKinds());
  }
  if (TokenKind == tkSemicolon) NextToken();
  EndStatement(stStatement, name, dboTrigger, trg.Operation());
  trg.HandOver(*this);
}

// ---- Views --------------------------------------------------------------------------------

void TIbParser::ParseView(bool Reuse) {
  // The column list is optional. Without one, a view that is read again keeps the columns it had,
  // and its query text is replaced all the same.
  const std::string name = ReadName();
  if (NameMissing(name, dboView, odbCreate, false)) return;
  TStatementObject<TViwData> view(Reuse && Objs != nullptr ? Objs->FindView(name) : nullptr, Objs, name);
  if (TokenKind == tkOpenParen) {
    // The column list; a column the view had keeps its object (and the links to it).
    rtl::TStringList old{true};
    SetAside(view->Columns, old);
    rtl::TStringList names;
    ParseNameList(names, false);
    // Columns are matched by name and renumbered from 0 in the new order. Those not named again
    // remain in the owning list and are freed when it goes out of scope.
    for (int i = 0; i < names.Count(); ++i) {
      std::unique_ptr<TFldData> f;
      const int k = old.IndexOf(names[i]);
      if (k >= 0)
        f.reset(static_cast<TFldData*>(old.Extract(k)));
      else
        f = std::make_unique<TFldData>(Objs);
      f->SetObjName(names[i]);
      f->Position = i;
      view->AddColumn(std::move(f));
    }
  }
  if (LogWanted()) DoLog("View: " + name);
  if (TokenIs(ibAS)) {
    // The old query's links are dropped just before the capture and only when AS is there, so a
    // statement without a query leaves them in place.
    DropBodyLinks(*view, nullptr);
    CaptureBodyText(view.Get(), -1);
  } else {
    Expect(ibAS);
  }
  EndStatement(stStatement, name, dboView, view.Operation());
  view.HandOver(*this);
}

// ---- Domains ------------------------------------------------------------------------------

void TIbParser::ParseDomain() {
  const std::string name = ReadName();
  if (NameMissing(name, dboDomain, odbCreate, false)) return;
  // AS is optional between the name and the type.
  if (TokenIs(ibAS)) NextToken();
  auto domain = std::make_unique<TDmnData>(Objs);
  domain->SetObjName(name);
  domain->TypeField->SysName = name;
  // An exception from the type reader is turned into a parser error, and the domain is still
  // reported and handed over with what was read up to then.
  try {
    // vkDomain makes ParseColumnOptions store a CHECK in the field's CheckName and CheckText
    // instead of building a constraint object.
    ParseDataType(*domain->TypeField, nullptr, vkDomain);
  } catch (const std::exception& e) {
    Error(e.what());
  }
  if (LogWanted()) DoLog("Domain: " + name);
  EndStatement(stStatement, name, dboDomain, odbCreate);
  std::unique_ptr<TDbObj> obj = std::move(domain);
  AddDbObject(obj, true);
}

// Applies a run of ADD, DROP, SET, TYPE and TO clauses directly to the known domain's type field.
// For an unknown domain the same code works on a scratch object, so the statement is still checked
// and read to its end.
void TIbParser::ParseAlterDomain() {
  const std::string name = ReadName();
  if (NameMissing(name, dboDomain, odbAlter, false)) return;
  TDmnData* known = Objs != nullptr ? Objs->FindDomain(name) : nullptr;
  // A domain the collection lacks is read into one that goes afterwards.
  TDmnData scratch(Objs);
  TFldData& f = known != nullptr ? *known->TypeField : *scratch.TypeField;
  // The loop ends only at the end of the statement or the source, so each branch has to move past
  // the tokens it has handled, including the branches that report an error.
  while (TokenKind != tkEOF && TokenKind != tkTerminator) {
    if (TokenKind == ibADD) {
      // ADD [CONSTRAINT [name]] CHECK (condition)
      NextToken();
      if (TokenKind == ibCONSTRAINT) {
        NextToken();
        if (TokenKind != ibCHECK) f.CheckName = ReadName();
      }
      Expect(ibCHECK);
      NextToken();
      // The start is taken on the opening parenthesis, and SkipParenthesised stops on the token
      // behind the closing one. The trimmed text between them therefore keeps its parentheses.
      const std::int32_t start = TokenStart;
      SkipParenthesised();
      f.CheckText = rtl::Trim(SourceView(start, TokenStart - start));
    } else if (TokenKind == ibDROP) {
      NextToken();
      if (TokenKind == ibCONSTRAINT) {
        f.CheckText.clear();
        f.CheckName.clear();
      } else if (TokenKind == ibDEFAULT) {
        f.DefaultValue.clear();
      } else if (TokenKind == ibNOT) {
        // DROP NOT NULL checks for NULL without moving on, because the NextToken shared by the
        // DROP forms takes their last word.
        NextToken();
        Expect(ibNULL);
        f.Nullable = true;
      } else {
        Error("Unknown symbol");
      }
      NextToken();
    } else if (TokenKind == ibSET) {
      NextToken();
      if (TokenKind == ibDEFAULT) {
        NextToken();
        std::string text;
        // ParseDefaultValue already moves past the value, so there is no NextToken in this branch.
        ParseDefaultValue(f, text);
        f.DefaultValue = text;
      } else if (TokenKind == ibNOT) {
        NextToken();
        ExpectNextIs(ibNULL);
        f.Nullable = false;
      } else {
        Error("Unknown symbol");
        NextToken();
      }
    } else if (TokenIs(ibTYPE)) {
      NextToken();
      // The new type is read into a fresh field, so nothing left over from the old type mixes with
      // it during parsing. The array bounds are carried over separately, and an empty list clears
      // the old ones.
      TFldData type(Objs);
      ParseDataType(type, nullptr, vkValue);
      f.AssignType(type);
      f.ArrayBounds = type.ArrayBounds;
    } else if (TokenKind == ibTO) {
      NextToken();  // a new name: the collection keeps the domain under its old one
      ReadName();
    } else {
      Error("Unknown symbol");
      SkipUntil(EndKinds());
    }
  }
  EndStatement(stStatement, name, dboDomain, odbAlter);
}

// ---- Exceptions, generators, collations, roles ---------------------------------------------

void TIbParser::ParseException() {
  // The message is replaced only when a string is there. Without one the error is reported, a
  // known exception keeps its message, and the statement is still finished.
  const std::string name = ReadName();
  if (NameMissing(name, dboException, odbCreate, false)) return;
  TStatementObject<TExcData> e(Objs != nullptr ? Objs->FindException(name) : nullptr, Objs, name);
  Expect(tkString);
  if (TokenKind == tkString) {
    e->ExceptionMessage = ValueText;
    NextToken();
  }
  if (LogWanted()) DoLog("Exception: " + name);
  EndStatement(stStatement, name, dboException, odbCreate);
  e.HandOver(*this);
}

void TIbParser::ParseGenerator(bool Reuse) {
  const std::string name = ReadName();
  if (NameMissing(name, dboGenerator, odbCreate, false)) return;
  TStatementObject<TGnrData> g(Reuse && Objs != nullptr ? Objs->FindGenerator(name) : nullptr, Objs, name);
  // The options are read only for these versions; for others the reader goes from the name
  // straight to the end of the statement.
  if (VersionIn({st_Firebird_30, st_Firebird_40})) {
    for (;;) {
      if (IsWord("RESTART")) {
        NextToken();
      } else if (IsWord("START")) {
        NextToken();
        ExpectNextIs(ibWITH);
        const std::string start = ReadSignedInteger();
        // Default values are stored as empty text: START WITH 0 gives an empty string and START
        // WITH 10 gives "10". INCREMENT is treated the same way with 1 as its default, so writing
        // out a default and leaving it out compare as equal.
        g->StartWith = Int64Value != 0 ? start : std::string();
      } else if (IsWord("INCREMENT")) {
        NextToken();
        if (TokenKind == ibBY) NextToken();
        const std::string step = ReadSignedInteger();
        g->IncrementBy = Int64Value != 1 ? step : std::string();
      } else {
        break;
      }
    }
  }
  if (LogWanted()) DoLog("Generator: " + name);
  EndStatement(stStatement, name, dboGenerator, g.Operation());
  g.HandOver(*this);
}

// A value for a generator the collection lacks is silently ignored, as it is when there is no
// collection.
void TIbParser::SetGeneratorValue(const std::string& Name, std::int64_t Value) {
  if (Objs == nullptr) return;
  if (TGnrData* g = Objs->FindGenerator(Name)) g->CurrentValue = Value;
}

void TIbParser::ParseAlterSequence() {
  const std::string name = ReadName();
  if (NameMissing(name, dboGenerator, odbAlter, false)) return;
  TGnrData* g = Objs != nullptr ? Objs->FindGenerator(name) : nullptr;
  for (;;) {
    if (IsWord("RESTART")) {
      NextToken();
      // RESTART without WITH is accepted but leaves the current value as it is. Only an explicit
      // number reaches SetGeneratorValue.
      if (TokenKind == ibWITH) {
        NextToken();
        ReadSignedInteger();
        SetGeneratorValue(name, Int64Value);
      }
    } else if (IsWord("INCREMENT")) {
      NextToken();
      if (TokenKind == ibBY) NextToken();
      const std::string step = ReadSignedInteger();
      // The step is read whether or not the sequence is known, so the tokens are used up either
      // way. As in ParseGenerator, a step of 1 is kept as empty text.
      if (g != nullptr) g->IncrementBy = Int64Value != 1 ? step : std::string();
    } else {
      break;
    }
  }
  EndStatement(stStatement, name, dboGenerator, odbAlter);
}

void TIbParser::ParseCollation() {
  const std::string name = ReadName();
  if (NameMissing(name, dboCollation, odbCreate, false)) return;
  auto c = std::make_unique<TCltData>(Objs);
  c->SetObjName(name);
  ExpectNextIs(ibFOR);
  c->CollationCharset = ReadName();
  // The base is either an external name in parentheses or another collation's name. The two go to
  // separate fields, and FROM itself may be missing.
  if (TokenKind == ibFROM) {
    NextToken();
    if (TokenKind == ibEXTERNAL) {
      NextToken();
      ExpectNext(tkOpenParen);
      Expect(tkString);
      c->ExternalCollation = ValueText;
      NextToken();
      ExpectNext(tkCloseParen);
    } else if (TokenKind == tkIdentifier) {
      c->BaseCollation = ReadName();
    } else {
      Error("Must be: FROM basecoll | FROM EXTERNAL ('extname')");
    }
  }
  // Each flag is set by SENSITIVE and cleared by INSENSITIVE.
  auto sensitivity = [&](bool& Flag) {
    NextToken();
    if (IsWord("SENSITIVE"))
      Flag = true;
    else if (IsWord("INSENSITIVE"))
      Flag = false;
    else
      Error("Must be: SENSITIVE / INSENSITIVE");
    NextToken();
  };
  // The options may come in different orders and may repeat, in which case the last one stands.
  // The first token that fits none of them ends the loop.
  for (;;) {
    if (TokenKind == ibNO) {
      NextToken();
      ExpectWord("PAD");
      NextToken();
      c->PadSpace = false;
    } else if (IsWord("PAD")) {
      NextToken();
      ExpectWord("SPACE");
      NextToken();
      c->PadSpace = true;
    } else if (TokenIs(ibCASE)) {
      sensitivity(c->CaseSensitive);
    } else if (IsWord("ACCENT")) {
      sensitivity(c->AccentSensitive);
    } else if (TokenKind == tkString) {
      c->SpecificAttributes = ValueText;
      NextToken();
    } else {
      break;
    }
  }
  if (LogWanted()) DoLog("Collation: " + name);
  EndStatement(stStatement, name, dboCollation, odbCreate);
  std::unique_ptr<TDbObj> obj = std::move(c);
  AddDbObject(obj, true);
}

void TIbParser::ParseRole() {
  const std::string name = ReadName();
  if (NameMissing(name, dboRole, odbCreate, false)) return;
  auto r = std::make_unique<TRolData>(Objs);
  r->SetObjName(name);
  // Only the role's name is kept; whatever follows it is skipped.
  SkipUntil(EndKinds());  // SET SYSTEM PRIVILEGES TO ...
  EndStatement(stStatement, name, dboRole, odbCreate);
  std::unique_ptr<TDbObj> obj = std::move(r);
  AddDbObject(obj, true);
}

// ---- GRANT ----------------------------------------------------------------------------------

void TIbParser::ParseGrant() {
  // The line is saved at the start because the grant objects are built after the whole statement
  // has been read, when Line has moved on.
  const std::int32_t line = Line;
  NextToken();
  // Privileges without columns make one grant; each privilege with a column
  // list one of its own, as the catalogue keeps them.
  struct TPiece {
    TGrantPrivileges Privileges;
    std::vector<std::string> Columns;
  };
  // The first piece always exists and collects the privileges without columns. GRANT SELECT,
  // UPDATE (A, B), INSERT gives piece 0 with SELECT and INSERT, and piece 1 with UPDATE on A and
  // B.
  std::vector<TPiece> pieces(1);
  std::vector<std::string> roles;  // GRANT role {, role} TO ...
  bool representable = true;       // USAGE, DDL privileges ... are not kept
  std::string object;
  std::uint8_t objectKind = dboUnknown;
  auto privilege = [&]() -> int {
    switch (TokenKind) {
      case ibINSERT: return gpInsert;
      case ibUPDATE: return gpUpdate;
      case ibDELETE: return gpDelete;
      case ibSELECT: return gpSelect;
      case ibEXECUTE: return gpExecute;
      case ibREFERENCES: return gpReferences;
      case ibALL: return gpAll;
      default: return -1;
    }
  };
  // Decides between the two forms of GRANT. If the first word is neither a privilege nor one of
  // these words, the list is read as role names.
  const bool privileges =
      privilege() >= 0 || IsWord("USAGE") || TokenKind == ibCREATE || TokenKind == ibALTER || TokenKind == ibDROP;
  if (privileges) {
    for (;;) {
      const int p = privilege();
      if (p == gpAll) {
        NextToken();
        if (TokenIs(ibPRIVILEGES)) NextToken();
        // ALL is spelled out as five privileges. EXECUTE is not among them and must be granted by
        // name.
        pieces[0].Privileges |= TGrantPrivileges{gpInsert, gpUpdate, gpDelete, gpSelect, gpReferences};
      } else if (p >= 0) {
        NextToken();
        if (TokenKind == tkOpenParen && (p == gpUpdate || p == gpReferences)) {
          rtl::TStringList names;
          ParseNameList(names, false);
          TPiece piece;
          piece.Privileges.Include(static_cast<std::uint8_t>(p));
          for (int i = 0; i < names.Count(); ++i) piece.Columns.push_back(names[i]);
          pieces.push_back(std::move(piece));
        } else {
          pieces[0].Privileges.Include(static_cast<std::uint8_t>(p));
        }
      } else {
        // One such privilege makes the whole statement unkept: it is read through to its end and
        // reported, but no grant is built from it, not even for other privileges in its list.
        representable = false;  // USAGE, CREATE TABLE, ALTER ANY ...
        while (TokenKind != tkComma && TokenKind != ibON && TokenKind != ibTO && TokenKind != tkTerminator &&
               TokenKind != tkEOF)
          NextToken();
      }
      if (TokenKind != tkComma) break;
      NextToken();
    }
    if (TokenKind == ibON) {
      NextToken();
      if (TokenKind == ibTABLE) {
        objectKind = dboTable;
      } else if (TokenKind == ibVIEW) {
        objectKind = dboView;
      } else if (TokenKind == ibPROCEDURE) {
        objectKind = dboProcedure;
      } else if (TokenKind == ibTRIGGER) {
        objectKind = dboTrigger;
      } else if (IsWord("PACKAGE")) {
        objectKind = dboPackage;
      } else if (TokenKind == ibFUNCTION) {
        objectKind = dboFunction;
      } else if (TokenIs(ibGENERATOR) || IsWord("SEQUENCE") || TokenIs(ibEXCEPTION) || TokenIs(ibDOMAIN) ||
                 TokenKind == ibCHAR || IsWord("COLLATION") || TokenIs(ibFILTER)) {
        representable = false;
        // CHARACTER SET is two words: the first is taken here and the second by the NextToken
        // below, which then leaves the object's name as the current token.
        if (TokenKind == ibCHAR) NextToken();  // CHARACTER SET
      }
      if (objectKind != dboUnknown || !representable) NextToken();
      object = ReadName();
      // A bare name may be a view or a table. The collection is asked for a view first, and what
      // is not one counts as a table.
      if (objectKind == dboUnknown && Objs != nullptr) {
        if (Objs->FindView(object) != nullptr)
          objectKind = dboView;
        else
          objectKind = dboTable;  // a table, or a name the script has not created
      }
    } else if (representable) {
      Expect(ibON);
    }
  } else {
    if (TokenKind == ibDEFAULT) NextToken();
    for (;;) {
      roles.push_back(ReadName());
      if (TokenKind != tkComma) break;
      NextToken();
    }
  }
  // The grantees.
  struct TGrantee {
    std::string Name;
    std::uint8_t Kind;
    TCmpObjType Class;
    bool Kept;
  };
  std::vector<TGrantee> grantees;
  ExpectNextIs(ibTO);
  for (;;) {
    TGrantee g{std::string(), dboUnknown, coGrant, true};
    if (TokenKind == ibVIEW) {
      g.Kind = dboView;
      g.Class = coObjGrant;
    } else if (TokenKind == ibPROCEDURE) {
      g.Kind = dboProcedure;
      g.Class = coObjGrant;
    } else if (TokenKind == ibTRIGGER) {
      g.Kind = dboTrigger;
      g.Class = coObjGrant;
    } else if (IsWord("PACKAGE")) {
      g.Kind = dboPackage;
      g.Class = coObjGrant;
    } else if (TokenKind == ibFUNCTION) {
      g.Kind = dboFunction;
      g.Class = coObjGrant;
    } else if (TokenKind == ibUSER) {
      g.Kind = dboUser;
      g.Class = coUserGrant;
    } else if (TokenIs(ibROLE)) {
      g.Kind = dboRole;
      g.Class = coRoleGrant;
    } else if (TokenKind == ibGROUP) {
      g.Kept = false;  // a Unix group
    }
    if (g.Kind != dboUnknown || !g.Kept) NextToken();
    g.Name = ReadName();
    // A grantee without a kind word is a role if the collection knows one of that name, else a
    // user. The result therefore depends on the role having been read earlier in the script.
    if (g.Kind == dboUnknown) g.Kind = Objs != nullptr && Objs->FindRole(g.Name) != nullptr ? dboRole : dboUser;
    grantees.push_back(g);
    if (TokenKind != tkComma) break;
    NextToken();
  }
  // One flag serves both forms: WITH GRANT OPTION and WITH ADMIN OPTION each set it to 1.
  std::uint8_t option = 0;
  if (TokenKind == ibWITH) {
    NextToken();
    if (TokenKind == ibGRANT || TokenIs(ibADMIN)) {
      option = 1;
      NextToken();
      ExpectNextIs(ibOPTION);
    } else {
      Error("Must be: with GRANT/ADMIN option");
    }
  }
  // GRANTED BY user, AS user: the grantor is not kept.
  if (IsWord("GRANTED") || TokenKind == ibAS) SkipUntil(EndKinds());
  EndStatement(stStatement, std::string(), dboGrant, odbCreate);
  if (Objs == nullptr || !representable) return;
  const bool ibe = GetServerOptions()->GetIBCompareOptions()->IgnoreIBEObjects;
  // Logs each grant first, then drops those on objects whose name starts with IBE$ if the compare
  // options ask for it. The rest are passed to MergeGrant along with their ownership.
  auto file = [&](std::unique_ptr<TGntData> Grant) {
    if (LogWanted()) DoLog("Grant: " + Grant->GetCreateSQL());
    if (ibe && rtl::StartsText("IBE$", Grant->GrantObject)) return;
    Objs->MergeGrant(std::move(Grant));
  };
  // One grant is made per grantee and role, or per grantee and non-empty piece. Two grantees with
  // SELECT and UPDATE (A) give 2 x 2 = 4 grants. Groups and empty names are left out.
  for (const TGrantee& who : grantees) {
    if (!who.Kept || who.Name.empty()) continue;
    auto make = [&]() {
      auto g = std::make_unique<TGntData>(Objs);
      g->Line = line;
      g->Grantee = who.Name;
      g->GranteeKind = who.Kind;
      g->GrantClass = who.Class;
      g->GrantOption = option;
      return g;
    };
    for (const std::string& role : roles) {
      if (role.empty()) continue;
      auto g = make();
      g->GrantObject = role;
      g->ObjectKind = dboRole;
      file(std::move(g));
    }
    if (object.empty()) continue;
    for (const TPiece& p : pieces) {
      // Piece 0 stays empty when each privilege came with its own column list, and must not become
      // a grant without privileges.
      if (p.Privileges.Empty()) continue;
      auto g = make();
      g->GrantObject = object;
      g->ObjectKind = objectKind;
      g->Privileges = p.Privileges;
      for (const std::string& c : p.Columns) g->Columns.Add(c);
      file(std::move(g));
    }
  }
}

// ---- External functions ------------------------------------------------------------------

void TIbParser::ParseExternalFunction() {
  const std::string name = ReadName();
  if (NameMissing(name, dboFunction, odbCreate, false)) return;
  auto udf = std::make_unique<TUdfData>(Objs);
  udf->SetObjName(name);
  // Tells whether an argument list follows at all. A function without arguments goes straight to
  // RETURNS, which is not in this list, so the loop below does not run.
  auto typeStart = [&] {
    switch (TypeToken()) {
      case ibBLOB:
      case ibCHAR:
      case ibCSTRING:
      case ibDATE:
      case ibDECFLOAT:
      case ibBINARY:
      case ibDECIMAL:
      case ibDOUBLE:
      case ibFLOAT:
      case ibVARBINARY:
      case ibINTEGER:
      case ibNUMERIC:
      case ibREAL:
      case ibSMALLINT:
      case ibTIME:
      case ibTIMESTAMP:
      case ibTYPE:
      case ibVARCHAR:
      case ibNCHAR:
      case ibNATIONAL:
      case ibBIGINT:
      case ibBOOLEAN: return true;
      default: return false;
    }
  };
  while (typeStart()) {
    auto a = std::make_unique<TFldData>(Objs);
    ParseDataType(*a, nullptr, vkValue);
    udf->AddArgument(std::move(a));
    if (TokenKind != tkComma) break;
    NextToken();
  }
  // The reference points into the object that udf owns, so it is used only before the function is
  // handed over at the end.
  TFldData& r = *udf->ReturnField;
  r.OwnerObject = udf.get();
  r.TableName = name;
  ExpectNextIs(ibRETURNS);
  // RETURNS PARAMETER n names an argument by its number instead of giving a type, so only the
  // number is stored.
  if (TokenKind == ibPARAMETER) {
    NextToken();
    Expect(tkInteger);
    r.ParamNumber = IntValue;
    NextToken();
  } else {
    ParseDataType(r, nullptr, vkValue);
  }
  if (TokenIs(ibFREE_IT)) {
    udf->FreeIt = true;
    NextToken();
  }
  // Firebird 3 and 4 and InterBase 2020 name both clauses; older versions
  // take whatever stands in their place.
  const bool named = VersionIn({st_Firebird_30, st_Firebird_40, st_InterBase_2020});
  // Reads one keyword and its string, and returns true only if the string was stored. When the
  // versions above require the keyword and it is absent, the error is reported and the token stays
  // in place; otherwise one token is skipped unchecked.
  auto clause = [&](std::uint8_t Code, std::string_view Word, std::string& Into) {
    if (named && !TokenIs(Code)) {
      ExpectWord(Word);
      return false;
    }
    NextToken();
    Expect(tkString);
    if (TokenKind != tkString) return false;
    Into = ValueText;
    NextToken();
    return true;
  };
  // The module name is looked for only after the entry point was read, so one broken clause does
  // not lead to a second error.
  if (clause(ibENTRY_POINT, "ENTRY_POINT", udf->EntryPoint)) clause(ibMODULE_NAME, "MODULE_NAME", udf->ModuleName);
  if (LogWanted()) DoLog("External function: " + name);
  EndStatement(stStatement, name, dboFunction, odbCreate);
  std::unique_ptr<TDbObj> obj = std::move(udf);
  AddDbObject(obj, true);
}

}  // namespace xds
