// The generated word tables: their sizes, the code rules they carry, and the
// InterBase/Firebird keyword sets and reserved lists keyed by server version.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "parsing/generated/xdsASAWords.inc"
#include "parsing/generated/xdsDB2Words.inc"
#include "parsing/generated/xdsIBWords.inc"
#include "parsing/generated/xdsLocalSQLWords.inc"
#include "parsing/generated/xdsMSSQLWords.inc"
#include "parsing/generated/xdsMySQLWords.inc"
#include "parsing/generated/xdsOracleWords.inc"
#include "parsing/generated/xdsPGSQLWords.inc"
#include "parsing/xdsASAParser.h"
#include "parsing/xdsDB2Parser.h"
#include "parsing/xdsIBParser.h"
#include "parsing/xdsLocalSQLParser.h"
#include "parsing/xdsMSSQLParser.h"
#include "parsing/xdsOracleParser.h"
#include "parsing/xdsPGSQLParser.h"
#include "parsing/xdsResWords.h"
#include "platform/rtl/Text.h"

namespace xds {
namespace {

// Pins the generated word tables to fixed sizes and codes and checks the lookups built on them. A
// lookup takes a word and returns its token code, or the plain identifier code 1 if the word is no
// keyword of that dialect. For InterBase and Firebird the answer also depends on the server
// version, which selects a keyword set and a reserved list by its numeric value. The later tests
// compare the index with a plain scan and check how the codes are numbered. The tables are
// constant, so the tests can run in any order.
TEST(WordTables, EveryTableHasItsStatedSize) {
  EXPECT_EQ(std::size(IBResWords), 198u);
  EXPECT_EQ(std::size(ASAResWords), 125u);
  EXPECT_EQ(std::size(ASAReservedWords), 105u);
  EXPECT_EQ(std::size(MySQLReservedWords), 215u);
  EXPECT_EQ(std::size(MSSQLResWords), 194u);
  EXPECT_EQ(std::size(MSSQLReservedWords), 174u);
  EXPECT_EQ(std::size(OracleResWords), 112u);
  EXPECT_EQ(std::size(PGSQLResWords), 96u);
  EXPECT_EQ(std::size(DB2ResWords), 82u);
  EXPECT_EQ(std::size(LocalSQLResWords), 215u);
  // One entry for each server version, here and in the reserved lists. Both arrays are indexed by
  // the version value, so a new version needs an entry in each.
  EXPECT_EQ(std::size(IBKeywordSets), 14u);
  EXPECT_EQ(std::size(IBReservedLists), 14u);
}

TEST(WordTables, IBKeywordTableRepeatsExactlyFourWords) {
  std::set<std::string_view> seen, twice;
  for (const auto& e : IBResWords)
    if (!seen.insert(e.Word).second) twice.insert(e.Word);
  // The comparison works both ways: a new repeat fails it, and so does the loss of one of these
  // four.
  EXPECT_EQ(twice, (std::set<std::string_view>{"PAGE_SIZE", "CURSOR", "RELEASE", "GLOBAL"}));
}

TEST(WordTables, IBReservedListsHaveTheirSizesPerVersion) {
  const struct {
    TIBSQLServerVersionType Version;
    std::size_t Count;
  } cases[] = {
      {st_InterBase_4x, 35}, {st_InterBase_5x, 36}, {st_InterBase_6x, 44}, {st_InterBase_7x, 49},
      {st_InterBase_75, 49}, {st_InterBase_2020, 53}, {st_FireBird_1x, 52}, {st_FireBird_15, 54},
      {st_Firebird_20, 60}, {st_Firebird_21, 60},   {st_Firebird_25, 61}, {st_Firebird_30, 91},
      {st_Firebird_40, 96}, {st_Yaffil_1x, 0},
  };
  for (const auto& c : cases) {
    // Indexed by the version value; the check of the stored Version after it catches entries
    // placed in the wrong order.
    const TIBReservedList& list = IBReservedLists[c.Version];
    EXPECT_EQ(list.Version, c.Version);
    EXPECT_EQ(list.Words.size(), c.Count) << "version " << int(c.Version);
    // A set drops equal words, so a smaller size means the list repeats one. The empty Yaffil list
    // passes as well; the quoting tests still expect USER to be quoted for that version.
    EXPECT_EQ(std::set<std::string_view>(list.Words.begin(), list.Words.end()).size(), c.Count)
        << "duplicate in version " << int(c.Version);
  }
}

TEST(WordTables, IBKeywordSetsAreKeyedByVersionValue) {
  // Codes are bit positions in the set, so bit 44 of the first element stands for token kind 44,
  // the one the tokenizer gives for _UTF8.
  for (unsigned v = 0; v < std::size(IBKeywordSets); ++v) {
    EXPECT_EQ(IBKeywordSets[v].Version, v);
    // The character-set introducer is a keyword of every version.
    EXPECT_TRUE((IBKeywordSets[v].Bits[0] >> 44) & 1u) << v;
  }
  // Sets that differ only in a word or two, checked through the lookup.
  const struct {
    const char* Word;
    TIBSQLServerVersionType Version;
    // The expected code, where 1 means the word is a plain identifier in that version: KEY is 123
    // in Firebird 4.0 and 1 in 3.0.
    std::uint8_t Code;
  } cases[] = {
      {"KEY", st_Firebird_40, 123},     {"KEY", st_Firebird_30, 1},       {"ADMIN", st_InterBase_4x, 1},
      {"admin", st_InterBase_5x, 33},   {"ROLE", st_InterBase_5x, 184},  {"ROLE", st_Firebird_20, 1},
      {"BINARY", st_Yaffil_1x, 74},     {"BINARY", st_Firebird_40, 74},  {"BINARY", st_Firebird_30, 1},
      {"COLUMN", st_Yaffil_1x, 1},      {"COLUMN", st_InterBase_6x, 57}, {"CACHE", st_Firebird_25, 1},
      {"CACHE", st_Firebird_30, 50},    {"RELEASE", st_InterBase_7x, 253}, {"RELEASE", st_FireBird_1x, 1},
      {"BOOLEAN", st_InterBase_2020, 250}, {"BOOLEAN", st_Firebird_40, 1}, {"USING", st_Firebird_21, 246},
      {"DESCRIBE", st_Firebird_40, 1},  {"DESCRIPTOR", st_InterBase_4x, 1}, {"CASE", st_FireBird_1x, 1},
      {"CASE", st_FireBird_15, 254},    {"ascending", st_InterBase_6x, 40}, {"ASCENDING", st_Firebird_30, 1},
      {"SIMILAR", st_InterBase_4x, 192}, {"NOSUCHWORD", st_Firebird_25, 1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(IBFindResWord(c.Word, c.Version), c.Code) << c.Word << " version " << int(c.Version);
  // The value 200 lies far beyond the 14 sets, so the lookup has to reject it rather than index
  // with it; even USER is then an identifier.
  EXPECT_EQ(IBFindResWord("USER", static_cast<TIBSQLServerVersionType>(200)), 1);
}

TEST(WordTables, LookupsGiveTheCodeOfTheFirstEqualEntry) {
  // Synonyms, numbering gaps and duplicates of each dialect.
  EXPECT_EQ(ASAFindResWord("uniqueidentifier"), 128);
  // UNIQUE and uniqueidentifier share one code, so the parser cannot tell them apart by token kind
  // alone.
  EXPECT_EQ(ASAFindResWord("UNIQUE"), 128);
  EXPECT_EQ(ASAFindResWord("PUBLICATION"), 145);
  EXPECT_EQ(ASAFindResWord("BETWEEN"), 149);
  EXPECT_EQ(ASAFindResWord("FUNCTION"), 1);
  EXPECT_EQ(MSSQLFindResWord("transaction"), 131);
  EXPECT_EQ(MSSQLFindResWord("TO"), 82);
  // Operators are stored under their decorated display names, and the lookup needs the same
  // decoration, here angle brackets and in the next line double quotes.
  EXPECT_EQ(MSSQLFindResWord("<*=>"), 156);
  EXPECT_EQ(MSSQLFindResWord("\"!<\""), 153);
  // A two-word entry is matched as one string, including its blank.
  EXPECT_EQ(MSSQLFindResWord("END CONVERSATION"), 212);
  // Having no token code does not make a word free to use bare: the quoting tests expect [DUMMY].
  EXPECT_EQ(MSSQLFindResWord("DUMMY"), 1);
  EXPECT_EQ(OracleFindResWord("ACCESS"), 30);
  EXPECT_EQ(OracleFindResWord("with"), 141);
  EXPECT_EQ(PGSQLFindResWord("WHERE"), 122);
  EXPECT_EQ(PGSQLFindResWord("::"), 125);
  EXPECT_EQ(DB2FindResWord("character"), 42);
  EXPECT_EQ(DB2FindResWord("YEARS"), 35);
  EXPECT_EQ(LocalSQLFindResWord("IACTIVE"), 30);
  EXPECT_EQ(LocalSQLFindResWord("int"), 117);
  EXPECT_EQ(LocalSQLFindResWord("DESCENDING"), 78);
  EXPECT_EQ(LocalSQLFindResWord("UPPER"), 224);
  EXPECT_EQ(LocalSQLFindResWord("USER"), 240);
  EXPECT_EQ(LocalSQLFindResWord("YEAR"), 254);
}

// The index answers as a scan of the table in order does: the first equal
// entry, only A-Z folded, entries matched as written.
TEST(WordTables, IndexAnswersAsAScanInOrder) {
  // The reference answer: a linear search that returns the code of the first equal entry, which
  // decides the result where a table repeats a word.
  auto scan = [](std::span<const TResWordSymb> Table, std::string_view Word) {
    const std::string upper = rtl::UpperCase(Word);
    for (const TResWordSymb& e : Table)
      if (e.Word == upper) return e.Code;
    return tkIdentifier;
  };
  const std::span<const TResWordSymb> tables[] = {IBResWords,   ASAResWords,   MSSQLResWords, OracleResWords,
                                                  PGSQLResWords, DB2ResWords, LocalSQLResWords, MySQLResWords};
  for (std::span<const TResWordSymb> table : tables) {
    const TResWordIndex index(table);
    for (const TResWordSymb& e : table) {
      const std::string lower = rtl::LowerCase(e.Word);
      // Tries each entry as stored, in lower case, one letter longer, with a trailing blank and
      // after a non-ASCII byte. The scan supplies the expected value because an altered form might
      // itself be an entry.
      for (const std::string& w : {std::string(e.Word), lower, lower + "X", std::string(e.Word) + " ", "\xC3" + lower})
        EXPECT_EQ(index.Find(w), scan(table, w)) << w;
    }
    EXPECT_EQ(index.Find(""), tkIdentifier);
    // A word of 200 letters must simply not be found, whatever the length of the table's entries.
    EXPECT_EQ(index.Find(std::string(200, 'A')), tkIdentifier);
  }
  // A list entry is matched as written: one not in upper case is never found.
  constexpr std::string_view list[] = {"SELECT", "Mixed", "A\xC3\xA9"};
  // Built from bare words without codes, so it is asked with Contains instead of Find.
  const TResWordIndex listed(list);
  EXPECT_TRUE(listed.Contains("select"));
  EXPECT_FALSE(listed.Contains("Mixed"));
  // The last two bytes are the capital form of the accented letter. Only A to Z are folded, so
  // they differ from the stored bytes, while the lower-case form in the next line matches.
  EXPECT_FALSE(listed.Contains("a\xC3\x89"));
  EXPECT_TRUE(listed.Contains("a\xC3\xA9"));
  EXPECT_FALSE(listed.Contains("SELECTS"));
}

TEST(WordTables, CodesFollowTheirNumberingRules) {
  // The code is 30 plus the position, so the last of the 112 Oracle entries has 141. Inserting a
  // word in the middle would shift the code of each word after it.
  for (std::size_t i = 0; i < std::size(OracleResWords); ++i) EXPECT_EQ(OracleResWords[i].Code, 30 + i);
  for (std::size_t i = 0; i < std::size(PGSQLResWords); ++i) EXPECT_EQ(PGSQLResWords[i].Code, 30 + i);
  std::set<int> asa;
  for (const auto& e : ASAResWords) asa.insert(e.Code);
  EXPECT_EQ(asa.size(), 118u);  // 125 entries, seven synonym pairs
  // Two gaps in the numbering that no entry may fill.
  EXPECT_FALSE(asa.count(110) || asa.count(129));
  std::set<int> ms;
  for (const auto& e : MSSQLResWords) ms.insert(e.Code);
  EXPECT_FALSE(ms.count(180));
  // The set is sorted, so its first and last elements are the lowest and highest codes.
  EXPECT_EQ(*ms.begin(), 30);
  EXPECT_EQ(*ms.rbegin(), 220);
}

TEST(WordTables, EveryTransactSQLKeywordIsReserved) {
  const std::set<std::string_view> reserved(std::begin(MSSQLReservedWords), std::end(MSSQLReservedWords));
  for (const auto& e : MSSQLResWords) {
    // Leaves out operators such as <*=> and entries with a blank such as END CONVERSATION, which
    // are not single identifiers. Reading the first character relies on no entry being empty.
    const bool word = e.Word[0] >= 'A' && e.Word[0] <= 'Z' && e.Word.find(' ') == std::string_view::npos;
    if (word) {
      EXPECT_TRUE(reserved.count(e.Word)) << e.Word;
    }
  }
}

}  // namespace
}  // namespace xds
