// The InterBase/Firebird script parser's object grammars for tables: the
// data-type reader with its column options, CREATE TABLE, the constraints of
// columns, tables and ALTER TABLE, CREATE and ALTER INDEX, and the capture of
// the expressions they hold.
#include "parsing/xdsIBParser.h"
#include "platform/rtl/Text.h"
#include "schema/xdsCompObj.h"

namespace xds {

// ---- Captured texts ------------------------------------------------------------

bool TIbParser::PeekWord(std::string_view Word) const {
  // Looks at the source behind the current token without moving the parser, comparing without
  // regard to case. Position - 1 is the offset just after the current token, the same end that
  // ParseDefaultValue uses for its texts.
  std::int32_t p = Position - 1;
  const std::int32_t len = SourceLength();
  // Beyond the end of the source this gives a zero character, which is not white space, so the
  // skipping loop stops there.
  auto at = [&](std::int32_t i) { return SourceView(i, 1).empty() ? '\0' : SourceView(i, 1)[0]; };
  while (p <= len && (at(p) == ' ' || at(p) == '\t' || at(p) == '\r' || at(p) == '\n')) ++p;
  if (!rtl::SameText(SourceView(p, static_cast<std::int32_t>(Word.size())), Word)) return false;
  const char after = at(p + static_cast<std::int32_t>(Word.size()));
  const auto word = [&](char c) { return IdentChars.Contains(static_cast<unsigned char>(c)); };
  // A word must not run on: BY does not match the start of BYTES. When the text sought ends in a
  // character that is no part of a name, such as "(", what follows does not matter, so "(3"
  // matches.
  return !word(after) || !word(Word.back());
}

// Must be entered on the opening parenthesis and leaves the parser on the token after the matching
// closing one. Callers depend on that to cut out the text, since TokenStart then marks its end.
// Entered on another token, it reports the error and does not move.
void TIbParser::SkipParenthesised() {
  if (TokenKind != tkOpenParen) {
    Expect(tkOpenParen);
    return;
  }
  int depth = 0;
  // For ((A) OR B) the depth goes 1, 2, 1, 0, and only the last step returns. An unclosed
  // parenthesis stops at the end of the statement, so the error does not swallow the statements
  // after it.
  while (TokenKind != tkEOF && TokenKind != tkTerminator) {
    if (TokenKind == tkOpenParen) ++depth;
    if (TokenKind == tkCloseParen && --depth == 0) {
      NextToken();
      return;
    }
    NextToken();
  }
  Expect(tkCloseParen);
}

// Stores the source text of a body or expression and leaves the parser behind it. The dynamic type
// of Obj decides where the text ends and which field receives it. With a negative Start the text
// begins just behind the current token, so the caller must stand on the last word before it, such
// as AS, CHECK or BY.
void TIbParser::CaptureBodyText(TDbObj* Obj, std::int32_t Start) {
  if (Obj == nullptr) return;
  // Has to be worked out before the NextToken below, which moves Position on.
  std::int32_t start = Start >= 0 ? Start : Position - 1;
  // For a column the caller already stands on the opening parenthesis, so the step to the next
  // token is left out.
  const bool column = dynamic_cast<TFldData*>(Obj) != nullptr;
  if (!column) NextToken();
  auto* package = dynamic_cast<TPkgData*>(Obj);
  // A package's text starts at its first token, without the white space that a start taken behind
  // AS would include.
  if (package != nullptr) start = TokenStart;
  // Expressions of columns, indexes and constraints end at their matching parenthesis, while a
  // view's query runs to the end of the statement. Other objects hold PSQL, which SkipBody has to
  // pass.
  if (column || dynamic_cast<TIdxData*>(Obj) != nullptr || dynamic_cast<TCtrData*>(Obj) != nullptr)
    SkipParenthesised();
  else if (dynamic_cast<TViwData*>(Obj) != nullptr)
    SkipUntil(EndKinds());
  else
    SkipBody();
  // FPackageBody is set by ParsePackage around its call and keeps the header from overwriting the
  // body, or the reverse.
  if (package != nullptr && !FPackageBody)
    package->PackageHeader = SourceFrom(start);
  else
    Obj->SetBody(SourceFrom(start));
}

// Copies a default value as it is written in the source and leaves the parser on the token after
// it. On a token that cannot start a value it reports an error, leaves Text alone and still moves
// on by one.
void TIbParser::ParseDefaultValue(TFldData& /*Column*/, std::string& Text) {
  const std::int32_t start = TokenStart;
  // Takes the text from the first token to the end of the current one, so it must be called while
  // the parser still stands on the last token of the value.
  auto through = [&] { return CopySource(start, Position - 1 - start); };
  switch (TokenKind) {
    case tkIdentifier:
    case tkInteger:
    case tkFloat:
    case tkString:
    case ibCURRENT_DATE:
    case ibNULL:
    case ibUSER:
      Text = through();
      break;
    // The sign or character set introducer and the token behind it form one value: for -5 the text
    // is copied once 5 is current, and so includes both.
    case tkMinus:
    case tkPlus:
    case ibCHARSET_INTRODUCER:
      NextToken();
      Text = through();
      break;
    case ibCURRENT_TIME:
    case ibCURRENT_TIMESTAMP: {
      // The parenthesis is looked for ahead, because CURRENT_TIMESTAMP must stay the current token
      // when no precision follows.
      if (PeekWord("(")) {  // CURRENT_TIMESTAMP(3): the precision belongs to it
        NextToken();
        while (TokenKind != tkCloseParen && TokenKind != tkEOF && TokenKind != tkTerminator) NextToken();
      }
      Text = through();
      break;
    }
    case tkOpenParen:
      // Returns directly, as SkipParenthesised has already gone past the value and the NextToken
      // at the end would lose a token.
      SkipParenthesised();
      Text = rtl::Trim(SourceView(start, TokenStart - start));
      return;
    default:
      Error("DEFAUT <value> error...");
      break;
  }
  NextToken();
}

// ---- Data types -----------------------------------------------------------------

std::uint8_t TIbParser::TypeToken() const {
  // Gives the code of the type that the current token stands for. Keywords are passed through as
  // they are; an identifier is turned into a type code only where the server version reads it as a
  // type, and otherwise stays an identifier, which ParseDataType takes for a domain name.
  if (TokenKind != tkIdentifier) return TokenKind;
  // A quoted name is not a type even if it spells one, so a domain named "BOOLEAN" in quotes can
  // still be used.
  if (QuoteChar != 0) return tkIdentifier;
  const TIBSQLServerVersionType v = Version();
  if (v == st_Yaffil_1x) {
    switch (FWordCode) {
      case ibBIGINT:
      case ibREAL:
      case ibFLOAT:
      case ibNUMERIC:
      case ibDECIMAL:
      case ibBLOB:
      case ibCHAR:
      case ibINTEGER:
      case ibSMALLINT:
      case ibCSTRING:
      case ibTIME:
      case ibDATE:
      case ibTIMESTAMP:
      case ibNCHAR: return FWordCode;
      default: break;
    }
    if (IsWord("NUM")) return ibNUMERIC;
  }
  if (v == st_Firebird_30 || v == st_Firebird_40) {
    // BOOLEAN is a type of these versions, yet no keyword of the table.
    if (FWordCode == ibCSTRING || FWordCode == ibTYPE || FWordCode == ibBOOLEAN) return FWordCode;
    if (v == st_Firebird_40 && IsWord("DECFLOAT")) return ibDECFLOAT;
  }
  return tkIdentifier;
}

// Reads a type and what may follow it, in a fixed order: the type itself, array bounds, character
// set, time zone, the column options and a COMPUTED expression. Kind is passed on to
// ParseColumnOptions, where it decides what happens to CHECK and the other constraint words.
// Column should hold no earlier type, since attributes the text does not mention are mostly left
// as they were.
void TIbParser::ParseDataType(TFldData& Column, TTblData* Table, TValueKind Kind) {
  // Without parentheses the length is 1, so CHAR means CHAR(1). Both lengths get the number as
  // written.
  auto length = [&] {
    Column.Length = Column.ByteLength = 1;
    if (TokenKind != tkOpenParen) return;
    NextToken();
    Expect(tkInteger);
    Column.Length = Column.ByteLength = IntValue;
    NextToken();
    ExpectNext(tkCloseParen);
  };
  auto simple = [&](std::uint8_t Code) {
    Column.DataType = Code;
    NextToken();
  };
  const std::uint8_t type = TypeToken();
  bool subType = false;  // a BLOB names its sub-type
  switch (type) {
    case tkIdentifier:
    case tkString:
      // Reached when TypeToken does not treat TYPE as a keyword. The inner call reads the base
      // type together with its options, so there is nothing left to read and this call returns.
      if (IsWord("TYPE")) {
        NextToken();
        ExpectNext(ibOF);
        ParseDataType(Column, Table, vkValue);
        Column.TypeOf = true;
        return;
      }
      // Leaves the switch with the token unmoved, so the COMPUTED clause at the end of this method
      // picks it up.
      if (TokenIs(ibCOMPUTED)) break;  // computed column without a type
      Column.DataType = dtDomainType;
      Column.DomainName = TokenKind == tkString ? ValueText : Ident;
      NextToken();
      break;
    case ibCOMPUTED: break;
    case ibBLOB:
      Column.DataType = 38;
      // The segment size is 80 unless the short form BLOB(size, subtype) or a SEGMENT SIZE clause
      // gives another.
      Column.SegmentSize = 80;
      NextToken();
      if (TokenKind == tkOpenParen) {
        NextToken();
        Expect(tkInteger);
        Column.SegmentSize = IntValue;
        NextToken();
        if (TokenKind == tkComma) {
          NextToken();
          ReadSignedInteger();
          Column.SubType = IntValue;
          // Remembers that the sub-type was stated, so that a character set read later does not
          // replace it.
          subType = true;
        }
        ExpectNext(tkCloseParen);
      }
      // SUB_TYPE and SEGMENT SIZE are accepted in either order. A sub-type may be one of three
      // words, stored as 0, 1 or 2, or a signed number.
      for (;;) {
        if (TokenIs(ibSUB_TYPE)) {
          subType = true;
          NextToken();
          if (TokenIs(ibBINARY)) {
            Column.SubType = 0;
            NextToken();
          } else if (IsWord("TEXT")) {
            Column.SubType = 1;
            NextToken();
          } else if (IsWord("BLR")) {
            Column.SubType = 2;
            NextToken();
          } else if (TokenKind == tkInteger || TokenKind == tkMinus || TokenKind == tkPlus) {
            ReadSignedInteger();
            Column.SubType = IntValue;
          } else {
            Error("Unknown blob-subtype.");
            NextToken();
          }
        } else if (TokenIs(ibSEGMENT)) {
          NextToken();
          if (TokenIs(ibSIZE)) NextToken();
          Expect(tkInteger);
          Column.SegmentSize = IntValue;
          NextToken();
        } else {
          break;
        }
      }
      break;
    case ibCHAR:
      NextToken();
      Column.DataType = 15;
      // VARYING turns the fixed type just set into the variable one, so CHAR VARYING(10) ends with
      // the same code as VARCHAR(10). The length must be read after it, because the parenthesis
      // follows VARYING.
      if (TokenKind == ibVARYING) simple(14);
      length();
      break;
    case ibNATIONAL:  // NATIONAL CHAR[ACTER] [VARYING], the long form of NCHAR
    case ibNCHAR:
      NextToken();
      // NATIONAL must be followed by CHAR, while NCHAR stands alone. From there on both forms are
      // read alike and get the same character set.
      if (type == ibNATIONAL) ExpectNext(ibCHAR);
      Column.DataType = 15;
      Column.CharSet = "ISO8859_1";
      if (TokenKind == ibVARYING) simple(14);
      length();
      break;
    case ibVARCHAR:
      simple(14);
      length();
      break;
    case ibCSTRING:
      simple(53);
      length();
      break;
    case ibBINARY:
      simple(41);
      if (TokenKind == ibVARYING) simple(74);
      length();
      break;
    case ibVARBINARY:
      simple(74);
      length();
      break;
    case ibDATE: simple(18); break;
    case ibTIME: simple(19); break;
    case ibTIMESTAMP: simple(20); break;
    case ibINTEGER: simple(1); break;
    case ibBIGINT: simple(2); break;
    case ibSMALLINT: simple(51); break;
    case ibFLOAT: simple(3); break;
    case ibREAL: simple(9); break;
    case ibBOOLEAN: simple(94); break;
    case ibDOUBLE:
      simple(4);
      ExpectNext(ibPRECISION);
      break;
    case ibNUMERIC:
    case ibDECIMAL:
      simple(type == ibNUMERIC ? 43 : 44);
      ParseSize(Column);
      break;
    case ibDECFLOAT:
      simple(7);
      // 34 is the precision when none is written; DECFLOAT(16) replaces it with 16.
      Column.Precision = 34;
      if (TokenKind == tkOpenParen) {
        NextToken();
        Expect(tkInteger);
        Column.Precision = IntValue;
        NextToken();
        ExpectNext(tkCloseParen);
      }
      break;
    case ibTYPE:
      NextToken();
      ExpectNext(ibOF);
      // TYPE OF COLUMN table.column stores the two names instead of resolving the type here. TYPE
      // OF followed by a domain goes through a nested call.
      if (TokenIs(ibCOLUMN)) {
        NextToken();
        Column.DataType = dtDomainType;
        Column.TypeOfTable = ReadName();
        ExpectNext(tkPoint);
        Column.TypeOfColumn = ReadName();
      } else {
        ParseDataType(Column, Table, vkValue);
      }
      Column.TypeOf = true;
      return;
    default:
      Expect(tkIdentifier);
      return;
  }
  // Array bounds.
  if (TokenKind == tkOpenBracket) {
    NextToken();
    for (;;) {
      // [n] is the dimension 1 to n.
      TArrayBound b;
      ReadSignedInteger();
      // A single number is first taken as the upper bound with 1 below it, so [5] is 1 to 5. If a
      // colon follows, that number becomes the lower bound and the next one the upper, so [0:4] is
      // 0 to 4. Several dimensions are kept in written order.
      b.Lower = 1;
      b.Upper = IntValue;
      if (TokenKind == tkColon) {
        NextToken();
        b.Lower = b.Upper;
        ReadSignedInteger();
        b.Upper = IntValue;
      }
      Column.ArrayBounds.push_back(b);
      if (TokenKind != tkComma) break;
      NextToken();
    }
    ExpectNext(tkCloseBracket);
  }
  if (TokenKind == ibCHAR) {  // CHARACTER SET
    NextToken();
    ExpectNext(ibSET);
    const std::string charset = ReadName();
    // A character set equal to the database's own is stored as empty, so a column that spells out
    // the default compares equal to one that leaves it out.
    Column.CharSet = rtl::SameText(charset, GetServerOptions()->GetDBCharSet()) ? std::string() : charset;
    if (Column.DataType == 38 && !subType) Column.SubType = 1;  // a BLOB with a character set holds text
  }
  // The type codes are those of TIME and TIMESTAMP set above. Testing them first keeps a WITH
  // after another type from being taken as part of it.
  if (Version() == st_Firebird_40 && (Column.DataType == 19 || Column.DataType == 20) &&
      (TokenKind == ibWITH || IsWord("WITHOUT"))) {
    Column.WithTimeZone = TokenKind == ibWITH;
    NextToken();
    ExpectNext(ibTIME);
    ExpectWord("ZONE");
    NextToken();
  }
  ParseColumnOptions(Column, Table, Kind);
  // Tested after the options, and reached with or without a type in front. The start passed on is
  // the opening parenthesis, so the stored expression keeps it.
  if (TokenIs(ibCOMPUTED)) {
    NextToken();
    if (TokenKind == ibBY) NextToken();
    if (TokenKind == tkOpenParen)
      CaptureBodyText(&Column, TokenStart);
    else
      Expect(tkOpenParen);
  }
}

// Reads the clauses behind a type in the order they come and returns at the first token it does
// not know, leaving that for the caller. Kind separates three cases: a domain stores its CHECK in
// the field, a table column builds constraint objects, and a plain value stops at a constraint
// word.
void TIbParser::ParseColumnOptions(TFldData& Column, TTblData* Table, TValueKind Kind) {
  if (IsWord("GENERATED")) {
    NextToken();
    if (IsWord("ALWAYS")) {
      // 'A' stands for GENERATED ALWAYS and 'D' for GENERATED BY DEFAULT. The kind is recorded
      // before it is known whether an identity or an expression follows.
      Column.GeneratedKind = 'A';
      NextToken();
    } else {
      ExpectNext(ibBY);
      ExpectNext(ibDEFAULT);
      Column.GeneratedKind = 'D';
    }
    ExpectNext(ibAS);
    if (IsWord("IDENTITY")) {
      Column.Identity = true;
      NextToken();
      if (TokenKind == tkOpenParen) {  // (START WITH n [INCREMENT [BY] m])
        NextToken();
        // An unknown word in the parentheses is reported and passed over, so the loop comes to its
        // end at the closing parenthesis or the end of the statement.
        while (TokenKind != tkCloseParen && TokenKind != tkEOF && TokenKind != tkTerminator) {
          if (IsWord("START")) {
            NextToken();
            ExpectNext(ibWITH);
            ReadSignedInteger();
            Column.IdentitySeed = IntValue;
          } else if (IsWord("INCREMENT")) {
            NextToken();
            if (TokenKind == ibBY) NextToken();
            ReadSignedInteger();
            Column.IdentityIncrement = IntValue;
          } else {
            Expect(tkCloseParen);
            NextToken();
          }
        }
        ExpectNext(tkCloseParen);
      }
    } else if (TokenKind == tkOpenParen) {
      CaptureBodyText(&Column, TokenStart);  // GENERATED ALWAYS AS (expression)
    } else {
      ExpectWord("IDENTITY");
    }
  }
  // Inside the switch, continue goes on with the next option, while break leaves only the switch
  // and falls to the constraint tests below.
  for (;;) {
    switch (TokenKind) {
      case ibDEFAULT:
      // The = sign is an alternative to DEFAULT.
      case tkEqual: {
        NextToken();
        std::string text;
        ParseDefaultValue(Column, text);
        Column.DefaultValue = text;
        // A column default that only repeats its domain's default is cleared, so it does not show
        // up as a difference of its own. This needs the domain to have been read before the
        // column; otherwise the default is kept.
        if (Column.DataType == dtDomainType && Objs != nullptr)
          if (TDmnData* d = Objs->FindDomain(Column.DomainName);
              d != nullptr && d->TypeField->GetDefaultText() == Column.GetDefaultText())
            Column.DefaultValue.clear();
        continue;
      }
      case ibNOT:
        NextToken();
        ExpectNext(ibNULL);
        Column.Nullable = false;
        continue;
      // A plain NULL is read past without changing Nullable.
      case ibNULL: NextToken(); continue;
      case ibCOLLATE:
        NextToken();
        Column.Collation = ReadName();
        continue;
      case ibBY:
        NextToken();
        if (TokenIs(ibDESCRIPTOR)) {
          Column.ByDescriptor = true;
          NextToken();
        } else if (TokenKind == ibVALUE) {
          Column.ByValue = true;
          NextToken();
        } else {
          Error("Must be: BY DESCRIPTOR / BY VALUE");
        }
        continue;
      default: break;
    }
    const bool constraintWord = TokenKind == ibCHECK || TokenKind == ibFOREIGN || TokenKind == ibPRIMARY ||
                                TokenKind == ibUNIQUE || TokenKind == ibREFERENCES;
    // The optional CONSTRAINT name comes first and must lead to CHECK. The condition is stored
    // with its parentheses, in the same form that ParseAlterDomain uses.
    if (Kind == vkDomain && (TokenKind == ibCONSTRAINT || TokenKind == ibCHECK)) {
      if (TokenKind == ibCONSTRAINT) {
        NextToken();
        Column.CheckName = ReadName();
        Expect(ibCHECK);
      }
      NextToken();
      const std::int32_t start = TokenStart;
      SkipParenthesised();
      Column.CheckText = rtl::Trim(SourceView(start, TokenStart - start));
      continue;
    }
    // A constraint written on a column becomes an object of its own. Without CONSTRAINT the
    // pointer stays null and ParseConstraint makes an unnamed one; the column is passed along so
    // that it becomes the key's field.
    if (Kind == vkColumn && (TokenKind == ibCONSTRAINT || constraintWord)) {
      std::unique_ptr<TCtrData> ctr;
      if (TokenKind == ibCONSTRAINT) {
        NextToken();
        ctr = std::make_unique<TCtrData>(Objs);
        ctr->SetObjName(ReadName());
        // Checked here because ParseConstraint is to be called only on a word that starts a
        // constraint. On another word the named object is freed and the reading of options ends.
        if (TokenKind != ibCHECK && TokenKind != ibFOREIGN && TokenKind != ibPRIMARY && TokenKind != ibUNIQUE &&
            TokenKind != ibREFERENCES) {
          Error("Missing: PRIMARY... or UNIQUE...");
          return;
        }
      }
      ParseConstraint(std::move(ctr), &Column, Column.TableName, Table, nullptr);
      continue;
    }
    return;
  }
}

// ---- Constraints ------------------------------------------------------------------

void TIbParser::ParseNameList(rtl::TStringList& Names, bool Objects) {
  ExpectNext(tkOpenParen);
  for (;;) {
    const std::string name = ReadName();
    if (Objects) {
      auto f = std::make_unique<TFldData>(Objs);
      f->SetObjName(name);
      // The field is released into the list as a raw pointer, so a list filled with Objects set
      // has to be one that owns its objects.
      Names.AddObject(name, f.release());
    } else {
      Names.Add(name);
    }
    if (TokenKind != tkComma) break;
    NextToken();
  }
  ExpectNext(tkCloseParen);
}

// Finds the primary key the table already has. A candidate counts only if the collection returns
// that same object under its key name, which rules out constraints that are linked to the table
// but were not filed.
TCtrData* TIbParser::ExistingPrimaryKey(const std::string& TableName, TTblData* Table) const {
  if (Objs == nullptr) return nullptr;
  auto primary = [&](TDbObj* Obj) -> TCtrData* {
    auto* c = dynamic_cast<TCtrData*>(Obj);
    return c != nullptr && c->ConstraintType == ctPrimaryKey && c->TableName == TableName && c->Objs == Objs &&
                   Objs->FindConstraint(c->GetKeyName()) == c
               ? c
               : nullptr;
  };
  // The keys of a known table are linked to it as they are read.
  if (Table != nullptr) {
    for (int i = 0; i < Table->UseIn.Count(); ++i)
      if (TCtrData* c = primary(Table->UseInLink(i)->LinkedObj)) return c;
    return nullptr;
  }
  // Without a table object there are no links to follow, so the collection's constraints are
  // searched by table name.
  for (int i = 0; i < Objs->Ctr.Count(); ++i)
    if (TCtrData* c = primary(static_cast<TDbObj*>(Objs->Ctr.Objects(i)))) return c;
  return nullptr;
}

// Optional clause behind a key; returns at once when USING is absent. ASC is read but not stored,
// since only DescIndex is kept.
void TIbParser::ParseUsingIndex(TCtrData& Ctr) {
  if (!TokenIs(ibUSING)) return;
  NextToken();
  if (TokenIs(ibASC)) {
    NextToken();
  } else if (TokenIs(ibDESC)) {
    Ctr.DescIndex = true;
    NextToken();
  }
  ExpectNext(ibINDEX);
  Ctr.IndexName = ReadName();
}

// Reads ON DELETE and ON UPDATE in either order. The action codes are 0 for NO ACTION, 2 for
// CASCADE, 3 for SET DEFAULT and 4 for SET NULL; a rule that is not written keeps the value the
// object already had.
void TIbParser::ParseReferentialRules(TCtrData& Ctr) {
  while (TokenKind == ibON) {
    NextToken();
    // Points at the field the clause is for, so one piece of code below can read the action for
    // both rules.
    std::uint8_t* rule = nullptr;
    if (TokenKind == ibDELETE)
      rule = &Ctr.OnDelete;
    else if (TokenKind == ibUPDATE)
      rule = &Ctr.OnUpdate;
    else {
      Error("Missing: UPDATE/DELETE");
      return;
    }
    NextToken();
    if (TokenKind == ibNO) {
      NextToken();
      if (TokenIs(ibACTION))
        NextToken();
      else
        Error("Must be: ACTION");
      *rule = 0;
    } else if (TokenIs(ibCASCADE)) {
      NextToken();
      *rule = 2;
    } else if (TokenKind == ibSET) {
      NextToken();
      if (TokenKind == ibDEFAULT)
        *rule = 3;
      else if (TokenKind == ibNULL)
        *rule = 4;
      else
        Error("Missing: DEFAULT/NULL");
      NextToken();
    } else {
      Error("Unknown action into UPDATE/DELETE rule.");
      return;
    }
  }
}

// Reads one constraint, starting on its first word, and files it. Ctr carries the name if
// CONSTRAINT gave one and may be null. Column is set for a constraint written on a column, Table
// may be null when the table is not known, and Report is filled only for ALTER TABLE.
void TIbParser::ParseConstraint(std::unique_ptr<TCtrData> Ctr, TFldData* Column, const std::string& TableName,
                                TTblData* Table, TClauseReport* Report) {
  if (!Ctr) Ctr = std::make_unique<TCtrData>(Objs);
  TCtrData& c = *Ctr;
  c.SetTableName(TableName);
  // A constraint on a column covers that column, so its name is entered before the text is read.
  if (Column != nullptr) c.Fields.Add(Column->GetObjName());
  const bool log = LogWanted();
  auto keyColumns = [&] {
    // Only a table-level key has a column list of its own; for a column the field was entered
    // above.
    if (TokenKind == tkOpenParen && Column == nullptr) ParseNameList(c.Fields, false);
  };
  if (TokenKind == ibCHECK) {
    c.SetConstraintType(ctCheck);
    CaptureBodyText(&c, -1);
    if (log) DoLog("Check: " + c.GetCreateSQL());
  } else if (TokenKind == ibFOREIGN || TokenKind == ibREFERENCES) {
    c.SetConstraintType(ctForeignKey);
    // A column may start directly with REFERENCES, while the table form begins with FOREIGN KEY
    // and its columns.
    if (TokenKind == ibFOREIGN) {
      NextToken();
      if (TokenIs(ibKEY))
        NextToken();
      else
        Expect(ibKEY);
      if (TokenKind == tkOpenParen) {
        // An explicit list after FOREIGN KEY replaces the column name entered above, so the column
        // is not listed twice.
        if (Column != nullptr) c.Fields.Clear();
        ParseNameList(c.Fields, false);
      }
    }
    ExpectNext(ibREFERENCES);
    c.SetRefTableName(ReadName());
    if (TokenKind == tkOpenParen) ParseNameList(c.RefFields, false);
    ParseReferentialRules(c);
    ParseUsingIndex(c);
    AddDependency(&c, Table, std::string());
    // The key is linked to the table it refers to as well as to its own, but only through what the
    // collection holds at this moment.
    if (Objs != nullptr) AddDependency(&c, Objs->FindTable(c.RefTableName), std::string());
    if (log) DoLog("Foreign key 1: " + c.GetCreateSQL());
    // Looked up before this key is filed, so it cannot find itself. A duplicate is only warned
    // about and is still handed over below.
    if (Objs != nullptr && Objs->FindConstraint(c.GetKeyName()) != nullptr) {
      Warning("Duplicate Foreign Key:");
      Warning(c.GetCreateSQL());
      Warning(std::string());
    }
    if (log) DoLog("Foreign key 2: " + c.GetCreateSQL());
  } else if (TokenKind == ibPRIMARY) {
    c.SetConstraintType(ctPrimaryKey);
    NextToken();
    if (TokenIs(ibKEY))
      NextToken();
    else
      Expect(ibKEY);
    keyColumns();
    ParseUsingIndex(c);
    // Has to run before the new key is linked and filed, or the search could come upon the key
    // that is being read.
    TCtrData* existing = ExistingPrimaryKey(c.TableName, Table);
    // A second primary key is kept as a unique constraint. The warnings show the existing key,
    // then the new one before and after the conversion, which is why its SQL is asked for on both
    // sides of SetConstraintType.
    if (existing != nullptr) {
      Warning("Duplicate Primary Key, Table: " + NormalizeName(c.TableName) + " (convert to Unique)");
      Warning(existing->GetCreateSQL());
      Warning(c.GetCreateSQL());
      c.SetConstraintType(ctUnique);
      Warning(c.GetCreateSQL());
      Warning(std::string());
    }
    if (log) DoLog("Primary key: " + c.GetCreateSQL());
  } else if (TokenKind == ibUNIQUE) {
    c.SetConstraintType(ctUnique);
    NextToken();
    keyColumns();
    ParseUsingIndex(c);
    if (log) DoLog("Unique: " + c.GetCreateSQL());
  } else {
    // Returning here frees the constraint, with nothing linked or filed and the report left as it
    // was.
    Error("Missing: PRIMARY... or UNIQUE...");
    return;
  }
  AddDependency(&c, Table, std::string());
  // Must be filled before Ctr is moved away below. A constraint that is then left out because of
  // its IBE$ name is still reported as a clause of the statement.
  if (Report != nullptr) {
    Report->Name = c.GetObjName();
    Report->Kind = c.GetObjType();
    Report->Operation = odbCreate;
  }
  if (GetServerOptions()->GetIBCompareOptions()->IgnoreIBEObjects &&
      (rtl::StartsText("IBE$", c.GetObjName()) || rtl::StartsText("IBE$", c.TableName)))
    return;  // freed here
  std::unique_ptr<TDbObj> obj = std::move(Ctr);
  AddDbObject(obj, true);
}

// ---- Tables ------------------------------------------------------------------------

void TIbParser::LinkDomain(TFldData& Column) {
  // Call this after ParseDataType, which is what sets DataType and DomainName. Columns with a
  // built-in type get no link.
  if (Column.DataType == dtDomainType && Objs != nullptr)
    AddDependency(&Column, Objs->FindDomain(Column.DomainName), std::string());
}

// Reads columns and constraints in whatever order they are written. The constraints are filed
// while the list is still being read, whereas the table itself is handed over only after the
// statement's end, so its constraints can reach the collection before it does.
void TIbParser::ParseCreateTable(bool Temporary) {
  const std::string name = ReadName();
  if (name.empty()) {
    EndStatement(stStatement, name, dboTable, odbCreate);
    return;
  }
  if (LogWanted()) DoLog("Table: " + name);
  auto table = std::make_unique<TTblData>(Objs);
  table->SetObjName(name);
  table->GlobalTemporary = Temporary;
  if (TokenKind == ibEXTERNAL) {
    NextToken();
    if (TokenIs(ibFILE)) NextToken();
    Expect(tkString);
    table->ExternalFile = ValueText;
    NextToken();
  }
  ExpectNext(tkOpenParen);
  auto isConstraintWord = [&] {
    return TokenKind == ibPRIMARY || TokenKind == ibUNIQUE || TokenKind == ibFOREIGN || TokenKind == ibCHECK;
  };
  for (;;) {
    if (TokenKind == ibCONSTRAINT) {
      NextToken();
      auto ctr = std::make_unique<TCtrData>(Objs);
      ctr->SetObjName(ReadName());
      if (isConstraintWord())
        ParseConstraint(std::move(ctr), nullptr, name, table.get(), nullptr);
      else
        Error("Missing: PRIMARY... or UNIQUE...");
    } else if (isConstraintWord()) {
      ParseConstraint(nullptr, nullptr, name, table.get(), nullptr);
    } else {
      auto column = std::make_unique<TFldData>(Objs);
      column->SetObjName(ReadName());
      // The table takes the column before its type is read, because a constraint in the column's
      // options needs the table and the column's TableName. The returned pointer is used from here
      // on, as the unique_ptr is empty.
      TFldData* f = table->AddField(std::move(column));
      ParseDataType(*f, table.get(), vkColumn);
      LinkDomain(*f);
    }
    if (TokenKind != tkComma) break;
    NextToken();
  }
  ExpectNext(tkCloseParen);
  // ON COMMIT is read only for temporary tables. OnCommit becomes 1 for DELETE ROWS and 2 for
  // PRESERVE ROWS, and keeps its initial value without the clause.
  if (Temporary && TokenKind == ibON) {
    NextToken();
    if (TokenIs(ibCOMMIT))
      NextToken();
    else
      Expect(ibCOMMIT);
    if (TokenKind == ibDELETE) {
      table->OnCommit = 1;
      NextToken();
    } else if (TokenIs(ibPRESERVE)) {
      table->OnCommit = 2;
      NextToken();
    } else {
      Error("Must be: DELETE ROWS / PRESERVE ROWS.");
    }
    if (TokenIs(ibROWS))
      NextToken();
    else
      Error("Must be: DELETE ROWS / PRESERVE ROWS.");
  }
  EndStatement(stStatement, name, dboTable, odbCreate);
  std::unique_ptr<TDbObj> obj = std::move(table);
  AddDbObject(obj, true);
}

// Moves to the comma that separates clauses, or to the end of the statement. Commas inside
// parentheses do not count: in TYPE NUMERIC(10, 2), DROP B it stops at the second comma.
void TIbParser::SkipClause() {
  int depth = 0;
  while (TokenKind != tkEOF && TokenKind != tkTerminator && !(depth == 0 && TokenKind == tkComma)) {
    if (TokenKind == tkOpenParen) ++depth;
    if (TokenKind == tkCloseParen) --depth;
    NextToken();
  }
}

// Reads clauses separated by commas and applies them to the known table. When the table is unknown
// they are still parsed and reported, but have no table to change.
void TIbParser::ParseAlterTable() {
  const std::string name = ReadName();
  if (name.empty()) {
    EndStatement(stStatement, name, dboTable, odbAlter);
    return;
  }
  TTblData* table = Objs != nullptr ? Objs->FindTable(name) : nullptr;
  TClauseReport report;
  int clauses = 0;
  for (;;) {
    // Cleared for each clause, so an erroneous one does not go out under the name of the clause
    // before it.
    report = TClauseReport();
    if (TokenKind == ibADD) {
      NextToken();
      if (TokenKind == ibCONSTRAINT) {
        NextToken();
        auto ctr = std::make_unique<TCtrData>(Objs);
        ctr->SetObjName(ReadName());
        ParseConstraint(std::move(ctr), nullptr, name, table, &report);
      } else if (TokenKind == ibCHECK || TokenKind == ibFOREIGN || TokenKind == ibPRIMARY || TokenKind == ibUNIQUE) {
        ParseConstraint(nullptr, nullptr, name, table, &report);
      } else {
        auto column = std::make_unique<TFldData>(Objs);
        column->SetObjName(ReadName());
        // The name is copied while the column is still held here, before AddField may take it.
        report = TClauseReport{column->GetObjName(), dboField, odbCreate};
        // With a known table the pointer is replaced by the one AddField returns. Without one the
        // column stays in its unique_ptr and is freed at the end of this clause, and its table
        // name is set by hand for the constraints in its options.
        TFldData* f = column.get();
        if (table != nullptr)
          f = table->AddField(std::move(column));
        else
          f->TableName = name;
        ParseDataType(*f, table, vkColumn);
        LinkDomain(*f);
      }
    } else if (TokenKind == ibALTER) {
      NextToken();
      if (TokenIs(ibCOLUMN)) NextToken();
      report = TClauseReport{ReadName(), dboField, odbAlter};
      TFldData* column = table != nullptr ? static_cast<TFldData*>(table->FindField(report.Name)) : nullptr;
      if (column != nullptr && TokenIs(ibTYPE)) {
        // TYPE: the column's new type (for a computed column, its expression
        // too), read afresh; what its old expression linked goes.
        NextToken();
        TIbParser::DropBodyLinks(*column, nullptr);
        // Assigning a blank field's type clears attributes that ParseDataType would otherwise
        // leave standing, such as a character set the new type does not mention.
        const TFldData blank(Objs);
        column->AssignType(blank);
        column->ArrayBounds.clear();
        ParseDataType(*column, table, vkValue);
        LinkDomain(*column);
      }
      // Passes over what is left of the clause, such as a new name or position, which is reported
      // as a change of the column but not applied.
      SkipClause();
    } else if (TokenKind == ibDROP) {
      NextToken();
      if (TokenKind == ibCONSTRAINT) {
        NextToken();
        // A drop is only recorded for the report; the table and the collection are not changed
        // here.
        report = TClauseReport{ReadName(), dboConstraint, odbDrop};
      } else if (TokenKind == tkIdentifier || TokenIs(ibCOLUMN)) {
        if (TokenIs(ibCOLUMN)) NextToken();
        report = TClauseReport{ReadName(), dboField, odbDrop};
      } else {
        Error("Unknown ALTER TABLE <table-name> DROP statement");
      }
      SkipClause();
    } else {
      Error("Unknown symbol");
      SkipClause();
    }
    ++clauses;
    if (TokenKind != tkComma) break;
    NextToken();
  }
  // Several clauses are one statement: reported once, for the table.
  if (clauses > 1)
    EndStatement(stStatement, name, dboTable, odbAlter);
  else
    EndStatement(stStatement, report.Name, report.Kind, report.Operation, report.Kind == dboField ||
                 report.Kind == dboConstraint ? name : std::string());
}

// ---- Indexes ------------------------------------------------------------------------

void TIbParser::ParseCreateIndex() {
  // UNIQUE, ASC and DESC are accepted in front of INDEX in varying order. ASC is passed over,
  // since only Descending is stored.
  auto index = std::make_unique<TIdxData>(Objs);
  for (;;) {
    if (TokenIs(ibUNIQUE)) {
      index->Unique = true;
    } else if (TokenIs(ibDESC)) {
      index->Descending = true;
    } else if (!TokenIs(ibASC)) {
      break;
    }
    NextToken();
  }
  if (TokenIs(ibINDEX))
    NextToken();
  else
    Error("Bad INDEX definition");
  const std::string name = ReadName();
  index->SetObjName(name);
  ExpectNext(ibON);
  index->TableName = ReadName();
  if (TokenKind == tkOpenParen) {
    // The fields are read as objects here, unlike the plain names of a key constraint.
    ParseNameList(index->Fields, true);
  } else if (TokenIs(ibCOMPUTED)) {
    // The parser must end on the last word before the expression, because CaptureBodyText takes
    // its start behind the current token. BY is therefore looked for ahead and entered only if it
    // is there.
    if (PeekWord("BY")) NextToken();
    CaptureBodyText(index.get(), -1);
  } else {
    Expect(tkOpenParen);
  }
  if (LogWanted()) DoLog("Index: " + index->GetCreateSQL());
  EndStatement(stStatement, name, dboIndex, odbCreate);
  std::unique_ptr<TDbObj> obj = std::move(index);
  AddDbObject(obj, true);
}

void TIbParser::ParseAlterIndex() {
  // Entered on the word before the index name, which is passed over here.
  NextToken();
  const std::string name = ReadName();
  // known stays true only if ACTIVE or INACTIVE was read, so a faulty statement is reported
  // without changing the index's state.
  bool active = true, known = true;
  if (TokenIs(ibACTIVE)) {
    NextToken();
  } else if (TokenIs(ibINACTIVE)) {
    active = false;
    NextToken();
  } else {
    known = false;
    Error("Must be: ACTIVE/INACTIVE (ALTER INDEX... declaration)");
  }
  if (known && Objs != nullptr)
    if (TIdxData* x = Objs->FindIndex(name)) {
      x->Active = active;
      if (LogWanted()) DoLog("Alter index: " + x->GetCreateSQL());
    }
  EndStatement(stStatement, name, dboIndex, odbAlter);
}

}  // namespace xds
