// A script loaded into the InterBase/Firebird executor through the parser
// and run on embedded Firebird 3: every statement kind the parser reports
// (GRANT, REVOKE and COMMENT ON among them) becomes a statement that runs;
// the script's CONNECT settings become the executor's without its password
// ever being logged; a script without them keeps the executor's.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "core/connection/xdsDBEngine.h"
#include "extract/xdsIBSQLExec.h"
#include "tests/extract_script/IBExecRig.h"

namespace xds {
namespace {

// Takes scripts from text to database effects. Load hands the lines to ParseScript, which fills
// the executor's statements, messages and connection settings; ExecuteScript then runs them, and
// Column reads the outcome on its own connection. The rig starts with one password and the
// script's CONNECT carries another, so a comparison tells which of them is in force. The first
// test loads and runs a long script, while the second only loads, twice, to see what is kept and
// what is replaced.
const char* const kScriptSecret = "scr1pt-Secret";
const char* const kOwnSecret = "own-Secret-9";

class IBExecLoad : public test::IBExecRig {
 protected:
  IBExecLoad() : IBExecRig(kOwnSecret) {}

  // The string list lives only for this call, so the executor must hold its own copy of whatever
  // it needs later; the tests read the statement texts after Load has returned.
  void Load(const std::vector<std::string>& Lines) {
    rtl::TStringList l;
    for (const std::string& s : Lines) l.Add(s);
    Exec.ScriptFileName = "load.sql";
    Exec.ParseScript(&l);
  }
};

TEST_F(IBExecLoad, EveryReportedStatementKindRuns) {
  // Later statements depend on earlier ones, so the order is part of the script: the domain comes
  // before the table, the role before its grant, and the trigger before the inserts. SET TERM lets
  // the routine bodies contain semicolons, with ^ ending each of them.
  Load({
      "CONNECT '" + Path + "' USER 'SYSDBA' PASSWORD '" + kScriptSecret + "';",
      "SET SQL DIALECT 3;",
      "SET NAMES UTF8;",
      "SET AUTODDL ON;",
      "CREATE DOMAIN D_POS AS INTEGER CHECK (VALUE > 0);",
      "CREATE GENERATOR G1;",
      "SET GENERATOR G1 TO 5;",
      "CREATE EXCEPTION E1 'boom';",
      "CREATE TABLE T (ID D_POS NOT NULL PRIMARY KEY, NAME VARCHAR(20));",
      "CREATE INDEX IX_T_NAME ON T (NAME);",
      "ALTER TABLE T ADD QTY INTEGER;",
      "CREATE VIEW V AS SELECT ID, NAME FROM T;",
      "CREATE ROLE R1;",
      "GRANT SELECT ON T TO R1;",
      "GRANT SELECT ON V TO PUBLIC;",
      "COMMENT ON TABLE T IS 'Items';",
      "SET TERM ^ ;",
      "CREATE PROCEDURE P (X INTEGER) RETURNS (Y INTEGER) AS BEGIN Y = X + 1; SUSPEND; END^",
      "CREATE TRIGGER T_BI FOR T BEFORE INSERT AS BEGIN IF (NEW.NAME IS NULL) THEN NEW.NAME = 'none'; END^",
      "EXECUTE BLOCK AS BEGIN INSERT INTO T (ID) VALUES (3); END^",
      "SET TERM ; ^",
      "INSERT INTO T (ID, NAME) VALUES (1, 'one');",
      "INSERT INTO T (ID, NAME) VALUES (2, 'two');",
      "UPDATE T SET QTY = 7 WHERE ID = 1;",
      "DELETE FROM T WHERE ID = 2;",
      "COMMIT WORK;",
      "SELECT * FROM T;",
      "DROP INDEX IX_T_NAME;",
      "REVOKE SELECT ON V FROM PUBLIC;",
  });
  ASSERT_FALSE(Exec.Messages.HasErrors()) << Exec.Messages[0]->Text;
  std::vector<int> kinds;
  for (int i = 0; i < Exec.GetStatementsCount(); ++i) {
    const TStatType t = Exec.GetStatements(i)->Typ;
    // A routine or trigger runs whether it is reported as a body or a plain statement.
    kinds.push_back(t == stProcedure || t == stTrigger ? stStatement : t);
  }
  // The 29 script lines give 27 statements, because the two SET TERM lines only steer the parser.
  // GRANT, REVOKE and COMMENT ON arrive as plain stStatement, not as kinds of their own.
  EXPECT_EQ(kinds, (std::vector<int>{stConnect, stSqlDialect, stSetNames, stSet, stStatement, stStatement,
                                     stStatement, stStatement, stStatement, stStatement, stStatement, stStatement,
                                     stStatement, stStatement, stStatement, stStatement, stStatement, stStatement,
                                     stExecuteBlock, stInsert, stInsert, stUpdate, stDelete, st_Commit, stSelect,
                                     stStatement, stStatement}));
  // The script's settings, its password among them.
  EXPECT_EQ(Exec.GetConnectionOptions()->DatabaseName, Path);
  // Compared directly because a successful run would not settle it: the database opens with either
  // password here.
  EXPECT_EQ(Exec.GetConnectionOptions()->Password, kScriptSecret);
  EXPECT_EQ(Exec.GetIBServerOptions()->SQLDialect, 3);
  EXPECT_EQ(Exec.GetIBServerOptions()->GetDBCharSet(), "UTF8");

  ASSERT_TRUE(Exec.ExecuteScript()) << (Errors.empty() ? "" : Errors[0]);
  EXPECT_TRUE(Errors.empty());
  // Row 3 comes from the EXECUTE BLOCK without a name, so the trigger sets 'none', and its empty
  // QTY reads as 0. Row 1 got QTY 7 from the UPDATE, and row 2 was deleted.
  EXPECT_EQ(Column("SELECT ID, NAME, COALESCE(QTY, 0) FROM T ORDER BY ID"),
            (std::vector<std::string>{"1|one|7", "3|none|0"}));
  // A step of 0 reads the generator without moving it.
  EXPECT_EQ(Column("SELECT GEN_ID(G1, 0) FROM RDB$DATABASE"), (std::vector<std::string>{"5"}));
  EXPECT_EQ(Column("SELECT RDB$DESCRIPTION FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'T'"),
            (std::vector<std::string>{"Items"}));
  // Both grants were SELECT, but the one on V was revoked at the end, so only the role's right on
  // T is left once the owner's own rights are filtered out.
  EXPECT_EQ(Column("SELECT TRIM(RDB$USER) || ':' || TRIM(RDB$RELATION_NAME) FROM RDB$USER_PRIVILEGES "
                   "WHERE RDB$PRIVILEGE = 'S' AND RDB$RELATION_NAME IN ('T', 'V') AND RDB$USER <> 'SYSDBA'"),
            (std::vector<std::string>{"R1:T"}));
  EXPECT_EQ(Column("SELECT COUNT(*) FROM RDB$INDICES WHERE RDB$INDEX_NAME = 'IX_T_NAME'"),
            (std::vector<std::string>{"0"}));
  EXPECT_EQ(Column("SELECT Y FROM P(41)"), (std::vector<std::string>{"42"}));
  EXPECT_EQ(Column("SELECT COUNT(*) FROM RDB$EXCEPTIONS WHERE RDB$EXCEPTION_NAME = 'E1'"),
            (std::vector<std::string>{"1"}));
  for (const std::string& l : Log) EXPECT_EQ(l.find(kScriptSecret), std::string::npos) << l;
}

// This script has neither CONNECT nor SET SQL DIALECT, so database, password and server version
// must stay as they were, while the dialect becomes 1.
TEST_F(IBExecLoad, AScriptWithoutSettingsKeepsTheExecutorsAndReadsDialectOne) {
  Exec.GetIBServerOptions()->SQLServerVersion = st_Firebird_30;
  // The double-quoted default is a string only in dialect 1; dialect 3 would take "x" for an
  // identifier.
  Load({"CREATE TABLE T (ID INTEGER, NOTE VARCHAR(10) DEFAULT \"x\");"});
  ASSERT_FALSE(Exec.Messages.HasErrors()) << Exec.Messages[0]->Text;
  ASSERT_EQ(Exec.GetStatementsCount(), 1);
  EXPECT_EQ(Exec.GetIBServerOptions()->SQLDialect, 1);
  EXPECT_EQ(Exec.GetIBServerOptions()->SQLServerVersion, st_Firebird_30);
  EXPECT_EQ(Exec.GetConnectionOptions()->DatabaseName, Path);
  EXPECT_EQ(Exec.GetConnectionOptions()->Password, kOwnSecret);
  EXPECT_NE(std::find(Log.begin(), Log.end(), "Script loaded."), Log.end());

  // A second load replaces the statements and the messages.
  Load({"CREATE TABLE (;", "CREATE TABLE U (ID INTEGER);"});
  EXPECT_TRUE(Exec.Messages.HasErrors());
  // Errors is never emptied between the loads, so a size of 1 also shows that the first load
  // reported nothing.
  EXPECT_EQ(Errors.size(), 1u);
  ASSERT_EQ(Exec.GetStatementsCount(), 2);  // the broken statement is reported too
  // The parser picks up again after the broken statement's semicolon, so the good one follows at
  // index 1.
  EXPECT_NE(Exec.GetStatements(1)->Text.Text().find("CREATE TABLE U"), std::string::npos);
}

}  // namespace
}  // namespace xds
