// Convergence on the private MariaDB server through the live reader: each
// master/target pair of DDL fixtures becomes two databases; both are read by
// the live reader and compared, the update script runs whole on the target
// (which holds rows), the target is read again and compared again: no
// object statement is left, and the target's rows are still there.
#include <gtest/gtest.h>

#include <cstdlib>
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

class MySQLConverge : public testing::TestWithParam<ConvergeCase> {};

TEST_P(MySQLConverge, TheUpdateScriptLeavesNothingToDo) {
  XDS_REQUIRE_ODBC_SERVER(OdbcServer::MySQL, cs);
  const ConvergeCase& c = GetParam();
  const test::DdlCase ddl = test::LoadDdlFixture(c.Fixture);
  const std::string masterCs = test::MakeMariaDB(cs, std::string(c.Name) + "_m", ddl.Master);
  const std::string targetCs = test::MakeMariaDB(cs, std::string(c.Name) + "_t", ddl.Target);
  test::OdbcDatabase target(dbMySQL, targetCs);
  const auto rowsBefore = target.Signature({c.Rows});

  std::string script;
  {
    test::LiveComparison first(masterCs, targetCs);
    const std::vector<std::string> statements = first.Compare();
    script = first.Script();
    EXPECT_FALSE(statements.empty()) << "the pair differs";
    if (std::getenv("XDS_SHOW_SCRIPT") != nullptr) std::cout << script;
    EXPECT_TRUE(first.Errors.empty()) << test::Joined(first.Errors) << script;
    EXPECT_TRUE(first.Run(targetCs)) << test::Joined(first.Errors) << script;
    EXPECT_TRUE(first.Errors.empty()) << test::Joined(first.Errors) << script;
  }
  test::LiveComparison again(masterCs, targetCs);
  const std::vector<std::string> left = again.Compare();
  EXPECT_TRUE(again.Errors.empty()) << test::Joined(again.Errors);
  EXPECT_TRUE(left.empty()) << "left:\n" << test::Joined(left) << "\nfirst script:\n" << script;
  EXPECT_EQ(target.Signature({c.Rows}), rowsBefore);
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
                    ConvergeCase{"column/mysql_commented_columns.sql", "xds_cv_cmnt",
                                 "SELECT id, qty, body, title FROM notes ORDER BY id"},
                    ConvergeCase{"trigger/mysql_compound_triggers.sql", "xds_cv_trg",
                                 "SELECT id, qty, note FROM stock ORDER BY id"}),
    [](const testing::TestParamInfo<ConvergeCase>& I) { return std::string(I.param.Name).substr(7); });

}  // namespace
}  // namespace xds
