// The tokenizer of the parser base and of the InterBase/Firebird parser:
// token kinds, values and positions, comments and line breaks, numbers beyond
// 32 bits, invalid characters, error recording, the keyword list, and the two
// free text routines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "parsing/xdsIBExParser.h"
#include "parsing/xdsParser.h"
#include "schema/xdsCompObj.h"

namespace xds {
namespace {

// Turns source text into a flat list of token kind, text and start, and compares it with the
// expected list. The Tokens helper sets the source and calls NextToken until the end token; tests
// that need numeric values, lines or columns step through the tokens themselves. Errors do not
// stop the scan: they collect in the parser's Messages, and the OnErrorMessage callback lets a
// test see what is reported. The last two tests leave the scanner and check the keyword list and
// two text routines.
struct Tok {
  int Kind;
  std::string Text;  // Ident for words, ValueText otherwise
  // One-based and counted in bytes over the whole text, line breaks included; a byte-order mark is
  // not counted. In "ab\r\n  cd" the word CD starts at 7.
  int Start;
  // Memberwise comparison, which lets EXPECT_EQ compare whole token vectors.
  bool operator==(const Tok&) const = default;
};

// GoogleTest prints the tokens of a failed comparison through this operator.
std::ostream& operator<<(std::ostream& os, const Tok& t) {
  return os << "{" << t.Kind << ", \"" << t.Text << "\", " << t.Start << "}";
}

// The end token is part of the result, and its start lies one past the text. The parser is the
// caller's, so its settings and recorded messages outlive the call.
std::vector<Tok> Tokens(TCustomParser& P, const std::string& Text) {
  P.SetSource(Text);
  std::vector<Tok> r;
  // Bounds the loop should a scanner never reach the end. Longer input is cut too: of ten thousand
  // opening parentheses the first 1000 are read, and the list then has no end token.
  for (int guard = 0; guard < 1000; ++guard) {
    P.NextToken();
    // Kinds from SharedTokenCount up are dialect keywords, which carry their text in Ident as
    // identifiers do. Operators fall through both tests and get an empty text.
    const bool word = P.TokenKind == tkIdentifier || P.TokenKind >= SharedTokenCount;
    const bool value = P.TokenKind == tkFloat || P.TokenKind == tkString || P.TokenKind == tkInteger;
    r.push_back({P.TokenKind, word ? P.Ident : value ? P.ValueText : std::string(), P.TokenStart});
    if (P.TokenKind == tkEOF) break;
  }
  return r;
}

// A parser of the SQL base with a chosen dialect kind.
class SqlParser : public TCustomSQLParser {
 public:
  // The kind changes the lexical rules: a backslash escapes in MySQL literals, and SQL Server and
  // ASE join operators split by blanks.
  explicit SqlParser(TDatabaseType Kind) { SetDatabaseType(Kind); }
};

// In the expected lists 1 is an identifier, 2 a float, 3 a string, 4 an integer and 0 the end. "a
// < = b" gives 18 at position 3 and 14 at position 5 in the base, but a single 20 at position 3
// for SQL Server. "1..5" reads as the integer 1, a dot and the float .5, so the first dot does not
// join the number before it.
TEST(Tokenizer, KindsValuesAndStartsOfTheSqlBase) {
  const struct {
    const char* Name;
    TDatabaseType Kind;
    std::string Text;
    std::vector<Tok> Expected;
  } cases[] = {
      {"empty text", dbAbstract, "", {{0, "", 1}}},
      {"blanks only", dbAbstract, "  \r\n\t", {{0, "", 6}}},
      {"less or equal", dbAbstract, "a<=b", {{1, "A", 1}, {20, "", 2}, {1, "B", 4}, {0, "", 5}}},
      {"spaced operator stays two", dbAbstract, "a < = b",
       {{1, "A", 1}, {18, "", 3}, {14, "", 5}, {1, "B", 7}, {0, "", 8}}},
      {"spaced operator is one in SQL Server", dbMSSQL, "a < = b", {{1, "A", 1}, {20, "", 3}, {1, "B", 7}, {0, "", 8}}},
      {"spaced operator is one in ASE", dbSybaseASE, "a >\r\n= b", {{1, "A", 1}, {21, "", 3}, {1, "B", 8}, {0, "", 9}}},
      {"number then word", dbAbstract, "12abc", {{4, "12", 1}, {1, "ABC", 3}, {0, "", 6}}},
      {"float with exponent", dbAbstract, "3.5e+2", {{2, "3.5e+2", 1}, {0, "", 7}}},
      {"exponent ends at its digits", dbAbstract, "1E5-3", {{2, "1E5", 1}, {8, "", 4}, {4, "3", 5}, {0, "", 6}}},
      {"range dots", dbAbstract, "1..5", {{4, "1", 1}, {15, "", 2}, {2, ".5", 3}, {0, "", 5}}},
      {"leading point", dbAbstract, ".5", {{2, ".5", 1}, {0, "", 3}}},
      {"doubled quote", dbAbstract, "'It''s'", {{3, "It's", 1}, {0, "", 8}}},
      {"backslash kept", dbAbstract, "'a\\nb'", {{3, "a\\nb", 1}, {0, "", 7}}},
      {"backslash escape in MySQL", dbMySQL, "'a\\nb\\'c'", {{3, "a\nb'c", 1}, {0, "", 10}}},
      {"backquote literal", dbAbstract, "`x`", {{3, "x", 1}, {0, "", 4}}},
      {"Ctrl-Z is a blank", dbAbstract, "x\x1Ay", {{1, "X", 1}, {1, "Y", 3}, {0, "", 4}}},
      {"line comment ends at LF", dbAbstract, "a -- c\nb", {{1, "A", 1}, {1, "B", 8}, {0, "", 9}}},
      {"line comment ends at CR LF", dbAbstract, "a -- c\r\nb", {{1, "A", 1}, {1, "B", 9}, {0, "", 10}}},
      {"block comment", dbAbstract, "a/* x\n */b", {{1, "A", 1}, {1, "B", 10}, {0, "", 11}}},
      {"comment at the end", dbAbstract, "a --", {{1, "A", 1}, {0, "", 5}}},
      {"byte-order mark skipped", dbAbstract, "\xEF\xBB\xBFx", {{1, "X", 1}, {0, "", 2}}},
      {"UTF-8 inside a literal", dbAbstract, "'\xC3\xA9'", {{3, "\xC3\xA9", 1}, {0, "", 5}}},
  };
  for (const auto& c : cases) {
    // A new parser for each case, so the message count below belongs to this text alone.
    SqlParser p(c.Kind);
    EXPECT_EQ(Tokens(p, c.Text), c.Expected) << c.Name;
    EXPECT_EQ(p.Messages.Count(), 0) << c.Name;
  }
}

TEST(Tokenizer, EveryOperatorHasItsKind) {
  SqlParser p(dbAbstract);
  // Kind 13 is absent because ";" is the terminator here and reads as 12. The 22 appears twice
  // because <> and != are the same operator.
  const std::vector<int> expected = {5,  6,  7,  8,  9,  10, 11, 12, 14, 15, 16, 17, 18, 19, 20,
                                     21, 22, 22, 23, 24, 25, 26, 27, 28, 29, 0};
  std::vector<int> kinds;
  for (const Tok& t : Tokens(p, "( ) , - + * / ; = . : || < > <= >= <> != == [ ] @ \\ % &")) kinds.push_back(t.Kind);
  EXPECT_EQ(kinds, expected);
  // With another terminator ";" is a token of its own and the terminator is
  // compared exactly.
  p.SetTerminator("!!");
  kinds.clear();
  // Tokens sets a new source on the same parser, so the terminator must survive SetSource.
  for (const Tok& t : Tokens(p, "; !!")) kinds.push_back(t.Kind);
  EXPECT_EQ(kinds, (std::vector<int>{13, 12, 0}));
}

TEST(Tokenizer, DisplayNamesOfTheSharedKinds) {
  SqlParser p(dbAbstract);
  EXPECT_EQ(p.TokenName(tkEOF), "<EOF>");
  EXPECT_EQ(p.TokenName(tkConcat), "<||>");
  EXPECT_EQ(p.TokenName(tkLessEqual), "\"<=\"");
  EXPECT_EQ(p.TokenName(tkNotEqual), "[<>]");
  EXPECT_EQ(p.TokenName(tkBackslash), "\\");
  EXPECT_EQ(p.TokenName(200), "<\?\?\?>");
}

TEST(Tokenizer, IntegersBeyond32BitsKeepTheirValue) {
  SqlParser p(dbAbstract);
  p.SetSource("5000000000 2147483647 99999999999999999999999");
  p.NextToken();
  EXPECT_EQ(p.TokenKind, tkInteger);
  EXPECT_EQ(p.Int64Value, 5000000000LL);
  // A value that does not fit 32 bits leaves IntValue at 0, so code that accepts large numbers has
  // to read Int64Value.
  EXPECT_EQ(p.IntValue, 0);
  EXPECT_EQ(p.ValueText, "5000000000");
  p.NextToken();
  EXPECT_EQ(p.IntValue, 2147483647);
  p.NextToken();  // beyond 64 bits: saturated, the text is kept
  EXPECT_EQ(p.Int64Value, INT64_MAX);
  EXPECT_EQ(p.ValueText, "99999999999999999999999");
  // Saturation is silent: no message is recorded, and only ValueText still holds the digits as
  // written.
  EXPECT_EQ(p.Messages.Count(), 0);
}

TEST(Tokenizer, InvalidCharactersAreErrorsAndTheTextGoesOn) {
  SqlParser p(dbAbstract);
  std::vector<std::string> shown;
  p.OnErrorMessage = [&](TObject*, const std::string& Text) { shown.push_back(Text); };
  // The two bytes of the accented letter count as one invalid character and give one message, yet
  // both count in the start positions, so C is at 12.
  const std::vector<Tok> toks = Tokens(p, "a ! b\n ?\xC3\xA9 c");
  EXPECT_EQ(toks, (std::vector<Tok>{{1, "A", 1}, {1, "B", 5}, {1, "C", 12}, {0, "", 13}}));
  ASSERT_EQ(p.Messages.Count(), 3);
  EXPECT_EQ(p.Messages[0]->Text, "Invalid char in source text: \"!\".");
  EXPECT_EQ(p.Messages[0]->Line, 1);
  EXPECT_EQ(p.Messages[0]->Column, 3);
  EXPECT_EQ(p.Messages[1]->Text, "Invalid char in source text: \"?\".");
  EXPECT_EQ(p.Messages[1]->Line, 2);
  EXPECT_EQ(p.Messages[1]->Column, 2);
  EXPECT_EQ(p.Messages[2]->Text, "Invalid char in source text: \"\xC3\xA9\".");
  // Only the first error reaches the event, with its position.
  ASSERT_EQ(shown.size(), 1u);
  // The event text says position 4 for the character recorded at column 3, so the two numbers are
  // not interchangeable.
  EXPECT_EQ(shown[0], "Invalid char in source text: \"!\".\r\nScript:  Line:1 Pos:4\r\n");
}

// A dialect whose token reader does not move at "?".
class StuckParser : public TCustomSQLParser {
 public:
  const char* ClassName() const override { return "StuckParser"; }
  void ScanToken() override {
    // Returning without reading leaves the scan position where it was, which is the condition
    // NextToken has to detect.
    if (CurChar != '?') TCustomSQLParser::ScanToken();
  }
};

TEST(Tokenizer, AReaderThatDoesNotMoveIsARecordedErrorAndTheCharacterIsPassed) {
  StuckParser p;
  std::vector<std::string> shown;
  p.OnErrorMessage = [&](TObject*, const std::string& Text) { shown.push_back(Text); };
  // The "?" yields no token, and B keeps its true start at 5.
  EXPECT_EQ(Tokens(p, "a ? b"), (std::vector<Tok>{{1, "A", 1}, {1, "B", 5}, {0, "", 6}}));
  ASSERT_EQ(p.Messages.Count(), 1);
  EXPECT_EQ(p.Messages[0]->Text, "Parser StuckParser deadlock.");
  EXPECT_EQ(shown.size(), 1u);
}

TEST(Tokenizer, UnterminatedLiteralsAndCommentsAreErrors) {
  for (const char* text : {"'abc", "/* abc", "\"abc"}) {
    SqlParser p(dbAbstract);
    p.OnErrorMessage = [](TObject*, const std::string&) {};
    const std::vector<Tok> toks = Tokens(p, text);
    // The scan must still reach the end token, or a caller looping until tkEOF would not stop.
    EXPECT_EQ(toks.back().Kind, tkEOF) << text;
    ASSERT_EQ(p.Messages.Count(), 1) << text;
    EXPECT_TRUE(p.Messages[0]->Text.rfind("Unterminated", 0) == 0) << p.Messages[0]->Text;
  }
}

TEST(Tokenizer, ExpectRecordsWhatWasFound) {
  SqlParser p(dbAbstract);
  p.OnErrorMessage = [](TObject*, const std::string&) {};
  p.SetSource("FOO 12");
  p.NextToken();
  // A mismatch records a message but does not advance: the next NextToken gives 12, which the
  // second message then names.
  p.Expect(tkTerminator);
  p.NextToken();
  p.Expect(tkOpenParen);
  p.ExpectWord("bar");
  ASSERT_EQ(p.Messages.Count(), 3);
  EXPECT_EQ(p.Messages[0]->Text, "Missing: <TERM> (<Ident>: FOO)");
  EXPECT_EQ(p.Messages[1]->Text, "Missing: <(> (<Integer value>)");
  EXPECT_EQ(p.Messages[2]->Text, "Must be: BAR");
}

TEST(Tokenizer, LinesAndColumnsFollowLineFeeds) {
  SqlParser p(dbAbstract);
  p.SetSource("ab\r\n  cd \nef");
  p.NextToken();
  p.NextToken();
  EXPECT_EQ(p.Ident, "CD");
  EXPECT_EQ(p.TokenStart, 7);
  EXPECT_EQ(p.Line, 2);
  EXPECT_EQ(p.Column - 1, 5);  // the character after CD
  p.NextToken();
  EXPECT_EQ(p.Line, 3);
}

// Double quotes give a string in dialect 1 and a case-preserving identifier in dialect 3.
// Hexadecimal numbers lose their prefix in the value text, so 0x1F gives 1F; before 2.5 the same
// text splits into 0 and the word X1F. A keyword keeps its written case, while a plain word is put
// in upper case.
TEST(Tokenizer, InterBaseLexicalRulesFollowDialectAndVersion) {
  const struct {
    const char* Name;
    TIBSQLServerVersionType Version;
    int Dialect;
    std::string Text;
    std::vector<Tok> Expected;
  } cases[] = {
      {"double quotes in dialect 1", st_Firebird_30, 1, "\"Mixed\"", {{3, "Mixed", 1}, {0, "", 8}}},
      {"double quotes in dialect 3", st_Firebird_30, 3, "\"Mixed\"", {{1, "Mixed", 1}, {0, "", 8}}},
      {"empty quotes stay a literal", st_Firebird_30, 3, "\"\"", {{3, "", 1}, {0, "", 3}}},
      {"introducer", st_Firebird_30, 3, "_UTF8 'x'", {{44, "_UTF8", 1}, {3, "x", 7}, {0, "", 10}}},
      {"hexadecimal number", st_Firebird_25, 3, "0x1F", {{4, "1F", 1}, {0, "", 5}}},
      {"no hexadecimal before 2.5", st_FireBird_15, 3, "0x1F", {{4, "0", 1}, {1, "X1F", 2}, {0, "", 5}}},
      {"binary literal", st_Firebird_30, 3, "X'4142'", {{3, "AB", 1}, {0, "", 8}}},
      {"keyword of the version", st_Firebird_25, 3, "key", {{123, "key", 1}, {0, "", 4}}},
      {"plain word of the version", st_Firebird_30, 3, "key", {{1, "KEY", 1}, {0, "", 4}}},
  };
  for (const auto& c : cases) {
    // Declared before the parser, which keeps a pointer to it, so it is destroyed after the
    // parser.
    TObjs objs;
    objs.IBServerOptions.SQLServerVersion = c.Version;
    objs.IBServerOptions.SQLDialect = c.Dialect;
    TIbExParser p;
    p.Objs = &objs;
    EXPECT_EQ(Tokens(p, c.Text), c.Expected) << c.Name;
    EXPECT_EQ(p.Messages.Count(), 0) << c.Name;
  }
  TIbParser p;
  p.ServerOptions.SQLServerVersion = st_Firebird_40;
  // Nine hexadecimal digits, 4294967311 in decimal, so the value needs more than 32 bits.
  p.SetSource("0x10000000F");
  p.NextToken();
  EXPECT_EQ(p.Int64Value, 0x10000000FLL);
}

TEST(Tokenizer, NeverThrowsOnHostileText) {
  std::string all;
  for (int c = 0; c < 256; ++c) all += static_cast<char>(c);
  // The zero byte is built with a count because a plain "\0" literal would convert to an empty
  // string.
  const std::string texts[] = {
      all, std::string(1, '\0'), "'", "\"", "`", "/*", "--", "0x", "X'", "_", "1e", "1e+", "..", "|", "<", "!",
      std::string(10000, '('), "SET TERM", "SET TERM ", "CREATE TABLE", "INPUT", "\xEF\xBB",
  };
  for (const std::string& t : texts) {
    TIbExParser p;
    p.OnErrorMessage = [](TObject*, const std::string&) {};
    rtl::TStringList lines;
    lines.SetText(t);
    EXPECT_NO_THROW(p.ParseScript(&lines, nullptr));
    // Reuses the parser that has just run a whole script, so state left behind by ParseScript is
    // exercised too.
    EXPECT_NO_THROW(Tokens(p, t));
  }
}

// The sorted order is int, INTEGER, TEXT. Both of the first two have code 118, and FindName
// returns the later one.
TEST(WordList, FirstEntryWinsAndNamesComeFromTheLastSortedEntry) {
  TResWordList l;
  l.AddWord("INTEGER", 118);
  l.AddWord("int", 118);
  l.AddWord("Integer", 99);  // an equal word is dropped
  l.AddWord("TEXT", 42);
  EXPECT_EQ(l.Count(), 3);
  EXPECT_EQ(l.Lookup("integer"), 118);
  EXPECT_EQ(l.Lookup("INT"), 118);
  EXPECT_EQ(l.Lookup("intege"), tkIdentifier);
  EXPECT_EQ(l.Lookup(std::string(300, 'A')), tkIdentifier);
  EXPECT_EQ(l.FindName(118), "INTEGER");
  EXPECT_EQ(l.FindName(7), "<\?\?\?>");
  EXPECT_EQ(l.Words(0), "int");  // sorted without regard to case
}

TEST(TextRoutines, TrimSqlTextAndStripDoubleParens) {
  // Blanks go from the start of the text and from line ends, but the indent of the second line
  // stays. The lone LF becomes CR LF, and the empty lines at the end are dropped.
  EXPECT_EQ(TrimSqlText("  a  \n b \r\n\r\n"), "a\r\n b");
  EXPECT_EQ(TrimSqlText(""), "");
  EXPECT_EQ(StripDoubleParens("((a))"), "(a)");
  EXPECT_EQ(StripDoubleParens("((((a))))"), "(a)");
  // The outer pair goes because it encloses the whole text, while the two inner groups keep
  // theirs.
  EXPECT_EQ(StripDoubleParens("((a) + (b))"), "(a) + (b)");
  EXPECT_EQ(StripDoubleParens("(a)"), "(a)");
}

}  // namespace
}  // namespace xds
