// Column alteration on the private MariaDB and PostgreSQL servers: a master
// and a target database are made from a DDL fixture, both catalogues are
// read as a reader fills them, the update script runs whole on the target
// (which holds rows), and then the target's columns match the master's, the
// rows are there with their values converted, the view and the routine
// that use changed columns are back and work, and a second comparison
// writes no statement.
#include <gtest/gtest.h>

#include <string>

#include "tests/fixtures/OdbcServers.h"
#include "tests/schema/ConvergeRig.h"
#include "tests/schema_odbc/OdbcCatalogue.h"

namespace xds {
namespace {

using test::OdbcDatabase;
using test::OdbcServer;
using test::Rows;
using test::Texts;

using test::Joined;

// A pair of databases is made from one fixture, and a run object carries the callbacks that read
// either catalogue and connect to the target. Each test calls Make first, because the callbacks
// take their connection strings from Dbs, then runs the comparison with its script, and only then
// looks at the result. It is judged by catalogue queries that must answer alike on both sides, by
// expected rows, and by a second comparison that must be empty.
class ColumnsOnOdbc : public ::testing::Test {
 protected:
  void Make(TDatabaseType Kind, const std::string& Cs, const std::string& Name, const std::string& Fixture,
            void (*Read)(OdbcDatabase&, TObjs&, const std::string&)) {
    Dbs = test::MakeDatabases(Kind, Cs, Name, Fixture);
    Run.Kind = Kind;
    // The callbacks run after Make has returned, so its parameters are captured by value and Dbs
    // is reached through this. A new OdbcDatabase is made at each call, so a later read sees the
    // catalogue as the script left it.
    Run.ReadMaster = [this, Kind, Read](TObjs& O) {
      OdbcDatabase d(Kind, Dbs.MasterCs);
      Read(d, O, "%");
    };
    Run.ReadTarget = [this, Kind, Read](TObjs& O) {
      OdbcDatabase d(Kind, Dbs.TargetCs);
      Read(d, O, "%");
    };
    Run.ConnectTarget = [this, Kind](TXDSConnection& C) {
      C.SetConnectionType(cnADO);
      C.SetDatabaseType(Kind);
      C.GetConnectionOptions()->ConnectionString = Dbs.TargetCs;
      C.OnErrorMessage = [](TObject*, const std::string&) {};
    };
  }

  test::TDatabasePair Dbs;
  test::ConvergeRun Run;
};

TEST_F(ColumnsOnOdbc, MariaDBColumnsConvergeAndKeepTheirRows) {
  XDS_REQUIRE_ODBC_SERVER(OdbcServer::MySQL, cs);
  Make(dbMySQL, cs, "xds_cols", "column/mysql_changed_columns.sql", test::ReadMySQLTables);
  Run.CompareAndRun();
  OdbcDatabase m(dbMySQL, Dbs.MasterCs), t(dbMySQL, Dbs.TargetCs);
  auto signature = [](OdbcDatabase& D) {
    // Each query is limited to DATABASE() and ordered, so equal schemas give equal text.
    // ORDINAL_POSITION makes column order count. MariaDB writes the database name into a view's
    // definition; it is cut out, or master and target would differ by that name alone.
    return D.Signature(
        {"SELECT TABLE_NAME, ORDINAL_POSITION, COLUMN_NAME, COLUMN_TYPE, COALESCE(CHARACTER_SET_NAME, ''), "
         "COALESCE(COLLATION_NAME, ''), IS_NULLABLE, COALESCE(COLUMN_DEFAULT, ''), EXTRA, "
         "COALESCE(GENERATION_EXPRESSION, '') FROM information_schema.COLUMNS "
         "WHERE TABLE_SCHEMA = DATABASE() ORDER BY 1, 2",
         "SELECT TABLE_NAME, INDEX_NAME, NON_UNIQUE, GROUP_CONCAT(COLUMN_NAME ORDER BY SEQ_IN_INDEX) "
         "FROM information_schema.STATISTICS WHERE TABLE_SCHEMA = DATABASE() GROUP BY 1, 2, 3 ORDER BY 1, 2",
         "SELECT TABLE_NAME, CONSTRAINT_NAME, CONSTRAINT_TYPE FROM information_schema.TABLE_CONSTRAINTS "
         "WHERE CONSTRAINT_SCHEMA = DATABASE() ORDER BY 1, 2",
         "SELECT TABLE_NAME, REPLACE(VIEW_DEFINITION, CONCAT('`', DATABASE(), '`.'), '') "
         "FROM information_schema.VIEWS WHERE TABLE_SCHEMA = DATABASE() ORDER BY 1",
         "SELECT ROUTINE_NAME, ROUTINE_DEFINITION FROM information_schema.ROUTINES "
         "WHERE ROUTINE_SCHEMA = DATABASE() ORDER BY 1"});
  };
  EXPECT_EQ(Joined(signature(t)), Joined(signature(m))) << Run.Script;
  // CONCAT_WS leaves out nulls, so a null note is turned into '-' to stay visible. The totals
  // follow the converted prices: 1234567.89 * 2 = 2469135.78 and 0.5 * 2 = 1.
  EXPECT_EQ(t.Query("SELECT CONCAT_WS('|', id, name, price, qty, status, total, seq, COALESCE(note, '-')) FROM items "
                    "ORDER BY id"),
            (Rows{{"1|first|1234567.8900|5|old|2469135.7800|1|n1"}, {"2|Ærø|0.5000|0|done|1.0000|2|-"}}))
      << Run.Script;
  EXPECT_EQ(t.Query("SELECT CONCAT(id, '>', item_id) FROM order_lines ORDER BY id"), (Rows{{"10>1"}, {"11>2"}}));
  // @q belongs to the session, so the call and the select must share one connection. The result
  // agrees with price times qty over both rows, 1234567.89 * 5 + 0.5 * 0 = 6172839.45, without the
  // decimals.
  t.Run("CALL p_stock(@q)");
  EXPECT_EQ(t.Query("SELECT @q"), (Rows{{"6172839"}}));
  // MariaDB reports a view's broken column reference when the view is used, so it is selected from
  // as well as compared by text.
  EXPECT_EQ(t.Query("SELECT COUNT(*) FROM v_items"), (Rows{{"2"}}));
  EXPECT_EQ(Joined(Run.Leftovers()), "") << Run.Script;
}

TEST_F(ColumnsOnOdbc, PostgreSQLColumnsConvergeAndKeepTheirRows) {
  XDS_REQUIRE_ODBC_SERVER(OdbcServer::PostgreSQL, cs);
  Make(dbPostgreSQL, cs, "xds_cols", "column/pg_changed_columns.sql", test::ReadPGTables);
  Run.CompareAndRun();
  OdbcDatabase m(dbPostgreSQL, Dbs.MasterCs), t(dbPostgreSQL, Dbs.TargetCs);
  // A generated column that had to go for the column it reads comes back
  // last: PostgreSQL has no column positions to set.
  auto signature = [](OdbcDatabase& D) {
    // Columns are sorted by name and their position is left out, since a column that was made
    // again sits last. format_type includes length or precision, so a change of size alone shows
    // up too.
    return D.Signature(
        {"select c.table_name, c.column_name, format_type(a.atttypid, a.atttypmod), "
         "coalesce(c.domain_name, ''), coalesce(c.collation_name, ''), a.attnotnull::text, "
         "coalesce(c.column_default, ''), c.is_identity, coalesce(c.generation_expression, '') "
         "from information_schema.columns c join pg_attribute a on a.attrelid = "
         "('public.' || c.table_name)::regclass and a.attname = c.column_name "
         "where c.table_schema = 'public' order by 1, 2",
         "select t.relname, c.conname, c.contype::text, pg_get_constraintdef(c.oid) from pg_constraint c "
         "join pg_class t on t.oid = c.conrelid join pg_namespace n on n.oid = t.relnamespace "
         "where n.nspname = 'public' order by 1, 2",
         "select tablename, indexname, indexdef from pg_indexes where schemaname = 'public' order by 1, 2",
         "select viewname, definition from pg_views where schemaname = 'public' order by 1",
         "select p.proname, p.prosrc from pg_proc p join pg_namespace n on n.oid = p.pronamespace "
         "where n.nspname = 'public' order by 1"});
  };
  EXPECT_EQ(Joined(signature(t)), Joined(signature(m))) << Run.Script;
  // The cast lets coalesce put the text '-' in place of a null amount; concat_ws would otherwise
  // skip it and move seq one place forward.
  EXPECT_EQ(t.Query("select concat_ws('|', id, name, price, qty, status, total, coalesce(amount::text, '-'), seq) "
                    "from items order by id"),
            (Rows{{"1|first|1234567.8900|5|old|2469135.7800|10.25|1"}, {"2|Ærø|0.5000|0|done|1.0000|-|2"}}))
      << Run.Script;
  EXPECT_EQ(t.Query("select id || '>' || item_id from order_lines order by id"), (Rows{{"10>1"}, {"11>2"}}));
  // This is the same sum as on MariaDB, here with its four decimals kept.
  EXPECT_EQ(t.Query("select f_stock()"), (Rows{{"6172839.4500"}}));
  EXPECT_EQ(t.Query("select count(*) from v_items"), (Rows{{"2"}}));
  EXPECT_EQ(Joined(Run.Leftovers()), "") << Run.Script;
}

}  // namespace
}  // namespace xds
