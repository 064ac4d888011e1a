// A MySQL script side as the server holds it: the comparable form of the
// expressions the server rewrites, and what a script side takes from the
// live database before pairing (widths only where the server reports them,
// the names of the live constraints it stands for, foreign-key indexes,
// UNIQUE as an index).
#include <gtest/gtest.h>

#include "schema/xdsMySQLServerForms.h"
#include "tests/parsing/MySQLScript.h"

namespace xds {
namespace {

using test::MySQLScript;

TEST(MySQLComparableText, SameMeaningComparesEqualAndOtherMeaningDoesNot) {
  const struct {
    const char* Script;
    const char* Server;
    bool View;
    bool Same;
  } cases[] = {
      {"(amount >= 0)", "(`amount` >= 0)", false, true},
      {"id>0 AND id<>seller", "`id` > 0 and `id` <> `seller`", false, true},
      {"json_valid(doc)", "(json_valid(`doc`))", false, true},
      {"NOW()", "current_timestamp()", false, true},
      {"CURRENT_TIMESTAMP", "current_timestamp()", false, true},
      {"'Abc'", "\"Abc\"", false, true},
      {"'Abc'", "'abc'", false, false},
      {"(a + b) * c", "`a` + `b` * `c`", false, false},
      {"t.a > 0", "`a` > 0", false, false},
      {"SELECT id, name FROM items", "select `items`.`id` AS `id`,`items`.`name` AS `name` from `items`", true, true},
      {"SELECT COUNT(*) AS n FROM items", "select count(0) AS `n` from `items`", true, true},
      {"SELECT o.id FROM orders o JOIN customers c ON c.id = o.customer",
       "select `o`.`id` AS `id` from (`orders` `o` join `customers` `c` on(`c`.`id` = `o`.`customer`))", true, true},
      {"SELECT a FROM t WHERE (a OR b) AND c", "select `t`.`a` AS `a` from `t` where `a` or `b` and `c`", true, false},
      {"SELECT a AS b FROM t", "select `t`.`a` AS `a` from `t`", true, false},
      {"SELECT a FROM (SELECT a FROM t) x", "select `x`.`a` AS `a` from (select `t`.`a` AS `a` from `t`) `x`", true,
       true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(MySQLComparableText(c.Script, c.View) == MySQLComparableText(c.Server, c.View), c.Same)
        << c.Script << " | " << c.Server << ": " << MySQLComparableText(c.Script, c.View) << " | "
        << MySQLComparableText(c.Server, c.View);
}

const char* const kScript =
    "CREATE TABLE p (id INT PRIMARY KEY, code CHAR);\n"
    "CREATE TABLE c (id INT, p_id INT, q_id INT, tag CHAR(3), n NUMERIC, z SMALLINT ZEROFILL,\n"
    "  PRIMARY KEY (id), UNIQUE (tag), CHECK (id > 0), FOREIGN KEY (p_id) REFERENCES p (id),\n"
    "  CONSTRAINT fk_q FOREIGN KEY (q_id) REFERENCES p (id), KEY k_q (q_id));\n";

TEST(MySQLScriptSide, TakesWhatTheServerMakesOfTheScript) {
  MySQLScript script, live;
  script.Parse(kScript);
  // What MySQL 8 reports: no display widths; its own names for the check
  // and the foreign key.
  live.Parse(
      "CREATE TABLE c (id int NOT NULL, p_id int, CONSTRAINT c_chk_1 CHECK ((`id` > 0)),\n"
      "  CONSTRAINT c_fk_9 FOREIGN KEY (p_id) REFERENCES p (id));\n");
  ASSERT_TRUE(script.Errors().empty()) << testing::PrintToString(script.Errors());
  CompleteMySQLScriptSide(script.Objs, live.Objs);
  EXPECT_EQ(script.Column("c", "id")->ColumnDefinitionText(), "INTEGER NOT NULL");
  EXPECT_EQ(script.Column("p", "id")->ColumnDefinitionText(), "INTEGER NOT NULL");
  EXPECT_EQ(script.Column("p", "code")->ColumnDefinitionText(), "CHAR(1)");
  EXPECT_EQ(script.Column("c", "n")->ColumnDefinitionText(), "DECIMAL(10)");
  EXPECT_EQ(script.Column("c", "z")->ColumnDefinitionText(), "SMALLINT UNSIGNED ZEROFILL");
  // The live constraints they stand for name them; the foreign key that no
  // index serves has its own, UNIQUE is the index the server makes.
  ASSERT_NE(script.Objs.FindConstraint("c.c_chk_1"), nullptr);
  ASSERT_NE(script.Objs.FindConstraint("c_fk_9"), nullptr);
  EXPECT_NE(script.Objs.FindConstraint("fk_q"), nullptr);
  EXPECT_NE(script.Objs.FindIndex("c.p_id"), nullptr);
  EXPECT_EQ(script.Objs.FindIndex("c.fk_q"), nullptr);  // k_q serves it
  ASSERT_NE(script.Objs.FindIndex("c.tag"), nullptr);
  EXPECT_TRUE(script.Objs.FindIndex("c.tag")->Unique);
  for (int i = 0; i < script.Objs.Ctr.Count(); ++i)
    EXPECT_NE(static_cast<TCtrData*>(script.Objs.Ctr.Objects(i))->ConstraintType, ctUnique);
}

TEST(MySQLScriptSide, TakesDisplayWidthsAndTheServersNamesFromMariaDB) {
  MySQLScript script, live;
  script.Parse(kScript);
  live.Parse("CREATE TABLE other (id int(11) NOT NULL);\n");
  CompleteMySQLScriptSide(script.Objs, live.Objs);
  EXPECT_EQ(script.Column("c", "id")->ColumnDefinitionText(), "INTEGER(11) NOT NULL");
  EXPECT_EQ(script.Column("c", "z")->ColumnDefinitionText(), "SMALLINT(5) UNSIGNED ZEROFILL");
  EXPECT_NE(script.Objs.FindConstraint("c.CONSTRAINT_1"), nullptr);
  EXPECT_NE(script.Objs.FindConstraint("c_ibfk_1"), nullptr);
  // Once more changes nothing.
  const int constraints = script.Objs.Ctr.Count(), indexes = script.Objs.Idx.Count();
  CompleteMySQLScriptSide(script.Objs, live.Objs);
  EXPECT_EQ(script.Objs.Ctr.Count(), constraints);
  EXPECT_EQ(script.Objs.Idx.Count(), indexes);
}

}  // namespace
}  // namespace xds
