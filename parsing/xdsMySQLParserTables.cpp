// MySQL dialect unit: CREATE TABLE with its columns (every type MySQL and
// MariaDB write, with sizes, character sets, collations, defaults, generated
// expressions), keys, foreign keys, checks and indexes, the table options,
// CREATE INDEX and ALTER TABLE.
#include "parsing/generated/xdsMySQLWords.inc"
#include "parsing/xdsMySQLParser.h"

#include <algorithm>
#include <map>
#include <set>

#include "platform/rtl/Text.h"
#include "schema/xdsCompObj.h"

namespace xds {

namespace {

// A literal re-quoted in single quotes: quotes and backslashes doubled, so
// the server reads back the same value.
std::string Requote(const std::string& Value) {
  // The value comes in without its outer quotes: it's gives 'it''s', and a\b gives 'a\\b'. An
  // empty value gives '', so an empty default stays distinct from no default at all.
  std::string r = "'";
  for (char c : Value) {
    r += c;
    if (c == '\'' || c == '\\') r += c;
  }
  return r + "'";
}

// Word must be in upper case, as it is compared with the upper-cased token. Code goes unchanged
// into Column.DataType, so it shares one numbering with the cases of ParseColumnType: BOOLEAN has
// 8 here, the code the myBOOL case sets.
struct TTypeWord {
  std::string_view Word;
  std::uint8_t Code;
};

// Types written as words (not keywords of the table): their codes.
constexpr TTypeWord TypeWords[] = {
    {"TIMESTAMP", 20},          {"GEOMETRY", 26},     {"POINT", 27},           {"CURVE", 28},
    {"LINESTRING", 29},         {"SURFACE", 30},      {"POLYGON", 31},         {"GEOMETRYCOLLECTION", 32},
    {"MULTIPOINT", 33},         {"MULTICURVE", 34},   {"MULTILINESTRING", 35}, {"MULTISURFACE", 36},
    {"MULTIPOLYGON", 37},       {"BOOLEAN", 8},
};

// MariaDB's plugin types: a type the column names (code 95), written as is.
constexpr std::string_view NamedTypes[] = {"UUID", "INET4", "INET6"};

}  // namespace

// ---- Pieces ------------------------------------------------------------------------

std::string TMySQLParser::ReadParenthesised() {
  // Returns the source text from the opening bracket to its match, both included, and leaves the
  // scanner on the token after it. Away from a bracket it returns an empty string and reads
  // nothing, so callers may use it for an optional part.
  if (TokenKind != tkOpenParen) return std::string();
  const std::int32_t start = TokenStart;
  int depth = 0;
  while (TokenKind != tkEOF && TokenKind != tkTerminator) {
    if (TokenKind == tkOpenParen) ++depth;
    // The depth falls before it is tested, so in ((a)+(b)) the first two closing brackets leave it
    // at 1 and the last one ends the loop. Brackets are counted as tokens, so one inside a string
    // literal does not count.
    if (TokenKind == tkCloseParen && --depth == 0) {
      NextToken();
      break;
    }
    NextToken();
  }
  // A depth above zero means the statement ended first. The error is raised on the token reached,
  // and the text read so far is still returned.
  if (depth != 0) Expect(tkCloseParen);
  return SourceToLastToken(start);
}

// The name MariaDB gives an unnamed check (the first free CONSTRAINT_n of
// its table) or foreign key (<table>_ibfk_n, numbered on from the table's
// highest before the statement), kept as the constraint's SysName, so that
// a script compared with a live database pairs them; the constraint itself
// stays unnamed.
void TMySQLParser::NameLikeTheServer(std::vector<std::unique_ptr<TDbObj>>& Pending) {
  // Gives 12 for t_ibfk_12 after the prefix t_ibfk_, and 0 for a name without the prefix or with
  // something other than digits behind it, so such names do not move the count. The limit on n
  // stops a long run of digits before the int can overflow.
  auto numberAfter = [](const std::string& Name, const std::string& Prefix) {
    if (Name.size() <= Prefix.size() || !rtl::SameText(Name.substr(0, Prefix.size()), Prefix)) return 0;
    int n = 0;
    for (size_t i = Prefix.size(); i < Name.size(); ++i) {
      if (Name[i] < '0' || Name[i] > '9' || n > 100000) return 0;
      n = n * 10 + (Name[i] - '0');
    }
    return n;
  };
  struct TTaken {
    std::set<std::string> Checks;  // upper-cased
    int ForeignKeys = 0;
  };
  std::map<std::string, TTaken> taken;  // by upper-cased table
  // A constraint without a name of its own counts under its SysName, so numbers given by an
  // earlier statement stay taken. Foreign key numbers count just for constraints already in the
  // collection, while check names count from the pending ones too.
  auto take = [&](const TCtrData& C, bool Existing) {
    TTaken& t = taken[rtl::UpperCase(C.TableName)];
    const std::string& n = C.GetObjName().empty() ? C.SysName : C.GetObjName();
    if (C.ConstraintType == ctCheck && !n.empty()) t.Checks.insert(rtl::UpperCase(n));
    if (C.ConstraintType == ctForeignKey && Existing)
      t.ForeignKeys = std::max(t.ForeignKeys, numberAfter(n, C.TableName + "_ibfk_"));
  };
  // The tables of this statement are entered first, so that the pass over the collection can leave
  // out the constraints of other tables.
  for (const auto& o : Pending)
    if (auto* c = dynamic_cast<TCtrData*>(o.get())) taken.emplace(rtl::UpperCase(c->TableName), TTaken());
  if (Objs != nullptr)
    for (int i = 0; i < Objs->Ctr.Count(); ++i) {
      auto* c = static_cast<TCtrData*>(Objs->Ctr.Objects(i));
      if (taken.count(rtl::UpperCase(c->TableName)) != 0) take(*c, true);
    }
  // The pending checks are entered before a number is given out. With CHECK (a > 0), CONSTRAINT
  // CONSTRAINT_1 CHECK (b > 0), the unnamed check must become CONSTRAINT_2 although it was read
  // first.
  for (const auto& o : Pending)
    if (auto* c = dynamic_cast<TCtrData*>(o.get())) take(*c, false);
  for (const auto& o : Pending) {
    auto* c = dynamic_cast<TCtrData*>(o.get());
    if (c == nullptr || !c->GetObjName().empty() || !c->SysName.empty()) continue;
    TTaken& t = taken[rtl::UpperCase(c->TableName)];
    if (c->ConstraintType == ctCheck) {
      // Counts from 1 and so fills gaps: with CONSTRAINT_1 and CONSTRAINT_3 taken, the next check
      // gets CONSTRAINT_2. The new name goes into the set, or two unnamed checks of one statement
      // would get the same one.
      int n = 1;
      while (t.Checks.count("CONSTRAINT_" + rtl::IntToStr(n)) != 0) ++n;
      c->SysName = "CONSTRAINT_" + rtl::IntToStr(n);
      t.Checks.insert(c->SysName);
    }
    // Foreign keys go on from the highest number and leave gaps open: with t_ibfk_1 and t_ibfk_3
    // there, the next two are t_ibfk_4 and t_ibfk_5.
    if (c->ConstraintType == ctForeignKey) c->SysName = c->TableName + "_ibfk_" + rtl::IntToStr(++t.ForeignKeys);
  }
}

// Files the keys, checks and indexes gathered while a statement was read, or drops them when Keep
// is false. They wait in FPending because the table they belong to may yet turn out to be a
// duplicate or be refused.
void TMySQLParser::FlushPending(bool Keep) {
  std::vector<std::unique_ptr<TDbObj>> pending;
  // The swap leaves FPending empty whatever follows, so nothing is filed twice. Objects not handed
  // on are freed with the local vector.
  pending.swap(FPending);
  // Names are given with the whole list in view and before the first object is filed, since the
  // numbering tells pending constraints from those already in the collection.
  if (Keep) NameLikeTheServer(pending);
  for (std::unique_ptr<TDbObj>& o : pending) {
    if (!Keep) continue;
    if (LogWanted()) {
      std::string what = "Index: ";
      if (auto* c = dynamic_cast<TCtrData*>(o.get())) {
        what = c->ConstraintType == ctPrimaryKey  ? "Primary Key: "
               : c->ConstraintType == ctUnique    ? "Unique: "
               : c->ConstraintType == ctForeignKey ? "Foreign Key: "
               : c->ConstraintType == ctReferences ? "References: "
                                                   : "Check: ";
      }
      DoLog(what + o->GetCreateSQL());
    }
    AddDbObject(o, true);
  }
}

// ---- CREATE TABLE --------------------------------------------------------------------

void TMySQLParser::ParseTable(TTblData* Given, bool OrReplace) {
  // Whatever an earlier statement left behind would otherwise be filed together with this table.
  FPending.clear();
  std::unique_ptr<TDbObj> made;
  // With Given the caller keeps the table and files it, and this method fills it and files its
  // keys. Without it, made owns the new table until AddDbObject gets it, and table is a plain
  // pointer to the same object.
  TTblData* table = Given;
  if (table == nullptr) {
    made = std::make_unique<TTblData>(Objs);
    table = static_cast<TTblData*>(made.get());
  }
  if (TokenKind == myTEMPORARY) {
    table->Temporary = true;
    NextToken();
  }
  ExpectNext(myTABLE);
  bool ifNotExists = false;
  if (TokenKind == myIF) {
    SkipIfExists(true);
    ifNotExists = true;
  }
  const std::string name = ReadName();
  table->SetObjName(name);
  // No bracket means LIKE or AS SELECT straight after the name. A bracket needs a look ahead,
  // because (LIKE t) and (SELECT ...) open just as a column list does.
  if (TokenKind != tkOpenParen || PeekWordIsSelect()) {
    // CREATE TABLE ... LIKE / AS SELECT: no columns of its own to read.
    SkipUntil(EndKinds());
    Report(stStatement, name, dboTable, odbCreate);
    return;
  }
  NextToken();
  // ParseTableElement returns false when nothing it knows stands there. The loop then ends and the
  // closing bracket check reports what was found instead.
  while (ParseTableElement(*table)) {
    if (TokenKind != tkComma) break;
    NextToken();
  }
  ExpectNext(tkCloseParen);
  ParseTableOptions(*table);
  DoLog("Table: " + name);
  Report(stStatement, name, dboTable, odbCreate);
  if (Given != nullptr) {
    FlushPending(true);
    return;
  }
  // Looked up after the whole statement has been read, so a duplicate still leaves the scanner at
  // the end of its text. Its pending keys are dropped, or they would be added to the table that is
  // already there.
  if (Objs != nullptr && Objs->FindTable(name) != nullptr) {
    if (!OrReplace) {
      // CREATE TABLE IF NOT EXISTS keeps the table there; a plain
      // duplicate is refused by the collection as well.
      if (!ifNotExists) Warning("Table " + name + " exists already.");
      FlushPending(false);
      return;
    }
    // The old table goes before the new one is filed under the same name, and before FlushPending
    // takes names from the constraints in the collection.
    DropTable(name);
  }
  // The keys follow the table's fate: when the collection refuses it, FlushPending(false) drops
  // them, so no key is filed without its table.
  const bool filed = AddDbObject(made, true);
  FlushPending(filed);
}

// Looks at the source text without moving the scanner, so ParseTable can still read the bracket as
// the start of a column list.
bool TMySQLParser::PeekWordIsSelect() const {
  // "(" SELECT ... or "(" LIKE ...: the source after the "(" past blanks.
  std::size_t p = static_cast<std::size_t>(Position - 1);
  while (p < FSource.size() && (FSource[p] == ' ' || FSource[p] == '\t' || FSource[p] == '\r' || FSource[p] == '\n'))
    ++p;
  for (std::string_view w : {std::string_view("SELECT"), std::string_view("LIKE")}) {
    // The word must end where the match ends: a column named like_count or selected is no LIKE or
    // SELECT, because an identifier character follows. A quoted name begins with its quote and
    // does not match either.
    if (p + w.size() <= FSource.size() && rtl::SameText(std::string_view(FSource).substr(p, w.size()), w) &&
        (p + w.size() == FSource.size() || !IdentChars.Contains(static_cast<unsigned char>(FSource[p + w.size()]))))
      return true;
  }
  return false;
}

// Reads one entry of the list between the brackets and leaves the scanner behind it. Columns go
// straight into Table, keys and checks into FPending. False means that no token was consumed, so
// the caller must end its loop or step on itself.
bool TMySQLParser::ParseTableElement(TTblData& Table) {
  switch (TokenKind) {
    case myPRIMARY: ParsePrimaryKey(Table, nullptr); return true;
    case myUNIQUE: ParseUnique(Table, nullptr); return true;
    case myFOREIGN: ParseForeignKey(Table, nullptr); return true;
    case myKEY:
    case myINDEX:
      NextToken();
      ParseKey(Table, false, false, false, std::string());
      return true;
    case myFULLTEXT:
    case mySPATIAL: {
      const bool fullText = TokenKind == myFULLTEXT;
      NextToken();
      if (TokenKind == myKEY || TokenKind == myINDEX) NextToken();
      ParseKey(Table, false, fullText, !fullText, std::string());
      return true;
    }
    case myCONSTRAINT: ParseConstraint(Table); return true;
    case myREFERENCES: {
      auto c = std::make_unique<TCtrData>(Objs);
      c->SetConstraintType(ctReferences);
      c->SetTableName(Table.GetObjName());
      NextToken();
      ParseReferences(Table, *c);
      FPending.push_back(std::move(c));
      return true;
    }
    default: break;
  }
  // CHECK and PERIOD are recognised by their text, so they are tested before AtName, which decides
  // whether the entry is read as a column.
  if (IsWord("CHECK")) {
    ParseCheck(Table, nullptr);
    return true;
  }
  if (IsWord("PERIOD")) {
    // PERIOD FOR SYSTEM_TIME (start, end): no object of the collection.
    while (TokenKind != tkOpenParen && TokenKind != tkEOF && TokenKind != tkTerminator) NextToken();
    ReadParenthesised();
    return true;
  }
  if (!AtName()) return false;
  std::unique_ptr<TFldData> column;
  ParseColumn(&Table, column);
  return true;
}

// The name is set before the column joins its table, and the type and attributes are filled in
// afterwards through the pointer AddField returns. Without an Owner the column stays in Column,
// and its inline keys are read but not recorded.
TFldData* TMySQLParser::ParseColumn(TTblData* Owner, std::unique_ptr<TFldData>& Column) {
  if (!Column) Column = std::make_unique<TFldData>(Objs);
  Column->SetObjName(ReadName());
  TFldData* f = Column.get();
  if (Owner != nullptr) {
    f = Owner->AddField(std::move(Column));
  }
  ParseColumnType(Owner, *f);
  ParseColumnAttributes(Owner, *f);
  return f;
}

// ---- Column types ------------------------------------------------------------------

void TMySQLParser::ParseColumnType(TDbObj* /*Owner*/, TFldData& Column) {
  // Word and kind are taken now because NATIONAL, ENUM and SET move the scanner inside the switch,
  // while the code after it still has to know how the type began.
  const std::string written = rtl::UpperCase(Ident);
  const std::uint8_t kind = TokenKind;
  // Decides where the number in brackets goes: VARCHAR(50) sets Length to 50, DECIMAL(10,2) sets
  // Precision to 10 and Scale to 2.
  bool sizeIsLength = false;
  bool known = true;
  switch (kind) {
    case myBOOL: Column.DataType = 8; break;  // TINYINT, BOOL
    case mySMALLINT: Column.DataType = 51; break;
    case myMEDIUMINT: Column.DataType = 58; break;
    case myINT: Column.DataType = 1; break;
    case myBIGINT: Column.DataType = 2; break;
    case myREAL: Column.DataType = 9; break;
    case myFLOAT: Column.DataType = 3; break;
    case myDOUBLE: Column.DataType = 10; break;
    case myDEC: Column.DataType = 44; break;
    case myNUMERIC: Column.DataType = 43; break;
    case myCHAR:
      Column.DataType = 15;
      sizeIsLength = true;
      break;
    case myNATIONAL:
      // Stops on CHAR itself, since the step shared by the types after the switch moves past it.
      NextToken();
      Expect(myCHAR);
      Column.DataType = 54;
      sizeIsLength = true;
      break;
    case myVARCHAR:
      Column.DataType = 14;
      sizeIsLength = true;
      break;
    case myDATE: Column.DataType = 18; break;
    case myTIME: Column.DataType = 19; break;
    case myDATETIME: Column.DataType = 60; break;
    case myYEAR: Column.DataType = 59; break;
    case myTINYBLOB: Column.DataType = 61; break;
    case myBLOB: Column.DataType = 38; break;
    case myMEDIUMBLOB: Column.DataType = 62; break;
    case myLONGBLOB: Column.DataType = 63; break;
    case myTINYTEXT: Column.DataType = 64; break;
    case myTEXT: Column.DataType = 45; break;
    case myMEDIUMTEXT: Column.DataType = 65; break;
    case myLONGTEXT: Column.DataType = 66; break;
    case myBINARY:
      Column.DataType = 41;
      sizeIsLength = true;
      break;
    case myVARBINARY:
      Column.DataType = 74;
      sizeIsLength = true;
      break;
    case myENUM:
    case mySET:
      Column.DataType = kind == myENUM ? 67 : 68;
      NextToken();
      ParseEnumValues(Column);
      break;
    case myBIT: Column.DataType = 69; break;
    default: {
      known = false;
      // A quoted word is a name and not a type, so `point` in backticks is reported as an invalid
      // type while POINT is found in the table.
      if (TokenKind != tkIdentifier || QuoteChar != 0) break;
      for (const TTypeWord& w : TypeWords)
        if (written == w.Word) {
          Column.DataType = w.Code;
          known = true;
        }
      for (std::string_view w : NamedTypes)
        if (written == w) {
          Column.DataType = dtDomainType;
          Column.DomainName = rtl::LowerCase(written);
          known = true;
        }
      break;
    }
  }
  if (!known) {
    Error("Invalid field-type: " + TokenCaption() + " " + written);
    // Steps over the unknown word so that reading goes on with the column's attributes.
    NextToken();
    return;
  }
  // ParseEnumValues has already gone past the closing bracket. Another step here would lose the
  // first word behind the list, such as the NOT of NOT NULL.
  if (kind != myENUM && kind != mySET) NextToken();
  if (kind == myDOUBLE && TokenKind == myPRECISION) NextToken();
  // The server's meaning of a type written without its size: BOOL and
  // BOOLEAN are TINYINT(1), CHAR and BINARY hold one character or byte.
  if (written == "BOOL" || written == "BOOLEAN") Column.Precision = 1;
  // VARCHAR and VARBINARY are left out because they have no length of their own accord. For the
  // others the 1 is overwritten when a size follows: CHAR gives 1, CHAR(20) gives 20.
  if (sizeIsLength && kind != myVARCHAR && kind != myVARBINARY) Column.Length = 1;
  if (TokenKind == tkOpenParen) {
    NextExpect(tkInteger);
    (sizeIsLength ? Column.Length : Column.Precision) = IntValue;
    NextToken();
    if (TokenKind == tkComma) {
      NextExpect(tkInteger);
      Column.Scale = IntValue;
      NextToken();
    }
    ExpectNext(tkCloseParen);
  }
  // These words may come in any order and number. SIGNED is the default and leaves no mark. CHAR
  // at this place begins CHARACTER SET, as the type itself has been passed already.
  for (;;) {
    if (TokenKind == myCHAR || IsWord("CHARSET") || TokenKind == myCOLLATE) {
      ParseTypeCharset(Column);
    } else if (TokenKind == myUNSIGNED) {
      Column.Unsigned = true;
      NextToken();
    } else if (IsWord("SIGNED")) {
      NextToken();
    } else if (TokenKind == myZEROFILL) {
      Column.ZeroFill = true;
      NextToken();
    } else if (TokenKind == myBINARY) {
      Column.BinaryFlag = true;
      NextToken();
    } else {
      break;
    }
  }
}

void TMySQLParser::ParseEnumValues(TFldData& Column) {
  ExpectNext(tkOpenParen);
  while (TokenKind == tkString) {
    // Values are kept with their quotes: ENUM("a",'b') is stored as 'a' and 'b', whichever quotes
    // the script used.
    Column.EnumValues.Add(Requote(ValueText));
    NextToken();
    if (TokenKind == tkComma) NextToken();
  }
  ExpectNext(tkCloseParen);
}

// Puts the column back to blank before MODIFY or CHANGE reads it again. The parsing methods set
// just what is written, so after VARCHAR(50) DEFAULT 'x' a new INT would otherwise keep the length
// and the default. The name stays, and Nullable is set by ParseColumnAttributes. A new field on
// the column that parsing fills belongs here too.
void TMySQLParser::ResetColumnType(TFldData& Column) {
  Column.DataType = 0;
  Column.Length = Column.Precision = Column.Scale = 0;
  Column.CharSet.clear();
  Column.Collation.clear();
  Column.DomainName.clear();
  Column.Unsigned = Column.ZeroFill = Column.BinaryFlag = Column.AutoIncrement = Column.Persisted = false;
  Column.Invisible = false;
  Column.DefaultValue.clear();
  Column.Body.clear();
  Column.CheckText.clear();
  Column.Description.clear();
  Column.EnumValues.Clear();
}

// ---- Column attributes -----------------------------------------------------------

void TMySQLParser::ParseColumnAttributes(TTblData* Owner, TFldData& Column) {
  // A column may hold NULL until NOT NULL is read. The attributes come in any order, and the loop
  // ends at the first token it does not know, mostly the comma or bracket the caller waits for.
  Column.Nullable = true;
  for (;;) {
    if (TokenKind == myNOT) {
      NextExpect(myNULL);
      Column.Nullable = false;
      NextToken();
    } else if (TokenKind == myNULL) {
      NextToken();
    } else if (TokenKind == myDEFAULT) {
      Column.DefaultValue = ParseDefault();
    } else if (TokenKind == myON) {
      // ON UPDATE without a DEFAULT before it.
      NextExpect(myUPDATE);
      NextToken();
      const std::string upd = DefaultValueText();
      // ParseDefault takes an ON UPDATE that follows its value directly, so this branch is reached
      // when another attribute stands between or no default was given. The latter gives NULL ON
      // UPDATE CURRENT_TIMESTAMP, which differs from a bare NULL and so is not cleared at the end.
      Column.DefaultValue = (Column.DefaultValue.empty() ? std::string("NULL") : Column.DefaultValue) +
                            " ON UPDATE " + upd;
    } else if (IsWord("AUTO_INCREMENT")) {
      Column.AutoIncrement = true;
      NextToken();
    } else if (TokenKind == myPRIMARY || TokenKind == myKEY) {
      // KEY alone after a column means PRIMARY KEY as well, so both spellings meet here. The
      // constraint takes the column's name, which must be set by now.
      if (TokenKind == myPRIMARY) NextToken();
      Expect(myKEY);
      NextToken();
      if (Owner != nullptr) {
        auto c = std::make_unique<TCtrData>(Objs);
        c->SetConstraintType(ctPrimaryKey);
        c->SetTableName(Owner->GetObjName());
        c->Fields.Add(Column.GetObjName());
        FPending.push_back(std::move(c));
      }
    } else if (TokenKind == myUNIQUE) {
      NextToken();
      if (TokenKind == myKEY) NextToken();
      if (Owner != nullptr) {
        // The server names the key after its column.
        auto x = std::make_unique<TIdxData>(Objs);
        x->SetObjName(Column.GetObjName());
        x->TableName = Owner->GetObjName();
        x->Unique = true;
        x->Fields.Add(Column.GetObjName());
        FPending.push_back(std::move(x));
      }
    } else if (IsWord("COMMENT")) {
      NextExpect(tkString);
      Column.Description = ValueText;
      NextToken();
    } else if (TokenKind == myREFERENCES) {
      NextToken();
      if (Owner != nullptr) {
        auto c = std::make_unique<TCtrData>(Objs);
        c->SetConstraintType(ctForeignKey);
        c->SetTableName(Owner->GetObjName());
        c->Fields.Add(Column.GetObjName());
        ParseReferences(*Owner, *c);
        FPending.push_back(std::move(c));
      } else {
        // Without a table there is nothing to attach the reference to, and the rest of the
        // statement is skipped with it.
        SkipUntil(EndKinds());
      }
    } else if (IsWord("CHECK")) {
      NextToken();
      // The brackets stay in the text, after one leading blank, in the same form ParseCheck gives
      // Body.
      Column.CheckText = " " + ReadParenthesised();
    } else if (IsWord("GENERATED") || TokenKind == myAS) {
      if (IsWord("GENERATED")) {
        NextToken();
        ExpectWord("ALWAYS");
        NextToken();
        Expect(myAS);
      }
      NextToken();
      std::string expr = ReadParenthesised();
      // ReadParenthesised ends at the match of the first bracket, so in a closed text the two ends
      // belong together: ((a) + (b)) becomes (a) + (b). Body holds the bare expression, unlike
      // CheckText.
      if (expr.size() >= 2 && expr.front() == '(' && expr.back() == ')') expr = rtl::Trim(expr.substr(1, expr.size() - 2));
      Column.Body = expr;
      Column.Persisted = false;
      if (IsWord("STORED") || IsWord("PERSISTENT")) {
        Column.Persisted = true;
        NextToken();
      } else if (IsWord("VIRTUAL")) {
        NextToken();
      }
    } else if (TokenKind == myCHAR || IsWord("CHARSET") || TokenKind == myCOLLATE) {
      ParseTypeCharset(Column);
    } else if (IsWord("INVISIBLE")) {
      Column.Invisible = true;
      NextToken();
    } else if (IsWord("COMPRESSED") || IsWord("COLUMN_FORMAT") || IsWord("STORAGE") ||
               IsWord("WITH") || IsWord("WITHOUT") || IsWord("SERIAL") || IsWord("REF_SYSTEM_ID")) {
      // Options the collection keeps nothing of: the word and its value.
      const bool valued = IsWord("COLUMN_FORMAT") || IsWord("STORAGE") || IsWord("REF_SYSTEM_ID");
      const bool phrase = IsWord("WITH") || IsWord("WITHOUT") || IsWord("SERIAL");
      NextToken();
      if (phrase) {
        NextToken();  // SYSTEM | DEFAULT
        NextToken();  // VERSIONING | VALUE
      } else if (valued || TokenKind == tkEqual) {
        if (TokenKind == tkEqual) NextToken();
        NextToken();
      }
    } else {
      break;
    }
  }
  // A default of NULL is no default.
  if (Column.DefaultValue == "NULL") Column.DefaultValue.clear();
}

// Reads COLLATE x, CHARSET x and CHARACTER SET x. It serves the type and the attributes alike, so
// the clause may stand directly behind the type or after NOT NULL.
void TMySQLParser::ParseTypeCharset(TFldData& Column) {
  if (TokenKind == myCOLLATE) {
    NextToken();
    Column.Collation = WrittenWord();
  } else {
    if (TokenKind == myCHAR) NextExpect(mySET);
    NextToken();
    Column.CharSet = WrittenWord();
  }
  NextToken();
}

// Returns value and ON UPDATE clause as one text, for example CURRENT_TIMESTAMP ON UPDATE
// CURRENT_TIMESTAMP, since DefaultValue is the one field that keeps both.
std::string TMySQLParser::ParseDefault() {
  Expect(myDEFAULT);
  NextToken();
  std::string value = DefaultValueText();
  if (TokenKind == myON) {
    NextExpect(myUPDATE);
    NextToken();
    value += " ON UPDATE " + DefaultValueText();
  }
  return value;
}

std::string TMySQLParser::DefaultValueText() {
  const std::int32_t start = TokenStart;
  // The token as written: numbers keep every digit (64-bit and unsigned
  // values too), names and calls their spelling.
  auto written = [&]() { return CopySource(start, FTokenEnd - start); };
  std::string value;
  switch (TokenKind) {
    case tkIdentifier:
    case myNULL:
    case myDEFAULT:
      value = TokenKind == myNULL ? std::string("NULL") : written();
      NextToken();
      // A name with brackets is a call. The text is taken again from the start, so
      // CURRENT_TIMESTAMP(6) is kept whole.
      if (TokenKind == tkOpenParen && value != "NULL") {
        ReadParenthesised();
        value = SourceToLastToken(start);
      }
      return value;
    case tkFloat:
    case tkInteger:
      value = written();
      NextToken();
      return value;
    case tkString:
      // A literal with a prefix is copied as written, because Requote would put its value between
      // plain quotes and lose the prefix. Others come out in single quotes: "abc" becomes 'abc'.
      value = FStringPrefix != 0 ? written() : Requote(ValueText);
      NextToken();
      return value;
    case myCHARSET_INTRODUCER:
      NextToken();
      if (TokenKind == tkString) NextToken();
      return SourceToLastToken(start);
    case tkOpenParen:
      ReadParenthesised();
      return SourceToLastToken(start);
    case tkMinus:
    case tkPlus: {
      const bool minus = TokenKind == tkMinus;
      NextToken();
      if (TokenKind != tkFloat && TokenKind != tkInteger) {
        Error(std::string("DEFAUT ") + (minus ? "-" : "+") + Ident + " error...");
        return std::string();
      }
      // The sign is joined to the digits as the source has them: - 5 gives -5 and +5 gives 5.
      value = (minus ? "-" : "") + CopySource(TokenStart, FTokenEnd - TokenStart);
      NextToken();
      return value;
    }
    default:
      if (TokenKind >= SharedTokenCount) {  // a keyword used as a value (CURRENT_DATE ...)
        value = written();
        NextToken();
        return value;
      }
      Error("DEFAUT " + Ident + " error...");
      NextToken();
      return std::string();
  }
}

// ---- Keys, foreign keys, checks, indexes ---------------------------------------------

void TMySQLParser::ParsePrimaryKey(TTblData& Table, std::unique_ptr<TCtrData> Ctr) {
  // Ctr carries the name when ParseConstraint has read one, and is null for a bare PRIMARY KEY.
  // The options are read on both sides of the columns, as USING BTREE may stand in either place;
  // null means they are read and dropped.
  ExpectNext(myPRIMARY);
  ExpectNext(myKEY);
  if (!Ctr) Ctr = std::make_unique<TCtrData>(Objs);
  Ctr->SetConstraintType(ctPrimaryKey);
  Ctr->SetTableName(Table.GetObjName());
  ParseIndexOptions(nullptr);
  ParseIndexColumns(Ctr->Fields, false);
  ParseIndexOptions(nullptr);
  FPending.push_back(std::move(Ctr));
}

void TMySQLParser::ParseUnique(TTblData& Table, std::unique_ptr<TCtrData> Ctr) {
  ExpectNext(myUNIQUE);
  // The word after UNIQUE decides the kind of object: UNIQUE (a) becomes a constraint, UNIQUE KEY
  // k (a) an index. In the second case Ctr gives its name and is then freed unused.
  if (TokenKind != myKEY && TokenKind != myINDEX) {
    if (!Ctr) Ctr = std::make_unique<TCtrData>(Objs);
    Ctr->SetConstraintType(ctUnique);
    Ctr->SetTableName(Table.GetObjName());
    if (AtName()) Ctr->IndexName = ReadName();
    ParseIndexOptions(nullptr);
    ParseIndexColumns(Ctr->Fields, false);
    ParseIndexOptions(nullptr);
    FPending.push_back(std::move(Ctr));
    return;
  }
  NextToken();
  // CONSTRAINT c UNIQUE KEY: the constraint's name names the index.
  ParseKey(Table, true, false, false, Ctr ? Ctr->GetObjName() : std::string());
}

void TMySQLParser::ParseKey(TTblData& Table, bool Unique, bool FullText, bool Spatial, const std::string& Name) {
  auto x = std::make_unique<TIdxData>(Objs);
  x->Unique = Unique;
  x->FullText = FullText;
  x->Spatial = Spatial;
  x->TableName = Table.GetObjName();
  std::string name = Name;
  // A name written here must be read even when Name is given, or the scanner would stop before the
  // columns. CONSTRAINT c UNIQUE KEY k (a) is filed as c.
  if (AtName()) {
    const std::string written = ReadName();
    if (name.empty()) name = written;
  }
  x->SetObjName(name);
  ParseIndexOptions(x.get());
  ParseIndexColumns(x->Fields, true);
  ParseIndexOptions(x.get());
  FPending.push_back(std::move(x));
}

// With Objects the list gets a field object beside each name, which carries prefix length and
// order: a(10) DESC gives Length 10 and SortOrder 2. Without it just the name is kept, and the
// length and order are read and dropped.
void TMySQLParser::ParseIndexColumns(rtl::TStringList& Fields, bool Objects) {
  if (TokenKind != tkOpenParen) {
    Expect(tkOpenParen);
    return;
  }
  NextToken();
  for (;;) {
    if (!AtName()) {
      Expect(tkIdentifier);
      break;
    }
    auto f = std::make_unique<TFldData>(Objs);
    f->SetObjName(ReadName());
    if (TokenKind == tkOpenParen) {
      NextExpect(tkInteger);
      f->Length = IntValue;
      NextToken();
      ExpectNext(tkCloseParen);
    }
    if (IsWord("ASC")) {
      NextToken();
    } else if (IsWord("DESC")) {
      f->SortOrder = 2;
      NextToken();
    }
    // The name is copied first because release takes the object away from f. Within one call the
    // order in which arguments are evaluated is not fixed.
    const std::string name = f->GetObjName();
    if (Objects)
      Fields.AddObject(name, f.release());
    else
      Fields.Add(name);
    if (TokenKind != tkComma) break;
    NextToken();
  }
  ExpectNext(tkCloseParen);
}

// Passes over a run of index options, possibly empty, and stops at the first token that is none.
// Index may be null, in which case the method named by USING is checked but not stored.
void TMySQLParser::ParseIndexOptions(TIdxData* Index) {
  for (;;) {
    if (IsWord("USING")) {
      NextToken();
      const std::string method = rtl::UpperCase(Ident);
      if (method != "BTREE" && method != "HASH" && method != "RTREE") Error("Must be: BTREE/HASH");
      if (Index != nullptr) Index->IndexOptions.UsingText = method;
      NextToken();
    } else if (IsWord("COMMENT")) {
      NextExpect(tkString);
      NextToken();
    } else if (IsWord("KEY_BLOCK_SIZE") || IsWord("WITH") || IsWord("VISIBLE") || IsWord("INVISIBLE") ||
               IsWord("IGNORED") || IsWord("CLUSTERING") || TokenKind == myNOT) {
      // KEY_BLOCK_SIZE [=] n, WITH PARSER p, [NOT] IGNORED ...: not kept.
      const bool valued = IsWord("KEY_BLOCK_SIZE") || IsWord("WITH") || IsWord("CLUSTERING");
      const bool negated = TokenKind == myNOT;
      NextToken();
      if (negated) {
        ExpectWord("IGNORED");
        NextToken();
      } else if (valued) {
        if (TokenKind == tkEqual) NextToken();
        NextToken();
      }
    } else {
      return;
    }
  }
}

void TMySQLParser::ParseForeignKey(TTblData& Table, std::unique_ptr<TCtrData> Ctr) {
  ExpectNext(myFOREIGN);
  ExpectNext(myKEY);
  if (!Ctr) Ctr = std::make_unique<TCtrData>(Objs);
  Ctr->SetConstraintType(ctForeignKey);
  Ctr->SetTableName(Table.GetObjName());
  // The index name; the server names an unnamed key by it too.
  if (AtName()) {
    const std::string index = ReadName();
    // A name from CONSTRAINT goes first: CONSTRAINT c FOREIGN KEY i (a) is filed as c. With i
    // alone the key counts as named, and NameLikeTheServer gives it no number.
    if (Ctr->GetObjName().empty()) Ctr->SetObjName(index);
  }
  ParseIndexColumns(Ctr->Fields, false);
  Expect(myREFERENCES);
  NextToken();
  ParseReferences(Table, *Ctr);
  FPending.push_back(std::move(Ctr));
}

void TMySQLParser::ParseReferences(TTblData& /*Table*/, TCtrData& Ctr) {
  Ctr.SetRefTableName(ReadName());
  if (TokenKind == tkOpenParen) {
    ParseIndexColumns(Ctr.RefFields, false);
  } else {
    // The referenced table's primary key, among the keys read so far.
    auto columnsOf = [&](const TDbObj* O) {
      // Names of tables are compared exactly here, with case. The columns are copied in key order,
      // and RefFields stays empty when no primary key is found.
      auto* c = dynamic_cast<const TCtrData*>(O);
      if (c == nullptr || c->ConstraintType != ctPrimaryKey || c->TableName != Ctr.RefTableName) return false;
      for (int i = 0; i < c->Fields.Count(); ++i) Ctr.RefFields.Add(c->Fields[i]);
      return true;
    };
    bool found = false;
    // The pending keys come first, as a table may refer to itself: in CREATE TABLE t (id INT
    // PRIMARY KEY, up INT REFERENCES t) the key on id is not yet in the collection. The first
    // match ends both searches, so columns are not added twice.
    for (const auto& p : FPending)
      if (!found) found = columnsOf(p.get());
    for (int i = 0; !found && Objs != nullptr && i < Objs->Ctr.Count(); ++i)
      found = columnsOf(static_cast<TDbObj*>(Objs->Ctr.Objects(i)));
  }
  if (IsWord("MATCH")) {
    NextToken();
    NextToken();
  }
  ParseReferenceRules(Ctr);
}

// Codes stored: 0 for NO ACTION, 1 for RESTRICT, 2 for CASCADE, 3 for SET DEFAULT, 4 for SET NULL.
// ON UPDATE and ON DELETE may come in either order, and a clause given twice keeps its last rule.
void TMySQLParser::ParseReferenceRules(TCtrData& Ctr) {
  while (TokenKind == myON) {
    NextToken();
    if (TokenKind != myUPDATE && TokenKind != myDELETE) {
      Error("Missing: UPDATE/DELETE");
      return;
    }
    const bool update = TokenKind == myUPDATE;
    NextToken();
    std::uint8_t rule = 0;
    // The branches that recognise a rule stop on its last word, and the shared NextToken below
    // moves past it. A new rule has to do the same.
    if (IsWord("NO")) {
      NextToken();
      ExpectWord("ACTION");
    } else if (TokenKind == myCASCADE) {
      rule = 2;
    } else if (TokenKind == myRESTRICT) {
      rule = 1;
    } else if (TokenKind == mySET) {
      NextToken();
      if (TokenKind == myNULL)
        rule = 4;
      else if (TokenKind == myDEFAULT)
        rule = 3;
      else
        Error("Missing: DEFAULT/NULL");
    } else {
      Error("Unknown action into UPDATE/DELETE rule.");
    }
    NextToken();
    (update ? Ctr.OnUpdate : Ctr.OnDelete) = rule;
  }
}

void TMySQLParser::ParseCheck(TTblData& Table, std::unique_ptr<TCtrData> Ctr) {
  ExpectWord("CHECK");
  NextToken();
  if (!Ctr) Ctr = std::make_unique<TCtrData>(Objs);
  Ctr->SetConstraintType(ctCheck);
  Ctr->SetTableName(Table.GetObjName());
  Ctr->Body = " " + ReadParenthesised();
  FPending.push_back(std::move(Ctr));
}

// The name comes before the kind is known, so the constraint is made here and handed on to the
// method that sets its type. If no known kind follows, it is freed and nothing is filed.
void TMySQLParser::ParseConstraint(TTblData& Table) {
  ExpectNext(myCONSTRAINT);
  auto c = std::make_unique<TCtrData>(Objs);
  if (AtName()) c->SetObjName(ReadName());
  if (TokenKind == myPRIMARY)
    ParsePrimaryKey(Table, std::move(c));
  else if (TokenKind == myFOREIGN)
    ParseForeignKey(Table, std::move(c));
  else if (TokenKind == myUNIQUE)
    ParseUnique(Table, std::move(c));
  else if (IsWord("CHECK"))
    ParseCheck(Table, std::move(c));
  else
    Error("Missing: PRIMARY/FOREIGN/UNIQUE/CHECK (" + TokenCaption() + ")");
}

// The caller has read UNIQUE, FULLTEXT or SPATIAL and leaves the scanner on INDEX or KEY. Options
// are accepted after the name, after the table and after the columns, and they add up in the same
// index.
void TMySQLParser::ParseCreateIndex(bool Unique, bool FullText, bool Spatial) {
  NextToken();  // INDEX | KEY
  SkipIfExists(true);
  auto x = std::make_unique<TIdxData>(Objs);
  x->Unique = Unique;
  x->FullText = FullText;
  x->Spatial = Spatial;
  x->SetObjName(ReadName());
  ParseIndexOptions(x.get());
  ExpectNext(myON);
  x->TableName = ReadName();
  ParseIndexOptions(x.get());
  ParseIndexColumns(x->Fields, true);
  ParseIndexOptions(x.get());
  // Copied for the report, because x is empty after the move and the index may have left FPending
  // by then.
  const std::string name = x->GetObjName(), table = x->TableName;
  FPending.push_back(std::move(x));
  FlushPending(true);
  Report(stStatement, name, dboIndex, odbCreate, table);
}

// ---- Table options -------------------------------------------------------------------

void TMySQLParser::ParseTableOptions(TTblData& Table) {
  TMySQLTableOptions& o = Table.MySQLOptions;
  // [=] value: the value's text (a string's value), and the scanner past it.
  auto value = [this]() {
    NextToken();
    if (TokenKind == tkEqual) NextToken();
    std::string v = WrittenWord();
    if (TokenKind == tkOpenParen) {
      ReadParenthesised();  // UNION = (t1, t2)
      return v;
    }
    NextToken();
    return v;
  };
  auto number = [&value]() {
    const std::string v = value();
    // A value that is not a number, such as DEFAULT, makes stol throw and counts as 0.
    try {
      return static_cast<std::int32_t>(std::stol(v));
    } catch (...) {
      return std::int32_t{0};
    }
  };
  while (TokenKind != tkEOF && TokenKind != tkTerminator) {
    if (TokenKind == tkComma) {
      NextToken();
    } else if (IsWord("ENGINE") || IsWord("TYPE")) {
      o.Engine = value();
      if (rtl::SameText(o.Engine, "HEAP")) o.Engine = "MEMORY";
    } else if (IsWord("COMMENT")) {
      Table.Description = value();
    } else if (IsWord("AUTO_INCREMENT")) {
      value();  // not kept
    } else if (TokenKind == myDEFAULT) {
      // DEFAULT is simply passed over, so DEFAULT CHARSET=utf8mb4 and CHARSET=utf8mb4 end in the
      // same branch on the next turn.
      NextToken();
    } else if (TokenKind == myCHAR || IsWord("CHARSET")) {
      // Leaves the scanner on SET, the last word of the option, where value() expects it.
      if (TokenKind == myCHAR) NextExpect(mySET);
      o.SetDefaultCharset(value());
    } else if (TokenKind == myCOLLATE) {
      o.DefaultCollate = value();
    } else if (IsWord("PACK_KEYS")) {
      o.PackKeys = value();
    } else if (IsWord("ROW_FORMAT")) {
      o.RowFormat = rtl::UpperCase(value());
    } else if (IsWord("AVG_ROW_LENGTH")) {
      o.AvgRowLength = number();
    } else if (IsWord("CHECKSUM")) {
      o.Checksum = number();
    } else if (IsWord("MAX_ROWS")) {
      o.MaxRows = number();
    } else if (IsWord("MIN_ROWS")) {
      o.MinRows = number();
    } else if (IsWord("KEY_BLOCK_SIZE")) {
      o.KeyBlockSize = number();
    } else if (IsWord("DELAY_KEY_WRITE")) {
      o.DelayKeyWrite = number();
    } else if (IsWord("INSERT_METHOD")) {
      o.InsertMethod = value();
    } else if (IsWord("CONNECTION")) {
      o.Connection = value();
    } else if (IsWord("DATA") || TokenKind == myINDEX) {
      // Noted before the scanner moves on, as DIRECTORY follows both DATA and INDEX and the target
      // could no longer be told from it.
      const bool data = TokenKind != myINDEX;
      NextToken();
      ExpectWord("DIRECTORY");
      (data ? o.DataDirectory : o.IndexDirectory) = value();
    } else if (IsWord("PARTITION")) {
      SkipUntil(EndKinds());  // the partitioning is not kept
    } else if (IsWord("WITH")) {
      NextToken();  // WITH SYSTEM VERSIONING
      NextToken();
      NextToken();
    } else if (TokenKind == tkIdentifier && QuoteChar == 0) {
      value();  // PAGE_CHECKSUM, STATS_PERSISTENT, TRANSACTIONAL, ENCRYPTED ...: not kept
    } else {
      break;
    }
  }
}

// ---- ALTER TABLE -----------------------------------------------------------------------

void TMySQLParser::ParseAlterTable() {
  ExpectNext(myTABLE);
  SkipIfExists(false);
  const std::string name = ReadName();
  TTblData* table = Objs != nullptr ? Objs->FindTable(name) : nullptr;
  std::unique_ptr<TTblData> scratch;
  if (table == nullptr) {
    scratch = std::make_unique<TTblData>(Objs);
    scratch->SetObjName(name);
    table = scratch.get();
  }
  FPending.clear();
  while (TokenKind != tkEOF && TokenKind != tkTerminator) {
    // One turn reads one clause, and the comma between clauses is a turn of its own. Changes to a
    // known table take effect as they are read, while its new keys wait for FlushPending.
    if (TokenKind == myADD) {
      NextToken();
      if (IsWord("COLUMN")) NextToken();
      SkipIfExists(true);
      if (TokenKind == tkOpenParen) {
        // ADD (column, ...)
        NextToken();
        while (ParseTableElement(*table)) {
          if (TokenKind != tkComma) break;
          NextToken();
        }
        ExpectNext(tkCloseParen);
      } else if (!ParseTableElement(*table)) {
        Error("Unknown/Invalid symbol in ALTER: " + TokenCaption());
        // ParseTableElement has consumed nothing here, so without this step the loop would not
        // move on.
        NextToken();
      }
      if (IsWord("FIRST")) {
        NextToken();
      } else if (IsWord("AFTER")) {
        NextToken();
        ReadName();
      }
    } else if (IsWord("MODIFY") || IsWord("CHANGE")) {
      const bool change = IsWord("CHANGE");
      NextToken();
      if (IsWord("COLUMN")) NextToken();
      SkipIfExists(false);
      std::string column = ReadName();
      TFldData* f = nullptr;
      std::unique_ptr<TFldData> temp;
      // A column the table lacks is read into temp, which is freed after the clause. The text is
      // still checked, and no column is added.
      if (TDbObj* found = table->FindField(column)) {
        f = static_cast<TFldData*>(found);
      } else {
        temp = std::make_unique<TFldData>(Objs);
        f = temp.get();
      }
      if (change) {
        const std::string newName = ReadName();
        if (!temp && newName != column) {
          // The list keeps a name of its own beside the field object, so for CHANGE a b INT both
          // are set to b. The entry is looked up by object, as its place does not depend on the
          // name.
          const int i = table->Fields.IndexOfObject(f);
          if (i >= 0) table->Fields.SetString(i, newName);
        }
        // Renamed before the attributes are read, since an inline PRIMARY KEY or UNIQUE takes its
        // column from GetObjName and must get the new name.
        f->SetObjName(newName);
      }
      // The column is read again in place.
      ResetColumnType(*f);
      ParseColumnType(table, *f);
      ParseColumnAttributes(table, *f);
      if (IsWord("FIRST")) {
        NextToken();
      } else if (IsWord("AFTER")) {
        NextToken();
        ReadName();
      }
    } else if (IsWord("AUTO_INCREMENT")) {
      NextExpect(tkEqual);
      NextExpect(tkInteger);
      NextToken();
    } else if (TokenKind == tkComma) {
      NextToken();
    } else {
      // DROP, RENAME, ENGINE=, CONVERT ...: the clause runs on the server;
      // the collection keeps the table as it was read.
      int depth = 0;
      // A comma inside brackets belongs to the clause: PARTITION BY HASH (f(a, b)) is passed over
      // as one piece. The first token is no comma and no end here, so at least one is consumed and
      // the outer loop moves on.
      while (TokenKind != tkEOF && TokenKind != tkTerminator && !(depth == 0 && TokenKind == tkComma)) {
        if (TokenKind == tkOpenParen) ++depth;
        if (TokenKind == tkCloseParen) --depth;
        NextToken();
      }
    }
  }
  // Keys of a table the collection does not hold are not kept.
  FlushPending(scratch == nullptr);
  Report(stStatement, name, dboTable, odbAlter);
}

}  // namespace xds
