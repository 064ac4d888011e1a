// The host program run as a process: its arguments and help, the exit
// statuses of each command, row synchronisation with `xds data` on embedded
// Firebird (written, applied, compared again), and bad input (missing
// files, a refused connection, a prompt without a terminal) that ends with
// status 2, a clear message, no password shown and nothing applied.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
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

TEST(HostArguments, HelpUsageErrorsAndUnknownNames) {
  test::TempDir dir;
  const std::string script = dir.File("s.sql");
  // The temporary stream closes at the end of the statement, so the script is complete on disk
  // before a host process opens it.
  std::ofstream(script) << "CREATE TABLE T (ID INTEGER);\n";
  struct Case {
    std::vector<std::string> Args;
    int Status;
    std::string Out;  // in standard output (status 0) or standard error
  };
  // Asking for help is a success and prints to standard output, while calling the program with no
  // command prints the same usage as an error with status 2. The other error cases are expected to
  // end on their arguments, so the ODBC strings here need no server.
  const std::vector<Case> cases = {
      {{"--help"}, 0, "Usage: xds COMMAND"},
      {{"compare", "--help"}, 0, "Usage: xds compare [OPTIONS] MASTER TARGET"},
      {{"create", "-h"}, 0, "Usage: xds create [OPTIONS] SOURCE"},
      {{"exec", "--help"}, 0, "--break-on-error"},
      {{"data", "--help"}, 0, "--target-table NAME"},
      {{}, 2, "Usage: xds COMMAND"},
      {{"frob"}, 2, "unknown command 'frob'"},
      {{"compare", script}, 2, "missing arguments (see 'xds compare --help')"},
      {{"compare", "--bogus", script, script}, 2, "unknown option '--bogus'"},
      {{"compare", "-o"}, 2, "option '-o' needs a value (FILE)"},
      {{"compare", "notes.txt", script}, 2, "'notes.txt' is neither a Firebird database"},
      {{"compare", dir.File("gone.sql"), script}, 2, "script file not found: " + dir.File("gone.sql")},
      {{"compare", script, dir.File("gone.fdb")}, 2, "database file not found: " + dir.File("gone.fdb")},
      {{"compare", "odbc:oracle:DSN=x", script}, 2, "odbc:KIND:CONNECTION-STRING with KIND mysql or pgsql"},
      {{"compare", "--only", "tables,bogus", script, script}, 2, "unknown object kind 'bogus'"},
      {{"compare", "--server-version", "fb99", script, script}, 2, "unknown server version 'fb99'"},
      {{"compare", "--descriptions", "loud", script, script}, 2, "unknown description mode 'loud'"},
      {{"compare", "--apply", script, script}, 2, "--apply needs a live target database, not a script"},
      {{"compare", "--master-kind", "oracle", script, script}, 2, "reading Oracle scripts is not available"},
      {{"data", script}, 2, "--table is required"},
      {{"data", "--table", "T", script}, 2, "master must be a database, not a script"},
      {{"data", "--apply", "--table", "T", dir.File("m.fdb")}, 2, "--apply needs a TARGET database"},
      {{"exec", script, script}, 2, "DATABASE must be a database, not a script"},
      {{"exec", "--create", "odbc:pgsql:DSN=x", script}, 2, "--create makes Firebird database files only"},
  };
  for (const Case& c : cases) {
    HostResult r = RunHost(c.Args);
    std::string args;
    for (const std::string& a : c.Args) args += a + " ";
    // Adds the arguments to each failure reported in this pass of the loop, which otherwise would
    // not tell the cases apart.
    SCOPED_TRACE(args);
    EXPECT_EQ(r.Status, c.Status) << Joined(r);
    EXPECT_TRUE(Has(c.Status == 0 ? r.Out : r.Err, c.Out)) << Joined(r);
    // An error must leave standard output empty, so that output sent to a file or a pipe cannot be
    // taken for a script.
    if (c.Status != 0) {
      EXPECT_TRUE(r.Out.empty()) << Joined(r);
    }
  }
}

TEST(HostScripts, TwoScriptsCompareAndABrokenOneIsNeverCompared) {
  test::TempDir dir;
  const std::string master = dir.File("master.sql"), target = dir.File("target.sql"), broken = dir.File("broken.sql");
  std::ofstream(master) << "SET SQL DIALECT 3;\n"
                           "CREATE TABLE CUSTOMER (ID INTEGER NOT NULL, NAME VARCHAR(60), EMAIL VARCHAR(80),\n"
                           "  CONSTRAINT PK_CUSTOMER PRIMARY KEY (ID));\n"
                           "CREATE TABLE ORDERS (ID INTEGER NOT NULL PRIMARY KEY, CUSTOMER_ID INTEGER\n"
                           "  REFERENCES CUSTOMER (ID));\n";
  // Against the master, this side lacks ORDERS and EMAIL and has an extra FAX, so the update
  // script must create the table, add one column and drop the other.
  std::ofstream(target) << "SET SQL DIALECT 3;\n"
                           "CREATE TABLE CUSTOMER (ID INTEGER NOT NULL, NAME VARCHAR(40), FAX VARCHAR(20),\n"
                           "  CONSTRAINT PK_CUSTOMER PRIMARY KEY (ID));\n";
  std::ofstream(broken) << "SET SQL DIALECT 3;\nCREATE TABLE CUSTOMER (ID INTEGER NOT NULL,\n"
                           "  NAME VARCHAR(60),, EMAIL VARCHAR(80));\n";
  // The status tells the outcomes apart: 1 when the databases differ, 0 when they are equal, 2 on
  // an error. With -q a successful run must also leave standard error empty.
  HostResult r = RunHost({"compare", "-q", master, target});
  EXPECT_EQ(r.Status, 1) << Joined(r);
  for (const char* part : {"CREATE TABLE ORDERS", "ALTER TABLE CUSTOMER ADD EMAIL VARCHAR(80)",
                           "ALTER TABLE CUSTOMER DROP FAX", "FOREIGN KEY (CUSTOMER_ID) REFERENCES CUSTOMER (ID)"})
    EXPECT_TRUE(Has(r.Out, part)) << part << "\n" << r.Out;
  EXPECT_TRUE(r.Err.empty()) << r.Err;

  r = RunHost({"compare", master, master});
  EXPECT_EQ(r.Status, 0) << Joined(r);
  EXPECT_TRUE(r.Out.empty()) << r.Out;

  // A parse error: its place is shown and nothing is compared.
  r = RunHost({"compare", broken, target});
  EXPECT_EQ(r.Status, 2) << Joined(r);
  EXPECT_TRUE(r.Out.empty()) << r.Out;
  // The doubled comma stands on the third line of the broken script, after the SET line and the
  // line that opens CREATE TABLE, hence ":3:" after the file name.
  EXPECT_TRUE(Has(r.Err, "xds: " + broken + ":3:")) << r.Err;
  EXPECT_TRUE(Has(r.Err, "nothing compared: a database could not be read")) << r.Err;

  r = RunHost({"create", "-q", "-o", dir.File("created.sql"), master});
  EXPECT_EQ(r.Status, 0) << Joined(r);
  std::ifstream in(dir.File("created.sql"));
  // The extra parentheses around the first iterator are needed; without them the line would
  // declare a function instead of reading the file.
  const std::string created((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_TRUE(Has(created, "CREATE TABLE ORDERS")) << created;
  // The same parse error in a command with one source: it has to end with status 2 and say that no
  // script was made.
  r = RunHost({"create", broken});
  EXPECT_EQ(r.Status, 2) << Joined(r);
  EXPECT_TRUE(Has(r.Err, "no creation script")) << r.Err;
}

// Two Firebird databases of one table each, the master's rows and the
// target's differing; rows read back through a connection of this process
// while no host process runs.
class HostData : public ::testing::Test {
 protected:
  // Runs before each test, so a test that applies changes or adds tables does not affect the next
  // one.
  void SetUp() override {
    Master = Dir.CreateDatabase("master.fdb");
    Target = Dir.CreateDatabase("target.fdb");
    const char* table = "CREATE TABLE ITEMS (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(30), QTY INTEGER)";
    test::FirebirdDir::Execute(Master, {table, "INSERT INTO ITEMS VALUES (1, 'bolt', 10)",
                                        "INSERT INTO ITEMS VALUES (2, 'nut''s', 20)",
                                        "INSERT INTO ITEMS VALUES (3, 'washer', NULL)"});
    // The rows give one case of each kind: ID 1 is in both with QTY 10 against 11 (update), 2 and
    // 3 are only in the master (insert), and 4 is only here (delete). The expected summary of 0
    // equal, 2, 1 and 1 follows from this, so a changed row changes the counts in the tests.
    test::FirebirdDir::Execute(Target, {table, "INSERT INTO ITEMS VALUES (1, 'bolt', 11)",
                                        "INSERT INTO ITEMS VALUES (4, 'spring', 40)"});
  }

  static test::Rows Read(const std::string& Path, const std::string& SQL) { return test::FirebirdRows(Path, SQL); }

  test::FirebirdDir Dir;
  std::string Master, Target;
};

TEST_F(HostData, RowsAreWrittenAppliedAndThenEqual) {
  // Without --apply the statements only go to standard output, and the summary goes to standard
  // error, so the two can be separated.
  HostResult r = RunHost({"data", Master, Target, "--table", "ITEMS", "--key", "ID"});
  EXPECT_EQ(r.Status, 1) << Joined(r);
  EXPECT_TRUE(Has(r.Out, "UPDATE ITEMS SET")) << r.Out;
  EXPECT_TRUE(Has(r.Out, "VALUES(2, 'nut''s', 20)")) << r.Out;
  EXPECT_TRUE(Has(r.Out, "DELETE FROM ITEMS WHERE ID = 4")) << r.Out;
  EXPECT_TRUE(Has(r.Err, "Rows: 0 equal, 2 to insert, 1 to update, 1 to delete.")) << r.Err;
  // Written, not applied.
  EXPECT_EQ(Read(Target, "SELECT COUNT(*) FROM ITEMS"), (test::Rows{{"2"}}));

  // The table and key are given in lower case and must still find ITEMS and ID. The status stays 1
  // after applying, because it reports that differences were found, not that any remain.
  r = RunHost({"data", "-q", Master, Target, "--table", "items", "--key", "id", "--apply"});
  EXPECT_EQ(r.Status, 1) << Joined(r);
  EXPECT_TRUE(r.Out.empty() && r.Err.empty()) << Joined(r);
  const char* all = "SELECT ID, NAME, QTY FROM ITEMS ORDER BY ID";
  // Compares whole rows in key order, which covers the null QTY of row 3 and the absence of row 4
  // as well as the changed values.
  EXPECT_EQ(Read(Target, all), Read(Master, all));

  r = RunHost({"data", Master, Target, "-t", "ITEMS", "-k", "ID"});
  EXPECT_EQ(r.Status, 0) << Joined(r);
  EXPECT_TRUE(r.Out.empty()) << r.Out;
  EXPECT_TRUE(Has(r.Err, "Rows: 3 equal, 0 to insert, 0 to update, 0 to delete.")) << r.Err;
}

TEST_F(HostData, ExportAndBlobColumnsNeedAFile) {
  // With no second database there is nothing to compare, so the rows of the master are exported as
  // inserts.
  HostResult r = RunHost({"data", "-q", Master, "--table", "ITEMS"});
  EXPECT_EQ(r.Status, 1) << Joined(r);
  // The ";" directly after the user name shows that no password clause is written into the script.
  EXPECT_TRUE(Has(r.Out, "CONNECT '" + Master + "' USER 'SYSDBA';")) << r.Out;
  EXPECT_TRUE(Has(r.Out, "VALUES(3, 'washer', Null);")) << r.Out;

  test::FirebirdDir::Execute(Master, {"CREATE TABLE DOCS (ID INTEGER NOT NULL PRIMARY KEY, BODY BLOB SUB_TYPE TEXT)",
                                      "INSERT INTO DOCS VALUES (1, 'text of one')"});
  // The target gets the same table without rows, so the one BLOB row has to be inserted.
  test::FirebirdDir::Execute(Target, {"CREATE TABLE DOCS (ID INTEGER NOT NULL PRIMARY KEY, BODY BLOB SUB_TYPE TEXT)"});
  // BLOB contents go into a second file named after the output file. With standard output there is
  // no such name, so the command has to stop before it prints anything.
  r = RunHost({"data", Master, Target, "--table", "DOCS", "--key", "ID"});
  EXPECT_EQ(r.Status, 2) << Joined(r);
  EXPECT_TRUE(r.Out.empty()) << r.Out;
  EXPECT_TRUE(Has(r.Err, "give -o FILE")) << r.Err;
  const std::string file = Dir.File("docs.sql");
  r = RunHost({"data", "-q", Master, Target, "--table", "DOCS", "--key", "ID", "-o", file});
  EXPECT_EQ(r.Status, 1) << Joined(r);
  EXPECT_TRUE(r.Out.empty()) << r.Out;
  // docs.sql gives docs.LOB in the same directory, and the script names it without a path, so the
  // two files belong together.
  EXPECT_TRUE(std::filesystem::exists(Dir.File("docs.LOB")));
  std::ifstream in(file);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_TRUE(Has(text, "SET BLOBFILE 'docs.LOB';")) << text;
  // Writing to a file is not applying: the target table is still empty.
  EXPECT_EQ(Read(Target, "SELECT COUNT(*) FROM DOCS"), (test::Rows{{"0"}}));
}

TEST_F(HostData, RefusedConnectionsAndMissingPasswordsEndWithStatusTwo) {
  const std::string secret = "Sekr3t-7731";
  // Nothing normally listens on port 1 of the local machine, so the connection is refused at once
  // and the test waits for no timeout.
  const std::string refused = "odbc:pgsql:DRIVER={PostgreSQL Unicode};SERVER=127.0.0.1;PORT=1;DATABASE=x;UID=u";
  struct Case {
    std::vector<std::string> Args;
    std::map<std::string, std::string> Env;
    std::string Message;
  };
  // The password reaches the program in three ways: inside the connection string, in the variable
  // for the target, and in the general one. The -W case relies on RunHost starting the program in
  // a session without a terminal, so the prompt fails instead of waiting.
  const std::vector<Case> cases = {
      {{"data", Master, refused + ";PWD=" + secret, "--table", "ITEMS", "--apply"}, {}, "Connection refused"},
      {{"data", Master, refused, "--table", "ITEMS", "--apply"}, {{"XDS_TARGET_PASSWORD", secret}}, "Connection refused"},
      {{"data", Master, refused, "--table", "ITEMS", "--apply"}, {{"XDS_PASSWORD", secret}}, "Connection refused"},
      {{"data", Master, refused, "--table", "ITEMS", "-W"}, {}, "no terminal to ask for the password of master"},
      {{"data", Master, Dir.File("nothere.fdb"), "--table", "ITEMS"}, {}, "database file not found"},
  };
  for (const Case& c : cases) {
    // The third argument is the target in every case, which is enough to name the case in a
    // failure.
    SCOPED_TRACE(c.Args[2]);
    HostResult r = RunHost(c.Args, c.Env);
    EXPECT_EQ(r.Status, 2) << Joined(r);
    EXPECT_TRUE(Has(r.Err, c.Message)) << Joined(r);
    // Both streams are searched together, since a driver's error text could repeat the connection
    // string, password included.
    EXPECT_FALSE(Has(r.Out + r.Err, secret)) << Joined(r);
  }
  EXPECT_EQ(Read(Target, "SELECT COUNT(*) FROM ITEMS"), (test::Rows{{"2"}}));
}

}  // namespace
}  // namespace xds
