// Procedures, functions, triggers and views end to end on the private MariaDB
// and PostgreSQL servers: each case of tests/fixtures/ddl/routines builds a
// master and a target database of its own; the two collections, filled in
// code as a reader fills them, are compared and the update script runs on
// the target. The target's catalogue (routines with their bodies byte for
// byte, parameters, triggers, view texts, columns) then equals the master
// database's, its rows are kept, and comparing the master with the target as
// it now stands writes nothing.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/connection/xdsDB_ADO.h"
#include "tests/fixtures/DdlFixture.h"
#include "tests/fixtures/OdbcServers.h"
#include "tests/schema/Catalogue.h"
#include "tests/schema/CompareRig.h"
#include "tests/schema/RoutineSchemas.h"
#include "tests/schema_odbc/OdbcConverge.h"

namespace xds {
namespace {

using test::OdbcServer;
using Texts = std::vector<std::string>;

struct Case {
  const char* Name;
  OdbcServer Which;
  TDatabaseType Kind;
  const char* Fixture;
  void (*Build)(TObjs&, bool Master);
  Texts Catalogue;   // one text per row
  const char* Kept;  // the target's rows that the run keeps
};

const Case& MariaDB() {
  static const Case c = {
      "MariaDB",
      OdbcServer::MySQL,
      dbMySQL,
      "routines/mysql_changed_column.sql",
      test::BuildMySQLChangedColumn,
      {"SELECT CONCAT(ROUTINE_TYPE, ' ', ROUTINE_NAME, '|', IFNULL(DTD_IDENTIFIER, ''), '|', IS_DETERMINISTIC, '|', "
       "SQL_DATA_ACCESS, '|', SECURITY_TYPE, '|', ROUTINE_DEFINITION) FROM information_schema.ROUTINES "
       "WHERE ROUTINE_SCHEMA = DATABASE() ORDER BY ROUTINE_NAME",
       "SELECT CONCAT(SPECIFIC_NAME, '.', ORDINAL_POSITION, ' ', IFNULL(PARAMETER_MODE, ''), ' ', "
       "IFNULL(PARAMETER_NAME, ''), ' ', DTD_IDENTIFIER) FROM information_schema.PARAMETERS "
       "WHERE SPECIFIC_SCHEMA = DATABASE() ORDER BY SPECIFIC_NAME, ORDINAL_POSITION",
       "SELECT CONCAT(TRIGGER_NAME, '|', EVENT_MANIPULATION, '|', EVENT_OBJECT_TABLE, '|', ACTION_TIMING, '|', "
       "ACTION_ORDER, '|', ACTION_STATEMENT) FROM information_schema.TRIGGERS WHERE TRIGGER_SCHEMA = DATABASE() "
       "ORDER BY TRIGGER_NAME",
       "SELECT CONCAT(TABLE_NAME, '|', SECURITY_TYPE, '|', REPLACE(VIEW_DEFINITION, CONCAT('`', DATABASE(), '`.'), "
       "'')) FROM information_schema.VIEWS WHERE TABLE_SCHEMA = DATABASE() ORDER BY TABLE_NAME",
       "SELECT CONCAT(TABLE_NAME, '.', COLUMN_NAME, ' ', COLUMN_TYPE, ' ', IS_NULLABLE) FROM "
       "information_schema.COLUMNS WHERE TABLE_SCHEMA = DATABASE() ORDER BY TABLE_NAME, ORDINAL_POSITION"},
      "SELECT CONCAT(id, ' ', qty, ' ', name) FROM items",
  };
  return c;
}

const Case& PostgreSQL() {
  static const Case c = {
      "PostgreSQL",
      OdbcServer::PostgreSQL,
      dbPostgreSQL,
      "routines/pg_changed_column.sql",
      test::BuildPGChangedColumn,
      {"SELECT p.proname || '(' || pg_get_function_identity_arguments(p.oid) || ')|' || p.prorettype::regtype || "
       "'|' || l.lanname || '|' || p.provolatile::text || '|' || p.proisstrict::text || '|' || p.prosrc FROM pg_proc p "
       "JOIN pg_namespace n ON n.oid = p.pronamespace JOIN pg_language l ON l.oid = p.prolang "
       "WHERE n.nspname = 'public' ORDER BY 1",
       "SELECT pg_get_triggerdef(t.oid) FROM pg_trigger t JOIN pg_class c ON c.oid = t.tgrelid "
       "JOIN pg_namespace n ON n.oid = c.relnamespace WHERE NOT t.tgisinternal AND n.nspname = 'public' ORDER BY 1",
       "SELECT c.relname || '|' || pg_get_viewdef(c.oid) FROM pg_class c JOIN pg_namespace n ON n.oid = "
       "c.relnamespace WHERE c.relkind = 'v' AND n.nspname = 'public' ORDER BY 1",
       "SELECT DISTINCT v.relname || ' uses ' || t.relname FROM pg_depend d JOIN pg_rewrite r ON r.oid = d.objid "
       "JOIN pg_class v ON v.oid = r.ev_class JOIN pg_class t ON t.oid = d.refobjid "
       "WHERE d.classid = 'pg_rewrite'::regclass AND d.refclassid = 'pg_class'::regclass AND v.oid <> t.oid "
       "AND v.relnamespace = 'public'::regnamespace ORDER BY 1",
       "SELECT table_name || '.' || column_name || ' ' || data_type || ' ' || is_nullable FROM "
       "information_schema.columns WHERE table_schema = 'public' ORDER BY table_name, ordinal_position"},
      "SELECT id || ' ' || qty || ' ' || name FROM items",
  };
  return c;
}

// PostgreSQL domains under a view and a function: the routine catalogue and
// the domains with their defaults, NOT NULL and checks.
const Case& PostgreSQLDomain() {
  static const Case c = [] {
    Case r = PostgreSQL();
    r.Name = "PostgreSQLDomain";
    r.Fixture = "routines/pg_changed_domain.sql";
    r.Build = test::BuildPGChangedDomain;
    r.Catalogue.push_back(
        "SELECT t.typname || '|' || format_type(t.typbasetype, t.typtypmod) || '|' || t.typnotnull::text || '|' || "
        "coalesce(t.typdefault, '') || '|' || coalesce((SELECT string_agg(c.conname || ' ' || "
        "pg_get_constraintdef(c.oid), ', ') FROM pg_constraint c WHERE c.contypid = t.oid), '') FROM pg_type t "
        "JOIN pg_namespace n ON n.oid = t.typnamespace WHERE t.typtype = 'd' AND n.nspname = 'public' ORDER BY 1");
    return r;
  }();
  return c;
}

using test::Joined;

class OdbcRoutines : public ::testing::TestWithParam<const Case*> {
 protected:
  void SetUp() override {
    const Case& c = *GetParam();
    Base = test::OdbcConnectionString(c.Which);
    if (Base.empty()) {
      if (test::InCI()) FAIL() << test::MissingServerText(c.Which);
      GTEST_SKIP() << test::MissingServerText(c.Which);
    }
    // Databases of this test alone: the tests of a program run at the same
    // time on one server.
    const std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    const std::string tag = "xds_rt" + std::to_string(std::hash<std::string>()(test) % 100000);
    MasterDb = tag + "_m";
    TargetDb = tag + "_t";
    const std::string db = "DATABASE=" + test::ServerSetting(c.Which, "DATABASE");
    MasterCS = test::ReplaceAll(Base, db, "DATABASE=" + MasterDb);
    TargetCS = test::ReplaceAll(Base, db, "DATABASE=" + TargetDb);
    Password = test::ServerSetting(c.Which, "PASSWORD");
    DropDatabases();
    Run(Base, {"CREATE DATABASE " + MasterDb, "CREATE DATABASE " + TargetDb});
  }
  void TearDown() override {
    if (!Base.empty()) DropDatabases();
  }
  void DropDatabases() const {
    Run(Base, {"DROP DATABASE IF EXISTS " + MasterDb, "DROP DATABASE IF EXISTS " + TargetDb});
  }

  void Connect(TXDSConnection& C, const std::string& CS) const {
    TConnectionOptions o;
    o.ConnectionString = CS;
    o.Password = Password;
    test::UseOdbc(C, GetParam()->Kind, o);
  }
  void Run(const std::string& CS, const Texts& Statements) const {
    TXDSConnection c;
    Connect(c, CS);
    c.SetConnected(true);
    ASSERT_TRUE(c.GetConnected());
    test::RunStatements(c, Statements);
  }
  Texts Rows(const std::string& CS, const std::string& Sql) const {
    TXDSConnection c;
    Connect(c, CS);
    c.SetConnected(true);
    EXPECT_TRUE(c.GetConnected());
    return test::QueryRows(c, Sql);
  }

  std::unique_ptr<test::CompareRig> Compare(bool TargetAsMaster) {
    const Case& c = *GetParam();
    auto rig = std::make_unique<test::CompareRig>(c.Kind);
    rig->diff.SetCompareObjects(Set);
    rig->mx.Fill = [&c](TObjs& O) { c.Build(O, true); };
    rig->tx.Fill = [this, &c, TargetAsMaster](TObjs& O) {
      O.ConnectionOptions.ConnectionString = TargetCS;
      O.ConnectionOptions.Password = Password;
      c.Build(O, TargetAsMaster);
    };
    rig->diff.ExtractAndCompareDatabases();
    return rig;
  }

  // The case's fixture: compare, run the script on the target, the
  // catalogue, the rows kept, and a second comparison that writes nothing.
  void Converge() {
    const Case& c = *GetParam();
    const test::DdlCase f = test::LoadDdlFixture(c.Fixture);
    Run(MasterCS, f.Master);
    Run(TargetCS, f.Target);
    auto rig = Compare(false);
    rtl::TStringList lines;
    rig->exec.GetScript(&lines, false);
    const std::string script = lines.Text();
    TXDSConnection conn;
    Connect(conn, TargetCS);
    rig->exec.SetXDSConnection(&conn);
    EXPECT_TRUE(rig->exec.ExecuteScript()) << Joined(rig->errors) << script;
    EXPECT_TRUE(rig->errors.empty()) << Joined(rig->errors) << script;
    for (const std::string& q : c.Catalogue) EXPECT_EQ(Rows(TargetCS, q), Rows(MasterCS, q)) << q << "\n" << script;
    EXPECT_EQ(Rows(TargetCS, c.Kept), (Texts{"1 12 kept"}));

    auto again = Compare(true);
    for (int i = 0; i < again->exec.GetStatementsCount(); ++i) {
      const TStatement* s = again->exec.GetStatements(i);
      EXPECT_EQ(s->Typ, stComment) << "second comparison wrote: " << s->Text.Text();
    }
  }

  std::string Base, MasterDb, TargetDb, MasterCS, TargetCS, Password;
  TCmpObjSetType Set = AllCmpObjTypes;
};

TEST_P(OdbcRoutines, AChangedColumnUnderViewsRoutinesAndATriggerConverges) { Converge(); }

TEST_P(OdbcRoutines, TheCreationScriptBuildsTheSameRoutinesTriggersAndViews) {
  // A view over a view, routines calling one written after them.
  const Case& c = *GetParam();
  Run(MasterCS, test::LoadDdlFixture(c.Fixture).Master);
  TObjs master;
  master.SetDatabaseType(c.Kind);
  master.ScriptOptions.Connect = false;
  c.Build(master, true);
  rtl::TStringList lines;
  master.GetMetaData(&lines);
  Run(TargetCS, test::SplitDdlScript(lines.Text()));
  for (const std::string& q : c.Catalogue) EXPECT_EQ(Rows(TargetCS, q), Rows(MasterCS, q)) << q << "\n" << lines.Text();
}

INSTANTIATE_TEST_SUITE_P(Servers, OdbcRoutines, ::testing::Values(&MariaDB(), &PostgreSQL()),
                         [](const ::testing::TestParamInfo<const Case*>& I) { return std::string(I.param->Name); });

// A changed domain is altered in place, what uses it left alone; a dropped
// domain takes the view that casts to it with it, which comes back as the
// master has it, and the function whose body casts to it is emptied first.
class OdbcDomains : public OdbcRoutines {};

TEST_P(OdbcDomains, ADomainUnderAViewAndAFunctionConverges) { Converge(); }

// Only domains compared: the view and the function come back as the master
// has them (their own texts use the dropped domain).
TEST_P(OdbcDomains, ADomainUnderAViewAndAFunctionConvergesOutsideTheCompareSet) {
  Set = TCmpObjSetType{coDomain};
  Converge();
}

INSTANTIATE_TEST_SUITE_P(Servers, OdbcDomains, ::testing::Values(&PostgreSQLDomain()),
                         [](const ::testing::TestParamInfo<const Case*>& I) { return std::string(I.param->Name); });

}  // namespace
}  // namespace xds
