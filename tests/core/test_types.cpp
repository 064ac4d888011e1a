// The shared vocabulary: fixed enumeration values and the server-dependent
// text helpers.
#include <gtest/gtest.h>

#include "core/xdsDBOptions.h"
#include "core/xdsTypes.h"

using namespace xds;

namespace {

// Pins down values and texts that callers may rely on literally: enumerator numbers, set bit
// masks, and the SQL fragments built by the helpers. The tests share no fixture or state, so each
// can run alone and in any order. Where many inputs go through one function, a local table of
// cases is walked by a single loop, and a new case is just a new row.
TEST(Types, EnumerationValuesAreFixed) {
  struct Case {
    const char* name;
    int actual, expected;
  } cases[] = {
      {"dbSybaseASA", dbSybaseASA, 2},       {"dbMSSQL", dbMSSQL, 5},
      {"dbPostgreSQL", dbPostgreSQL, 6},     {"dbSybaseASE", dbSybaseASE, 8},
      {"dbCustomOLEDB", dbCustomOLEDB, 13},  {"cnIBX", cnIBX, 1},
      {"cnADO", cnADO, 4},                   {"cnFireDAC", cnFireDAC, 15},
      {"ptLocal", ptLocal, 3},               {"coTable", coTable, 4},
      {"coObjGrant", coObjGrant, 13},        {"coCtrDefault", coCtrDefault, 20},
      {"coDescription", coDescription, 22},  {"st_Commit", st_Commit, 5},
      {"stDescription", stDescription, 13},  {"stExecuteBlock", stExecuteBlock, 18},
      {"dboConstraint", dboConstraint, 16},  {"dboCtrDefault", dboCtrDefault, 22},
      {"dboPublication", dboPublication, 29}, {"dboDepend", dboDepend, 40},
      {"dboPrkList", dboPrkList, 41},        {"dboTblLIst", dboTblLIst, 61},
      {"dboCltList", dboCltList, 67},        {"dboUseOfList", dboUseOfList, 69},
      {"odbEmptyDrop", odbEmptyDrop, 7},     {"odbDescription", odbDescription, 11},
      {"udComment", udComment, 2},           {"st_Yaffil_1x", st_Yaffil_1x, 4},
      {"st_InterBase_7x", st_InterBase_7x, 6}, {"st_Firebird_30", st_Firebird_30, 11},
      {"st_MSSQL2012", st_MSSQL2012, 3},     {"st_PostgreSQL_12x", st_PostgreSQL_12x, 3},
      {"st_Oracle_10x", st_Oracle_10x, 3},   {"st_ASA9", st_ASA9, 4},
  };
  // A mismatch is reported and the loop goes on, so one run lists every shifted enumerator; the
  // name is streamed because the two numbers alone would not tell which.
  for (const Case& c : cases) EXPECT_EQ(c.actual, c.expected) << c.name;
  // Checked while compiling: an enumeration that outgrows one byte stops the build.
  static_assert(sizeof(TDatabaseType) == 1 && sizeof(TDbObject) == 1 && sizeof(TStatType) == 1);
}

TEST(Types, SetsCrossAsMasks) {
  // 0x7FFFFF has the low 23 bits set, for values 0 to 22, and coDescription, being 22, is the top
  // one.
  EXPECT_EQ(AllCmpObjTypes.Mask(), 0x7FFFFFu);
  EXPECT_TRUE(AllCmpObjTypes.Contains(coDescription));
  // Each member sets the bit of its own value: coTable is 4 and gives 0x10, coDomain supplies
  // 0x01.
  EXPECT_EQ((TCmpObjSetType{coDomain, coTable}).Mask(), 0x11u);
  // dbCustomOLEDB is 13, so it gives 1 << 13 = 0x2000, and dbInterBase gives the remaining 0x0002.
  EXPECT_EQ((TDatabaseSetType{dbInterBase, dbCustomOLEDB}).Mask(), 0x2002u);
  // Two bytes hold values 0 to 15, and cnFireDAC already uses 15; a connection kind numbered 16
  // would not fit.
  static_assert(sizeof(TDatabaseSetType) == 2 && sizeof(TConnectionSetType) == 2);
}

TEST(Types, StatementTerminatorPerServerKind) {
  for (TDatabaseType k : {dbAbstract, dbInterBase, dbMySQL, dbOracle, dbPostgreSQL, dbDB2, dbCustomOLEDB})
    EXPECT_EQ(StatementTerminator(k), ";\r\n") << int(k);
  // The leading line break puts the batch word on a line of its own, and its case differs between
  // the Sybase kinds and MSSQL.
  EXPECT_EQ(StatementTerminator(dbSybaseASA), "\r\ngo\r\n");
  EXPECT_EQ(StatementTerminator(dbSybaseASE), "\r\ngo\r\n");
  EXPECT_EQ(StatementTerminator(dbMSSQL), "\r\nGO\r\n");
}

TEST(Types, QuoteLiteralPerServerKind) {
  // Text is a std::string because one row holds a NUL byte: its explicit length of 7 keeps the
  // bytes after the NUL. Quotes are doubled except for MySQL, which puts a backslash before them,
  // and a backslash stays single for MSSQL. In the ill-formed rows each bad byte becomes one
  // replacement character, so two bytes give two and three give three.
  struct Case {
    TDatabaseType kind;
    std::string text, expected;
  } cases[] = {
      {dbInterBase, "", "''"},
      {dbMySQL, "", "''"},
      {dbPostgreSQL, "", "''"},
      {dbInterBase, "it's", "'it''s'"},
      {dbMSSQL, "a\\b", "'a\\b'"},
      {dbMySQL, "\\'", "'\\\\\\''"},
      {dbMySQL, std::string("\"\0\b\t\n\r\x1a", 7), "'\\\"\\0\\b\\t\\n\\r\\Z'"},
      // PostgreSQL: plain literal unless an escape is needed, then the E form,
      // so the server reads back exactly the text whatever its string setting.
      {dbPostgreSQL, "it's\r\n\tok", "'it''s\r\n\tok'"},
      {dbPostgreSQL, "\\'", "E'\\\\'''"},
      {dbPostgreSQL, "C:\\dir\tx\b", "E'C:\\\\dir\\tx\\b'"},
      // Ill-formed UTF-8 (here overlong quotes) is replaced, so no decoder
      // can turn it into a character that ends the literal; InterBase keeps
      // its bytes, which its client layer never decodes loosely.
      {dbMySQL, "a\xC0\xA7", "'a\xEF\xBF\xBD\xEF\xBF\xBD'"},
      {dbPostgreSQL, "\xE0\x80\xA7\\", "E'\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\\\\'"},
      {dbMSSQL, "\xC0\xA7'", "'\xEF\xBF\xBD\xEF\xBF\xBD'''"},
      {dbInterBase, "\xC0\xA7'", "'\xC0\xA7'''"},
  };
  for (const Case& c : cases) EXPECT_EQ(QuoteLiteral(c.text, c.kind), c.expected) << int(c.kind) << " " << c.text;
}

TEST(Types, QualifiedName) {
  // The dot depends on the first argument alone: without an owner there is none, and with one it
  // stays even when the name is empty.
  EXPECT_EQ(QualifiedName("", "T"), "T");
  EXPECT_EQ(QualifiedName("dbo", ""), "dbo.");
  EXPECT_EQ(QualifiedName("dbo", "T"), "dbo.T");
}

TEST(Types, TableSpaceClauseAndMerge) {
  TTableSpace ts;
  EXPECT_EQ(TableSpaceClause(ts), "");
  ts.MaxTrans = 5;
  EXPECT_EQ(TableSpaceClause(ts), "maxtrans 5");
  ts.PctFree = 10;
  ts.StorageClause = "(initial 64K)";
  ts.ExtraClause = "nologging";
  // The parts come out in a fixed order, not in the order they were set above. Line breaks
  // separate the first ones, while the extra clause follows the storage text after three blanks.
  EXPECT_EQ(TableSpaceClause(ts), "pctfree 10\r\n   maxtrans 5\r\n   storage\r\n(initial 64K)   nologging");

  TTableSpace a, b;
  a.PctFree = 10;
  b.PctFree = 20;
  b.PctUsed = 40;
  b.ExtraClause = "x";
  // Only gaps in the first argument are filled: a keeps its 10 and takes 40 from b, b is
  // unchanged, and ExtraClause is not carried over.
  MergeTableSpaces(a, b);
  EXPECT_EQ(a.PctFree, 10);
  EXPECT_EQ(a.PctUsed, 40);
  EXPECT_EQ(b.PctFree, 20);
  EXPECT_EQ(b.PctUsed, 40);
  EXPECT_EQ(a.ExtraClause, "");
}

TEST(Types, DirectiveWordsAndIndexOptionReset) {
  TTypeDirective d;
  d.NotFinal = true;
  d.Instantiable = true;
  EXPECT_EQ(TypeDirectiveText(d), "NOT FINAL INSTANTIABLE ");
  // Contradictory flags are all written out, so choosing a sensible combination is up to the
  // caller. Each word ends with a blank, ready for the text that follows.
  TTypeDirective all{true, true, true, true, true};
  EXPECT_EQ(TypeDirectiveText(all), "OVERRIDING NOT INSTANTIABLE NOT FINAL INSTANTIABLE FINAL ");

  TIndexOptions o;
  o.PadIndex = o.Online = true;
  o.FillFactor = 80;
  o.UsingText = "btree";
  // The switches and the fill factor are cleared, but UsingText survives the reset.
  ResetIndexOptions(o);
  EXPECT_FALSE(o.PadIndex || o.Online);
  EXPECT_EQ(o.FillFactor, 0);
  EXPECT_EQ(o.UsingText, "btree");
}

TEST(Types, ParseIntegerAndCharSets) {
  // Left uninitialised, so it is read only after a parse that succeeded.
  std::int32_t v;
  EXPECT_TRUE(ParseInteger("-17", v));
  EXPECT_EQ(v, -17);
  EXPECT_FALSE(ParseInteger("17a", v));
  EXPECT_TRUE(IsCharInSet('$', rtl::TByteSet::Of("$_")));
  EXPECT_FALSE(IsCharInSet(0xC3, rtl::TByteSet::Of("$_")));
}

}  // namespace
