// The MySQL executor: a script loaded through the MySQL parser into
// statements of every kind it reports, and run on the private MariaDB
// server, where USE switches the database of a connection made from a
// connection string; the MySQL script extractor.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/connection/xdsDBEngine.h"
#include "extract/xdsMySQLExec.h"
#include "extract/xdsMySQLScriptExtract.h"
#include "schema/xdsDBStructure.h"
#include "tests/extract/DataRig.h"
#include "tests/fixtures/OdbcServers.h"

namespace xds {
namespace {

// Feeds script lines to the MySQL executor's ParseScript, from which the tests check the
// statements, messages and options it leaves behind. The loading and extracting tests need no
// server. The last test prepares an empty database over a plain connection, closes it, and lets
// ExecuteScript reopen that connection and run a script that starts with USE. The list of lines is
// gone when the call returns, so nothing may rely on it afterwards.
void Load(TMySQLExec& E, const std::vector<std::string>& Lines) {
  rtl::TStringList l;
  for (const std::string& s : Lines) l.Add(s);
  E.ParseScript(&l);
}

TEST(MySQLExecLoad, ReportedStatementsAndTheUsedDatabase) {
  TMySQLExec e;
  // USE names nothing but a database, so loading must add DatabaseName and leave both of these
  // values untouched.
  e.GetConnectionOptions()->ConnectionString = "DSN=kept";
  e.GetConnectionOptions()->Password = "kept-pw";
  std::vector<std::string> log;
  e.OnLogNextLine = [&](TObject*, const std::string& t) { log.push_back(t); };
  Load(e, {"SET NAMES utf8mb4;", "USE other_db;", "CREATE TABLE t (id INT NOT NULL PRIMARY KEY);", "DELIMITER //",
           "CREATE PROCEDURE p() BEGIN SELECT 1; END //", "DELIMITER ;", "INSERT INTO t VALUES (1);",
           "UPDATE t SET id = 2;", "DELETE FROM t;", "GRANT SELECT ON t TO 'u'@'%';"});
  ASSERT_FALSE(e.Messages.HasErrors()) << e.Messages[0]->Text;
  std::vector<int> kinds;
  for (int i = 0; i < e.GetStatementsCount(); ++i) {
    const TStatType t = e.GetStatements(i)->Typ;
    // A routine runs whether it is reported as a body or a plain statement.
    kinds.push_back(t == stProcedure ? stStatement : t);
  }
  // Ten script lines give eight statements, since the two DELIMITER lines only change the
  // terminator. USE is reported as stConnect, the kind that a CONNECT has in a Firebird script.
  EXPECT_EQ(kinds, (std::vector<int>{stSetNames, stConnect, stStatement, stStatement, stInsert, stUpdate, stDelete,
                                     stStatement}));
  EXPECT_EQ(e.GetConnectionOptions()->DatabaseName, "other_db");
  EXPECT_EQ(e.GetConnectionOptions()->ConnectionString, "DSN=kept");
  EXPECT_EQ(e.GetConnectionOptions()->Password, "kept-pw");
  EXPECT_EQ(log.back(), "Script loaded.");

  // Errors go to the message list; the next load replaces everything.
  std::vector<std::string> errors;
  e.OnErrorMessage = [&](TObject*, const std::string& t) { errors.push_back(t); };
  Load(e, {"CREATE TABLE (;", "CREATE TABLE u (id INT);"});
  EXPECT_TRUE(e.Messages.HasErrors());
  EXPECT_EQ(errors.size(), 1u);
  // How many statements the broken text yields is left open, so the good one is looked up as the
  // last, not at a fixed index.
  ASSERT_GE(e.GetStatementsCount(), 1);
  EXPECT_NE(e.GetStatements(e.GetStatementsCount() - 1)->Text.Text().find("CREATE TABLE u"), std::string::npos);
}

TEST(MySQLScriptExtract, ReadsAScriptIntoTheCollection) {
  TDBStructure s;
  s.SetDatabaseType(dbMySQL);
  TMySQLScriptExtract x;
  std::vector<std::string> errors;
  x.SetOnErrorMessage([&](TObject*, const std::string& t) { errors.push_back(t); });
  x.SetDBStructure(&s);
  EXPECT_EQ(x.DatabaseType, dbMySQL);
  rtl::TStringList lines;
  // The backquotes belong to the script's syntax and not to the name, so the table is found below
  // as plain customer.
  lines.Add("CREATE TABLE `customer` (id INT NOT NULL PRIMARY KEY, name VARCHAR(40));");
  lines.Add("CREATE VIEW v AS SELECT id FROM customer;");
  ASSERT_TRUE(x.ExtractFromStrings(&lines)) << (errors.empty() ? "" : errors[0]);
  EXPECT_EQ(s.GetTObjs()->GetDatabaseType(), dbMySQL);
  EXPECT_NE(s.GetTObjs()->FindTable("customer"), nullptr);
  EXPECT_EQ(s.GetTObjs()->Viw.Count(), 1);
}

TEST(MySQLExecOnMariaDB, UseSwitchesTheDatabaseOfAConnectionString) {
  XDS_REQUIRE_ODBC_SERVER(test::OdbcServer::MySQL, cs);
  TXDSConnection c;
  c.SetDatabaseType(dbMySQL);
  c.SetConnectionType(cnADO);
  c.GetConnectionOptions()->ConnectionString = cs;
  // Holds only a pointer to the connection, so the same helper serves before the run and again
  // after the executor has reopened it.
  test::Db d{&c};
  c.SetConnected(true);
  ASSERT_TRUE(c.GetConnected());
  // Clears what an earlier run may have left behind: a failed ASSERT further down returns before
  // the final DROP is reached.
  d.Exec("DROP DATABASE IF EXISTS xe_used");
  d.Exec("CREATE DATABASE xe_used");
  // Closed so that ExecuteScript has to open the connection itself and the switch of database can
  // come only from the script's USE.
  c.SetConnected(false);

  TMySQLExec e;
  std::vector<std::string> errors;
  e.OnErrorMessage = [&](TObject*, const std::string& t) { errors.push_back(t); };
  e.SetXDSConnection(&c);
  Load(e, {"USE xe_used;", "CREATE TABLE xe_t (id INT NOT NULL PRIMARY KEY, name VARCHAR(20));",
           "INSERT INTO xe_t VALUES (1, 'one'), (2, 'two');", "DELETE FROM xe_t WHERE id = 2;"});
  ASSERT_FALSE(e.Messages.HasErrors());
  EXPECT_TRUE(e.ExecuteScript()) << (errors.empty() ? "" : errors[0]);
  EXPECT_TRUE(c.GetConnected());  // a MySQL run leaves the connection connected
  // The name is qualified with its database, so the read does not depend on which one is current.
  // Only row 1 is left after the DELETE.
  EXPECT_EQ(d.Read("SELECT id, name FROM xe_used.xe_t"), (test::Rows{{"1", "one"}}));
  // A USE without effect would have created the table in whatever database the connection string
  // selects, so the other schemas are searched as well and must hold none.
  EXPECT_EQ(d.Read("SELECT COUNT(*) FROM information_schema.TABLES WHERE TABLE_NAME = 'xe_t' AND TABLE_SCHEMA <> "
                   "'xe_used'"),
            (test::Rows{{"0"}}));
  d.Exec("DROP DATABASE xe_used");
}

}  // namespace
}  // namespace xds
