// End to end on the private MariaDB and PostgreSQL servers through ODBC: two
// collections filled by extractors from code, compared into an update script
// of the server's kind, run by the executor on the server; the catalogue then
// matches the master. The master's creation script builds the same tables.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "core/connection/xdsDB_ADO.h"
#include "tests/e2e_fb/TwoSchemas.h"
#include "tests/fixtures/OdbcServers.h"
#include "tests/schema/CompareRig.h"
#include "tests/schema_odbc/OdbcConverge.h"

namespace xds {
namespace {

using test::Joined;

using test::OdbcServer;
using Texts = std::vector<std::string>;

// The table prefix appears in N, in the DDL and in the queries, and Tagged rewrites it in all of
// them. A new object name must start with it, or two tests running at once would meet on the same
// table.
struct Server {
  const char* Name;
  OdbcServer Which;
  TDatabaseType Kind;
  test::Names N;
  Texts TargetDDL;
  Texts Drop;
  const char* Columns;
  // The rows come back in no fixed order and are sorted by the caller, unlike those of Columns.
  // Indexes that back a key are left out, as Keys covers those.
  const char* Indexes;
  const char* Keys;
};

// The key checks are switched off for one session, which is enough because Run sends the whole
// list over one connection. An index that serves a foreign key can carry the constraint's name,
// hence the NOT IN. The underscore is escaped because a bare one matches any character in LIKE.
const Server& MariaDB() {
  static const Server s = {
      "MariaDB",
      OdbcServer::MySQL,
      dbMySQL,
      {false, "CMPE2E_"},
      {"CREATE TABLE CMPE2E_DEPT (ID INT NOT NULL, NAME VARCHAR(30), PRIMARY KEY (ID))",
       "CREATE TABLE CMPE2E_EMP (ID INT NOT NULL, NAME VARCHAR(20), OLDCOL INT, PRIMARY KEY (ID))",
       "CREATE INDEX CMPE2E_IX_EMP_NAME ON CMPE2E_EMP (NAME)", "CREATE TABLE CMPE2E_JUNK (ID INT)",
       "CREATE INDEX CMPE2E_IX_JUNK_ID ON CMPE2E_JUNK (ID)", "INSERT INTO CMPE2E_DEPT (ID, NAME) VALUES (1, 'kept')"},
      {"SET FOREIGN_KEY_CHECKS = 0", "DROP TABLE IF EXISTS CMPE2E_EMP, CMPE2E_DEPT, CMPE2E_PROJ, CMPE2E_JUNK",
       "SET FOREIGN_KEY_CHECKS = 1"},
      "SELECT CONCAT(TABLE_NAME, '.', COLUMN_NAME) FROM information_schema.COLUMNS "
      "WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME LIKE 'CMPE2E\\_%' ORDER BY TABLE_NAME, ORDINAL_POSITION",
      "SELECT CONCAT(IF(MAX(NON_UNIQUE) = 0, 'unique ', ''), INDEX_NAME, '(', "
      "GROUP_CONCAT(COLUMN_NAME ORDER BY SEQ_IN_INDEX SEPARATOR ','), ')') FROM information_schema.STATISTICS "
      "WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME LIKE 'CMPE2E\\_%' AND INDEX_NAME <> 'PRIMARY' "
      "AND INDEX_NAME NOT IN (SELECT CONSTRAINT_NAME FROM information_schema.TABLE_CONSTRAINTS "
      "WHERE TABLE_SCHEMA = DATABASE() AND CONSTRAINT_TYPE = 'FOREIGN KEY') GROUP BY TABLE_NAME, INDEX_NAME",
      "SELECT CONCAT(CONSTRAINT_NAME, ':', CONSTRAINT_TYPE, ':', TABLE_NAME) FROM "
      "information_schema.TABLE_CONSTRAINTS WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME LIKE 'CMPE2E\\_%' "
      "AND CONSTRAINT_TYPE IN ('PRIMARY KEY', 'FOREIGN KEY')",
  };
  return s;
}

// Names are in lower case because the server folds unquoted names that way and its catalogue holds
// them so. Unnesting indkey with its ordinal keeps the columns in index order: an index on (b, a)
// gives 'name(b,a)'.
const Server& PostgreSQL() {
  static const Server s = {
      "PostgreSQL",
      OdbcServer::PostgreSQL,
      dbPostgreSQL,
      {true, "CMPE2E_"},
      {"create table cmpe2e_dept (id integer not null, name varchar(30), constraint cmpe2e_pk_dept primary key (id))",
       "create table cmpe2e_emp (id integer not null, name varchar(20), oldcol integer, "
       "constraint cmpe2e_pk_emp primary key (id))",
       "create index cmpe2e_ix_emp_name on cmpe2e_emp (name)", "create table cmpe2e_junk (id integer)",
       "create index cmpe2e_ix_junk_id on cmpe2e_junk (id)", "insert into cmpe2e_dept (id, name) values (1, 'kept')"},
      {"drop table if exists cmpe2e_emp, cmpe2e_dept, cmpe2e_proj, cmpe2e_junk cascade"},
      "select table_name || '.' || column_name from information_schema.columns where table_schema = 'public' "
      "and table_name like 'cmpe2e\\_%' order by table_name, ordinal_position",
      "select case when ix.indisunique then 'unique ' else '' end || c.relname || '(' || "
      "string_agg(a.attname, ',' order by k.ord) || ')' from pg_index ix "
      "join pg_class c on c.oid = ix.indexrelid join pg_class t on t.oid = ix.indrelid "
      "join lateral unnest(ix.indkey) with ordinality as k(attnum, ord) on true "
      "join pg_attribute a on a.attrelid = t.oid and a.attnum = k.attnum "
      "where t.relname like 'cmpe2e\\_%' and not exists (select 1 from pg_constraint p where p.conindid = "
      "ix.indexrelid) group by c.relname, ix.indisunique",
      "select constraint_name || ':' || constraint_type || ':' || table_name from "
      "information_schema.table_constraints where table_schema = 'public' and table_name like 'cmpe2e\\_%' "
      "and constraint_type in ('PRIMARY KEY', 'FOREIGN KEY')",
  };
  return s;
}

// The server's texts with the table prefix of one test: tests of one
// program may run at the same time on the same server.
std::string Tagged(std::string Text, const std::string& Tag) {
  // With the tag U, CMPE2E_DEPT becomes CMPE2EU_DEPT and cmpe2e_dept becomes cmpe2eu_dept; the tag
  // follows the case of the prefix.
  for (const char* p : {"CMPE2E", "cmpe2e"}) {
    const std::string to = std::string(p) + (p[0] == 'c' ? rtl::LowerCase(Tag) : Tag);
    // The search resumes after the inserted text, which still contains the prefix: starting again
    // at the same place would find it forever. The 6 below is the length of either prefix.
    for (size_t at = Text.find(p); at != std::string::npos; at = Text.find(p, at + to.size()))
      Text.replace(at, 6, to);
  }
  return Text;
}

class OdbcEndToEnd : public ::testing::TestWithParam<const Server*> {
 protected:
  void SetUp() override {
    const Server& base = *GetParam();
    // The tag comes from the test's name: C with "Creation" in it, otherwise U. A further test
    // without that word would share the tables of the update test.
    const std::string tag = std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()).find(
                                "Creation") != std::string::npos
                                ? "C"
                                : "U";
    Srv = base;
    Srv.N.Prefix = Tagged(base.N.Prefix, tag);
    for (Texts* l : {&Srv.TargetDDL, &Srv.Drop})
      for (std::string& t : *l) t = Tagged(t, tag);
    Cols = Tagged(base.Columns, tag);
    Idxs = Tagged(base.Indexes, tag);
    Keys = Tagged(base.Keys, tag);
    const Server& s = Srv;
    CS = test::OdbcConnectionString(s.Which);
    // An empty text means the server is not configured: a failure in CI, a skip elsewhere. Both
    // return from here, but TearDown still runs, which is why it looks at CS first.
    if (CS.empty()) {
      if (test::InCI()) FAIL() << test::MissingServerText(s.Which);
      GTEST_SKIP() << test::MissingServerText(s.Which);
    }
    Opts.ConnectionString = CS;
    Opts.Password = test::ServerSetting(s.Which, "PASSWORD");
    // Removes what an interrupted run left; the CREATE TABLE statements would fail on it.
    Run(s.Drop);
  }
  Server Srv;
  std::string Cols, Idxs, Keys;
  void TearDown() override {
    if (!CS.empty()) Run(Srv.Drop);
  }

  void Connect(TXDSConnection& C) const { test::UseOdbc(C, GetParam()->Kind, Opts); }
  // ASSERT_TRUE leaves this method alone, so after a failed connection the calling test goes on
  // with the failure recorded.
  void Run(const Texts& Statements) const {
    TXDSConnection c;
    Connect(c);
    c.SetConnected(true);
    ASSERT_TRUE(c.GetConnected());
    std::unique_ptr<TXDSQuery> q(c.CreateQuery(nullptr));
    for (const std::string& s : Statements) {
      q->GetSQL()->SetText(s);
      q->ExecSQL();
    }
  }
  // Reads the first column, which is why the catalogue queries join their values into one text.
  // EXPECT is used because ASSERT needs a function returning void.
  Texts Rows(const std::string& Sql, bool Sorted) const {
    TXDSConnection c;
    Connect(c);
    c.SetConnected(true);
    EXPECT_TRUE(c.GetConnected());
    std::unique_ptr<TXDSQuery> q(c.CreateQuery(nullptr));
    q->GetSQL()->SetText(Sql);
    q->Open();
    Texts r;
    for (; !q->GetEof(); q->Next()) r.push_back(q->GetFields()->Fields(0)->AsBytes());
    q->Close();
    // Sorted here by bytes, so the order does not hang on the server's collation; the expected
    // lists have to be in the same order.
    if (Sorted) std::sort(r.begin(), r.end());
    return r;
  }
  void ExpectMasterCatalogue(const std::string& Context) const {
    const Server& s = Srv;
    EXPECT_EQ(Rows(Cols, false), test::MasterColumns(s.N)) << Context;
    EXPECT_EQ(Rows(Idxs, true), test::MasterIndexes(s.N)) << Context;
    EXPECT_EQ(Rows(Keys, true), test::MasterKeys(s.N, s.Kind == dbMySQL)) << Context;
  }

  std::string CS;
  TConnectionOptions Opts;
};

TEST_P(OdbcEndToEnd, TheUpdateScriptMakesTheTargetMatchTheMaster) {
  const Server& s = Srv;
  Run(s.TargetDDL);
  test::CompareRig rig(s.Kind);
  rig.mx.Fill = [&s](TObjs& O) { test::BuildMaster(O, s.N); };
  rig.tx.Fill = [&](TObjs& O) {
    O.ConnectionOptions.Assign(&Opts);
    test::BuildTarget(O, s.N);
  };
  rig.diff.ExtractAndCompareDatabases();
  rtl::TStringList lines;
  rig.exec.GetScript(&lines, false);
  const std::string script = lines.Text();
  // The password must not be written to the script. An empty one would be found at position 0 and
  // fail this check, so the server's setting has to hold one.
  EXPECT_EQ(script.find(Opts.Password), std::string::npos);
  TXDSConnection conn;
  Connect(conn);
  rig.exec.SetXDSConnection(&conn);
  EXPECT_TRUE(rig.exec.ExecuteScript()) << Joined(rig.errors) << script;
  EXPECT_TRUE(rig.errors.empty()) << Joined(rig.errors) << script;
  ExpectMasterCatalogue(script);
  const std::string dept = s.N.Obj("DEPT");
  // The row that TargetDDL inserted is still there, so the table was not simply dropped and made
  // anew.
  EXPECT_EQ(Rows("SELECT " + s.N.Col("NAME") + " FROM " + dept, false), (Texts{"kept"}));
}

TEST_P(OdbcEndToEnd, TheCreationScriptBuildsTheSameTables) {
  const Server& s = Srv;
  TObjs master;
  master.SetDatabaseType(s.Kind);
  master.ScriptOptions.Connect = false;
  test::BuildMaster(master, s.N);
  Texts statements;
  // A fatal failure in the helper would end the helper alone; this wrapper ends the test too,
  // before a partial list is run.
  ASSERT_NO_FATAL_FAILURE(test::CreationStatements(master, statements));
  Run(statements);
  ExpectMasterCatalogue(Joined(statements));
}

// The parameters are addresses of function statics, which live until the program ends. The names
// become part of the test names.
INSTANTIATE_TEST_SUITE_P(Servers, OdbcEndToEnd, ::testing::Values(&MariaDB(), &PostgreSQL()),
                         [](const ::testing::TestParamInfo<const Server*>& I) { return std::string(I.param->Name); });

}  // namespace
}  // namespace xds
