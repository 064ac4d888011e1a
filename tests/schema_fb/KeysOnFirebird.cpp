// Keys and indexes on embedded Firebird 3: update scripts that change keys
// referenced by foreign keys, and indexes with a description, run whole on a
// target holding rows; the unnamed primary key of a dialect 1 database; the
// creation script's inactive index and RESTRICT actions.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/connection/xdsDB_IBX.h"
#include "tests/fixtures/Firebird.h"
#include "tests/schema/CompareRig.h"
#include "tests/schema/KeyFixture.h"
#include "tests/schema/TableFixture.h"
#include "tests/schema_fb/FirebirdConverge.h"

namespace xds {
namespace {

using Texts = std::vector<std::string>;

using test::Joined;

// Unlike the tests that read both catalogues, these describe master and target by hand through
// callbacks. The target callback therefore has to match the DDL executed on the database, or the
// script would start from a state that does not exist.
class KeysOnFirebird : public ::testing::Test {
 protected:
  void SetUp() override {
    Target = Dir.CreateDatabase("keys.fdb");
    Opts.DatabaseName = Target;
    Opts.UserName = "SYSDBA";
    Opts.Protocol = ptLocal;
  }

  // First column of each row, trimmed.
  Texts Rows(const std::string& Path, const std::string& Sql) const {
    // FirebirdQuery opens a connection of its own, so this sees what the script has committed.
    // Only the first column survives, which is why the queries join several values with ||; a NULL
    // among them would turn the whole text into "".
    return test::FirstColumn(test::FirebirdQuery(Path, Sql));
  }

  // Compares and runs the script on the target database (Firebird 3).
  std::string CompareAndRun(const std::function<void(TObjs&)>& Master, const std::function<void(TObjs&)>& Target) {
    // The parameter Target hides the member of the same name in this method; the database is
    // reached through Opts, which SetUp has pointed at it.
    test::CompareRig rig(dbInterBase);
    rig.diff.GetIBServerOptions()->SQLServerVersion = st_Firebird_30;
    TXDSConnection conn;
    test::UseFirebird(conn, Opts);
    return test::CompareAndRun(
        rig, conn,
        [&](TObjs& O) {
          // The version is set before the callback runs, so the callback can rely on it or change
          // it. It is the same version as in the comparison's options and in the target
          // collection.
          O.IBServerOptions.SQLServerVersion = st_Firebird_30;
          Master(O);
        },
        [&](TObjs& O) {
          O.ConnectionOptions.Assign(&Opts);
          O.IBServerOptions.SQLServerVersion = st_Firebird_30;
          O.IBServerOptions.SetDBCharSet("UTF8");
          Target(O);
        });
  }

  test::FirebirdDir Dir;
  std::string Target;
  TConnectionOptions Opts;
};

// A(ID, CODE, QTY) and B(ID, A_ID, A_CODE) with the foreign keys FK_B on
// A(ID) and FK_B_CODE on A(CODE), and the index IX_A_QTY described.
void BuildKeyTables(TObjs& O) {
  // Only the tables and foreign keys, which both sides share, are built here. PK_A, UQ_A and the
  // index are left to the callers, because those are what the tests vary.
  test::Side s{O};
  // The numbers are type codes with an optional length: 1 is INTEGER, and 14 with 10 is
  // VARCHAR(10), matching the DDL of the first test.
  TTblData* a = s.Table("A");
  s.Column(a, "ID", 1)->Nullable = false;
  s.Column(a, "CODE", 14, 10)->Nullable = false;
  s.Column(a, "QTY", 1);
  TTblData* b = s.Table("B");
  s.Column(b, "ID", 1)->Nullable = false;
  s.Column(b, "A_ID", 1);
  s.Column(b, "A_CODE", 14, 10);
  // Each foreign key leans on a different key of A: FK_B on the primary key over ID, FK_B_CODE on
  // the unique key over CODE. A change to either key therefore draws in one foreign key.
  TCtrData* fk = s.Constraint("FK_B", ctForeignKey, "B", {"A_ID"});
  fk->SetRefTableName("A");
  fk->RefFields.Add("ID");
  TCtrData* fkc = s.Constraint("FK_B_CODE", ctForeignKey, "B", {"A_CODE"});
  fkc->SetRefTableName("A");
  fkc->RefFields.Add("CODE");
}

TEST_F(KeysOnFirebird, ChangedKeysComeBackWithTheirForeignKeysAndAChangedIndexWithItsDescription) {
  // The row of B points at two different rows of A, by ID at 'one' and by CODE at 'two'. The
  // foreign keys can only be added again if this data still fits them.
  test::FirebirdDir::Execute(
      Target, {"CREATE TABLE A (ID INTEGER NOT NULL, CODE VARCHAR(10) NOT NULL, QTY INTEGER)",
               "CREATE TABLE B (ID INTEGER NOT NULL, A_ID INTEGER, A_CODE VARCHAR(10))",
               "ALTER TABLE A ADD CONSTRAINT PK_A PRIMARY KEY (ID)", "ALTER TABLE A ADD CONSTRAINT UQ_A UNIQUE (CODE)",
               "ALTER TABLE B ADD CONSTRAINT FK_B FOREIGN KEY (A_ID) REFERENCES A (ID)",
               "ALTER TABLE B ADD CONSTRAINT FK_B_CODE FOREIGN KEY (A_CODE) REFERENCES A (CODE)",
               "CREATE INDEX IX_A_QTY ON A (QTY)", "COMMENT ON INDEX IX_A_QTY IS 'by quantity'",
               "INSERT INTO A VALUES (1, 'one', 5)", "INSERT INTO A VALUES (2, 'two', 7)",
               "INSERT INTO B VALUES (10, 1, 'two')"});
  // Both sides give the same description, so the index differs in its columns alone. Firebird
  // cannot change the columns of an existing index; it has to be dropped and created, and the
  // description goes with the dropped one.
  auto indexDescribed = [](TObjs& O, std::vector<std::string> Columns) {
    test::Side s{O};
    s.Index("IX_A_QTY", "A", std::move(Columns))->Description = "by quantity";
  };
  const std::string script = CompareAndRun(
      [&](TObjs& O) {
        BuildKeyTables(O);
        test::Side s{O};
        // Both keys change their index; their foreign keys stay as they are.
        s.Constraint("PK_A", ctPrimaryKey, "A", {"ID"})->IndexName = "PK_A_IDX";
        // The unique key changes both the name and the direction of its index. The server refuses
        // to drop a key while a foreign key refers to it, so the script has to take FK_B_CODE away
        // first and put it back after.
        TCtrData* uq = s.Constraint("UQ_A", ctUnique, "A", {"CODE"});
        uq->IndexName = "UQ_A_IDX";
        uq->DescIndex = true;
        indexDescribed(O, {"QTY", "CODE"});
      },
      [&](TObjs& O) {
        BuildKeyTables(O);
        test::Side s{O};
        s.Constraint("PK_A", ctPrimaryKey, "A", {"ID"});
        s.Constraint("UQ_A", ctUnique, "A", {"CODE"});
        indexDescribed(O, {"QTY"});
      });

  // The foreign keys were equal on both sides, yet they had to go for a while. Finding them here
  // proves that they came back, and the index names show that the keys were really made again.
  EXPECT_EQ(Rows(Target, "SELECT TRIM(RDB$CONSTRAINT_NAME) || ':' || TRIM(RDB$INDEX_NAME) FROM "
                         "RDB$RELATION_CONSTRAINTS WHERE RDB$RELATION_NAME IN ('A', 'B') "
                         "AND RDB$CONSTRAINT_TYPE IN ('PRIMARY KEY', 'UNIQUE', 'FOREIGN KEY') ORDER BY 1"),
            (Texts{"FK_B:FK_B", "FK_B_CODE:FK_B_CODE", "PK_A:PK_A_IDX", "UQ_A:UQ_A_IDX"}))
      << script;
  // The order of the segments matters as much as their names: the index is on QTY first, then
  // CODE.
  EXPECT_EQ(Rows(Target, "SELECT TRIM(RDB$FIELD_NAME) FROM RDB$INDEX_SEGMENTS WHERE RDB$INDEX_NAME = 'IX_A_QTY' "
                         "ORDER BY RDB$FIELD_POSITION"),
            (Texts{"QTY", "CODE"}));
  EXPECT_EQ(Rows(Target, "SELECT CAST(RDB$DESCRIPTION AS VARCHAR(40)) FROM RDB$INDICES "
                         "WHERE RDB$INDEX_NAME = 'IX_A_QTY'"),
            (Texts{"by quantity"}))
      << script;
  EXPECT_EQ(Rows(Target, "SELECT A.CODE || '/' || B.A_CODE FROM A JOIN B ON B.A_ID = A.ID"), (Texts{"one/two"}));
}

TEST_F(KeysOnFirebird, UnnamedPrimaryKeyOfADialect1DatabaseIsDroppedByTheServersName) {
  // The last argument is the SQL dialect, 1 here both for creating the database and for each
  // script run on it.
  const std::string db = Dir.CreateDatabase("dialect1.fdb", 1);
  test::FirebirdDir::Execute(db, {"CREATE TABLE K (ID INTEGER NOT NULL, PRIMARY KEY (ID))",
                                  "INSERT INTO K VALUES (1)"},
                             1);
  TObjs objs;
  objs.SetDatabaseType(dbInterBase);
  objs.IBServerOptions.SQLServerVersion = st_Firebird_30;
  objs.IBServerOptions.SQLDialect = 1;
  // The key is never added to objs and gets no name. The server chose the name itself when the
  // table was created, so the drop statement has to find the key by its table.
  TCtrData pk(&objs);
  pk.SetConstraintType(ctPrimaryKey);
  pk.SetTableName("K");
  pk.Fields.Add("ID");
  EXPECT_NO_THROW(test::FirebirdDir::Execute(db, {pk.GetDropSQL()}, 1)) << pk.GetDropSQL();
  EXPECT_EQ(Rows(db, "SELECT COUNT(*) FROM RDB$RELATION_CONSTRAINTS WHERE RDB$RELATION_NAME = 'K' "
                     "AND RDB$CONSTRAINT_TYPE = 'PRIMARY KEY'"),
            (Texts{"0"}));
  // The row is still there, so the key was dropped without its table.
  EXPECT_EQ(Rows(db, "SELECT COUNT(*) FROM K"), (Texts{"1"}));
}

TEST_F(KeysOnFirebird, CreationScriptKeepsAnInactiveIndexOffAndWritesRestrictAsNoAction) {
  TObjs master;
  master.SetDatabaseType(dbInterBase);
  master.IBServerOptions.SQLServerVersion = st_Firebird_30;
  test::WithoutScriptHeader(master);
  BuildKeyTables(master);
  test::Side s{master};
  s.Constraint("PK_A", ctPrimaryKey, "A", {"ID"});
  s.Constraint("UQ_A", ctUnique, "A", {"CODE"});
  TCtrData* fk = master.FindConstraint("FK_B");
  // The value 1 stands for RESTRICT on both rules. Firebird's REFERENCES clause has no such
  // keyword, so the script has to write NO ACTION, which is what the catalogue query at the end
  // expects.
  fk->OnDelete = 1;
  fk->OnUpdate = 1;
  // Firebird creates an index active, so the script needs a further statement to switch it off;
  // RDB$INDEX_INACTIVE must then be 1.
  s.Index("IX_A_QTY", "A", {"QTY"})->Active = false;
  Texts statements;
  // Stops the test when the statements could not be made, instead of running an incomplete list.
  ASSERT_NO_FATAL_FAILURE(test::CreationStatements(master, statements));
  const std::string fresh = Dir.CreateDatabase("fresh.fdb");
  EXPECT_NO_THROW(test::FirebirdDir::Execute(fresh, statements)) << Joined(statements);
  EXPECT_EQ(Rows(fresh, "SELECT RDB$INDEX_INACTIVE FROM RDB$INDICES WHERE RDB$INDEX_NAME = 'IX_A_QTY'"),
            (Texts{"1"}));
  EXPECT_EQ(Rows(fresh, "SELECT TRIM(RDB$UPDATE_RULE) || '/' || TRIM(RDB$DELETE_RULE) FROM RDB$REF_CONSTRAINTS "
                        "WHERE RDB$CONSTRAINT_NAME = 'FK_B'"),
            (Texts{"NO ACTION/NO ACTION"}));
}

}  // namespace
}  // namespace xds
