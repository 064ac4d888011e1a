// Keys and indexes on the private MariaDB and PostgreSQL servers: update
// scripts that drop or change keys and indexes foreign keys stand on, and
// that add index forms of each server, run whole on targets holding rows.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/connection/xdsDB_ADO.h"
#include "tests/fixtures/OdbcServers.h"
#include "tests/schema/CompareRig.h"
#include "tests/schema/KeyFixture.h"
#include "tests/schema/ConvergeRig.h"
#include "tests/schema/TableFixture.h"
#include "tests/schema_odbc/OdbcCatalogue.h"
#include "tests/schema_odbc/OdbcConverge.h"

namespace xds {
namespace {

using test::OdbcServer;
using Texts = std::vector<std::string>;

// Holds one server's connection settings for the tests that describe both sides in code. A test
// first uses Run to build tables and rows, then CompareAndRun to compare two object sets and run
// the script on those tables, and finally Rows to read the result back. The target set is written
// by hand and not read from the server, so it must match what Run has created; otherwise the
// script is made for tables that do not exist in that form.
class Keys {
 public:
  Keys(TDatabaseType Kind, std::string Cs) : Kind_(Kind) {
    Opts.ConnectionString = std::move(Cs);
    // Any kind other than dbMySQL takes the PostgreSQL password, so a third server would need a
    // branch of its own here.
    Opts.Password = test::ServerSetting(Kind == dbMySQL ? OdbcServer::MySQL : OdbcServer::PostgreSQL, "PASSWORD");
  }

  void Connect(TXDSConnection& C) const { test::UseOdbc(C, Kind_, Opts); }
  // All statements share one connection, so session settings made by one hold for the next. A
  // failing statement is reported with its text and the rest still run. A failed connection ends
  // only this method, since ASSERT_TRUE returns from the function it stands in; the calling test
  // goes on.
  void Run(const Texts& Statements) const {
    TXDSConnection c;
    Connect(c);
    c.SetConnected(true);
    ASSERT_TRUE(c.GetConnected());
    std::unique_ptr<TXDSQuery> q(c.CreateQuery(nullptr));
    for (const std::string& s : Statements) {
      SCOPED_TRACE(s);
      q->GetSQL()->SetText(s);
      EXPECT_NO_THROW(q->ExecSQL());
    }
  }
  // Reads only the first column, so queries join several values into one text. The rows are sorted
  // here, which makes the server's order irrelevant but means that expected lists must be in plain
  // string order, as with "KEYS_B.KEYS_IX_B" before "KEYS_B.PRIMARY".
  Texts Rows(const std::string& Sql) const {
    TXDSConnection c;
    Connect(c);
    c.SetConnected(true);
    // EXPECT and not ASSERT, because ASSERT can only be used in functions returning void.
    EXPECT_TRUE(c.GetConnected());
    std::unique_ptr<TXDSQuery> q(c.CreateQuery(nullptr));
    q->GetSQL()->SetText(Sql);
    q->Open();
    Texts r;
    for (; !q->GetEof(); q->Next()) r.push_back(q->GetFields()->Fields(0)->AsString());
    q->Close();
    std::sort(r.begin(), r.end());
    return r;
  }

  // Compares and runs the script on the server.
  std::string CompareAndRun(const std::function<void(test::Side&)>& Master,
                            const std::function<void(test::Side&)>& Target,
                            TCmpObjSetType Set = AllCmpObjTypes) const {
    test::CompareRig rig(Kind_);
    rig.diff.SetCompareObjects(Set);
    TXDSConnection conn;
    Connect(conn);
    return test::CompareAndRun(
        rig, conn,
        [&](TObjs& O) {
          test::Side s{O};
          Master(s);
        },
        [&](TObjs& O) {
          O.ConnectionOptions.Assign(&Opts);
          test::Side s{O};
          Target(s);
        });
  }

 private:
  TDatabaseType Kind_;
  TConnectionOptions Opts;
};

TFldData* Int(test::Side& S, TTblData* T, const char* Name, bool NotNull = false) {
  TFldData* f = S.Column(T, Name, 1);
  // Columns are nullable unless asked otherwise, as in the CREATE TABLE statements, where A_ID INT
  // stands without NOT NULL.
  f->Nullable = !NotNull;
  return f;
}

TCtrData* ForeignKey(test::Side& S, const char* Name, const char* Table, const char* Column, const char* RefTable,
                     const char* RefColumn) {
  TCtrData* fk = S.Constraint(Name, ctForeignKey, Table, {Column});
  fk->SetRefTableName(RefTable);
  fk->RefFields.Add(RefColumn);
  return fk;
}

// KEYS_A(ID, QTY) with KEYS_B(ID, A_ID, N) on it, KEYS_D(ID) with KEYS_C(ID,
// D_ID, N) on it; the primary keys of KEYS_B, KEYS_C and KEYS_D.
void MariaDBTables(test::Side& S) {
  TTblData* a = S.Table("KEYS_A");
  Int(S, a, "ID", true);
  Int(S, a, "QTY", true);
  TTblData* b = S.Table("KEYS_B");
  Int(S, b, "ID", true);
  Int(S, b, "A_ID");
  Int(S, b, "N");
  TTblData* d = S.Table("KEYS_D");
  Int(S, d, "ID", true);
  TTblData* c = S.Table("KEYS_C");
  Int(S, c, "ID", true);
  Int(S, c, "D_ID");
  Int(S, c, "N");
  // KEYS_A is left out on purpose: its primary key differs between the sides, so each side of the
  // test adds its own.
  for (const char* t : {"KEYS_B", "KEYS_C", "KEYS_D"}) S.Constraint("", ctPrimaryKey, t, {"ID"});
  ForeignKey(S, "KEYS_FK_B", "KEYS_B", "A_ID", "KEYS_A", "ID");
  ForeignKey(S, "KEYS_FK_C", "KEYS_C", "D_ID", "KEYS_D", "ID");
}

// The list drops referenced tables along with those referencing them, so the checks are switched
// off first. The setting belongs to the session, which is why this must go through a single Run
// call.
const Texts kMariaDBDrop = {"SET FOREIGN_KEY_CHECKS = 0",
                            "DROP TABLE IF EXISTS KEYS_A, KEYS_B, KEYS_C, KEYS_D, KEYS_E", "SET FOREIGN_KEY_CHECKS = 1"};

// KEYS_FK_B loses both its supports, the primary key it references and the index on its own
// column, while KEYS_FK_C loses only its index. InnoDB refuses to drop an index that a foreign key
// still needs, so the script only runs through if the foreign keys go first and come back last.
TEST(KeysOnMariaDB, KeysAndIndexesForeignKeysStandOnAreDroppedAfterThemAndNewKeysKeepTheirNames) {
  XDS_REQUIRE_ODBC_SERVER(OdbcServer::MySQL, cs);
  Keys k(dbMySQL, cs);
  // Clears what an earlier, interrupted run may have left behind.
  k.Run(kMariaDBDrop);
  // The indexes are created before the foreign keys, so InnoDB uses them and adds none of its own
  // that the target set would not describe.
  k.Run({"CREATE TABLE KEYS_A (ID INT NOT NULL, QTY INT NOT NULL, PRIMARY KEY (ID)) ENGINE=InnoDB",
         "CREATE TABLE KEYS_B (ID INT NOT NULL, A_ID INT, N INT, PRIMARY KEY (ID)) ENGINE=InnoDB",
         "CREATE TABLE KEYS_D (ID INT NOT NULL, PRIMARY KEY (ID)) ENGINE=InnoDB",
         "CREATE TABLE KEYS_C (ID INT NOT NULL, D_ID INT, N INT, PRIMARY KEY (ID)) ENGINE=InnoDB",
         "CREATE INDEX KEYS_IX_B ON KEYS_B (A_ID)", "CREATE INDEX KEYS_IX_C ON KEYS_C (D_ID)",
         "ALTER TABLE KEYS_B ADD CONSTRAINT KEYS_FK_B FOREIGN KEY (A_ID) REFERENCES KEYS_A (ID)",
         "ALTER TABLE KEYS_C ADD CONSTRAINT KEYS_FK_C FOREIGN KEY (D_ID) REFERENCES KEYS_D (ID)",
         "INSERT INTO KEYS_A VALUES (1, 5), (2, 7)", "INSERT INTO KEYS_B VALUES (10, 1, 3), (11, 2, 4)",
         "INSERT INTO KEYS_D VALUES (1)", "INSERT INTO KEYS_C VALUES (20, 1, 3)"});

  const std::string script = k.CompareAndRun(
      [](test::Side& S) {
        MariaDBTables(S);
        // The primary key KEYS_FK_B references and the index it stands on change.
        S.Constraint("", ctPrimaryKey, "KEYS_A", {"ID", "QTY"});
        S.Index("KEYS_IX_B", "KEYS_B", {"A_ID", "N"});
        S.Index("KEYS_IX_C", "KEYS_C", {"D_ID", "N"});
        // New: an unnamed unique key whose index name needs quoting, on an
        // existing and on a new table; index forms MariaDB has or lacks.
        S.Constraint("", ctUnique, "KEYS_B", {"N"})->IndexName = "KEYS_UQ-B";
        // KEYS_E is only in the master, so the script has to create the table along with its
        // unique key.
        TTblData* e = S.Table("KEYS_E");
        Int(S, e, "ID", true);
        Int(S, e, "N");
        S.Constraint("", ctUnique, "KEYS_E", {"N"})->IndexName = "KEYS_UQ-E";
        // The flag covers the whole index: both columns are expected back as descending, N DESC,ID
        // DESC.
        S.Index("KEYS_IX_DESC", "KEYS_C", {"N", "ID"})->Descending = true;
        // The included column is expected to be dropped: the index arrives as KEYS_IX_INC(N),
        // without ID.
        S.Index("KEYS_IX_INC", "KEYS_C", {"N"})->IncludeFields.Add("ID");
        // No columns and a body make an expression index. The script must leave a note in its
        // place, so the catalogue check below lists no KEYS_IX_EXPR.
        S.Index("KEYS_IX_EXPR", "KEYS_C", {})->Body = "N + 1";
      },
      [](test::Side& S) {
        MariaDBTables(S);
        S.Constraint("", ctPrimaryKey, "KEYS_A", {"ID"});
        S.Index("KEYS_IX_B", "KEYS_B", {"A_ID"});
        S.Index("KEYS_IX_C", "KEYS_C", {"D_ID"});
      });

  // STATISTICS has a row for each column of an index; grouping folds them into one text in key
  // order. The two rows of KEYS_IX_DESC, N and ID, both with collation D, become
  // KEYS_C.KEYS_IX_DESC(N DESC,ID DESC).
  EXPECT_EQ(k.Rows("SELECT CONCAT(TABLE_NAME, '.', INDEX_NAME, '(', GROUP_CONCAT(CONCAT(COLUMN_NAME, "
                   "IF(COLLATION = 'D', ' DESC', '')) ORDER BY SEQ_IN_INDEX SEPARATOR ','), ')') "
                   "FROM information_schema.STATISTICS WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME LIKE 'KEYS\\_%' "
                   "GROUP BY TABLE_NAME, INDEX_NAME"),
            (Texts{"KEYS_A.PRIMARY(ID,QTY)", "KEYS_B.KEYS_IX_B(A_ID,N)", "KEYS_B.KEYS_UQ-B(N)", "KEYS_B.PRIMARY(ID)",
                   "KEYS_C.KEYS_IX_C(D_ID,N)", "KEYS_C.KEYS_IX_DESC(N DESC,ID DESC)", "KEYS_C.KEYS_IX_INC(N)",
                   "KEYS_C.PRIMARY(ID)", "KEYS_D.PRIMARY(ID)", "KEYS_E.KEYS_UQ-E(N)"}))
      << script;
  EXPECT_EQ(k.Rows("SELECT CONSTRAINT_NAME FROM information_schema.REFERENTIAL_CONSTRAINTS "
                   "WHERE CONSTRAINT_SCHEMA = DATABASE() AND TABLE_NAME LIKE 'KEYS\\_%'"),
            (Texts{"KEYS_FK_B", "KEYS_FK_C"}))
      << script;
  EXPECT_NE(script.find("/* Index on an expression, not supported by the server"), std::string::npos) << script;
  // The rows outlive the key changes and still join: 10 refers to row 1 with quantity 5, 11 to row
  // 2 with quantity 7.
  EXPECT_EQ(k.Rows("SELECT CONCAT(B.ID, ':', A.QTY) FROM KEYS_B B JOIN KEYS_A A ON A.ID = B.A_ID"),
            (Texts{"10:5", "11:7"}));
  k.Run(kMariaDBDrop);
}

// Without a constraint kind in the compare set, the foreign key that a
// changed index stands on is dropped before the index and comes back after.
TEST(KeysOnMariaDB, AForeignKeyDroppedForAChangedIndexComesBackWithoutConstraintsCompared) {
  XDS_REQUIRE_ODBC_SERVER(OdbcServer::MySQL, cs);
  Keys k(dbMySQL, cs);
  // Tables of its own: the tests of this program run at the same time.
  const Texts drop = {"DROP TABLE IF EXISTS KFK_B, KFK_A"};
  k.Run(drop);
  k.Run({"CREATE TABLE KFK_A (ID INT NOT NULL, PRIMARY KEY (ID)) ENGINE=InnoDB",
         "CREATE TABLE KFK_B (ID INT NOT NULL, A_ID INT, N INT, PRIMARY KEY (ID)) ENGINE=InnoDB",
         "CREATE INDEX KFK_IX_B ON KFK_B (A_ID)",
         "ALTER TABLE KFK_B ADD CONSTRAINT KFK_FK_B FOREIGN KEY (A_ID) REFERENCES KFK_A (ID)",
         "INSERT INTO KFK_A VALUES (1), (2)", "INSERT INTO KFK_B VALUES (10, 1, 3), (11, 2, 4)"});
  // Both sides share everything but the index columns, so whatever the script does to the foreign
  // key follows from the index change alone.
  auto tables = [](test::Side& S, std::vector<std::string> IndexColumns) {
    TTblData* a = S.Table("KFK_A");
    Int(S, a, "ID", true);
    TTblData* b = S.Table("KFK_B");
    Int(S, b, "ID", true);
    Int(S, b, "A_ID");
    Int(S, b, "N");
    S.Constraint("", ctPrimaryKey, "KFK_A", {"ID"});
    S.Constraint("", ctPrimaryKey, "KFK_B", {"ID"});
    ForeignKey(S, "KFK_FK_B", "KFK_B", "A_ID", "KFK_A", "ID");
    S.Index("KFK_IX_B", "KFK_B", std::move(IndexColumns));
  };
  // The foreign key is described on both sides although the compare set holds only tables and
  // indexes.
  const std::string script = k.CompareAndRun([&](test::Side& S) { tables(S, {"A_ID", "N"}); },
                                             [&](test::Side& S) { tables(S, {"A_ID"}); },
                                             TCmpObjSetType{coTable, coIndex});
  // The catalogue would look the same if the foreign key had never been dropped, so the script
  // itself is checked for it.
  EXPECT_NE(script.find("DROP FOREIGN KEY"), std::string::npos) << script;
  EXPECT_EQ(k.Rows("SELECT CONCAT(CONSTRAINT_NAME, ':', REFERENCED_TABLE_NAME) FROM "
                   "information_schema.REFERENTIAL_CONSTRAINTS WHERE CONSTRAINT_SCHEMA = DATABASE() "
                   "AND TABLE_NAME LIKE 'KFK\\_%'"),
            (Texts{"KFK_FK_B:KFK_A"}))
      << script;
  EXPECT_EQ(k.Rows("SELECT CONCAT(INDEX_NAME, '(', GROUP_CONCAT(COLUMN_NAME ORDER BY SEQ_IN_INDEX), ')') FROM "
                   "information_schema.STATISTICS WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = 'KFK_B' "
                   "GROUP BY INDEX_NAME"),
            (Texts{"KFK_IX_B(A_ID,N)", "PRIMARY(ID)"}))
      << script;
  EXPECT_EQ(k.Rows("SELECT COUNT(*) FROM KFK_B"), (Texts{"2"}));
  k.Run(drop);
}

// Two foreign keys reference keys_a, one through the primary key and one through the unique key.
// PostgreSQL refuses to drop a key that a foreign key depends on, so both foreign keys must make
// way while the keys are replaced.
TEST(KeysOnPostgreSQL, KeysForeignKeysReferenceAreDroppedAfterThemAndPartialIndexesStayPartial) {
  XDS_REQUIRE_ODBC_SERVER(OdbcServer::PostgreSQL, cs);
  Keys k(dbPostgreSQL, cs);
  const Texts drop = {"drop table if exists keys_b, keys_a cascade"};
  k.Run(drop);
  k.Run({"create table keys_a (id integer not null, code varchar(10) not null, "
         "constraint keys_a_pkey primary key (id), constraint keys_a_code_key unique (code))",
         "create table keys_b (id integer not null, a_id integer, a_code varchar(10), "
         "constraint keys_fk_b foreign key (a_id) references keys_a (id), "
         "constraint keys_fk_b_code foreign key (a_code) references keys_a (code))",
         "create unique index keys_ix_part on keys_b (id) where (a_id > 0)",
         "insert into keys_a values (1, 'one'), (2, 'two')",
         "insert into keys_b values (10, 1, 'one'), (11, 1, null), (12, 2, 'two')"});
  // The keys of keys_a are missing here because their names differ between the sides.
  auto tables = [](test::Side& S) {
    TTblData* a = S.Table("keys_a");
    Int(S, a, "id", true);
    S.Column(a, "code", 14, 10)->Nullable = false;
    TTblData* b = S.Table("keys_b");
    Int(S, b, "id", true);
    Int(S, b, "a_id");
    S.Column(b, "a_code", 14, 10);
    ForeignKey(S, "keys_fk_b", "keys_b", "a_id", "keys_a", "id");
    ForeignKey(S, "keys_fk_b_code", "keys_b", "a_code", "keys_a", "code");
  };
  const std::string script = k.CompareAndRun(
      [&](test::Side& S) {
        tables(S);
        // Both keys get new names: the old ones go before their foreign keys come back.
        S.Constraint("keys_pk_a", ctPrimaryKey, "keys_a", {"id"});
        S.Constraint("keys_uq_a", ctUnique, "keys_a", {"code"});
        TIdxData* part = S.Index("keys_ix_part", "keys_b", {"id"});
        part->Unique = true;
        // Only the condition differs from the target's index, so a comparison by name, columns and
        // uniqueness alone would miss the change.
        part->WhereClause = "(a_id > 1)";
        // a_id 1 twice: unique only where a_code is set.
        TIdxData* fresh = S.Index("keys_ix_code", "keys_b", {"a_id"});
        fresh->Unique = true;
        // Rows 10 and 12 are indexed with a_id 1 and 2; row 11 repeats a_id 1 but has no a_code.
        // If the condition got lost, creating the index would fail on the duplicate.
        fresh->WhereClause = "(a_code IS NOT NULL)";
        TIdxData* expr = S.Index("keys_ix_lower", "keys_a", {});
        // Spelled the way PostgreSQL prints the expression back, as the indexdef check below
        // shows.
        expr->Body = "lower((code)::text)";
        expr->Descending = true;
      },
      [&](test::Side& S) {
        tables(S);
        S.Constraint("keys_a_pkey", ctPrimaryKey, "keys_a", {"id"});
        S.Constraint("keys_a_code_key", ctUnique, "keys_a", {"code"});
        TIdxData* part = S.Index("keys_ix_part", "keys_b", {"id"});
        part->Unique = true;
        part->WhereClause = "(a_id > 0)";
      });

  EXPECT_EQ(k.Rows("select conname from pg_constraint where conrelid in ('keys_a'::regclass, 'keys_b'::regclass)"),
            (Texts{"keys_fk_b", "keys_fk_b_code", "keys_pk_a", "keys_uq_a"}))
      << script;
  // ' USING ' is 7 characters long, so adding 7 to its position starts the text at the index
  // method, for example "btree (id) WHERE (a_id > 1)".
  EXPECT_EQ(k.Rows("select indexname || ': ' || substr(indexdef, strpos(indexdef, ' USING ') + 7) from pg_indexes "
                   "where tablename in ('keys_a', 'keys_b') and indexname like 'keys\\_ix\\_%'"),
            (Texts{"keys_ix_code: btree (a_id) WHERE (a_code IS NOT NULL)",
                   "keys_ix_lower: btree (lower((code)::text) DESC)", "keys_ix_part: btree (id) WHERE (a_id > 1)"}))
      << script;
  EXPECT_EQ(k.Rows("select count(*) from keys_b b join keys_a a on a.id = b.a_id"), (Texts{"3"}));
  k.Run(drop);
}

// Unlike the tests above, both sides are read from real databases made from a fixture, and the
// whole statement list is compared, so the order of drops and adds counts too.
TEST(KeysOnPostgreSQL, ForeignKeyRulesConvergeWithRestrictApartFromNoAction) {
  XDS_REQUIRE_ODBC_SERVER(OdbcServer::PostgreSQL, cs);
  const test::TDatabasePair dbs = test::MakeDatabases(dbPostgreSQL, cs, "xds_rules", "key/pg_rules.sql");
  test::ConvergeRun run;
  run.Kind = dbPostgreSQL;
  // The callbacks capture locals by reference, so the run must not outlive this test. Each read
  // opens a database object of its own.
  run.ReadMaster = [&](TObjs& O) {
    test::OdbcDatabase d(dbPostgreSQL, dbs.MasterCs);
    test::ReadPGTables(d, O);
  };
  run.ReadTarget = [&](TObjs& O) {
    test::OdbcDatabase d(dbPostgreSQL, dbs.TargetCs);
    test::ReadPGTables(d, O);
  };
  run.ConnectTarget = [&](TXDSConnection& C) {
    C.SetConnectionType(cnADO);
    C.SetDatabaseType(dbPostgreSQL);
    C.GetConnectionOptions()->ConnectionString = dbs.TargetCs;
  };
  const Texts statements = run.CompareAndRun();
  // A changed rule means dropping the foreign key and adding it again. fk_emp_d1 gets RESTRICT
  // spelled out, while fk_emp_d3 gets no rule clause, since NO ACTION is PostgreSQL's default.
  // fk_emp_d2 must not be touched.
  EXPECT_EQ(test::ConvergeRun::Joined(statements),
            "ALTER TABLE public.emp DROP CONSTRAINT fk_emp_d3\n"
            "ALTER TABLE public.emp DROP CONSTRAINT fk_emp_d1\n"
            "ALTER TABLE public.emp ADD CONSTRAINT fk_emp_d1 FOREIGN KEY (d1) REFERENCES public.dept (id) "
            "ON UPDATE RESTRICT ON DELETE RESTRICT\n"
            "ALTER TABLE public.emp ADD CONSTRAINT fk_emp_d3 FOREIGN KEY (d3) REFERENCES public.dept (id)\n");
  EXPECT_EQ(test::ConvergeRun::Joined(run.Leftovers()), "") << run.Script;
  test::OdbcDatabase t(dbPostgreSQL, dbs.TargetCs);
  // The first letter is the update rule and the second the delete rule: r is RESTRICT, a is NO
  // ACTION.
  EXPECT_EQ(t.Query("select conname || ' ' || confupdtype::text || confdeltype::text from pg_constraint where contype = 'f' "
                    "order by 1"),
            (test::Rows{{"fk_emp_d1 rr"}, {"fk_emp_d2 aa"}, {"fk_emp_d3 aa"}}));
  EXPECT_EQ(t.Query("select count(*) from emp"), (test::Rows{{"1"}}));
}

}  // namespace
}  // namespace xds
