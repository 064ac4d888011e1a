// The host program's compare, create and exec on embedded Firebird, run as
// processes: the example databases built from their scripts, compared, the
// script applied and compared again (nothing left); a script master against
// a live target; the creation script run into a new database that then
// compares equal; and bad input (a missing file, a broken script, a refused
// connection, a failing statement) that ends with status 2, a clear message
// and nothing applied.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "core/connection/xdsDBEngine.h"
#include "tests/extract/DataRig.h"
#include "tests/fixtures/Firebird.h"
#include "tests/tools/HostRun.h"

namespace xds {
namespace {

using test::HostResult;
using test::Has;
using test::Joined;
using test::RunHost;

// XDS_EXAMPLES_DIR must come from the build as a string; SetUp puts "/" and the script's name
// behind it.
const std::string kExamples = XDS_EXAMPLES_DIR;

// Binary mode keeps the line ends as they were written. A file that cannot be opened gives an
// empty string, just as an empty file does.
std::string ReadFile(const std::string& Path) {
  std::ifstream in(Path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class HostCompare : public ::testing::Test {
 protected:
  // Runs before each test, which so gets two databases of its own and may change them. The
  // program's own exec builds them, and --create needs file names that do not exist yet. If one
  // build fails, the ASSERT ends SetUp and gtest skips the test's body.
  void SetUp() override {
    Master = Dir.File("master.fdb");
    Target = Dir.File("target.fdb");
    for (const auto& [db, script] : {std::pair{Master, "master.sql"}, std::pair{Target, "target.sql"}}) {
      HostResult r = RunHost({"exec", "-q", "--create", db, kExamples + "/" + script});
      ASSERT_EQ(r.Status, 0) << Joined(r);
    }
  }

  // Reads one column through the test fixture and not through the program, so that a check does
  // not rest on the code it tests.
  static std::vector<std::string> Column(const std::string& Path, const std::string& Sql) {
    return test::FirebirdColumn(Path, Sql);
  }
  std::vector<std::string> Relations(const std::string& Path) {
    // The flag may be NULL, hence the COALESCE. TRIM takes off the padding of the fixed-length
    // names. RDB$RELATIONS holds views beside tables, so V_CUSTOMERS is in the result, and the
    // sort gives the lists a fixed order to compare.
    return Column(Path, "SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 "
                        "ORDER BY 1");
  }

  test::FirebirdDir Dir;
  std::string Master, Target;
};

TEST_F(HostCompare, TheExampleDatabasesConvergeAndTheirRowsStay) {
  // The first run's output is searched for this value. The third run is given no password at all
  // and still has to end with 0.
  const std::string secret = "never-Shown-3";
  const std::map<std::string, std::string> env = {{"XDS_PASSWORD", secret}};
  HostResult r = RunHost({"compare", Master, Target}, env);
  ASSERT_EQ(r.Status, 1) << Joined(r);
  for (const char* part : {"CONNECT '", "CREATE TABLE ORDERS", "ALTER TABLE CUSTOMER ADD EMAIL D_EMAIL",
                           "DROP TABLE LEGACY_NOTES", "CREATE DOMAIN D_EMAIL", "CREATE GENERATOR GEN_ORDER_ID",
                           "DROP PROCEDURE LEGACY_COUNT", "CREATE VIEW V_CUSTOMERS", "ALTER TRIGGER CUSTOMER_BI"})
    EXPECT_TRUE(Has(r.Out, part)) << part << "\n" << r.Out;
  EXPECT_FALSE(Has(r.Out + r.Err, secret)) << Joined(r);
  // Written, not applied.
  EXPECT_EQ(Relations(Target), (std::vector<std::string>{"CUSTOMER", "LEGACY_NOTES", "PRODUCT", "V_CUSTOMERS"}));

  const std::string file = Dir.File("update.sql");
  // With -o the script goes to the file and -q drops the log lines, so both streams have to stay
  // empty although changes were made. The status is still 1: a script was needed, and it ran
  // without an error.
  r = RunHost({"compare", "-q", "--apply", "-o", file, Master, Target}, env);
  ASSERT_EQ(r.Status, 1) << Joined(r);
  EXPECT_TRUE(r.Out.empty() && r.Err.empty()) << Joined(r);
  EXPECT_TRUE(Has(ReadFile(file), "CREATE TABLE ORDERS")) << ReadFile(file);
  EXPECT_EQ(Relations(Target), Relations(Master));
  // CUSTOMER has gained a column by ALTER TABLE; dropping and creating the table would have lost
  // these rows.
  EXPECT_EQ(Column(Target, "SELECT NAME FROM CUSTOMER ORDER BY ID"), (std::vector<std::string>{"Ada", "Charles"}));

  // The file still holds the script of the last run. Compare opens it for writing even when there
  // is nothing to change, so it has to end up empty. Without -q the closing log line reaches
  // standard error.
  r = RunHost({"compare", Master, Target, "-o", file});
  EXPECT_EQ(r.Status, 0) << Joined(r);
  EXPECT_TRUE(r.Out.empty()) << r.Out;
  EXPECT_TRUE(ReadFile(file).empty()) << ReadFile(file);
  EXPECT_TRUE(Has(r.Err, "The target matches the master: nothing to change.")) << r.Err;
}

TEST_F(HostCompare, AScriptMasterAgainstALiveTarget) {
  const std::string live = Dir.File("live.fdb");
  const std::string before = Dir.File("before.sql");
  // The temporary stream is closed at the end of this statement, so the text is on disk before the
  // program starts. FAX and OLD_NOTES are there to be dropped, and the row of CUSTOMER is there to
  // be kept.
  std::ofstream(before) << "SET SQL DIALECT 3;\n"
                           "CREATE TABLE CUSTOMER (ID INTEGER NOT NULL, NAME VARCHAR(40), FAX VARCHAR(20),\n"
                           "  CONSTRAINT PK_CUSTOMER PRIMARY KEY (ID));\n"
                           "CREATE TABLE OLD_NOTES (ID INTEGER);\n"
                           "INSERT INTO CUSTOMER VALUES (1, 'Ada', NULL);\n";
  const std::string master = Dir.File("master-tables.sql");
  // Against before.sql this widens NAME from 40 to 60 characters and makes it NOT NULL, adds CITY,
  // and brings a new table with a foreign key and an index.
  std::ofstream(master) << "SET SQL DIALECT 3;\n"
                           "CREATE TABLE CUSTOMER (ID INTEGER NOT NULL, NAME VARCHAR(60) NOT NULL, CITY VARCHAR(40),\n"
                           "  CONSTRAINT PK_CUSTOMER PRIMARY KEY (ID));\n"
                           "CREATE TABLE PRODUCT (ID INTEGER NOT NULL, TITLE VARCHAR(40) NOT NULL,\n"
                           "  CUSTOMER_ID INTEGER REFERENCES CUSTOMER (ID), CONSTRAINT PK_PRODUCT PRIMARY KEY (ID));\n"
                           "CREATE INDEX IX_PRODUCT_TITLE ON PRODUCT (TITLE);\n";
  HostResult r = RunHost({"exec", "-q", "--create", live, before});
  ASSERT_EQ(r.Status, 0) << Joined(r);
  r = RunHost({"compare", "-q", "--apply", master, live});
  ASSERT_EQ(r.Status, 1) << Joined(r);
  EXPECT_EQ(Relations(live), (std::vector<std::string>{"CUSTOMER", "PRODUCT"}));
  // Checks the order as well as the names: FAX is gone and CITY comes after NAME, as in the master
  // script.
  EXPECT_EQ(Column(live, "SELECT TRIM(RDB$FIELD_NAME) FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = "
                         "'CUSTOMER' ORDER BY RDB$FIELD_POSITION"),
            (std::vector<std::string>{"ID", "NAME", "CITY"}));
  EXPECT_EQ(Column(live, "SELECT NAME FROM CUSTOMER"), (std::vector<std::string>{"Ada"}));
  r = RunHost({"compare", master, live});
  EXPECT_EQ(r.Status, 0) << Joined(r);
  EXPECT_TRUE(r.Out.empty()) << r.Out;
}

TEST_F(HostCompare, TheCreationScriptBuildsADatabaseThatComparesEqual) {
  HostResult r = RunHost({"create", "-q", Master});
  ASSERT_EQ(r.Status, 0) << Joined(r);
  EXPECT_TRUE(Has(r.Out, "CREATE TABLE ORDERS")) << r.Out;
  // The script creates the database it names: this test names a new one.
  const std::string fresh = Dir.File("fresh.fdb");
  std::string text = r.Out;
  // The script has to carry the path just as Master spells it. The ASSERT guards the replace
  // below, which throws std::out_of_range when it is given npos. The first occurrence alone is
  // replaced.
  const size_t at = text.find(Master);
  ASSERT_NE(at, std::string::npos) << text;
  text.replace(at, Master.size(), fresh);
  const std::string script = Dir.File("create.sql");
  std::ofstream(script) << text;
  // Runs without --create although the file does not exist yet: exec lets that pass because the
  // script holds a CREATE DATABASE of its own.
  r = RunHost({"exec", "-q", fresh, script});
  ASSERT_EQ(r.Status, 0) << Joined(r);
  r = RunHost({"compare", Master, fresh});
  EXPECT_EQ(r.Status, 0) << Joined(r);
  EXPECT_TRUE(r.Out.empty()) << r.Out;
}

TEST_F(HostCompare, BadInputEndsWithStatusTwoAndAppliesNothing) {
  const std::string broken = Dir.File("broken.sql");
  std::ofstream(broken) << "SET SQL DIALECT 3;\nCREATE TABLE ORDERS (ID INTEGER NOT NULL,\n"
                           "  CUSTOMER_ID INTEGER NOT NULL,, QTY INTEGER);\nCREATE TABLE OTHER (ID INTEGER);\n";
  // This script can be read but fails when it runs, as its second statement names a table that
  // does not exist. FIRST_ONE shows what ran before the failure, AFTER_IT what ran after it.
  const std::string failing = Dir.File("failing.sql");
  std::ofstream(failing) << "CREATE TABLE FIRST_ONE (ID INTEGER);\nINSERT INTO NOWHERE VALUES (1);\n"
                            "CREATE TABLE AFTER_IT (ID INTEGER);\n";
  const std::string failing2 = Dir.File("failing2.sql");
  std::ofstream(failing2) << "INSERT INTO NOWHERE VALUES (1);\nCREATE TABLE AFTER_IT (ID INTEGER);\n";
  // It exists and has a database's extension, so it passes the file checks and fails when it is
  // opened.
  const std::string Garbage = Dir.File("garbage.fdb");
  std::ofstream(Garbage) << std::string(20000, 'x');
  // The password in this string is there for the loop below to look for in the output.
  const std::string refused = "odbc:pgsql:DRIVER={PostgreSQL Unicode};SERVER=127.0.0.1;PORT=1;UID=u;PWD=pw-8812";
  struct Case {
    std::vector<std::string> Args;
    std::string Message;
  };
  // The cases run in this order on one Target, and the one with --break-on-error leaves FIRST_ONE
  // in it. The check after the loop counts on that table and on no other change.
  const std::vector<Case> cases = {
      {{"compare", "--apply", broken, Target}, broken + ":3:"},
      {{"compare", "--apply", Dir.File("gone.sql"), Target}, "script file not found: " + Dir.File("gone.sql")},
      {{"compare", "--apply", Master, Dir.File("gone.fdb")}, "database file not found: " + Dir.File("gone.fdb")},
      {{"compare", "--apply", Master, refused}, "reading a live PostgreSQL database is not available"},
      {{"compare", "--apply", refused, Target}, "reading a live PostgreSQL database is not available"},
      {{"exec", Target, broken}, "nothing run: the script could not be read"},
      {{"exec", refused, failing}, "PostgreSQL scripts cannot be loaded"},
      {{"exec", "--break-on-error", Target, failing}, "NOWHERE"},
      {{"exec", Dir.File("gone.fdb"), failing}, "database file not found"},
      {{"exec", Garbage, failing}, "nothing run: cannot connect to " + Garbage},
      {{"compare", "--apply", Master, Garbage}, "is not a valid database"},
      {{"compare", "--apply", Garbage, Target}, "is not a valid database"},
      {{"create", broken}, "no creation script"},
  };
  for (const Case& c : cases) {
    // Names the case by its command and its last two words. Each case has at least two words, or
    // size() - 2 would wrap; with just two, as in the create case, the command appears twice.
    SCOPED_TRACE(c.Args[0] + " " + c.Args[c.Args.size() - 2] + " " + c.Args.back());
    HostResult r = RunHost(c.Args);
    EXPECT_EQ(r.Status, 2) << Joined(r);
    EXPECT_TRUE(Has(r.Err, c.Message)) << Joined(r);
    EXPECT_FALSE(Has(r.Out + r.Err, "pw-8812")) << Joined(r);
  }
  // Only the failing script's first statement ran; the broken ones nothing.
  EXPECT_EQ(Relations(Target),
            (std::vector<std::string>{"CUSTOMER", "FIRST_ONE", "LEGACY_NOTES", "PRODUCT", "V_CUSTOMERS"}));
  // Neither compare nor exec may leave a file behind where the database was missing.
  EXPECT_FALSE(std::filesystem::exists(Dir.File("gone.fdb")));

  // The broken script's error is told once, with its place.
  HostResult r = RunHost({"exec", "-q", Target, broken});
  // The whole of standard error is compared, so a second report of the same error would fail the
  // test. Column 34, counted from 1, is where QTY starts; the second comma is at 32.
  EXPECT_EQ(r.Err, "xds: " + broken + ":3:34: Missing: <Ident> (<,>)\nxds: nothing run: the script could not be read\n");
  // Without --break-on-error the run goes on after the failure, and fails.
  r = RunHost({"exec", "-q", Target, failing2});
  // The INSERT fails and the CREATE TABLE after it still runs, yet one failure is enough for
  // status 2.
  EXPECT_EQ(r.Status, 2) << Joined(r);
  EXPECT_TRUE(Has(r.Err, "the script failed (1 errors)")) << r.Err;
  EXPECT_EQ(Column(Target, "SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'AFTER_IT'"),
            (std::vector<std::string>{"1"}));
}

}  // namespace
}  // namespace xds
