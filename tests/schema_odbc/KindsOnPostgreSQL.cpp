// Domains and sequences on the private PostgreSQL server: a master and a
// target database are made from a DDL fixture, both catalogues are read into
// collections as a reader fills them, the update script runs whole on the
// target (which holds rows), the target's catalogue then matches the master's
// and a second comparison has nothing left to do.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/fixtures/DdlFixture.h"
#include "tests/fixtures/OdbcServers.h"
#include "tests/schema/ConvergeRig.h"
#include "tests/schema_odbc/OdbcCatalogue.h"

namespace xds {
namespace {

using test::OdbcServer;
using Texts = std::vector<std::string>;
using Rows = std::vector<Texts>;

using test::Joined;

// A database of the PostgreSQL server.
struct Database : test::OdbcDatabase {
  explicit Database(const std::string& Cs) : OdbcDatabase(dbPostgreSQL, Cs) {}
};

// Domains, tables with their columns and sequences of the public schema.
void ReadCatalogue(Database& D, TObjs& O) {
  auto file = [&O](std::unique_ptr<TDbObj> Obj) { EXPECT_TRUE(O.AddObj(std::move(Obj))); };
  test::ReadPGTables(D, O);
  for (const Texts& r :
       D.Query("select s.sequencename, s.increment_by, s.min_value, s.max_value, s.start_value, s.cache_size, "
               "case when s.cycle then 1 else 0 end, coalesce(obj_description(c.oid, 'pg_class'), '') "
               "from pg_sequences s join pg_class c on c.relname = s.sequencename "
               "join pg_namespace n on n.oid = c.relnamespace and n.nspname = s.schemaname "
               "where s.schemaname = 'public'")) {
    auto g = std::make_unique<TGnrData>(&O);
    g->SetObjName(r[0]);
    g->SetSchemaName("public");
    g->IncrementBy = r[1];
    g->MinValue = r[2];
    g->SetMaxValue(r[3]);
    g->StartWith = r[4];
    g->SetCacheValue(r[5]);
    g->Cycle = r[6] == "1";
    g->Description = r[7];
    file(std::move(g));
  }
}

// What the master and the target must agree on once the script has run.
Texts Signature(Database& D) {
  return D.Signature(
      {"select 'domain', t.typname, format_type(t.typbasetype, t.typtypmod), t.typnotnull::text, "
       "coalesce(t.typdefault, ''), coalesce(obj_description(t.oid, 'pg_type'), ''), "
       "coalesce((select string_agg(c.conname || ' ' || pg_get_constraintdef(c.oid), ', ') from pg_constraint c "
       "where c.contypid = t.oid), '') from pg_type t join pg_namespace n on n.oid = t.typnamespace "
       "where t.typtype = 'd' and n.nspname = 'public' order by 2",
       "select 'sequence', sequencename, increment_by::text, min_value::text, max_value::text, cache_size::text, "
       "cycle::text from pg_sequences where schemaname = 'public' order by 2"});
}

class KindsOnPostgreSQL : public ::testing::Test {
 protected:
  // Makes the master and target databases of the fixture (names of their own,
  // for the server is shared by several test programs).
  bool Make(const std::string& Fixture, const std::string& Cs, const std::string& Tag) {
    const test::TDatabasePair dbs = test::MakeDatabases(dbPostgreSQL, Cs, "xds_kinds_" + Tag, Fixture);
    MasterCs = dbs.MasterCs;
    TargetCs = dbs.TargetCs;
    Run.Kind = dbPostgreSQL;
    Run.ReadMaster = [this](TObjs& O) {
      Database d(MasterCs);
      ReadCatalogue(d, O);
    };
    Run.ReadTarget = [this](TObjs& O) {
      Database d(TargetCs);
      ReadCatalogue(d, O);
    };
    Run.ConnectTarget = [this](TXDSConnection& C) {
      C.SetConnectionType(cnADO);
      C.SetDatabaseType(dbPostgreSQL);
      C.GetConnectionOptions()->ConnectionString = TargetCs;
    };
    return !HasFailure();
  }

  Texts CompareAndRun() { return Run.CompareAndRun(); }

  void ExpectConverged() {
    Database m(MasterCs), t(TargetCs);
    EXPECT_EQ(Joined(Signature(t)), Joined(Signature(m))) << Run.Script;
    EXPECT_EQ(Joined(Run.Leftovers()), "") << Run.Script;
  }

  std::string MasterCs, TargetCs;
  test::ConvergeRun Run;
};

TEST_F(KindsOnPostgreSQL, DomainsOfATableHoldingRows) {
  XDS_REQUIRE_ODBC_SERVER(OdbcServer::PostgreSQL, cs);
  ASSERT_TRUE(Make("domain/pg_domains.sql", cs, "dmn"));
  EXPECT_EQ(CompareAndRun(),
            (Texts{"CREATE DOMAIN public.d_new numeric(12,2) default 1.5",
                   "COMMENT ON DOMAIN public.d_desc IS 'described in the master'",
                   "ALTER DOMAIN public.d_qty SET DEFAULT 1", "ALTER DOMAIN public.d_qty SET NOT NULL",
                   "ALTER DOMAIN public.d_qty DROP CONSTRAINT d_qty_check",
                   "ALTER DOMAIN public.d_qty ADD CONSTRAINT d_qty_positive CHECK ((VALUE > 0))",
                   "DROP DOMAIN public.d_old"}));
  ExpectConverged();
  Database t(TargetCs);
  EXPECT_EQ(t.Query("select id || ':' || qty || ':' || code from t order by id"), (Rows{{"1:5:abc"}, {"2:7:xyz"}}));
}

TEST_F(KindsOnPostgreSQL, SequencesKeepTheirValuesAndTakeTheMastersOptions) {
  XDS_REQUIRE_ODBC_SERVER(OdbcServer::PostgreSQL, cs);
  ASSERT_TRUE(Make("generator/pg_sequences.sql", cs, "seq"));
  EXPECT_EQ(CompareAndRun(),
            (Texts{"CREATE SEQUENCE public.s_new INCREMENT BY 1 MINVALUE 1 MAXVALUE 9223372036854775807 START WITH "
                   "100 CACHE 1",
                   "ALTER SEQUENCE public.s_keep INCREMENT BY 5", "ALTER SEQUENCE public.s_keep MAXVALUE 1000",
                   "ALTER SEQUENCE public.s_keep CYCLE", "ALTER SEQUENCE public.s_keep CACHE 10",
                   "COMMENT ON SEQUENCE public.s_keep IS 'order numbers'", "DROP SEQUENCE public.s_old"}));
  ExpectConverged();
  Database t(TargetCs);
  EXPECT_EQ(t.Query("select last_value from s_keep"), (Rows{{"42"}}));
}

}  // namespace
}  // namespace xds
