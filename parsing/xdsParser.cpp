// The parser base: the keyword list, the character scanner and tokenizer,
// messages and the script entry points of every dialect parser. The SQL layer
// (comments, terminator, reports, linking) is in xdsParserSQL.cpp.
#include "parsing/xdsParser.h"

#include <algorithm>
#include <charconv>
#include <limits>

#include "platform/rtl/Hooks.h"
#include "platform/rtl/Text.h"
#include "schema/xdsCompObj.h"

namespace xds {

// ---- Free text routines ----------------------------------------------------

std::string TrimSqlText(std::string_view Text) {
  // Leading blank lines vanish because no break is added while the result is still empty; blank
  // lines further down stay as bare CR LF. The final trim removes the indent of the first text
  // line and trailing breaks.
  std::string r;
  r.reserve(Text.size());
  for (const std::string& l : rtl::SplitLines(Text)) {
    if (!r.empty()) r += "\r\n";
    r += rtl::TrimRight(l);
  }
  return rtl::Trim(r);
}

// Takes off one outer pair per round while both ends are still doubled, so "(((a)))" becomes
// "((a))" and then "(a)". The minimum length of 4 keeps the opening and closing pairs from
// overlapping.
std::string StripDoubleParens(std::string_view Text) {
  while (Text.size() >= 4 && Text.substr(0, 2) == "((" && Text.substr(Text.size() - 2) == "))")
    Text = Text.substr(1, Text.size() - 2);
  return std::string(Text);
}

// ---- TResWordList ----------------------------------------------------------

namespace {

// 32-bit FNV-1a over text already in upper case, relying on unsigned wrap-around. Lookup repeats
// the same steps inline, so the two must change together or stored words are no longer found.
std::uint32_t WordHash(std::string_view Upper) {
  std::uint32_t h = 2166136261u;
  for (char c : Upper) h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
  return h;
}

// These helpers test plain ASCII and ignore the locale, so bytes of multi-byte characters are
// neither digit, letter nor blank.
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

// Linear probing: from the hash position, step to the next slot until a free one (-1) turns up.
// This needs a slot count that is a power of two, for the mask, and at least one free slot, or the
// loop would not end.
void TResWordList::Place(std::int32_t Entry) {
  const std::size_t mask = FSlots.size() - 1;
  std::size_t i = FEntries[static_cast<std::size_t>(Entry)].Hash & mask;
  while (FSlots[i] >= 0) i = (i + 1) & mask;
  FSlots[i] = Entry;
}

// Slots hold indexes into FEntries, so growing the table moves no words; every entry is placed
// again because the mask has changed.
void TResWordList::Rehash(std::size_t Slots) {
  FSlots.assign(Slots, -1);
  for (std::size_t e = 0; e < FEntries.size(); ++e) Place(static_cast<std::int32_t>(e));
}

int TResWordList::Find(std::string_view Upper, std::uint32_t Hash) const {
  // With no slots the mask would come from 0 - 1 and the loop would read outside the vector.
  if (FSlots.empty()) return -1;
  const std::size_t mask = FSlots.size() - 1;
  // A free slot ends the search, since Place would have used it for this word. That holds as long
  // as single entries are not removed from the table.
  for (std::size_t i = Hash & mask; FSlots[i] >= 0; i = (i + 1) & mask) {
    const Entry& e = FEntries[static_cast<std::size_t>(FSlots[i])];
    if (e.Hash == Hash && e.Upper == Upper) return FSlots[i];
  }
  return -1;
}

void TResWordList::AddWord(std::string_view Word, std::uint8_t Code) {
  std::string upper = rtl::UpperCase(Word);
  const std::uint32_t hash = WordHash(upper);
  // The first entry for a word wins: adding it again, in any letter case, leaves the earlier code
  // in place.
  if (Find(upper, hash) >= 0) return;
  FEntries.push_back(Entry{std::string(Word), std::move(upper), hash, Code});
  // Drops the sorted order, which Sorted rebuilds when next asked for.
  FOrder.clear();
  FMaxLength = std::max(FMaxLength, Word.size());
  // Keeps the table at most half full, so probes meet a free slot. The first word creates 512
  // slots; the 257th gives 514 > 512 and doubles them to 1024, still a power of two.
  if (FEntries.size() * 2 > FSlots.size())
    Rehash(std::max<std::size_t>(512, FSlots.size() * 2));
  else
    Place(static_cast<std::int32_t>(FEntries.size() - 1));
}

// Sorts a list of indexes and not the entries, because the slots refer to entries by position. A
// size that differs from FEntries marks the order as out of date.
const std::vector<std::int32_t>& TResWordList::Sorted() const {
  if (FOrder.size() != FEntries.size()) {
    FOrder.resize(FEntries.size());
    for (std::size_t i = 0; i < FOrder.size(); ++i) FOrder[i] = static_cast<std::int32_t>(i);
    std::sort(FOrder.begin(), FOrder.end(), [&](std::int32_t a, std::int32_t b) {
      const auto& x = FEntries[static_cast<std::size_t>(a)];
      const auto& y = FEntries[static_cast<std::size_t>(b)];
      return rtl::CompareText(x.Word, y.Word) < 0;
    });
  }
  return FOrder;
}

std::uint8_t TResWordList::Lookup(std::string_view Word) const {
  // No stored word is longer than FMaxLength, so longer input is turned away without hashing.
  if (Word.empty() || Word.size() > FMaxLength) return tkIdentifier;
  // Upper-cased and hashed in one pass (the hash of WordHash).
  char buf[256];
  // Words of up to 256 characters are folded in the stack buffer; the string is allocated just for
  // longer ones.
  std::string upper;
  char* out = buf;
  if (Word.size() > sizeof buf) {
    upper.resize(Word.size());
    out = upper.data();
  }
  std::uint32_t h = 2166136261u;
  for (std::size_t i = 0; i < Word.size(); ++i) {
    out[i] = rtl::UpCase(Word[i]);
    h = (h ^ static_cast<unsigned char>(out[i])) * 16777619u;
  }
  const int e = Find(std::string_view(out, Word.size()), h);
  return e < 0 ? tkIdentifier : FEntries[static_cast<std::size_t>(e)].Code;
}

// Where several words share a code, the last one in sorted order is returned, which is why the
// loop does not stop at the first match.
std::string TResWordList::FindName(std::uint8_t Code) const {
  const Entry* last = nullptr;
  for (std::int32_t e : Sorted())
    if (FEntries[static_cast<std::size_t>(e)].Code == Code) last = &FEntries[static_cast<std::size_t>(e)];
  return last != nullptr ? last->Word : std::string("<\?\?\?>");
}

void TResWordList::Clear() {
  FEntries.clear();
  FSlots.clear();
  FOrder.clear();
  FMaxLength = 0;
}

// ---- TCustomParser: construction and events --------------------------------

TCustomParser::TCustomParser(TCustomExtract* AExtract) : Extract(AExtract) {
  // The cast gives null when the structure's collection is not a TObjs, and the routines that use
  // Objs check for that.
  if (Extract != nullptr && Extract->GetDBStructure() != nullptr)
    Objs = dynamic_cast<TObjs*>(Extract->GetDBStructure()->GetObjs());
  IdentChars = rtl::TByteSet::Range('A', 'Z') | rtl::TByteSet::Range('a', 'z') | rtl::TByteSet::Range('0', '9') |
               rtl::TByteSet::Of("$_");
  // While the base is being constructed an override in a derived class cannot run, so this adds
  // the shared words alone. Words added afterwards cannot change the codes of these, as AddWord
  // keeps the first entry.
  TCustomParser::FillWordList();
}

TCustomParser::~TCustomParser() = default;

// The type is kept in the parser and in the collection; setting it here keeps the two equal.
void TCustomParser::SetDatabaseType(TDatabaseType Value) {
  FDatabaseType = Value;
  if (Objs != nullptr) Objs->SetDatabaseType(Value);
}

namespace {

// The extractor that owns the structure of the collection, if any.
TCustomExtract* ExtractorOf(const TObjs* Objs) {
  if (Objs == nullptr || Objs->Structure == nullptr) return nullptr;
  return Objs->Structure->Extractor;
}

}  // namespace

void TCustomParser::DoProgress() {
  if (!ShowProgress) return;
  // The parser's own handler comes first and the extractor's is used if there is none; the sender
  // passed is whichever object owns the handler.
  if (OnProgressUpdate) {
    OnProgressUpdate(this, Line, TotalLines);
  } else if (TCustomExtract* e = ExtractorOf(Objs); e != nullptr && e->OnProgressUpdate) {
    e->OnProgressUpdate(e, Line, TotalLines);
  }
}

// Tests the same two handlers as DoLog, so a true result means that DoLog has somewhere to send
// its text.
bool TCustomParser::LogWanted() const {
  if (OnLogNextLine) return true;
  TCustomExtract* e = ExtractorOf(Objs);
  return e != nullptr && static_cast<bool>(e->OnLogNextLine);
}

void TCustomParser::DoLog(const std::string& Text) {
  if (OnLogNextLine) {
    OnLogNextLine(this, Text);
  } else if (TCustomExtract* e = ExtractorOf(Objs); e != nullptr && e->OnLogNextLine) {
    e->OnLogNextLine(e, Text);
  }
}

// With no handler assigned the message goes to the host's message box.
void TCustomParser::DoError(const std::string& Text) {
  if (OnErrorMessage)
    OnErrorMessage(this, Text);
  else
    rtl::ShowHostMessageBox("Error: " + Text);
}

void TCustomParser::DoDebugMessage(const std::string& Text) {
  if (OnDebugMessage) OnDebugMessage(this, Text);
}

// ---- Statement reports and objects -------------------------------------------

TStatement* TCustomParser::EmitStatementText(const std::string& SQL, TStatType StatType, const std::string& ObjName,
                                             TDbObject ObjType, TDbOperation Operation, const std::string& OwnName) {
  TStatement* statement = nullptr;
  if (!OnStatement) return nullptr;
  OnStatement(this, SQL, StatType, ObjName, ObjType, Operation, OwnName, statement);
  return statement;
}

TStatement* TCustomParser::EmitStatement(TStatType StatType, const std::string& ObjName, TDbObject ObjType,
                                         TDbOperation Operation, const std::string& OwnName) {
  if (!OnStatement) return nullptr;
  // The statement runs from StatementStart up to, but not including, the current token: starts of
  // 1 and 21 give the first 20 characters before trimming. The scanner must therefore still be on
  // the token that ends the statement.
  std::string sql = rtl::Trim(SourceView(StatementStart, TokenStart - StatementStart));
  return EmitStatementText(sql, StatType, ObjName, ObjType, Operation, OwnName);
}

std::string TCustomParser::TokenName(std::uint8_t Code) const { return WordList.FindName(Code); }

// An extractor takes precedence and is not told of FreeWhenNotTaken. With just a collection the
// flag is passed on; with neither, the flag decides whether Obj is destroyed here or stays with
// the caller, and the result is false.
bool TCustomParser::AddDbObject(std::unique_ptr<TDbObj>& Obj, bool FreeWhenNotTaken) {
  if (!Obj) return false;
  if (Extract != nullptr) return Extract->AddExtractedObj(std::move(Obj));
  if (Objs != nullptr) return Objs->AddObj(Obj, FreeWhenNotTaken);
  if (FreeWhenNotTaken) Obj.reset();
  return false;
}

void TCustomParser::ParseDomainBodies() {
  if (Objs == nullptr) return;
  for (int i = 0; i < Objs->Dmn.Count(); ++i) ParseBody(static_cast<TDbObj*>(Objs->Dmn.Objects(i)));
}

void TCustomParser::AddDependency(TDbObj* Obj, TDbObj* Used, const std::string& ColumnName) {
  if (Obj == nullptr || Used == nullptr || Objs == nullptr) return;
  // Column runs one ahead of the current character, so Column - 1 is that character's 1-based
  // column.
  Objs->RegisterDependency(Obj, Used, ColumnName, Column - 1, Line);
  // A view that uses a table column also uses the domains of that table.
  if (Obj->GetObjType() == dboView && Used->GetObjType() == dboTable && !ColumnName.empty()) {
    if (auto* table = dynamic_cast<TTblData*>(Used)) {
      for (int i = 0; i < table->Fields.Count(); ++i) {
        const TFldData* f = table->Field(i);
        if (f->DomainName.empty()) continue;
        if (TDmnData* d = Objs->FindDomain(f->DomainName))
          Objs->RegisterDependency(Obj, d, std::string(), Column - 1, Line);
      }
    }
  }
}

namespace {

// Find reports the position through i, which is meaningful when it returns true; a missing key
// gives null.
TDbObj* FindByKey(const rtl::TStringList& List, const std::string& Key) {
  int i = 0;
  return List.Find(Key, i) ? static_cast<TDbObj*>(List.Objects(i)) : nullptr;
}

}  // namespace

void TCustomParser::LinkDepend(TDbObj* Obj, const std::string& Name, std::initializer_list<TDbObject> Kinds) {
  if (Objs == nullptr || Obj == nullptr) return;
  // Names starting with RDB$ are InterBase system objects and get no dependency.
  if (FDatabaseType == dbInterBase && rtl::StartsText("RDB$", Name)) return;
  rtl::TByteSet kinds;
  for (TDbObject k : Kinds) kinds.Include(k);
  // An object never links to itself by name.
  if (kinds.Contains(Obj->GetObjType()) && Obj->GetObjName() == Name) kinds.Exclude(Obj->GetObjType());
  TDbObj* found = nullptr;
  // Kinds are searched in this order and the first hit stays: if a table and a procedure share the
  // name and both kinds are asked for, the table is linked.
  const struct {
    TDbObject Kind;
    TKindList List;
  } order[] = {
      {dboTable, klTbl}, {dboView, klViw},  {dboProcedure, klPrc}, {dboTrigger, klTrg},  {dboGenerator, klGnr},
      {dboIndex, klIdx}, {dboException, klExc}, {dboDomain, klDmn}, {dboFunction, klUdf},
  };
  for (const auto& o : order)
    if (found == nullptr && kinds.Contains(o.Kind)) found = FindByKey(Objs->List(o.List), Name);
  // Rules and defaults are looked up even after a hit and replace it; a default found under the
  // name also replaces a rule.
  if (kinds.Contains(dboRule))
    if (TDbObj* r = FindByKey(Objs->Rul, Name)) found = r;
  if (kinds.Contains(dboDefault))
    if (TDbObj* d = FindByKey(Objs->Def, Name)) found = d;
  if (found != nullptr) AddDependency(Obj, found, std::string());
}

// ---- Expectations --------------------------------------------------------------

void TCustomParser::Expect(std::uint8_t Kind) {
  // Checks the current token without moving. A mismatch is reported through Error and TokenKind
  // stays as it is, so callers that go on must cope with the wrong token.
  if (TokenKind == Kind) return;
  std::string text = "Missing: " + (Kind == tkTerminator ? std::string("<TERM>") : TokenName(Kind)) + " (" +
                     TokenCaption();
  if (TokenKind == tkIdentifier) text += ": " + Ident;
  Error(text + ")");
}

// Checks first and then moves on, past a wrong token as well. NextExpect does the two in the
// opposite order.
void TCustomParser::ExpectNext(std::uint8_t Kind) {
  Expect(Kind);
  NextToken();
}

void TCustomParser::NextExpect(std::uint8_t Kind) {
  NextToken();
  Expect(Kind);
}

// Reads an optional size and ends on the token after it: "(10,2)" gives Precision 10 and Scale 2.
// With "(10)" Scale keeps the value it had, while no parenthesis at all sets 9 and 0. The
// parameter hides the scanner's own Column here.
void TCustomParser::ParseSize(TFldData& Column) {
  if (TokenKind != tkOpenParen) {
    Column.Precision = 9;
    Column.Scale = 0;
    return;
  }
  NextToken();
  Expect(tkInteger);
  Column.Precision = IntValue;
  NextToken();
  if (TokenKind == tkComma) {
    NextToken();
    Expect(tkInteger);
    Column.Scale = IntValue;
    NextToken();
  }
  ExpectNext(tkCloseParen);
}

// Matches words that have no keyword code of their own, ignoring letter case. A keyword from the
// table has another TokenKind and does not match, and neither does a quoted name, whose QuoteChar
// is set.
bool TCustomParser::IsWord(std::string_view Word) const {
  return TokenKind == tkIdentifier && QuoteChar == 0 && rtl::SameText(Ident, Word);
}

void TCustomParser::ExpectWord(std::string_view Word) {
  if (!IsWord(Word)) Error("Must be: " + rtl::UpperCase(Word));
}

// ---- Character scanner -----------------------------------------------------------

void TCustomParser::SetSource(std::string Text) {
  FSource = std::move(Text);
  // Removes a UTF-8 byte order mark, whose bytes would otherwise be scanned as the first
  // character.
  if (FSource.size() >= 3 && FSource.compare(0, 3, "\xEF\xBB\xBF") == 0) FSource.erase(0, 3);
  // Position is the 1-based index of the character after CurChar, so CurChar sits at 0-based index
  // Position - 2. The scanning routines rely on this. The closing NextChar makes the first
  // character current and leaves Position at 2.
  Position = 1;
  Line = 1;
  Column = 1;
  CurChar = 0;
  NextChar();
}

std::string TCustomParser::CopySource(std::int32_t Index, std::int32_t Count) const {
  return std::string(SourceView(Index, Count));
}

// The view points into FSource and is valid until the source is replaced or cleared; CopySource
// gives text that outlives it.
std::string_view TCustomParser::SourceView(std::int32_t Index, std::int32_t Count) const {
  const std::int32_t len = SourceLength();
  if (Index < 1) {
    // The part before the text is cut from the count: Index -1 with Count 5 covers -1 to 3 and
    // becomes Index 1, Count 3.
    Count += Index - 1;
    Index = 1;
  }
  if (Count <= 0 || Index > len) return std::string_view();
  // Cuts the range at the end of the text: with length 10, Index 8 and Count 5 yield 3 characters.
  Count = std::min(Count, len - Index + 1);
  return std::string_view(FSource).substr(static_cast<std::size_t>(Index - 1), static_cast<std::size_t>(Count));
}

char TCustomParser::NextChar() {
  const std::int32_t len = SourceLength();
  if (Position > len) {
    // One step past the last character: the end of the text is current.
    if (Position == len + 1) {
      // For a text of 5 characters Position goes from 6 to 7 here and then stays, however often
      // this is called. Position - 1 is then 6, one past the text, so a range ending there still
      // includes the last character.
      ++Position;
      ++Column;
    }
    CurChar = 0;
    return 0;
  }
  char c = FSource[static_cast<std::size_t>(Position - 1)];
  // A line break counts as soon as it becomes current. Column goes to 0 and then 1, so the first
  // character of the new line is reported as column 1 through Column - 1.
  if (c == '\n') {
    ++Line;
    Column = 0;
    DoProgress();
  }
  // Ctrl-Z is read as a blank in CurChar; FSource itself keeps the original byte, so code copying
  // from it directly has to convert it again.
  if (c == 26) c = ' ';
  CurChar = c;
  ++Position;
  ++Column;
  return c;
}

// Looks at the character after CurChar without moving; zero stands for the end of the text.
char TCustomParser::PeekChar() const {
  return Position <= SourceLength() ? FSource[static_cast<std::size_t>(Position - 1)] : '\0';
}

char TCustomParser::PeekChar2() const {
  return Position + 1 <= SourceLength() ? FSource[static_cast<std::size_t>(Position)] : '\0';
}

bool TCustomParser::CheckTerminator() {
  const std::size_t n = FTerminator.size();
  if (n == 0 || AtEnd() || CurChar != FTerminator[0]) return false;
  const auto at = static_cast<std::size_t>(Position - 2);
  // A single-character terminator has already matched through CurChar. Longer ones are compared as
  // written, case included, and one cut short by the end of the text does not match.
  if (n > 1 && FSource.compare(at, n, FTerminator) != 0) return false;
  TokenKind = tkTerminator;
  for (std::size_t i = 0; i < n; ++i) Step();
  return true;
}

// Moves the scanner so that the character at the 0-based index is current
// (the end of the text past the last one), counting the lines passed.
void TCustomParser::AdvanceTo(std::size_t Index) {
  while (!AtEnd() && static_cast<std::size_t>(Position - 2) < Index) {
    const auto cur = static_cast<std::size_t>(Position - 2);
    // The next line break before Index, else Index itself.
    const std::size_t span = std::min(Index, FSource.size()) - std::min(cur + 1, Index);
    // Goes from break to break so that NextChar can count each line. With cur 4, Index 20 and a
    // break at 9, lf is 4 and target 9: Column grows by 4, Position becomes 10, and NextChar makes
    // the break current.
    const std::size_t lf = std::string_view(FSource).substr(cur + 1, span).find('\n');
    const std::size_t target = lf == std::string_view::npos ? Index : cur + 1 + lf;
    Column += static_cast<std::int32_t>(target - cur - 1);
    Position = static_cast<std::int32_t>(target) + 1;
    NextChar();
  }
}

// ---- Tokens --------------------------------------------------------------------

std::int32_t TCustomParser::ScanNumber() {
  ValueText.clear();
  // A number that starts with "." may not contain another point. The other flags open up as
  // characters are accepted: a sign is allowed directly after E and nowhere else.
  bool point = CurChar != '.', exponent = true, sign = false, afterExponent = false;
  for (;;) {
    const char n = rtl::UpCase(PeekChar());
    const bool digit = IsDigit(n);
    const bool ok = digit || (point && n == '.') || (exponent && n == 'E') || (sign && (n == '+' || n == '-'));
    // CurChar is already part of the number and the decision is about the next character. Two
    // points in a row end it, so "1..5" yields 1 and leaves ".." for later tokens.
    if (!ok || (n == '.' && PeekChar2() == '.')) break;
    ValueText += CurChar;
    if (n == '.') {
      point = false;
    } else if (n == 'E') {
      // After E neither a point nor a second E may follow. "1.5E-3" is read whole, while "1E5+2"
      // stops before the plus because the digit 5 has cleared the sign flag.
      sign = true;
      point = exponent = false;
      afterExponent = true;
    } else if (n == '+' || n == '-' || (digit && afterExponent)) {
      sign = false;
    }
    Step();
  }
  ValueText += CurChar;
  Step();
  IntValue = 0;
  Int64Value = 0;
  FloatValue = 0;
  if (ValueText.find_first_of(".eE") != std::string::npos) {
    TokenKind = tkFloat;
    const char* b = ValueText.data();
    // Reads the longest valid prefix regardless of locale, so "1E" gives 1. A value out of range
    // leaves FloatValue at 0.
    std::from_chars(b, b + ValueText.size(), FloatValue);
    return 0;
  }
  TokenKind = tkInteger;
  std::uint64_t v = 0;
  bool overflow = false;
  for (char c : ValueText) {
    // The limit makes sure that v * 10 + 9 still fits in 64 unsigned bits. Once overflow is set, v
    // is left alone and the flag decides the result.
    if (v > (std::numeric_limits<std::uint64_t>::max() - 9) / 10) overflow = true;
    if (!overflow) v = v * 10 + static_cast<std::uint64_t>(c - '0');
  }
  const auto max64 = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
  // Values too large are held at the 64-bit signed maximum. IntValue is filled just when the value
  // fits in 32 bits: 3000000000 gives Int64Value 3000000000 and IntValue 0.
  Int64Value = (overflow || v > max64) ? std::numeric_limits<std::int64_t>::max() : static_cast<std::int64_t>(v);
  if (Int64Value <= std::numeric_limits<std::int32_t>::max()) IntValue = static_cast<std::int32_t>(Int64Value);
  return IntValue;
}

void TCustomParser::ScanString() {
  const char quote = CurChar;
  // QuoteChar stays set after the string is read, which lets IsWord tell a quoted name from a bare
  // word. ValueText receives the contents without the outer quotes.
  QuoteChar = quote;
  ValueText.clear();
  Step();
  for (;;) {
    if (AtEnd()) {
      Error("Unterminated string literal.");
      return;
    }
    // Bulk copy up to the next quote or backslash.
    const std::size_t from = static_cast<std::size_t>(Position - 2);
    // A line break is a stop as well, so that it passes through Step and gets counted. Outside
    // MySQL the backslash is ordinary text, and its place in the array just repeats the quote.
    const char stops[3] = {quote, FDatabaseType == dbMySQL ? '\\' : quote, '\n'};
    std::size_t to = FSource.find_first_of(std::string_view(stops, 3), from);
    if (to == std::string::npos) to = FSource.size();
    // A single plain character is left to the code at the end of the loop. For 'abc' from is 1 and
    // to is 4: three characters are copied, Column grows by 2, and Step adds the last one and
    // makes the closing quote current.
    if (to > from + 1) {
      // Everything before the stop is plain text (Ctrl-Z reads as a blank).
      for (std::size_t i = from; i < to; ++i) ValueText += FSource[i] == 26 ? ' ' : FSource[i];
      Column += static_cast<std::int32_t>(to - from - 1);
      Position = static_cast<std::int32_t>(to) + 1;
      Step();
      continue;
    }
    const char c = CurChar;
    if (c == quote) {
      // A doubled quote stands for one quote inside the text: 'it''s' gives it's.
      if (PeekChar() == quote) {
        ValueText += quote;
        Step();
        Step();
        continue;
      }
      Step();
      return;
    }
    if (FDatabaseType == dbMySQL && c == '\\') {
      Step();
      // A backslash as the last character leads back to the loop's end-of-text check, which
      // reports the unterminated string.
      if (AtEnd()) continue;
      switch (CurChar) {
        case 'r': ValueText += '\r'; break;
        case 'n': ValueText += '\n'; break;
        case 't': ValueText += '\t'; break;
        case 'b': ValueText += '\b'; break;
        case 'z': ValueText += '\x1A'; break;
        case '0': ValueText += '\0'; break;
        // Any other escaped character stands for itself, so \' adds a quote without ending the
        // string.
        default: ValueText += CurChar; break;
      }
      Step();
      continue;
    }
    ValueText += c;
    Step();
  }
}

// Takes the longest run of IdentChars from the current character and does not check how it starts;
// ScanToken has already seen a letter. If the current character is not in the set, Ident becomes
// empty and the scanner stays put.
void TCustomParser::ScanIdent() {
  if (AtEnd()) {
    Ident.clear();
    return;
  }
  const auto start = static_cast<std::size_t>(Position - 2);
  std::size_t end = start;
  while (end < FSource.size() && IdentChars.Contains(static_cast<unsigned char>(FSource[end]))) ++end;
  Ident.assign(FSource, start, end - start);
  if (end > start) {
    // No line break inside a word: jump to the character after it.
    Column += static_cast<std::int32_t>(end - start - 1);
    Position = static_cast<std::int32_t>(end) + 1;
    NextChar();
  }
}

std::string TCustomParser::ScanExpression() {
  while (!AtEnd() && IsBlank(CurChar)) Step();
  if (CurChar != '(') return std::string();
  // The 1-based index of the opening parenthesis, which belongs to the result. "(a+(b)) x" returns
  // "(a+(b))", with the blank before x current; if the text ends first, the rest of it is
  // returned.
  const std::int32_t start = Position - 1;
  int depth = 0;
  while (!AtEnd()) {
    if (CurChar == '(') ++depth;
    if (CurChar == ')') --depth;
    Step();
    if (depth == 0) break;
  }
  return CopySource(start, Position - 1 - start);
}

// Stops on the line break itself, leaving it to be skipped and counted as a blank.
void TCustomParser::SkipLine() {
  while (!AtEnd() && CurChar != '\r' && CurChar != '\n') Step();
}

void TCustomParser::SkipWhitespace() {
  // Clears the word of the previous token, so that a symbol or number does not carry it along.
  Ident.clear();
  while (!AtEnd() && IsBlank(CurChar)) Step();
}

bool TCustomParser::SkipBlanks() {
  bool skipped = false;
  while (!AtEnd() && IsBlank(CurChar)) {
    Step();
    skipped = true;
  }
  return skipped;
}

void TCustomParser::ScanToken() {
  TokenStart = Position - 1;
  QuoteChar = 0;
  const char c = CurChar;
  auto one = [&](std::uint8_t Kind) {
    TokenKind = Kind;
    Step();
  };
  // The second character of a two-character operator; SQL Server and ASE
  // allow blanks between the two.
  auto second = [&](char Next) {
    if (FDatabaseType == dbMSSQL || FDatabaseType == dbSybaseASE) {
      std::int32_t p = Position;
      while (p <= SourceLength() && IsBlank(FSource[static_cast<std::size_t>(p - 1)])) ++p;
      // Moves up to the character just before Next, so the caller's Step and one() work as if
      // there were no blanks. For "< =" Position goes from 2 to 3, with the blank current. Without
      // a match nothing moves, so the caller can try another operator.
      if (p <= SourceLength() && FSource[static_cast<std::size_t>(p - 1)] == Next) {
        while (Position < p) Step();
        return true;
      }
      return false;
    }
    return PeekChar() == Next;
  };
  switch (c) {
    case '"':
    case '\'':
    case '`':
      TokenKind = tkString;
      ScanString();
      break;
    case '(': one(tkOpenParen); break;
    case ')': one(tkCloseParen); break;
    case ',': one(tkComma); break;
    case '-': one(tkMinus); break;
    case '+': one(tkPlus); break;
    case '*': one(tkAsterisk); break;
    case '/': one(tkSlash); break;
    case ';': one(tkSemicolon); break;
    case ':': one(tkColon); break;
    case '[': one(tkOpenBracket); break;
    case ']': one(tkCloseBracket); break;
    case '@': one(tkAt); break;
    case '\\': one(tkBackslash); break;
    case '%': one(tkPercent); break;
    case '&': one(tkAmpersand); break;
    case '.':
      // A point directly before a digit starts a number such as .5; otherwise it is a token of its
      // own.
      if (IsDigit(PeekChar())) {
        IntValue = ScanNumber();
      } else {
        one(tkPoint);
      }
      break;
    case '<':
      if (second('=')) {
        Step();
        one(tkLessEqual);
      } else if (second('>')) {
        Step();
        one(tkNotEqual);
      } else {
        one(tkLess);
      }
      break;
    case '>':
      if (second('=')) {
        Step();
        one(tkGreaterEqual);
      } else {
        one(tkGreater);
      }
      break;
    case '=':
      if (second('=')) {
        Step();
        one(tkDoubleEqual);
      } else {
        one(tkEqual);
      }
      break;
    case '!':
      if (second('=')) {
        Step();
        one(tkNotEqual);
        break;
      }
      // A "!" without "=" is neither digit nor letter, so it ends up in the invalid character
      // branch below.
      [[fallthrough]];
    default:
      if (IsDigit(c)) {
        IntValue = ScanNumber();
      } else if (IsLetter(c)) {
        ScanIdent();
        TokenKind = LookupWord();
        // Folding comes after the lookup and applies just to words that are not keywords; a
        // keyword keeps its spelling from the source in Ident.
        if (TokenKind == tkIdentifier)
          for (char& ch : Ident) ch = rtl::UpCase(ch);
      } else {
        // Shown as written; a multi-byte UTF-8 character counts as one. The
        // error is located at the character, which is then skipped.
        const auto u = static_cast<unsigned char>(c);
        std::string shown = (u < 0x20 || u == 0x7F) ? "#" + std::to_string(u) : std::string(1, c);
        std::int32_t extra = 0;
        // Collects the continuation bytes of the character. For the bytes C3 A9 extra becomes 1,
        // both bytes are shown in the message, and the loop below takes two steps.
        if (u >= 0xC0)
          while (Position + extra <= SourceLength() &&
                 (static_cast<unsigned char>(FSource[static_cast<std::size_t>(Position - 1 + extra)]) & 0xC0) == 0x80)
            shown += FSource[static_cast<std::size_t>(Position - 1 + extra++)];
        Error("Invalid char in source text: \"" + shown + "\".");
        for (std::int32_t i = 0; i <= extra; ++i) Step();
        // Makes NextToken scan again, so the invalid character is reported but not handed to the
        // caller as a token.
        FRescan = true;
      }
      break;
  }
  AfterToken();
}

void TCustomParser::NextToken() {
  for (;;) {
    // Set before the end checks, so that both early returns deliver tkEOF with TokenStart at the
    // end of the text.
    TokenKind = tkEOF;
    TokenStart = Position - 1;
    FRescan = false;
    if (AtEnd()) return;
    // Repeats until a pass moves nothing, so that TokenStart, set next, falls on the token's first
    // character.
    while (SkipBlanks()) {
    }
    TokenStart = Position - 1;
    if (AtEnd()) return;
    const std::int32_t before = Position;
    SkipWhitespace();
    ScanToken();
    AfterToken();
    // A scan that consumed nothing would repeat forever. It is reported, one character is skipped,
    // and scanning starts over.
    if (Position == before && !AtEnd()) {
      Error(std::string("Parser ") + ClassName() + " deadlock.");
      Step();
      continue;
    }
    if (!FRescan) return;
  }
}

std::uint8_t TCustomParser::LookupWord() { return WordList.Lookup(Ident); }

void TCustomParser::FillWordList() {
  // The position in SharedTokenNames is the token code, so the order of that array must agree with
  // the tk constants, and its indexes must fit in 8 bits.
  for (int i = 0; i < SharedTokenCount; ++i) WordList.AddWord(SharedTokenNames[i], static_cast<std::uint8_t>(i));
}

// ---- Runs and messages -------------------------------------------------------------

void TCustomParser::RunParse() {
  // Each run starts with ";" again, whatever terminator an earlier run left behind.
  SetTerminator(";");
  Parse();
}

void TCustomParser::ParseScript(rtl::TStringList* Lines, TObjs* Repository) {
  Objs = Repository;
  if (Objs != nullptr) Objs->SetDatabaseType(FDatabaseType);
  TotalLines = Lines != nullptr ? Lines->Count() : 0;
  // The lines joined with CR LF; a line holding breaks of its own has them
  // made CR LF too.
  std::string text;
  if (Lines != nullptr) {
    std::size_t size = 0;
    // The extra 2 per line is for the CR LF that follows each line, the last one included.
    for (int i = 0; i < Lines->Count(); ++i) size += Lines->Strings(i).size() + 2;
    text.reserve(size);
    for (int i = 0; i < Lines->Count(); ++i) {
      const std::string& l = Lines->Strings(i);
      if (l.find_first_of("\r\n") == std::string::npos)
        text += l;
      else
        text += rtl::NormalizeLineBreaks(l);
      text += "\r\n";
    }
  }
  SetSource(std::move(text));
  DoProgress();
  DoLog("Parse Script: " + ScriptName);
  RunParse();
}

void TCustomParser::ParseFile(const std::string& FileName, TObjs* Repository) {
  Objs = Repository;
  if (Objs != nullptr) Objs->SetDatabaseType(FDatabaseType);
  TotalLines = 0;
  std::string text = rtl::LoadTextFile(FileName);
  // Counted before SetSource, which already reads the first character and reports progress if that
  // is a line break.
  TotalLines = static_cast<std::int32_t>(std::count(text.begin(), text.end(), '\n'));
  SetSource(std::move(text));
  DoProgress();
  DoLog("Parse file: " + FileName);
  RunParse();
  // Gives up the file text after the run, so later SourceView and CopySource calls return nothing.
  // ParseScript keeps its text.
  FSource.clear();
  FSource.shrink_to_fit();
}

// Scans to the end without interpreting the tokens; a stop request ends the loop between two
// tokens.
void TCustomParser::Parse() {
  NextToken();
  while (TokenKind != tkEOF && !rtl::StopRequest()) NextToken();
}

// Looks at this parser and then at each parent in turn, so an error recorded by a parent counts
// for its nested parsers too.
bool TCustomParser::HasErrorsInChain() const {
  for (const TCustomParser* p = this; p != nullptr; p = p->FParentParser)
    if (p->Messages.HasErrors()) return true;
  return false;
}

void TCustomParser::Error(const std::string& Text) {
  // A caller that expected what its callee expected at the same token
  // records no second copy of the error.
  if (Messages.Count() > 0) {
    const TMsgData& last = *Messages[Messages.Count() - 1];
    if (last.Kind == mkError && last.Text == Text && last.Line == Line && last.Column == Column - 1 &&
        last.Source == ScriptName)
      return;
  }
  // Just the first error in the chain is shown to the user; later ones are recorded silently. The
  // check must come before the message is added, or the new error would suppress its own display.
  if (!HasErrorsInChain()) DoError(Text + PositionText());
  Messages.AddSourceMessage(Text, ScriptName, Column - 1, Line, mkError);
}

// Recorded at the current character like an error, but without a call to DoError.
void TCustomParser::Warning(const std::string& Text) {
  Messages.AddSourceMessage(Text, ScriptName, Column - 1, Line, mkWarning);
}

std::string TCustomParser::PositionText() const {
  return "\r\nScript: " + ScriptName + " Line:" + std::to_string(Line) + " Pos:" + std::to_string(Column) + "\r\n";
}

}  // namespace xds
