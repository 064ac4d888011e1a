// Identifier quoting per dialect through the routines the dialect layer
// registers with the core: one table of (dialect, version, name -> written
// form), the edge cases of each dialect and the embedded-delimiter cases.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "core/xdsQuoting.h"
#include "parsing/xdsDialectQuoting.h"
#include "parsing/xdsIBParser.h"
#include "parsing/xdsMSSQLParser.h"
#include "parsing/xdsPGSQLParser.h"

namespace xds {
namespace {

// Compares the written form of identifiers with what the registered quoting routines return. Each
// row of the case table becomes one parameterized test, which asks the dialect layer for the
// routine of the row's database kind and calls it with the name and server version. The routines
// live in a registry shared by the whole process, so the fixture registers them before a lookup.
// The plain tests after it sweep server versions, repeat the registration and call the per-dialect
// functions directly.
struct QuoteCase {
  TDatabaseType DbType;
  // Handed to the routine of any kind, but only the InterBase rows vary it; the other dialects are
  // tested with kAny.
  TIBSQLServerVersionType Version;
  const char* Name;
  // The complete result, delimiters included. It equals Name where the routine must leave the name
  // bare.
  const char* Written;
};

// A kind without a routine gives a marker text instead of a call through an empty function, so a
// missing registration appears as an ordinary mismatch in the failure output.
std::string Written(TDatabaseType DbType, TIBSQLServerVersionType Version, const std::string& Name) {
  TQuoteNameFunc f = DialectQuoteRoutine(DbType);
  return f ? f(Name, Version) : "<no routine>";
}

// Still a real version, not a wildcard: an InterBase row that uses it states the keyword rules of
// Firebird 2.5.
constexpr TIBSQLServerVersionType kAny = st_Firebird_25;

// A closing delimiter inside a name is doubled, so the name cannot end early: MY"TABLE becomes
// "MY""TABLE". With brackets this concerns the closing one alone: a]b gives [a]]b], while a[b
// gives [a[b]. SQL Anywhere keywords are also put in upper case when quoted, so Order becomes
// "ORDER", but My Table, quoted for its blank, keeps its case.
const QuoteCase kCases[] = {
    // Empty names stay empty everywhere.
    {dbInterBase, kAny, "", ""}, {dbSybaseASA, kAny, "", ""}, {dbMySQL, kAny, "", ""},
    {dbOracle, kAny, "", ""}, {dbMSSQL, kAny, "", ""}, {dbPostgreSQL, kAny, "", ""},
    {dbDB2, kAny, "", ""}, {dbParadox, kAny, "", ""}, {dbDBASE, kAny, "", ""},

    // InterBase/Firebird (dialect-3 form).
    {dbInterBase, kAny, "Orders", "\"Orders\""},
    {dbInterBase, kAny, "ORDERS", "ORDERS"},
    {dbInterBase, kAny, "ORDER", "\"ORDER\""},
    {dbInterBase, kAny, "1ST", "\"1ST\""},
    {dbInterBase, kAny, "MY-TABLE", "\"MY-TABLE\""},
    {dbInterBase, kAny, "_X", "\"_X\""},
    {dbInterBase, kAny, "A$1_B", "A$1_B"},
    {dbInterBase, kAny, "RDB$DB_KEY", "\"RDB$DB_KEY\""},
    {dbInterBase, st_InterBase_4x, "ROLE", "ROLE"},
    {dbInterBase, st_InterBase_5x, "ROLE", "\"ROLE\""},
    {dbInterBase, st_InterBase_5x, "TIME", "TIME"},
    {dbInterBase, st_InterBase_6x, "TIME", "\"TIME\""},
    {dbInterBase, st_FireBird_15, "ROW_COUNT", "\"ROW_COUNT\""},
    {dbInterBase, st_FireBird_1x, "ROW_COUNT", "ROW_COUNT"},
    {dbInterBase, st_Yaffil_1x, "WAIT", "WAIT"},
    {dbInterBase, st_Yaffil_1x, "USER", "\"USER\""},
    {dbInterBase, st_InterBase_6x, "WEEKDAY", "\"WEEKDAY\""},
    {dbInterBase, st_Firebird_20, "WEEKDAY", "WEEKDAY"},
    {dbInterBase, st_Firebird_40, "TIMEZONE_HOUR", "\"TIMEZONE_HOUR\""},
    {dbInterBase, st_Firebird_30, "TIMEZONE_HOUR", "TIMEZONE_HOUR"},
    {dbInterBase, kAny, "MY\"TABLE", "\"MY\"\"TABLE\""},
    {dbInterBase, kAny, "\"", "\"\"\"\""},
    {dbInterBase, kAny, "X\"; DROP TABLE T; --", "\"X\"\"; DROP TABLE T; --\""},

    // SQL Anywhere.
    {dbSybaseASA, kAny, "user", "\"USER\""},
    {dbSybaseASA, kAny, "Order", "\"ORDER\""},
    {dbSybaseASA, kAny, "backup", "\"BACKUP\""},
    {dbSybaseASA, kAny, "My Table", "\"My Table\""},
    {dbSybaseASA, kAny, "@var", "@var"},
    {dbSybaseASA, kAny, "#tmp", "#tmp"},
    {dbSybaseASA, kAny, "orders", "orders"},
    {dbSybaseASA, kAny, "1abc", "\"1abc\""},
    {dbSybaseASA, kAny, "a\"b", "\"a\"\"b\""},

    // MySQL.
    {dbMySQL, kAny, "Orders", "`Orders`"},
    {dbMySQL, kAny, "ORDERS", "ORDERS"},
    {dbMySQL, kAny, "ORDER", "`ORDER`"},
    {dbMySQL, kAny, "order", "`order`"},
    {dbMySQL, kAny, "A$_1", "A$_1"},
    {dbMySQL, kAny, "MY TABLE", "`MY TABLE`"},
    {dbMySQL, kAny, "A.B", "`A.B`"},
    {dbMySQL, kAny, "MY`T", "`MY``T`"},
    {dbMySQL, kAny, "X`; DROP TABLE T; --", "`X``; DROP TABLE T; --`"},

    // Transact-SQL.
    {dbMSSQL, kAny, "<table_name, sysname, sample>", "<table_name, sysname, sample>"},
    {dbMSSQL, kAny, "1abc", "[1abc]"},
    {dbMSSQL, kAny, "@var", "[@var]"},
    {dbMSSQL, kAny, "dbo_table", "dbo_table"},
    {dbMSSQL, kAny, "#tmp", "#tmp"},
    {dbMSSQL, kAny, "a@b", "a@b"},
    {dbMSSQL, kAny, "DUMMY", "[DUMMY]"},
    {dbMSSQL, kAny, "select", "[select]"},
    {dbMSSQL, kAny, "My Table", "[My Table]"},
    {dbMSSQL, kAny, "a]b", "[a]]b]"},
    {dbMSSQL, kAny, "a[b", "[a[b]"},
    {dbMSSQL, kAny, "X]; DROP TABLE T; --", "[X]]; DROP TABLE T; --]"},

    // Oracle.
    {dbOracle, kAny, "emp", "\"emp\""},
    {dbOracle, kAny, "EMP", "EMP"},
    {dbOracle, kAny, "EMP#1$", "EMP#1$"},
    {dbOracle, kAny, "LEVEL", "\"LEVEL\""},
    {dbOracle, kAny, "level", "\"level\""},
    {dbOracle, kAny, "EMP@X", "\"EMP@X\""},
    {dbOracle, kAny, "A\"B", "\"A\"\"B\""},

    // PostgreSQL.
    {dbPostgreSQL, kAny, "orders", "orders"},
    {dbPostgreSQL, kAny, "_x$1", "_x$1"},
    {dbPostgreSQL, kAny, "Orders", "\"Orders\""},
    {dbPostgreSQL, kAny, "ORDERS", "\"ORDERS\""},
    {dbPostgreSQL, kAny, "limit", "\"limit\""},
    {dbPostgreSQL, kAny, "$x", "\"$x\""},
    {dbPostgreSQL, kAny, "a\"b", "\"a\"\"b\""},

    // DB2.
    {dbDB2, kAny, "emp", "\"emp\""},
    {dbDB2, kAny, "EMP", "EMP"},
    {dbDB2, kAny, "EMP@X#1", "EMP@X#1"},
    {dbDB2, kAny, "YEARS", "\"YEARS\""},
    {dbDB2, kAny, "A\"B", "\"A\"\"B\""},

    // Local SQL (Paradox and dBASE alike).
    {dbParadox, kAny, "date", "\"date\""},
    {dbParadox, kAny, "DATE", "\"DATE\""},
    {dbDBASE, kAny, "date", "\"date\""},
    {dbParadox, kAny, "Customer_1", "Customer_1"},
    {dbParadox, kAny, "My Table", "\"My Table\""},
    {dbDBASE, kAny, "cust.dbf", "\"cust.dbf\""},
    {dbDBASE, kAny, "a\"b", "\"a\"\"b\""},
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// QuoteCase; otherwise the parameter would be printed as raw bytes.
void PrintTo(const QuoteCase& c, std::ostream* os) {
  *os << "kind " << int(c.DbType) << " version " << int(c.Version) << " [" << c.Name << "]";
}

class DialectQuoting : public ::testing::TestWithParam<QuoteCase> {
 protected:
  // Runs again for each row, which relies on repeated registration being harmless.
  void SetUp() override { RegisterDialectQuoting(); }
};

TEST_P(DialectQuoting, WritesTheExpectedForm) {
  const QuoteCase& c = GetParam();
  EXPECT_EQ(Written(c.DbType, c.Version, c.Name), c.Written)
      << "kind " << int(c.DbType) << " version " << int(c.Version) << " name [" << c.Name << "]";
}

// Each row is a test of its own, so one failing row does not hide the rows after it.
INSTANTIATE_TEST_SUITE_P(AllDialects, DialectQuoting, ::testing::ValuesIn(kCases));

TEST(DialectQuotingVersions, KeywordsOfEveryVersionOrAllButSome) {
  RegisterDialectQuoting();
  // Walks the numeric values between the two enumerators; a version numbered outside this range
  // would not be covered.
  for (unsigned v = st_InterBase_4x; v <= st_InterBase_2020; ++v) {
    const auto version = static_cast<TIBSQLServerVersionType>(v);
    EXPECT_TRUE(IBNeedsQuotes("USER", version)) << v;
    EXPECT_TRUE(IBNeedsQuotes("user", version)) << v;
    // KEY must stay bare for Firebird 3.0 alone and WAIT for Yaffil alone, so one wrong entry in a
    // version's word list shows up here.
    EXPECT_EQ(IBNeedsQuotes("KEY", version), version != st_Firebird_30) << v;
    EXPECT_EQ(IBNeedsQuotes("WAIT", version), version != st_Yaffil_1x) << v;
    EXPECT_FALSE(IBNeedsQuotes("", version)) << v;
  }
}

TEST(DialectQuotingVersions, RoutinesAreRegisteredAtLoadTime) {
  // No explicit registration here: the registrar object has done it.
  for (TDatabaseType t : {dbInterBase, dbSybaseASA, dbMySQL, dbOracle, dbMSSQL, dbPostgreSQL, dbDB2, dbParadox,
                          dbDBASE})
    EXPECT_NE(DialectQuoteRoutine(t), nullptr) << int(t);
}

TEST(DialectQuotingVersions, RegistrationIsIdempotentAndLeavesOtherKindsAlone) {
  RegisterDialectQuoting();
  RegisterDialectQuoting();
  EXPECT_EQ(Written(dbMSSQL, kAny, "a b"), "[a b]");
  // These kinds have no quoting routine, and a caller must test for null before calling, as
  // Written does.
  for (TDatabaseType t : {dbAbstract, dbSybaseASE, dbPervasiveSQL, dbMSAccess, dbCustomOLEDB})
    EXPECT_EQ(DialectQuoteRoutine(t), nullptr) << int(t);
}

TEST(DialectQuotingVersions, NeedsQuotesTestsMatchTheWrittenForms) {
  // The leading "<" alone keeps the name bare, even with a bracket in it and no closing ">";
  // without it, x] needs quotes.
  EXPECT_FALSE(MSSQLNeedsQuotes("<x]"));
  EXPECT_TRUE(MSSQLNeedsQuotes("x]"));
  // PostgreSQL folds unquoted names to lower case, so a capital letter would be lost without
  // quotes.
  EXPECT_TRUE(PGSQLNeedsQuotes("Mixed"));
  EXPECT_FALSE(PGSQLNeedsQuotes("lower_1"));
  EXPECT_EQ(MSSQLQuoteName("tran"), "[tran]");
}

}  // namespace
}  // namespace xds
