// Schemas, operators, operator classes and grants on the private PostgreSQL
// server, and grants, roles and role memberships on the private MariaDB
// server: a master and a target database are made from a DDL fixture, both
// catalogues are read into collections as a reader fills them, the update
// script runs whole on the target, the target's catalogue then matches the
// master's and a second comparison has nothing left to do. Roles and
// accounts belong to the whole server: the tests make them, and the master's
// roles differ from the target's by what the test adds to its reading.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/fixtures/DdlFixture.h"
#include "tests/fixtures/OdbcServers.h"
#include "tests/schema/ConvergeRig.h"
#include "tests/schema_odbc/OdbcCatalogue.h"
#include "tests/schema_odbc/OdbcConverge.h"

namespace xds {
namespace {

using test::OdbcServer;
using Texts = std::vector<std::string>;
using Rows = std::vector<Texts>;

using test::Joined;

// The statements a comparison wrote beyond its header, without their
// closing line break (schemas and their descriptions have no object kind).
Texts ScriptStatements(const test::CompareRig& Rig) {
  // Works on the statement list and not on the script text, so statements can be told apart by
  // kind. Without dropping the header kinds, a comparison with nothing to do would still return
  // its connection and character set lines, and Leftovers could not be compared with an empty
  // text.
  Texts r;
  for (int i = 0; i < Rig.exec.GetStatementsCount(); ++i) {
    const TStatement* st = Rig.exec.GetStatements(i);
    switch (st->Typ) {
      case stComment:
      case stConnect:
      case stReconnect:
      case stSet:
      case stSetNames:
      case stCharSet:
      case stSqlDialect: continue;
      default: break;
    }
    // Trailing breaks are cut so that the expected texts can be written without them; breaks
    // inside a statement, as in CREATE OPERATOR, remain.
    std::string t = st->Text.Text();
    while (!t.empty() && (t.back() == '\n' || t.back() == '\r')) t.pop_back();
    r.push_back(t);
  }
  return r;
}

// Compares and runs the script on the target (a failed statement fails the
// test); the statements it wrote.
Texts CompareAndRun(test::ConvergeRun& Run) {
  // The comparison fills the rig with statements, the script text is saved, and the same rig then
  // executes them over a connection of its own. The returned statements are those of this one
  // comparison; the catalogues are not read again here.
  test::CompareRig rig(Run.Kind);
  Run.Compare(rig);
  rtl::TStringList lines;
  rig.exec.GetScript(&lines, false);
  // Saved before the run, so the failure messages here and in later checks can show the complete
  // script.
  Run.Script = lines.Text();
  TXDSConnection conn;
  Run.ConnectTarget(conn);
  rig.exec.SetXDSConnection(&conn);
  EXPECT_TRUE(rig.exec.ExecuteScript()) << Joined(rig.errors) << Run.Script;
  EXPECT_TRUE(rig.errors.empty()) << Joined(rig.errors) << Run.Script;
  // The connection is declared after the rig and so is destroyed first. Clearing the pointer keeps
  // the rig from holding a connection that no longer exists.
  rig.exec.SetXDSConnection(nullptr);
  return ScriptStatements(rig);
}

// The statements of a comparison made again.
Texts Leftovers(const test::ConvergeRun& Run) {
  // A new rig reads both sides again and nothing is executed. After a successful run the result
  // should be empty.
  test::CompareRig rig(Run.Kind);
  Run.Compare(rig);
  return ScriptStatements(rig);
}

using Database = test::OdbcDatabase;
using test::QuietAboutMySQL;
using test::WithDatabase;

// MariaDB writes "Select" where PostgreSQL writes "SELECT", hence the upper case. An unknown word
// gives an empty set, which the MariaDB reader uses to pass over the word Grant.
TGrantPrivileges PrivilegeOf(const std::string& Word) {
  const std::string w = rtl::UpperCase(Word);
  if (w == "SELECT") return TGrantPrivileges{gpSelect};
  if (w == "INSERT") return TGrantPrivileges{gpInsert};
  if (w == "UPDATE") return TGrantPrivileges{gpUpdate};
  if (w == "DELETE") return TGrantPrivileges{gpDelete};
  if (w == "REFERENCES") return TGrantPrivileges{gpReferences};
  return {};
}

// One grant row as a reader makes it; the collection merges the rows.
void AddGrant(TObjs& O, const std::string& Grantee, const std::string& Object, std::uint8_t ObjectKind,
              const TGrantPrivileges& Privileges, bool Grantable, const std::string& Column = std::string()) {
  // The catalogues give one row per privilege, or per privilege and column. Rows go in singly, and
  // the merge is what lets a script say INSERT, SELECT or UPDATE (a, b) in one statement. The
  // grant is handed over and must not be used afterwards.
  auto g = std::make_unique<TGntData>(&O);
  g->Grantee = Grantee;
  g->GranteeKind = dboUser;
  g->GrantObject = Object;
  g->ObjectKind = ObjectKind;
  g->Privileges = Privileges;
  g->GrantOption = Grantable ? 1 : 0;
  // An empty column name stands for a grant on the whole table, so no column is listed.
  if (!Column.empty()) g->Columns.Add(Column);
  O.MergeGrant(std::move(g));
}

// Tables of a schema with their columns (the types the tests use).
void ReadTables(Database& D, TObjs& O, const std::string& Schema, bool SchemaQualified) {
  for (const Texts& r : D.Query("select table_name from information_schema.tables where table_schema = '" + Schema +
                                "' and table_type = 'BASE TABLE' order by 1")) {
    auto t = std::make_unique<TTblData>(&O);
    t->SetObjName(r[0]);
    // The schema is set for PostgreSQL only, which is why its expected scripts say public.t_new
    // and the MariaDB one just `t_new`.
    if (SchemaQualified) t->SetSchemaName(Schema);
    // The pointer is taken before the object is handed to the collection, because t is empty after
    // that and the columns are still to be added.
    TTblData* tbl = t.get();
    EXPECT_TRUE(O.AddObj(std::move(t)));
    for (const Texts& c : D.Query("select column_name, is_nullable from information_schema.columns where "
                                  "table_schema = '" + Schema + "' and table_name = '" + r[0] +
                                  "' order by ordinal_position")) {
      auto f = std::make_unique<TFldData>(&O);
      f->SetObjName(c[0]);
      // The type is not read from the catalogue: each column is taken as an integer. A fixture
      // column of another type would need its type queried here.
      f->DataType = 1;  // integer
      // The width makes the MariaDB script write INTEGER(11), as the test expects for t_new.
      if (O.GetDatabaseType() == dbMySQL) f->Precision = 11;
      f->Nullable = c[1] == "YES";
      tbl->AddField(std::move(f));
    }
  }
}

// --- PostgreSQL --------------------------------------------------------------

// Schemas, operators and operator classes (linked to their operators, as a
// reader links them), tables, and the table and column grants of the public
// schema.
void ReadPostgreSQL(Database& D, TObjs& O) {
  // Names starting with pg_ and information_schema belong to the server itself and would otherwise
  // be compared as schemas of the test. The backslash makes the underscore literal.
  for (const Texts& r : D.Query("select nspname, coalesce(obj_description(oid, 'pg_namespace'), '') from "
                                "pg_namespace where nspname not like 'pg\\_%' and nspname <> 'information_schema'")) {
    auto s = std::make_unique<TSchData>(&O);
    s->SetObjName(r[0]);
    s->Description = r[1];
    EXPECT_TRUE(O.AddObj(std::move(s)));
  }
  // A function reference that is not set is printed as a dash, which must not be taken for a
  // function's name.
  auto none = [](const std::string& S) { return S == "-" || S == "0" ? std::string() : S; };
  // The left joins keep an operator that lacks one operand type; the missing type becomes an empty
  // text. A commutator or negator that isn't set comes back empty in the same way.
  for (const Texts& r : D.Query(
           "select o.oprname, o.oprcode::regproc::text, coalesce(l.typname, ''), coalesce(t.typname, ''), "
           "coalesce((select c.oprname from pg_operator c where c.oid = o.oprcom), ''), "
           "coalesce((select c.oprname from pg_operator c where c.oid = o.oprnegate), ''), o.oprrest::regproc::text, "
           "o.oprjoin::regproc::text, o.oprcanhash::text, o.oprcanmerge::text from pg_operator o "
           "join pg_namespace n on n.oid = o.oprnamespace left join pg_type l on l.oid = o.oprleft "
           "left join pg_type t on t.oid = o.oprright where n.nspname = 'public'")) {
    auto o = std::make_unique<TOprData>(&O);
    o->SetSchemaName("public");
    o->SetObjName(r[0]);
    o->ProcedureName = r[1];
    o->LeftArg = r[2];
    o->RightArg = r[3];
    o->Commutator = r[4];
    o->Negator = r[5];
    o->RestrictProc = none(r[6]);
    o->JoinProc = none(r[7]);
    // A boolean cast to text in PostgreSQL reads "true" or "false", so this is the word to compare
    // with.
    o->Hashes = r[8] == "true";
    o->Merges = r[9] == "true";
    EXPECT_TRUE(O.AddObj(std::move(o)));
  }
  // The operators and functions of a class hang on its family, so the family's number is fetched
  // too and put into the two inner queries. The storage type is empty when the class names none.
  for (const Texts& r : D.Query("select c.opcname, c.opcdefault::text, a.amname, t.typname, "
                                "coalesce(k.typname, ''), c.opcfamily::text from pg_opclass c "
                                "join pg_am a on a.oid = c.opcmethod join pg_type t on t.oid = c.opcintype "
                                "left join pg_type k on k.oid = c.opckeytype "
                                "join pg_namespace n on n.oid = c.opcnamespace where n.nspname = 'public'")) {
    auto c = std::make_unique<TOpcData>(&O);
    c->SetSchemaName("public");
    c->SetObjName(r[0]);
    c->IsDefault = r[1] == "true";
    c->IndexMethod = r[2];
    c->DataTypeName = r[3];
    c->StorageTypeName = r[4];
    TOpcData* cls = c.get();
    for (const Texts& e : D.Query("select p.amopstrategy, o.oprname, l.typname, t.typname from pg_amop p "
                                  "join pg_operator o on o.oid = p.amopopr join pg_type l on l.oid = p.amoplefttype "
                                  "join pg_type t on t.oid = p.amoprighttype where p.amopfamily = " + r[5] +
                                  " order by 1")) {
      // Operand types equal to the class's own type are left blank. For a class on int4, an
      // operator on int4 and int4 gets no types, and the expected script writes just OPERATOR 1
      // ===.
      const bool own = e[2] == r[3] && e[3] == r[3];
      cls->AddOperator(std::stoi(e[0]), e[1], own ? "" : e[2], own ? "" : e[3]);
    }
    for (const Texts& f : D.Query("select p.amprocnum, p.amproc::regproc::text, pr.oid from pg_amproc p "
                                  "join pg_proc pr on pr.oid = p.amproc where p.amprocfamily = " + r[5] +
                                  " order by 1")) {
      TOpcFncData* fn = cls->AddFunction(std::stoi(f[0]), f[1]);
      // Argument types are fetched in declared order, so that the function can be written with
      // them, as in hashint4(int4).
      for (const Texts& a : D.Query("select t.typname from pg_proc p, unnest(p.proargtypes) with ordinality "
                                    "as a(oid, n) join pg_type t on t.oid = a.oid where p.oid = " + f[2] +
                                    " order by a.n"))
        fn->ArgTypes.Add(a[0]);
    }
    // Ownership passes to the collection here; the loops below go on through cls, taken earlier.
    EXPECT_TRUE(O.AddObj(std::move(c)));
    // This needs the operators in the collection already, so they are read before the classes. The
    // match is by name alone: a class is linked to each operator of that name, whatever its
    // operand types.
    for (int i = 0; i < cls->Operators.Count(); ++i)
      for (int k = 0; k < O.Opr.Count(); ++k)
        if (static_cast<TOprData*>(O.Opr.Objects(k))->GetObjName() == cls->Operators[i]->OperatorName)
          O.RegisterDependency(cls, static_cast<TDbObj*>(O.Opr.Objects(k)), "", 0, 0);
  }
  ReadTables(D, O, "public", true);
  // The first half lists table grants, the second column grants, and both give the same five
  // columns, the last empty for a whole table. Tables without an access list yield no rows. The
  // owner's own entries are left out of the first half, and the join to pg_roles drops grants to
  // PUBLIC, which has no role.
  const char* const acl = "select c.relname, r.rolname, x.privilege_type, x.is_grantable::text, '' from pg_class c "
                          "join pg_namespace n on n.oid = c.relnamespace cross join aclexplode(c.relacl) x "
                          "join pg_roles r on r.oid = x.grantee where n.nspname = 'public' and c.relkind = 'r' "
                          "and x.grantee <> c.relowner union all "
                          "select c.relname, r.rolname, x.privilege_type, x.is_grantable::text, a.attname "
                          "from pg_attribute a join pg_class c on c.oid = a.attrelid "
                          "join pg_namespace n on n.oid = c.relnamespace cross join aclexplode(a.attacl) x "
                          "join pg_roles r on r.oid = x.grantee where n.nspname = 'public' "
                          "order by 2, 1, 5, 4";
  for (const Texts& r : D.Query(acl)) AddGrant(O, r[1], r[0], dboTable, PrivilegeOf(r[2]), r[3] == "true", r[4]);
  // Called once, after the last row has been merged.
  O.RekeyGrants();
}

// These queries look at the catalogue directly, apart from the collections, so a mistake in the
// reader can't hide a difference. They return names and not object numbers, which differ between
// two databases, and each is ordered so that the rows can be compared as text.
const std::vector<std::string> PostgreSQLSignature = {
    "select 'schema', nspname, coalesce(obj_description(oid, 'pg_namespace'), '') from pg_namespace "
    "where nspname not like 'pg\\_%' order by 2",
    "select 'operator', o.oprname, o.oprcode::regproc::text, o.oprleft::regtype::text, o.oprright::regtype::text, "
    "o.oprcom::regoperator::text, o.oprrest::regproc::text from pg_operator o "
    "join pg_namespace n on n.oid = o.oprnamespace where n.nspname = 'public' order by 2, 4",
    "select 'class', c.opcname, a.amname, c.opcintype::regtype::text, p.amopstrategy, p.amopopr::regoperator::text "
    "from pg_opclass c join pg_am a on a.oid = c.opcmethod join pg_namespace n on n.oid = c.opcnamespace "
    "join pg_amop p on p.amopfamily = c.opcfamily where n.nspname = 'public' order by 2, 5",
    "select 'grant', table_name, grantee, privilege_type, is_grantable from information_schema.table_privileges "
    "where table_schema = 'public' and grantee like 'xds\\_g\\_%' order by 2, 3, 4",
    "select 'column grant', table_name, column_name, grantee, privilege_type from "
    "information_schema.column_privileges where table_schema = 'public' and grantee like 'xds\\_g\\_%' "
    "order by 2, 3, 4, 5",
};

// The routines of the public schema and the EXECUTE grants on them to the
// xds_g_* roles, each on the routine's key (name and argument types) with
// the kind the catalogue gives (functions and procedures apart).
void ReadPGRoutineGrants(Database& D, TObjs& O) {
  // This must come first, since the grants below are looked up among the routines in O.Prc and
  // nothing else here fills it.
  test::ReadPGTables(D, O, "xds\\_%");
  // The argument types are joined in order with their full names, such as "integer", to tell
  // overloaded routines apart. A routine without arguments gives an empty text.
  for (const Texts& r : D.Query(
           "select p.proname, coalesce((select string_agg(format_type(t, null), ',' order by i) from "
           "unnest(p.proargtypes) with ordinality a(t, i)), ''), p.prokind, r.rolname, x.is_grantable::text "
           "from pg_proc p join pg_namespace n on n.oid = p.pronamespace cross join aclexplode(p.proacl) x "
           "join pg_roles r on r.oid = x.grantee where n.nspname = 'public' and r.rolname like 'xds\\_g\\_%' "
           "order by 4, 1, 2")) {
    const TPrcData* routine = nullptr;
    for (int i = 0; i < O.Prc.Count() && routine == nullptr; ++i) {
      auto* p = static_cast<const TPrcData*>(O.Prc.Objects(i));
      // Builds the same kind of list from the routine's input parameters, in lower case to agree
      // with the catalogue. Both name and list must match, so xds_f(integer) is not taken for
      // xds_f(text).
      std::string types;
      for (int k = 0; k < p->InParams.Count(); ++k)
        types += (k > 0 ? "," : "") + rtl::LowerCase(p->InParam(k)->DataTypeText());
      if (p->GetObjName() == r[0] && types == r[1]) routine = p;
    }
    // A failed assertion leaves this function at once, so the pointer is not used when no routine
    // was found. The remaining grants are then not read either.
    ASSERT_NE(routine, nullptr) << r[0] << "(" << r[1] << ")";
    // The grant carries the routine's key and not its bare name, which keeps the grants of two
    // overloads from being merged into one.
    AddGrant(O, r[3], routine->GetKeyName(), r[2] == "p" ? dboProcedure : dboFunction, TGrantPrivileges{gpExecute},
             r[4] == "true");
  }
  O.RekeyGrants();
}

// The regprocedure text includes the argument types, so a grant on the wrong overload shows up as
// a difference.
const std::vector<std::string> PostgreSQLRoutineGrants = {
    "select 'routine grant', p.oid::regprocedure::text, r.rolname, x.privilege_type, x.is_grantable::text "
    "from pg_proc p join pg_namespace n on n.oid = p.pronamespace cross join aclexplode(p.proacl) x "
    "join pg_roles r on r.oid = x.grantee where n.nspname = 'public' and r.rolname like 'xds\\_g\\_%' "
    "order by 2, 3"};

// Make builds both databases and fills in Run, CompareAndRun updates the target, and
// ExpectConverged checks the result. Master and target are two databases on one server, so they
// share its roles, and the tests compare what is granted to those.
class SmallKindsOnPostgreSQL : public ::testing::Test {
 protected:
  using TReader = std::function<void(Database&, TObjs&)>;
  // Makes the master and target databases of the fixture (names of their
  // own: the server is shared by several test programs).
  bool Make(const std::string& Fixture, const std::string& Cs, const std::string& Tag,
            TReader Read = ReadPostgreSQL) {
    const test::DdlCase ddl = test::LoadDdlCase(Fixture);
    Database admin(dbPostgreSQL, Cs);
    // Roles belong to the server and this class does not drop them, so a later run can find them
    // already there.
    for (const char* role : {"xds_g_reader", "xds_g_writer"}) admin.Run(std::string("create role ") + role, true);
    for (const char* side : {"m", "t"}) {
      // The tag keeps the tests apart: "sch" gives xds_grants_sch_m and xds_grants_sch_t.
      const std::string name = "xds_grants_" + Tag + "_" + side;
      admin.Run("drop database if exists " + name, true);
      admin.Run("create database " + name);
    }
    MasterCs = WithDatabase(Cs, "xds_grants_" + Tag + "_m");
    TargetCs = WithDatabase(Cs, "xds_grants_" + Tag + "_t");
    Database m(dbPostgreSQL, MasterCs), t(dbPostgreSQL, TargetCs);
    for (const std::string& s : ddl.Master) m.Run(s);
    for (const std::string& s : ddl.Target) t.Run(s);
    Run.Kind = dbPostgreSQL;
    // The reader is captured by value because the parameter is gone once Make returns, while Run
    // calls it later. The connection string is read through this object at the time of the call.
    Run.ReadMaster = [this, Read](TObjs& O) {
      Database d(dbPostgreSQL, MasterCs);
      Read(d, O);
    };
    Run.ReadTarget = [this, Read](TObjs& O) {
      Database d(dbPostgreSQL, TargetCs);
      Read(d, O);
    };
    Run.ConnectTarget = [this](TXDSConnection& C) {
      C.SetConnectionType(cnADO);
      C.SetDatabaseType(dbPostgreSQL);
      C.GetConnectionOptions()->ConnectionString = TargetCs;
    };
    // Returns false if any statement has already failed the test, so ASSERT_TRUE around Make stops
    // before a comparison on half-made databases.
    return !HasFailure();
  }

  // Two separate checks: the catalogues must agree under the given queries, and a repeated
  // comparison must write nothing. It is meant to follow CompareAndRun, which changes the target
  // and saves the script shown on failure.
  void ExpectConverged(const std::vector<std::string>& Signature = PostgreSQLSignature) {
    Database m(dbPostgreSQL, MasterCs), t(dbPostgreSQL, TargetCs);
    EXPECT_EQ(Joined(t.Signature(Signature)), Joined(m.Signature(Signature))) << Run.Script;
    EXPECT_EQ(Joined(Leftovers(Run)), "") << Run.Script;
  }

  std::string MasterCs, TargetCs;
  test::ConvergeRun Run;
};

TEST_F(SmallKindsOnPostgreSQL, SchemasMissingExtraAndDescribed) {
  XDS_REQUIRE_ODBC_SERVER(OdbcServer::PostgreSQL, cs);
  ASSERT_TRUE(Make("schema/pg_schemas.sql", cs, "sch"));
  // A new schema gets its description right after it is made, a kept one only has its description
  // changed, and the drop comes last.
  EXPECT_EQ(CompareAndRun(Run), (Texts{"CREATE SCHEMA s_new", "COMMENT ON SCHEMA s_new IS 'new schema'",
                                        "COMMENT ON SCHEMA s_keep IS 'kept schema'", "DROP SCHEMA s_old"}));
  ExpectConverged();
}

TEST_F(SmallKindsOnPostgreSQL, OperatorsAndOperatorClassesAreMadeAgainWhenTheyChange) {
  XDS_REQUIRE_ODBC_SERVER(OdbcServer::PostgreSQL, cs);
  ASSERT_TRUE(Make("operator/pg_operators.sql", cs, "opr"));
  // The changed operator is dropped and made again. The new class follows it, because a class can
  // only be created on an operator that exists.
  EXPECT_EQ(CompareAndRun(Run),
            (Texts{"CREATE OPERATOR public.=~=(\r\nPROCEDURE = xds_int4_near,\r\nLEFTARG = int4,\r\nRIGHTARG = int4,"
                   "\r\nRESTRICT = eqsel,\r\nJOIN = eqjoinsel)",
                   // The class standing on the changed operator goes first.
                   "DROP OPERATOR CLASS public.int4_old_ops USING hash", "DROP OPERATOR public.===(int4, int4)",
                   "CREATE OPERATOR public.===(\r\nPROCEDURE = xds_int4_same,\r\nLEFTARG = int4,\r\nRIGHTARG = int4,"
                   "\r\nCOMMUTATOR = ===)",
                   "CREATE OPERATOR CLASS public.int4_same_ops FOR TYPE int4 USING hash AS\r\nOPERATOR 1 ===,\r\n"
                   "FUNCTION 1 hashint4(int4)",
                   "DROP OPERATOR public.<~>(int4, int4)"}));
  ExpectConverged();
}

TEST_F(SmallKindsOnPostgreSQL, GrantsRevokedAndGrantedAgain) {
  XDS_REQUIRE_ODBC_SERVER(OdbcServer::PostgreSQL, cs);
  ASSERT_TRUE(Make("grant/pg_grants.sql", cs, "gnt"));
  // Tables come first, since t_new must exist before anything is granted on it. Changed grants are
  // taken back whole and given anew: the reader loses SELECT and then gets INSERT and SELECT, and
  // the writer's UPDATE on a and b is replaced by one on a alone.
  EXPECT_EQ(CompareAndRun(Run),
            (Texts{"CREATE TABLE public.t_new(id integer)", "DROP TABLE public.t_old",
                   "REVOKE SELECT ON t_keep FROM xds_g_reader", "REVOKE SELECT ON t_keep FROM xds_g_writer",
                   "REVOKE UPDATE (a, b) ON t_keep FROM xds_g_writer",
                   "GRANT INSERT, SELECT ON t_keep TO xds_g_reader", "GRANT SELECT ON t_new TO xds_g_reader",
                   "GRANT UPDATE (a) ON t_keep TO xds_g_writer"}));
  ExpectConverged();
  Database t(dbPostgreSQL, TargetCs);
  // The row in the kept table must be untouched by the changes around it.
  EXPECT_EQ(t.Query("select id || ':' || a || ':' || b from t_keep"), (Rows{{"1:10:20"}}));
}

// A function's grant names the function (PostgreSQL refuses ON PROCEDURE for
// it), an overloaded one with its argument types.
TEST_F(SmallKindsOnPostgreSQL, GrantsOnFunctionsAndProcedures) {
  XDS_REQUIRE_ODBC_SERVER(OdbcServer::PostgreSQL, cs);
  ASSERT_TRUE(Make("grant/pg_routine_grants.sql", cs, "fgnt", ReadPGRoutineGrants));
  EXPECT_EQ(CompareAndRun(Run), (Texts{"REVOKE EXECUTE ON FUNCTION public.xds_f(text) FROM xds_g_reader",
                                        "GRANT EXECUTE ON FUNCTION public.xds_f(integer) TO xds_g_reader",
                                        "GRANT EXECUTE ON PROCEDURE public.xds_p(integer) TO xds_g_writer"}));
  ExpectConverged(PostgreSQLRoutineGrants);
  Database t(dbPostgreSQL, TargetCs);
  // The script should only touch grants, so the four routines must all still be there.
  EXPECT_EQ(t.Query("select count(*) from pg_proc where proname like 'xds\\_%'"), (Rows{{"4"}}));
}

// --- MariaDB -----------------------------------------------------------------

// The tables and grants of one database, and the roles xds_r_* with their
// memberships (server-wide).
void ReadMariaDB(Database& D, TObjs& O, const std::string& Db) {
  // Tables and grants are narrowed to Db, but roles and memberships are not, so master and target
  // readings get the same roles from the server. The test alters the master's reading to make them
  // differ.
  ReadTables(D, O, Db, false);
  for (const Texts& r : D.Query("select User from mysql.user where is_role = 'Y' and User like 'xds\\_r\\_%'")) {
    auto role = std::make_unique<TRolData>(&O);
    role->SetObjName(r[0]);
    EXPECT_TRUE(O.AddObj(std::move(role)));
  }
  // MariaDB returns a set of privileges as one text with commas. "Select,Insert" calls F twice,
  // and an empty set, as on a row that exists only for column grants, calls it not at all.
  auto each = [](const std::string& Set, const std::function<void(const std::string&)>& F) {
    size_t at = 0;
    while (at < Set.size()) {
      const size_t comma = Set.find(',', at);
      F(Set.substr(at, comma == std::string::npos ? std::string::npos : comma - at));
      if (comma == std::string::npos) break;
      at = comma + 1;
    }
  };
  for (const Texts& r : D.Query("select User, Table_name, Table_priv from mysql.tables_priv where Db = '" + Db +
                                "' and User like 'xds\\_%' order by 1, 2")) {
    // The grant option is listed among the privileges as the word Grant. It is looked for once and
    // set on each privilege of the row, while the word itself maps to no privilege and is skipped
    // below.
    const bool grantable = r[2].find("Grant") != std::string::npos;
    each(r[2], [&](const std::string& P) {
      if (!PrivilegeOf(P).Empty()) AddGrant(O, r[0], r[1], dboTable, PrivilegeOf(P), grantable);
    });
  }
  // Here each row is one column, whose name goes along so that AddGrant records a column grant.
  for (const Texts& r : D.Query("select User, Table_name, Column_name, Column_priv from mysql.columns_priv where "
                                "Db = '" + Db + "' and User like 'xds\\_%' order by 1, 2, 3"))
    each(r[3], [&](const std::string& P) { AddGrant(O, r[0], r[1], dboTable, PrivilegeOf(P), false, r[2]); });
  // A membership is stored as a grant whose object is the role and whose grantee is the member;
  // the admin option takes the place of the grant option. The condition on User leaves out the
  // account that created the roles, which MariaDB makes a member too.
  for (const Texts& r : D.Query("select User, Role, Admin_option from mysql.roles_mapping where Role like "
                                "'xds\\_r\\_%' and User like 'xds\\_%'")) {
    auto g = std::make_unique<TGntData>(&O);
    g->Grantee = r[0];
    g->GrantObject = r[1];
    g->ObjectKind = dboRole;
    g->GrantOption = r[2] == "Y" ? 1 : 0;
    O.MergeGrant(std::move(g));
  }
  O.RekeyGrants();
}

// The privilege tables cover the whole server, so the first two queries need the database name. It
// isn't selected, since it differs between master and target and would make equal grants look
// different.
const std::vector<std::string> MariaDBSignature(const std::string& Db) {
  return {"select 'table', Table_name, User, Table_priv from mysql.tables_priv where Db = '" + Db +
              "' and User like 'xds\\_%' order by 2, 3",
          "select 'column', Table_name, Column_name, User, Column_priv from mysql.columns_priv where Db = '" + Db +
              "' and User like 'xds\\_%' order by 2, 3, 4",
          "select 'role', User from mysql.user where is_role = 'Y' and User like 'xds\\_r\\_%' order by 2",
          "select 'member', User, Role, Admin_option from mysql.roles_mapping where Role like 'xds\\_r\\_%' "
          "order by 2, 3"};
}

TEST(GrantsOnMariaDB, GrantsRolesAndRoleMemberships) {
  XDS_REQUIRE_ODBC_SERVER(OdbcServer::MySQL, cs);
  const test::DdlCase ddl = test::LoadDdlCase("grant/mysql_grants.sql");
  const std::string mdb = "xds_grants_m", tdb = "xds_grants_t";
  {
    // The block closes the administrative connection before the two databases are opened.
    Database admin(dbMySQL, cs);
    // Leftovers of a run that broke off are removed first. That includes xds_r_new: the script is
    // expected to create it and would fail if it were already there.
    for (const char* s : {"drop role if exists xds_r_keep", "drop role if exists xds_r_old", "drop role if exists xds_r_new",
                          "drop user if exists xds_u_bob", "drop user if exists xds_u_carol"})
      admin.Run(s, true);
    // Accounts and roles are made before the fixture's statements run, and xds_r_new is left out
    // on purpose, as it exists only in the master's reading.
    for (const char* s : {"create role xds_r_keep", "create role xds_r_old", "create user xds_u_bob",
                          "create user xds_u_carol"})
      admin.Run(s);
    for (const std::string& db : {mdb, tdb}) {
      admin.Run("drop database if exists " + db, true);
      admin.Run("create database " + db);
    }
  }
  const std::string masterCs = WithDatabase(cs, mdb), targetCs = WithDatabase(cs, tdb);
  {
    Database m(dbMySQL, masterCs), t(dbMySQL, targetCs);
    for (const std::string& s : ddl.Master) m.Run(s);
    for (const std::string& s : ddl.Target) t.Run(s);
  }
  test::ConvergeRun run;
  run.Kind = dbMySQL;
  // The master's roles: the server's, but xds_r_old, and xds_r_new with Bob
  // as a member of xds_r_keep.
  run.ReadMaster = [&](TObjs& O) {
    Database d(dbMySQL, masterCs);
    ReadMariaDB(d, O, mdb);
    int i = 0;
    // Extract takes the role out of the collection without destroying it, so it has to be deleted
    // here. Its absence on the master's side is what makes the script drop the role.
    if (O.Rol.Find("Role: xds_r_old", i)) delete O.Rol.Extract(i);
    // After the script has run, the server has this role and the reading already contains it. The
    // check keeps the repeated comparison from adding it twice.
    if (O.FindRole("xds_r_new") == nullptr) {
      auto role = std::make_unique<TRolData>(&O);
      role->SetObjName("xds_r_new");
      EXPECT_TRUE(O.AddObj(std::move(role)));
    }
    // On the repeated comparison the server has this membership too, and the merge joins the two
    // instead of adding another grant.
    auto g = std::make_unique<TGntData>(&O);
    g->Grantee = "xds_u_bob";
    g->GrantObject = "xds_r_keep";
    g->ObjectKind = dboRole;
    O.MergeGrant(std::move(g));
  };
  run.ReadTarget = [&](TObjs& O) {
    Database d(dbMySQL, targetCs);
    ReadMariaDB(d, O, tdb);
  };
  run.ConnectTarget = [&](TXDSConnection& C) {
    QuietAboutMySQL(C);
    C.SetConnectionType(cnADO);
    C.SetDatabaseType(dbMySQL);
    C.GetConnectionOptions()->ConnectionString = targetCs;
  };
  // New tables and roles come before the grants that name them. Revokes come before grants, so
  // Bob's SELECT is taken away and returns together with INSERT. The old role is dropped last,
  // after its privilege on t_keep has been revoked.
  EXPECT_EQ(CompareAndRun(run),
            (Texts{"CREATE TABLE `t_new`(`id` INTEGER(11))", "CREATE ROLE `xds_r_new`",
                   "REVOKE SELECT ON `t_keep` FROM `xds_r_old`", "REVOKE SELECT ON `t_keep` FROM `xds_u_bob`",
                   // The grant option goes with the privilege.
                   "REVOKE SELECT, GRANT OPTION ON `t_keep` FROM `xds_u_carol`",
                   "REVOKE UPDATE (`a`, `b`) ON `t_keep` FROM `xds_u_bob`",
                   "GRANT INSERT, SELECT ON `t_keep` TO `xds_u_bob`", "GRANT SELECT ON `t_new` TO `xds_r_keep`",
                   "GRANT UPDATE (`a`) ON `t_keep` TO `xds_u_bob`", "GRANT `xds_r_keep` TO `xds_u_bob`",
                   "DROP ROLE `xds_r_old`"}))
      << run.Script;
  Database m(dbMySQL, masterCs), t(dbMySQL, targetCs);
  // Each side is queried with its own database name, so the rows must agree although the databases
  // differ.
  EXPECT_EQ(Joined(t.Signature(MariaDBSignature(tdb))), Joined(m.Signature(MariaDBSignature(mdb)))) << run.Script;
  EXPECT_EQ(Joined(Leftovers(run)), "") << run.Script;
  EXPECT_EQ(t.Query("select concat(id, ':', a, ':', b) from t_keep"), (Rows{{"1:10:20"}}));
  // Accounts and roles would outlast the test, so they are removed here. xds_r_old is not in the
  // list because the script drops it. The two databases stay until the next run, which drops them
  // at its start.
  Database admin(dbMySQL, cs);
  for (const char* s : {"drop role if exists xds_r_keep", "drop role if exists xds_r_new", "drop user xds_u_bob",
                        "drop user xds_u_carol"})
    admin.Run(s, true);
}

}  // namespace
}  // namespace xds
