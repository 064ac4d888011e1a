// End to end on embedded Firebird 3: two collections filled by extractors
// from code, compared into an update script that the executor runs on the
// target database, whose catalogue then matches the master; the master's
// creation script run on an empty database builds the same tables; a
// failing extractor leaves the target untouched.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/connection/xdsDB_IBX.h"
#include "tests/e2e_fb/TwoSchemas.h"
#include "tests/fixtures/Firebird.h"
#include "tests/schema/Catalogue.h"
#include "tests/schema/CompareRig.h"

namespace xds {
namespace {

using test::Joined;

using Texts = std::vector<std::string>;

// Runs the whole chain on real database files and judges the result by querying Firebird's system
// tables, not the program's own objects. A comparison test prepares the target with plain SQL,
// gives a CompareRig the callbacks that describe both sides, compares, and then lets the rig's
// executor run the script through Conn. The SQL and the collection must describe the same target,
// or the script would alter things that are not there. The creation test needs no rig and runs its
// statements on a second database.
const char* const kPassword = "e2e-secret";

class FirebirdEndToEnd : public ::testing::Test {
 protected:
  // Runs before each test on a new fixture object, so every test starts with its own target
  // database and options.
  void SetUp() override {
    Target = Dir.CreateDatabase("target.fdb");
    Opts.DatabaseName = Target;
    Opts.UserName = "SYSDBA";
    Opts.Password = kPassword;
    Opts.Protocol = ptLocal;
  }

  // Only the target's collection gets connection options; the master is built purely in code and
  // has no database behind it.
  void ConfigureTarget(TObjs& O) const {
    O.ConnectionOptions.Assign(&Opts);
    O.IBServerOptions.SQLServerVersion = st_Firebird_30;
    O.IBServerOptions.SQLDialect = 3;
    O.IBServerOptions.SetDBCharSet("UTF8");
  }

  // Compares the two collections and runs the script on the target.
  bool CompareAndRun(test::CompareRig& Rig, Texts& Script) {
    Rig.diff.GetIBServerOptions()->SQLServerVersion = st_Firebird_30;
    // Both callbacks have to be set before ExtractAndCompareDatabases, which uses them to fill the
    // collections.
    Rig.mx.Fill = [](TObjs& O) {
      O.IBServerOptions.SQLServerVersion = st_Firebird_30;
      // Empty Names mean upper case without a prefix, which is how Firebird stores the unquoted
      // names in the tests' SQL. The tables must exist before the lookups below, whose results are
      // used without a null check.
      test::BuildMaster(O, {});
      // Descriptions in the system-table mode: Firebird 3 gets COMMENT ON.
      O.FindTable("PROJ")->Description = "Projects of 'R&D'";
      O.FindTableField("EMP", "EMAIL")->Description = "Work address";
    };
    Rig.tx.Fill = [this](TObjs& O) {
      ConfigureTarget(O);
      test::BuildTarget(O, {});
    };
    Rig.diff.ExtractAndCompareDatabases();
    // The script is copied out before it runs, so a failing test can print what was executed.
    rtl::TStringList lines;
    Rig.exec.GetScript(&lines, false);
    for (int i = 0; i < lines.Count(); ++i) Script.push_back(lines.Strings(i));
    test::UseFirebird(Conn, Opts);
    // The executor is handed a pointer, so Conn is a fixture member and outlives the rig, which is
    // local to the test.
    Rig.exec.SetXDSConnection(&Conn);
    return Rig.exec.ExecuteScript();
  }

  Texts Rows(const std::string& Path, const std::string& Sql) const { return test::FirebirdRows(Opts, Path, Sql); }

  Texts Columns(const std::string& Path) const {
    // Sorting by field position within a table gives the column order MasterColumns lists, with
    // EMAIL before DEPT_ID. TRIM removes the padding of catalogue names.
    return Rows(Path,
                "SELECT TRIM(RF.RDB$RELATION_NAME) || '.' || TRIM(RF.RDB$FIELD_NAME) FROM RDB$RELATION_FIELDS RF "
                "JOIN RDB$RELATIONS R ON R.RDB$RELATION_NAME = RF.RDB$RELATION_NAME "
                "WHERE COALESCE(R.RDB$SYSTEM_FLAG, 0) = 0 ORDER BY RF.RDB$RELATION_NAME, RF.RDB$FIELD_POSITION");
  }
  // Column types as "TABLE.COLUMN type length notnull".
  Texts Types(const std::string& Path) const {
    // In SQL, joining text with NULL yields NULL, so COALESCE keeps an integer column, which has
    // no character length, from losing its whole row. The null flag is read from the table's
    // column, not from its underlying domain.
    return Rows(Path,
                "SELECT TRIM(RF.RDB$RELATION_NAME) || '.' || TRIM(RF.RDB$FIELD_NAME) || ' ' || F.RDB$FIELD_TYPE || ' ' "
                "|| COALESCE(F.RDB$CHARACTER_LENGTH, 0) || ' ' || COALESCE(RF.RDB$NULL_FLAG, 0) "
                "FROM RDB$RELATION_FIELDS RF JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE "
                "JOIN RDB$RELATIONS R ON R.RDB$RELATION_NAME = RF.RDB$RELATION_NAME "
                "WHERE COALESCE(R.RDB$SYSTEM_FLAG, 0) = 0 ORDER BY 1");
  }
  Texts Indexes(const std::string& Path) const {
    // Firebird backs each key with an index of its own; those are left out here because Keys
    // covers the constraints.
    Texts names = Rows(Path,
                       "SELECT TRIM(I.RDB$INDEX_NAME) FROM RDB$INDICES I WHERE COALESCE(I.RDB$SYSTEM_FLAG, 0) = 0 "
                       "AND NOT EXISTS (SELECT 1 FROM RDB$RELATION_CONSTRAINTS C "
                       "WHERE C.RDB$INDEX_NAME = I.RDB$INDEX_NAME) ORDER BY 1");
    Texts r;
    for (const std::string& n : names) {
      // Segment order matters: the master's index on (NAME, ID) must not pass for one on (ID,
      // NAME).
      Texts cols = Rows(Path, "SELECT TRIM(RDB$FIELD_NAME) FROM RDB$INDEX_SEGMENTS WHERE RDB$INDEX_NAME = '" + n +
                                  "' ORDER BY RDB$FIELD_POSITION");
      Texts unique = Rows(Path, "SELECT COALESCE(RDB$UNIQUE_FLAG, 0) FROM RDB$INDICES WHERE RDB$INDEX_NAME = '" + n +
                                    "'");
      // The size is tested before the first row is read, so an empty answer counts as not unique.
      // For IX_EMP_NAME with columns NAME and ID the text becomes "IX_EMP_NAME(NAME,ID)".
      std::string s = (unique.size() == 1 && unique[0] == "1" ? "unique " : "") + n + "(";
      for (size_t i = 0; i < cols.size(); ++i) s += (i ? "," : "") + cols[i];
      r.push_back(s + ")");
    }
    return r;
  }
  Texts Keys(const std::string& Path) const {
    // The type filter matters because Firebird also records NOT NULL columns as constraints, which
    // MasterKeys does not list.
    return Rows(Path,
                "SELECT TRIM(RDB$CONSTRAINT_NAME) || ':' || TRIM(RDB$CONSTRAINT_TYPE) || ':' || "
                "TRIM(RDB$RELATION_NAME) FROM RDB$RELATION_CONSTRAINTS C "
                "WHERE RDB$CONSTRAINT_TYPE IN ('PRIMARY KEY', 'FOREIGN KEY', 'UNIQUE') AND EXISTS (SELECT 1 FROM "
                "RDB$RELATIONS R WHERE R.RDB$RELATION_NAME = C.RDB$RELATION_NAME AND COALESCE(R.RDB$SYSTEM_FLAG, 0) = 0) "
                "ORDER BY 1");
  }

  // Declared first and therefore destroyed last, after the connection that uses a database in it.
  test::FirebirdDir Dir;
  std::string Target;
  TConnectionOptions Opts;
  TXDSConnection Conn;
};

TEST_F(FirebirdEndToEnd, TheUpdateScriptMakesTheTargetMatchTheMaster) {
  // The target database as its collection describes it.
  test::FirebirdDir::Execute(Target, {"CREATE TABLE DEPT (ID INTEGER NOT NULL, NAME VARCHAR(30))",
                                      "CREATE TABLE EMP (ID INTEGER NOT NULL, NAME VARCHAR(20), OLDCOL INTEGER)",
                                      "CREATE TABLE JUNK (ID INTEGER)",
                                      "ALTER TABLE DEPT ADD CONSTRAINT PK_DEPT PRIMARY KEY (ID)",
                                      "ALTER TABLE EMP ADD CONSTRAINT PK_EMP PRIMARY KEY (ID)",
                                      "CREATE INDEX IX_EMP_NAME ON EMP (NAME)", "CREATE INDEX IX_JUNK_ID ON JUNK (ID)",
                                      "INSERT INTO DEPT (ID, NAME) VALUES (1, 'kept')"});
  test::CompareRig rig(dbInterBase);
  Texts script;
  const bool ran = CompareAndRun(rig, script);
  EXPECT_TRUE(ran) << Joined(rig.errors) << Joined(script);
  EXPECT_TRUE(rig.errors.empty()) << Joined(rig.errors) << Joined(script);
  // The target's collection carries the password in its connection options, so each script line is
  // searched to show that it was not written out.
  for (const std::string& l : script) EXPECT_EQ(l.find(kPassword), std::string::npos) << l;

  EXPECT_EQ(Columns(Target), test::MasterColumns({})) << Joined(script);
  EXPECT_EQ(Indexes(Target), test::MasterIndexes({})) << Joined(script);
  EXPECT_EQ(Keys(Target), test::MasterKeys({})) << Joined(script);
  // Each entry reads type, length, not null: "DEPT.ID 8 0 1" is a mandatory integer, "DEPT.NAME 37
  // 30 0" a nullable VARCHAR(30). Sorting is by the whole text, so DEPT_ID comes before EMAIL
  // here, unlike in Columns.
  EXPECT_EQ(Types(Target), (Texts{"DEPT.ID 8 0 1", "DEPT.NAME 37 30 0", "EMP.DEPT_ID 8 0 0", "EMP.EMAIL 37 50 0",
                                  "EMP.ID 8 0 1", "EMP.NAME 37 20 0", "PROJ.ID 8 0 1", "PROJ.TITLE 37 40 0"}));
  // The description is a blob, so it is cast to be read as text; its quotes show that the script's
  // literal was escaped properly.
  EXPECT_EQ(Rows(Target, "SELECT CAST(RDB$DESCRIPTION AS VARCHAR(100)) FROM RDB$RELATIONS "
                         "WHERE RDB$RELATION_NAME = 'PROJ'"),
            (Texts{"Projects of 'R&D'"}));
  EXPECT_EQ(Rows(Target, "SELECT CAST(RDB$DESCRIPTION AS VARCHAR(100)) FROM RDB$RELATION_FIELDS "
                         "WHERE RDB$RELATION_NAME = 'EMP' AND RDB$FIELD_NAME = 'EMAIL'"),
            (Texts{"Work address"}));
  // Rows of a table that only gained a key survive.
  EXPECT_EQ(Rows(Target, "SELECT NAME FROM DEPT"), (Texts{"kept"}));
}

TEST_F(FirebirdEndToEnd, TheCreationScriptBuildsTheSameTables) {
  TObjs master;
  master.SetDatabaseType(dbInterBase);
  master.IBServerOptions.SQLServerVersion = st_Firebird_30;
  test::WithoutScriptHeader(master);
  test::BuildMaster(master, {});
  Texts statements;
  // A fatal failure inside a helper only leaves that helper; this wrapper ends the test too,
  // before incomplete statements are run.
  ASSERT_NO_FATAL_FAILURE(test::CreationStatements(master, statements));
  ASSERT_FALSE(statements.empty());
  const std::string fresh = Dir.CreateDatabase("fresh.fdb");
  test::FirebirdDir::Execute(fresh, statements);
  EXPECT_EQ(Columns(fresh), test::MasterColumns({}));
  EXPECT_EQ(Indexes(fresh), test::MasterIndexes({}));
  EXPECT_EQ(Keys(fresh), test::MasterKeys({}));
}

TEST_F(FirebirdEndToEnd, AFailingMasterExtractorLeavesTheTargetAsItWas) {
  test::FirebirdDir::Execute(Target, {"CREATE TABLE KEEPME (ID INTEGER)"});
  test::CompareRig rig(dbInterBase);
  // The target's side fills normally, so the failure comes from the master alone. Were the failed
  // master taken for an empty one, KEEPME would look like an extra table and be dropped.
  rig.tx.Fill = [this](TObjs& O) {
    ConfigureTarget(O);
    test::SchemaBuilder b(O, {});
    b.Int(b.Table("KEEPME"), "ID");
  };
  rig.mx.Error = "Script file not found: master.sql";
  rig.diff.ExtractAndCompareDatabases();
  EXPECT_EQ(rig.exec.GetStatementsCount(), 0);
  test::UseFirebird(Conn, Opts);
  rig.exec.SetXDSConnection(&Conn);
  // The result is ignored on purpose: with no statements to run, what counts is that the table is
  // still there afterwards.
  rig.exec.ExecuteScript();
  EXPECT_EQ(Columns(Target), (Texts{"KEEPME.ID"}));
}

}  // namespace
}  // namespace xds
