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
#include "tests/schema_odbc/OdbcConverge.h"

namespace xds {
namespace {

using test::OdbcServer;
using Texts = std::vector<std::string>;
using Rows = std::vector<Texts>;

using test::WithDatabase;

std::string Joined(const Texts& T) { return test::ConvergeRun::Joined(T); }

// A database of the PostgreSQL server.
struct Database : test::OdbcDatabase {
  explicit Database(const std::string& Cs) : OdbcDatabase(dbPostgreSQL, Cs) {}
};

// A type as format_type writes it, in the codes of the model.
void ReadType(TFldData& F, const std::string& Type) {
  auto args = [&Type](std::int32_t& A, std::int32_t& B) {
    const size_t open = Type.find('(');
    if (open == std::string::npos) return;
    A = std::stoi(Type.substr(open + 1));
    const size_t comma = Type.find(',', open);
    if (comma != std::string::npos) B = std::stoi(Type.substr(comma + 1));
  };
  std::int32_t unused = 0;
  if (Type.rfind("integer", 0) == 0) F.DataType = 1;
  else if (Type.rfind("smallint", 0) == 0) F.DataType = 51;
  else if (Type.rfind("bigint", 0) == 0) F.DataType = 2;
  else if (Type.rfind("date", 0) == 0) F.DataType = 18;
  else if (Type.rfind("numeric", 0) == 0) F.DataType = 43, args(F.Precision, F.Scale);
  else if (Type.rfind("character varying", 0) == 0) F.DataType = 14, args(F.Length, unused);
  else ADD_FAILURE() << "type not read: " << Type;
}

// Domains, tables with their columns and sequences of the public schema.
void ReadCatalogue(Database& D, TObjs& O) {
  auto file = [&O](std::unique_ptr<TDbObj> Obj) { EXPECT_TRUE(O.AddObj(std::move(Obj))); };
  for (const Texts& r : D.Query(
           "select t.typname, format_type(t.typbasetype, t.typtypmod), case when t.typnotnull then 1 else 0 end, "
           "coalesce(t.typdefault, ''), coalesce(obj_description(t.oid, 'pg_type'), ''), "
           "coalesce((select c.conname from pg_constraint c where c.contypid = t.oid and c.contype = 'c'), ''), "
           "coalesce((select pg_get_constraintdef(c.oid) from pg_constraint c where c.contypid = t.oid "
           "and c.contype = 'c'), '') from pg_type t join pg_namespace n on n.oid = t.typnamespace "
           "where t.typtype = 'd' and n.nspname = 'public'")) {
    auto d = std::make_unique<TDmnData>(&O);
    d->SetObjName(r[0]);
    d->SetSchemaName("public");
    ReadType(*d->TypeField, r[1]);
    d->TypeField->Nullable = r[2] == "0";
    d->TypeField->DefaultValue = r[3];
    d->Description = r[4];
    d->TypeField->CheckName = r[5];
    if (r[6].rfind("CHECK", 0) == 0) d->TypeField->CheckText = r[6].substr(5);
    file(std::move(d));
  }
  for (const Texts& r : D.Query("select table_name from information_schema.tables where table_schema = 'public' "
                                "and table_type = 'BASE TABLE'")) {
    auto t = std::make_unique<TTblData>(&O);
    t->SetObjName(r[0]);
    t->SetSchemaName("public");
    TTblData* tbl = t.get();
    file(std::move(t));
    for (const Texts& c : D.Query("select column_name, coalesce(domain_name, ''), is_nullable, "
                                  "format_type(a.atttypid, a.atttypmod) from information_schema.columns "
                                  "join pg_attribute a on a.attrelid = ('public.' || table_name)::regclass "
                                  "and a.attname = column_name where table_schema = 'public' and table_name = '" +
                                  r[0] + "' order by ordinal_position")) {
      auto f = std::make_unique<TFldData>(&O);
      f->SetObjName(c[0]);
      f->Nullable = c[2] == "YES";
      if (!c[1].empty()) {
        f->DataType = dtDomainType;
        f->DomainName = c[1];
      } else {
        ReadType(*f, c[3]);
      }
      tbl->AddField(std::move(f));
    }
  }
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
    const test::DdlCase ddl = test::LoadDdlCase(Fixture);
    Database admin(Cs);
    for (const char* side : {"m", "t"}) {
      const std::string name = "xds_kinds_" + Tag + "_" + side;
      admin.Run("drop database if exists " + name, true);
      admin.Run("create database " + name);
    }
    MasterCs = WithDatabase(Cs, "xds_kinds_" + Tag + "_m");
    TargetCs = WithDatabase(Cs, "xds_kinds_" + Tag + "_t");
    Database m(MasterCs), t(TargetCs);
    for (const std::string& s : ddl.Master) m.Run(s);
    for (const std::string& s : ddl.Target) t.Run(s);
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
