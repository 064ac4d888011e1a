// Convergence on the private MariaDB server: each master/target pair of DDL
// fixtures becomes a target database and a master (a database read by the
// live reader, or the master's script read by the script extractor); they
// are compared, the update script runs whole on the target (which holds
// rows), the target is read again and compared again: no object statement
// is left, the target's rows are still there, and the target's catalogue
// (columns, indexes, checks, foreign keys) is the one the server makes of
// the master's statements. A Firebird script master is converted for the
// target and converges the same way.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iostream>

#include "tests/extract_mysql/MariaDB.h"

namespace xds {
namespace {

using test::OdbcServer;

struct ConvergeCase {
  const char* Fixture;
  const char* Name;   // database name prefix
  const char* Rows;   // a query over the target's rows, kept by the run
};

// What the server holds of a database's tables, sequences left out (the
// reader does not read them).
std::vector<std::string> Catalogue(test::OdbcDatabase& D) {
  const std::string tables =
      " AND TABLE_NAME NOT IN (SELECT TABLE_NAME FROM information_schema.TABLES WHERE TABLE_SCHEMA = DATABASE() "
      "AND TABLE_TYPE = 'SEQUENCE')";
  return D.Signature(
      {"SELECT TABLE_NAME, TABLE_TYPE, ENGINE, TABLE_COLLATION, TABLE_COMMENT FROM information_schema.TABLES "
       "WHERE TABLE_SCHEMA = DATABASE()" + tables + " ORDER BY 1",
       "SELECT TABLE_NAME, COLUMN_NAME, ORDINAL_POSITION, COLUMN_TYPE, IS_NULLABLE, COLUMN_DEFAULT, EXTRA, "
       "GENERATION_EXPRESSION, CHARACTER_SET_NAME, COLLATION_NAME, COLUMN_COMMENT FROM information_schema.COLUMNS "
       "WHERE TABLE_SCHEMA = DATABASE()" + tables + " ORDER BY 1, 3",
       "SELECT TABLE_NAME, INDEX_NAME, SEQ_IN_INDEX, COLUMN_NAME, NON_UNIQUE, SUB_PART, INDEX_TYPE, COLLATION "
       "FROM information_schema.STATISTICS WHERE TABLE_SCHEMA = DATABASE() ORDER BY 1, 2, 3",
       "SELECT TABLE_NAME, CONSTRAINT_NAME, LEVEL, CHECK_CLAUSE FROM information_schema.CHECK_CONSTRAINTS "
       "WHERE CONSTRAINT_SCHEMA = DATABASE() ORDER BY 1, 2",
       "SELECT TABLE_NAME, CONSTRAINT_NAME, REFERENCED_TABLE_NAME, UPDATE_RULE, DELETE_RULE FROM "
       "information_schema.REFERENTIAL_CONSTRAINTS WHERE CONSTRAINT_SCHEMA = DATABASE() ORDER BY 1, 2"});
}

// The lines of the master's catalogue the target lacks ("-") and holds
// beyond it ("+"); empty when they are the same.
std::string CatalogueDifference(test::OdbcDatabase& Master, test::OdbcDatabase& Target) {
  const std::vector<std::string> m = Catalogue(Master), t = Catalogue(Target);
  std::string r;
  for (const std::string& l : m)
    if (std::find(t.begin(), t.end(), l) == t.end()) r += "- " + l + "\n";
  for (const std::string& l : t)
    if (std::find(m.begin(), m.end(), l) == m.end()) r += "+ " + l + "\n";
  return r;
}

// The loop over one pair: Master is what the comparison's master side is
// made from (a connection string or a script file).
// Returns the first script.
template <class Side>
std::string Converge(const std::string& Master, const std::string& TargetCs, const std::string& Rows) {
  test::OdbcDatabase target(dbMySQL, TargetCs);
  const auto rowsBefore = target.Signature({Rows});
  std::string script;
  {
    test::Comparison<Side> first(Master, TargetCs);
    const std::vector<std::string> statements = first.Compare();
    script = first.Script();
    EXPECT_FALSE(statements.empty()) << "the pair differs";
    if (std::getenv("XDS_SHOW_SCRIPT") != nullptr) std::cout << script;
    EXPECT_TRUE(first.Errors.empty()) << test::Joined(first.Errors) << script;
    EXPECT_TRUE(first.Run(TargetCs)) << test::Joined(first.Errors) << script;
    EXPECT_TRUE(first.Errors.empty()) << test::Joined(first.Errors) << script;
  }
  test::Comparison<Side> again(Master, TargetCs);
  const std::vector<std::string> left = again.Compare();
  EXPECT_TRUE(again.Errors.empty()) << test::Joined(again.Errors);
  EXPECT_TRUE(left.empty()) << "left:\n" << test::Joined(left) << "\nfirst script:\n" << script;
  EXPECT_EQ(target.Signature({Rows}), rowsBefore);
  return script;
}

// The pair of the case: a master database and a target database made from
// its fixture, the loop with the master read live or (ScriptMaster) from
// the master's statements as a script, and the two catalogues compared.
std::string WriteScript(const test::TempDir& Dir, const std::vector<std::string>& Statements);

void ConvergePair(const std::string& Cs, const ConvergeCase& C, bool ScriptMaster) {
  const test::DdlCase ddl = test::LoadDdlFixture(C.Fixture);
  test::TempDir dir;
  const std::string masterCs = test::MakeMariaDB(Cs, std::string(C.Name) + "_m", ddl.Master);
  const std::string targetCs = test::MakeMariaDB(Cs, std::string(C.Name) + "_t", ddl.Target);
  if (ScriptMaster)
    Converge<test::ScriptSide>(WriteScript(dir, ddl.Master), targetCs, C.Rows);
  else
    Converge<test::LiveSide>(masterCs, targetCs, C.Rows);
  test::OdbcDatabase master(dbMySQL, masterCs), target(dbMySQL, targetCs);
  EXPECT_EQ(CatalogueDifference(master, target), "");
}

class MySQLConverge : public testing::TestWithParam<ConvergeCase> {};

TEST_P(MySQLConverge, TheUpdateScriptLeavesNothingToDo) {
  XDS_REQUIRE_ODBC_SERVER(OdbcServer::MySQL, cs);
  ConvergePair(cs, GetParam(), false);
}

INSTANTIATE_TEST_SUITE_P(
    MariaDB, MySQLConverge,
    testing::Values(ConvergeCase{"table/mysql_catalogue.sql", "xds_cv_cat", "SELECT a, b FROM t_parent ORDER BY a"},
                    ConvergeCase{"key/mysql_keys.sql", "xds_cv_keys",
                                 "SELECT o.id, o.customer, l.line, l.qty FROM orders o JOIN order_lines l ON "
                                 "l.order_id = o.id ORDER BY 1, 3"},
                    ConvergeCase{"view/mysql_views_triggers.sql", "xds_cv_views",
                                 "SELECT id, name, qty FROM items ORDER BY id"},
                    ConvergeCase{"column/mysql_changed_columns.sql", "xds_cv_cols",
                                 "SELECT id, note, name, CAST(price AS DECIMAL(18,2)) FROM items ORDER BY id"},
                    ConvergeCase{"routines/mysql_changed_column.sql", "xds_cv_rout", "SELECT id FROM items ORDER BY id"},
                    ConvergeCase{"table/mysql_script_master.sql", "xds_cv_scr", "SELECT id, code FROM customers"},
                    ConvergeCase{"column/mysql_commented_columns.sql", "xds_cv_cmnt",
                                 "SELECT id, qty, body, title FROM notes ORDER BY id"},
                    ConvergeCase{"trigger/mysql_compound_triggers.sql", "xds_cv_trg",
                                 "SELECT id, qty, note FROM stock ORDER BY id"}),
    [](const testing::TestParamInfo<ConvergeCase>& I) { return std::string(I.param.Name).substr(7); });

// The master's statements as a script file: a statement holding ";" (a
// routine) stands between DELIMITER lines.
std::string WriteScript(const test::TempDir& Dir, const std::vector<std::string>& Statements) {
  const std::string file = Dir.File("master.sql");
  std::ofstream out(file, std::ios::binary);
  for (const std::string& s : Statements) {
    if (s.find(';') == std::string::npos)
      out << s << ";\r\n";
    else
      out << "DELIMITER //\r\n" << s << "\r\n//\r\nDELIMITER ;\r\n";
  }
  return file;
}

class MySQLScriptConverge : public testing::TestWithParam<ConvergeCase> {};

// The master is the script; the server's own database made from it tells
// what the target must hold afterwards.
TEST_P(MySQLScriptConverge, TheUpdateScriptLeavesNothingToDo) {
  XDS_REQUIRE_ODBC_SERVER(OdbcServer::MySQL, cs);
  ConvergePair(cs, GetParam(), true);
}

INSTANTIATE_TEST_SUITE_P(
    MariaDB, MySQLScriptConverge,
    testing::Values(ConvergeCase{"table/mysql_script_master.sql", "xds_cs_scr", "SELECT id, code FROM customers"},
                    ConvergeCase{"key/mysql_keys.sql", "xds_cs_keys",
                                 "SELECT o.id, o.customer, l.line, l.qty FROM orders o JOIN order_lines l ON "
                                 "l.order_id = o.id ORDER BY 1, 3"},
                    ConvergeCase{"column/mysql_changed_columns.sql", "xds_cs_cols",
                                 "SELECT id, note, name, CAST(price AS DECIMAL(18,2)) FROM items ORDER BY id"},
                    ConvergeCase{"view/mysql_views_triggers.sql", "xds_cs_views",
                                 "SELECT id, name, qty FROM items ORDER BY id"},
                    ConvergeCase{"routines/mysql_changed_column.sql", "xds_cs_rout", "SELECT id FROM items ORDER BY id"},
                    ConvergeCase{"column/mysql_commented_columns.sql", "xds_cs_cmnt",
                                 "SELECT id, qty, body, title FROM notes ORDER BY id"},
                    ConvergeCase{"trigger/mysql_compound_triggers.sql", "xds_cs_trg",
                                 "SELECT id, qty, note FROM stock ORDER BY id"}),
    [](const testing::TestParamInfo<ConvergeCase>& I) { return std::string(I.param.Name).substr(7); });

// What the target holds under the names the server gave it stays; the new
// ones take the names the server would give on an empty database where
// those are free, else the server names them when they are added.
TEST(MySQLScriptConvergeNames, UnnamedKeysKeepTheNamesTheTargetHas) {
  XDS_REQUIRE_ODBC_SERVER(OdbcServer::MySQL, cs);
  const test::DdlCase ddl = test::LoadDdlFixture("key/mysql_unnamed_keys.sql");
  test::TempDir dir;
  const std::string targetCs = test::MakeMariaDB(cs, "xds_cs_unnk_t", ddl.Target);
  Converge<test::ScriptSide>(WriteScript(dir, ddl.Master), targetCs,
                             "SELECT k.id, k.qty, p.code FROM kids k JOIN parents p ON p.id = k.parent_id ORDER BY 1");
  test::OdbcDatabase target(dbMySQL, targetCs);
  EXPECT_EQ(target.Signature({"SELECT TABLE_NAME, CONSTRAINT_NAME, CHECK_CLAUSE FROM "
                              "information_schema.CHECK_CONSTRAINTS WHERE CONSTRAINT_SCHEMA = DATABASE() ORDER BY 1, 2",
                              "SELECT CONSTRAINT_NAME, COLUMN_NAME FROM information_schema.KEY_COLUMN_USAGE WHERE "
                              "TABLE_SCHEMA = DATABASE() AND REFERENCED_TABLE_NAME IS NOT NULL ORDER BY 1"}),
            (std::vector<std::string>{"kids|CONSTRAINT_1|`qty` > 0|", "kids|CONSTRAINT_2|`qty` < 100|",
                                      "parents|CONSTRAINT_1|`id` > 0|", "kids_ibfk_1|parent_id|",
                                      "kids_ibfk_2|other_id|"}));
}

// Firebird's keys, uniques, foreign keys and checks without names of their
// own: the target's ones of the same definition keep the names the server
// gave them, the new ones are named by the server.
TEST(MySQLConvertConverge, AFirebirdMasterWithUnnamedKeys) {
  XDS_REQUIRE_ODBC_SERVER(OdbcServer::MySQL, cs);
  const test::DdlCase ddl = test::LoadDdlFixture("convert/fb_to_mysql_unnamed_keys.sql");
  test::TempDir dir;
  const std::string targetCs = test::MakeMariaDB(cs, "xds_cv_fbkeys_t", ddl.Target);
  const std::string script = Converge<test::FirebirdScriptSide>(
      WriteScript(dir, ddl.Master), targetCs,
      "SELECT k.id, k.qty, p.code, p.name FROM kids k JOIN parents p ON p.id = k.parent_id ORDER BY 1");
  EXPECT_EQ(script.find("DROP"), std::string::npos) << script;
  test::OdbcDatabase target(dbMySQL, targetCs);
  EXPECT_EQ(target.Signature({"SELECT TABLE_NAME, CONSTRAINT_NAME, CONSTRAINT_TYPE FROM "
                              "information_schema.TABLE_CONSTRAINTS WHERE CONSTRAINT_SCHEMA = DATABASE() ORDER BY 1, 2",
                              "SELECT DISTINCT TABLE_NAME, INDEX_NAME FROM information_schema.STATISTICS WHERE "
                              "TABLE_SCHEMA = DATABASE() ORDER BY 1, 2"}),
            (std::vector<std::string>{"kids|CONSTRAINT_1|CHECK|", "kids|CONSTRAINT_2|CHECK|",
                                      "kids|kids_ibfk_1|FOREIGN KEY|", "kids|kids_ibfk_2|FOREIGN KEY|",
                                      "kids|PRIMARY|PRIMARY KEY|", "parents|code|UNIQUE|", "parents|CONSTRAINT_1|CHECK|",
                                      "parents|name|UNIQUE|", "parents|PRIMARY|PRIMARY KEY|", "kids|other_id|",
                                      "kids|parent_id|", "kids|PRIMARY|", "parents|code|", "parents|name|",
                                      "parents|PRIMARY|"}));
}

// A lossy change the comparer refuses (comment and warning) stays unmade
// also where the column's comment changes: the comment goes on the target's
// definition, the rows keep their values, and nothing is left to do.
TEST(MySQLRefusedChange, ACommentOnAColumnNotMadeShorter) {
  XDS_REQUIRE_ODBC_SERVER(OdbcServer::MySQL, cs);
  const test::DdlCase ddl = test::LoadDdlFixture("column/mysql_refused_shorter_commented.sql");
  const std::string masterCs = test::MakeMariaDB(cs, "xds_cv_refused_m", ddl.Master);
  const std::string targetCs = test::MakeMariaDB(cs, "xds_cv_refused_t", ddl.Target);
  test::OdbcDatabase target(dbMySQL, targetCs);
  const std::string rows = "SELECT id, title, body FROM notes ORDER BY id";
  const auto rowsBefore = target.Signature({rows});
  {
    test::LiveComparison first(masterCs, targetCs);
    first.Compare();
    const std::string script = first.Script();
    ASSERT_EQ(first.Diff.WrnScript.Count(), 1) << script;
    EXPECT_NE(first.Diff.WrnScript.Strings(0).find("VARCHAR(100) -> VARCHAR(20)"), std::string::npos);
    EXPECT_TRUE(first.Run(targetCs)) << test::Joined(first.Errors) << script;
    EXPECT_TRUE(first.Errors.empty()) << test::Joined(first.Errors) << script;
  }
  EXPECT_EQ(target.Signature({rows}), rowsBefore);
  EXPECT_EQ(target.Signature({"SELECT COLUMN_NAME, COLUMN_TYPE, COLUMN_COMMENT FROM information_schema.COLUMNS "
                              "WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = 'notes' ORDER BY ORDINAL_POSITION"}),
            (std::vector<std::string>{"id|int(11)||", "title|varchar(100)|the new title|", "body|varchar(10)|kept|"}));
  test::LiveComparison again(masterCs, targetCs);
  EXPECT_EQ(test::Joined(again.Compare()), "") << again.Script();
  EXPECT_EQ(again.Diff.WrnScript.Count(), 1);
}

}  // namespace
}  // namespace xds
