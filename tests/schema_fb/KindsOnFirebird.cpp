// Domains, generators, exceptions, external functions and collations on
// embedded Firebird 3: a master and a target database are made from a DDL
// fixture, both catalogues are read into collections as the reader fills
// them, the update script runs whole on the target (which holds rows), the
// target's catalogue then matches the master's and a second comparison has
// nothing left to do. Also: which type changes ALTER DOMAIN accepts.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "schema/xdsComp_Dmn.h"
#include "tests/schema/CompareRig.h"
#include "tests/schema_fb/FirebirdCatalogue.h"

namespace xds {
namespace {

using test::FirebirdQuery;
using test::Rows;
using test::Texts;

// Joins the lines as ExpectConverged does, so that a mismatch shows as one text.
std::string Joined(const Texts& T) { return test::ConvergeRun::Joined(T); }

using test::DefaultText;
using test::Int;
using test::ReadType;
using test::SetNumericPrecision;
using test::TypeColumns;
using test::TypeJoins;

// The catalogue of the kinds under test, as the reader fills a collection:
// collations, external functions, domains, tables with their columns,
// generators and exceptions, with their descriptions.
void ReadCatalogue(const std::string& Path, TObjs& O) {
  O.IBServerOptions.SQLServerVersion = st_Firebird_30;
  O.IBServerOptions.SQLDialect = 3;
  O.IBServerOptions.SetDBCharSet("UTF8");
  // Moves the object into O. A refused object is recorded as a failure of the test, but the
  // reading goes on.
  auto file = [&O](std::unique_ptr<TDbObj> Obj) { EXPECT_TRUE(O.AddObj(std::move(Obj))); };

  // The outer joins keep a collation whose character set or base is not found. B is the base
  // collation, joined only for its specific attributes, which are compared below.
  for (const Texts& r :
       FirebirdQuery(Path, "SELECT TRIM(C.RDB$COLLATION_NAME), TRIM(CS.RDB$CHARACTER_SET_NAME), "
                   "TRIM(C.RDB$BASE_COLLATION_NAME), COALESCE(C.RDB$COLLATION_ATTRIBUTES, 0), "
                   "CAST(C.RDB$SPECIFIC_ATTRIBUTES AS VARCHAR(200)), CAST(B.RDB$SPECIFIC_ATTRIBUTES AS VARCHAR(200)), "
                   "CAST(C.RDB$DESCRIPTION AS VARCHAR(200)) FROM RDB$COLLATIONS C "
                   "LEFT JOIN RDB$CHARACTER_SETS CS ON CS.RDB$CHARACTER_SET_ID = C.RDB$CHARACTER_SET_ID "
                   "LEFT JOIN RDB$COLLATIONS B ON B.RDB$COLLATION_NAME = C.RDB$BASE_COLLATION_NAME "
                   "WHERE COALESCE(C.RDB$SYSTEM_FLAG, 0) = 0")) {
    auto c = std::make_unique<TCltData>(&O);
    c->SetObjName(r[0]);
    c->CollationCharset = r[1];
    c->BaseCollation = r[2];
    // The attributes are bits: 1 pads with spaces, 2 ignores case, 4 ignores accents. The last two
    // are stored as insensitivity and so are turned round here. A value of 3 gives PadSpace true,
    // CaseSensitive false and AccentSensitive true.
    c->PadSpace = (Int(r[3]) & 1) != 0;
    c->CaseSensitive = (Int(r[3]) & 2) == 0;
    c->AccentSensitive = (Int(r[3]) & 4) == 0;
    // Attributes equal to those of the base are inherited and left unset, so that the comparison
    // sees only what the collation adds. Without a base, r[5] is "" and any text of its own is
    // kept.
    if (r[4] != r[5]) c->SpecificAttributes = r[4];
    c->Description = r[6];
    file(std::move(c));
  }

  // Functions written in PSQL are in the same table but have no module name, so the last condition
  // leaves the external ones.
  for (const Texts& r : FirebirdQuery(Path, "SELECT TRIM(RDB$FUNCTION_NAME), TRIM(RDB$MODULE_NAME), TRIM(RDB$ENTRYPOINT), "
                                    "RDB$RETURN_ARGUMENT, CAST(RDB$DESCRIPTION AS VARCHAR(200)) FROM RDB$FUNCTIONS "
                                    "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 AND RDB$MODULE_NAME IS NOT NULL")) {
    auto f = std::make_unique<TUdfData>(&O);
    f->SetObjName(r[0]);
    f->ModuleName = r[1];
    f->EntryPoint = r[2];
    f->Description = r[4];
    f->ReturnField->TableName = r[0];
    // The position of the argument that carries the result: 0 means a return value of its own, any
    // other number means that the input parameter at that position is handed back.
    const int ret = Int(r[3]);
    // Sorted by position, because AddArgument is called row by row and the order of the calls is
    // the order of the parameters.
    for (const Texts& a :
         FirebirdQuery(Path, "SELECT A.RDB$ARGUMENT_POSITION, A.RDB$MECHANISM, A.RDB$FIELD_TYPE, "
                     "COALESCE(A.RDB$FIELD_SUB_TYPE, 0), COALESCE(A.RDB$FIELD_LENGTH, 0), "
                     "COALESCE(A.RDB$FIELD_PRECISION, 0), COALESCE(A.RDB$FIELD_SCALE, 0), "
                     "COALESCE(A.RDB$CHARACTER_SET_ID, 0), TRIM(C.RDB$CHARACTER_SET_NAME), "
                     "COALESCE(C.RDB$BYTES_PER_CHARACTER, 1) FROM RDB$FUNCTION_ARGUMENTS A "
                     "LEFT JOIN RDB$CHARACTER_SETS C ON C.RDB$CHARACTER_SET_ID = A.RDB$CHARACTER_SET_ID "
                     "WHERE A.RDB$FUNCTION_NAME = " + rtl::QuotedStr(r[0]) + " ORDER BY A.RDB$ARGUMENT_POSITION")) {
      // Fills a field from the current row. It is shared because the result and the parameters are
      // described by the same columns, and one row may serve as both.
      auto read = [&](TFldData& F) {
        const int type = Int(a[2]);
        F.IBFieldType = type;
        F.DataType = F.TypeFromIBFieldType(type, Int(a[3]));
        F.ByteLength = F.Length = Int(a[4]);
        // The catalogue stores bytes, while Length counts characters for these types: 40 bytes in
        // a set of 4 bytes per character give 10. ByteLength keeps the 40. The max keeps the
        // divisor from being 0.
        if (F.DataType == 14 || F.DataType == 15 || F.DataType == 53) F.Length /= std::max(1, Int(a[9]));
        SetNumericPrecision(F, type, Int(a[3]), Int(a[5]), Int(a[6]));
        F.SubType = Int(a[3]);
        // The query reads no collation for an argument, so a blank name and id 0 are passed.
        F.SetCharsetCollation(Int(a[7]), a[8], "", 0);
      };
      const int pos = Int(a[0]);
      const int mechanism = Int(a[1]);
      // The mechanism says how the result comes back: -1 is returned by reference and to be freed,
      // 0 by value, 2 by descriptor. Mechanism 1, plain by reference, sets no flag. ParamNumber is
      // only set when the result is a parameter.
      if (pos == ret) {
        read(*f->ReturnField);
        if (mechanism == -1) f->FreeIt = true;
        if (mechanism == 0) f->ReturnField->ByValue = true;
        if (mechanism == 2) f->ReturnField->ByDescriptor = true;
        if (ret != 0) f->ReturnField->ParamNumber = ret;
      }
      // Position 0 holds just the result and is no parameter. This is a separate test and not an
      // else, since a returned parameter is also an argument: with ret 2, row 2 fills ReturnField
      // with ParamNumber 2 and is added to the arguments as well.
      if (pos != 0) {
        auto arg = std::make_unique<TFldData>(&O);
        read(*arg);
        arg->ByDescriptor = mechanism == 2;
        f->AddArgument(std::move(arg));
      }
    }
    file(std::move(f));
  }

  // Domains, tables and columns come from the shared reader and go into the same collection.
  test::ReadFirebirdTables(Path, O);

  for (const Texts& r : FirebirdQuery(Path, "SELECT TRIM(RDB$GENERATOR_NAME), COALESCE(RDB$GENERATOR_INCREMENT, 1), "
                                    "CAST(RDB$DESCRIPTION AS VARCHAR(200)) FROM RDB$GENERATORS "
                                    "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0")) {
    auto g = std::make_unique<TGnrData>(&O);
    g->SetObjName(r[0]);
    // An increment of 1 is the default and stays unset, so only another step, such as 10, is
    // recorded. The current value of the generator is not read at all.
    if (r[1] != "1") g->IncrementBy = r[1];
    g->Description = r[2];
    file(std::move(g));
  }

  for (const Texts& r : FirebirdQuery(Path, "SELECT TRIM(RDB$EXCEPTION_NAME), RDB$MESSAGE, "
                                    "CAST(RDB$DESCRIPTION AS VARCHAR(200)) FROM RDB$EXCEPTIONS "
                                    "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0")) {
    auto e = std::make_unique<TExcData>(&O);
    e->SetObjName(r[0]);
    e->ExceptionMessage = r[1];
    e->Description = r[2];
    file(std::move(e));
  }
}

// What the master and the target must agree on once the script has run
// (sources without their blanks: the reader keeps no layout).
const std::vector<std::string> SignatureQueries = {
    "SELECT 'domain', TRIM(F.RDB$FIELD_NAME), F.RDB$FIELD_TYPE, F.RDB$FIELD_LENGTH, F.RDB$CHARACTER_LENGTH, "
    "F.RDB$FIELD_PRECISION, F.RDB$FIELD_SCALE, F.RDB$NULL_FLAG, F.RDB$CHARACTER_SET_ID, F.RDB$COLLATION_ID, "
    "REPLACE(CAST(F.RDB$DEFAULT_SOURCE AS VARCHAR(200)), ' ', ''), "
    "REPLACE(CAST(F.RDB$VALIDATION_SOURCE AS VARCHAR(200)), ' ', ''), "
    "CAST(F.RDB$DESCRIPTION AS VARCHAR(200)) FROM RDB$FIELDS F "
    "WHERE COALESCE(F.RDB$SYSTEM_FLAG, 0) = 0 AND F.RDB$FIELD_NAME NOT LIKE 'RDB$%' ORDER BY 2",
    "SELECT 'generator', TRIM(RDB$GENERATOR_NAME), RDB$GENERATOR_INCREMENT, CAST(RDB$DESCRIPTION AS "
    "VARCHAR(200)) FROM RDB$GENERATORS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 ORDER BY 2",
    "SELECT 'exception', TRIM(RDB$EXCEPTION_NAME), RDB$MESSAGE, CAST(RDB$DESCRIPTION AS VARCHAR(200)) "
    "FROM RDB$EXCEPTIONS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 ORDER BY 2",
    "SELECT 'function', TRIM(F.RDB$FUNCTION_NAME), TRIM(F.RDB$MODULE_NAME), TRIM(F.RDB$ENTRYPOINT), "
    "CAST(F.RDB$DESCRIPTION AS VARCHAR(200)), A.RDB$ARGUMENT_POSITION, A.RDB$MECHANISM, A.RDB$FIELD_TYPE, "
    "A.RDB$FIELD_LENGTH FROM RDB$FUNCTIONS F JOIN RDB$FUNCTION_ARGUMENTS A ON A.RDB$FUNCTION_NAME = "
    "F.RDB$FUNCTION_NAME WHERE COALESCE(F.RDB$SYSTEM_FLAG, 0) = 0 ORDER BY 2, 6",
    "SELECT 'collation', TRIM(RDB$COLLATION_NAME), RDB$CHARACTER_SET_ID, RDB$COLLATION_ATTRIBUTES, "
    "TRIM(RDB$BASE_COLLATION_NAME) FROM RDB$COLLATIONS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 ORDER BY 2",
};

// The same queries as ExpectConverged uses, for a test that compares two databases without a run
// between them.
Texts Signature(const std::string& Path) { return test::FirebirdSignature(Path, SignatureQueries); }

// Binds the fixture to this reader and these queries. Make and ExpectConverged hide the base
// methods of the same name, so the calls inside have to be qualified with FirebirdConverge.
class KindsOnFirebird : public test::FirebirdConverge {
 protected:
  void Make(const std::string& Fixture) { FirebirdConverge::Make(Fixture, ReadCatalogue); }
  Texts CompareAndRun() { return Run.CompareAndRun(); }
  void ExpectConverged() { FirebirdConverge::ExpectConverged(SignatureQueries); }
};

TEST_F(KindsOnFirebird, ChangedDomainsOfATableHoldingRows) {
  Make("domain/fb_changed_domains.sql");
  // A domain has at most one CHECK and it cannot be changed in place, so the old constraint of
  // D_QTY is dropped before the new one is added. Otherwise the domains that stay are altered and
  // not made again, since columns of T use them.
  EXPECT_EQ(CompareAndRun(),
            (Texts{"CREATE DOMAIN D_NEW AS NUMERIC(12,2) DEFAULT 1.5 CHECK(VALUE > 0)",
                   "ALTER DOMAIN D_CODE SET NOT NULL",
                   "COMMENT ON DOMAIN D_DESC IS\r\n'described in the master'",
                   "ALTER DOMAIN D_NAME TYPE VARCHAR(40) CHARACTER SET UTF8",
                   "ALTER DOMAIN D_QTY DROP CONSTRAINT",
                   "ALTER DOMAIN D_QTY ADD CHECK(VALUE >= 0)",
                   "ALTER DOMAIN D_QTY SET DEFAULT 0",
                   "/* Drop: D_OLD (TDmnData) */\r\nDROP DOMAIN D_OLD"}));
  ExpectConverged();
  // Reads the rows through the changed domains. NOTE is NULL in the second row and needs the
  // COALESCE, as a NULL would make the whole joined text NULL.
  EXPECT_EQ(FirebirdQuery(Target, "SELECT ID || ':' || NAME || ':' || QTY || ':' || CODE || ':' || COALESCE(NOTE, '-') "
                          "FROM T ORDER BY ID"),
            (Rows{{"1:first:5:abc:Ærø"}, {"2:second:7:xyz:-"}}));
}

TEST_F(KindsOnFirebird, GeneratorsKeepTheirValuesAndTakeTheMastersIncrement) {
  Make("generator/fb_generators.sql");
  EXPECT_EQ(CompareAndRun(), (Texts{"CREATE GENERATOR G_NEW INCREMENT BY 10", "ALTER SEQUENCE G_KEEP INCREMENT BY 5",
                                    "COMMENT ON GENERATOR G_KEEP IS\r\n'order numbers'", "DROP GENERATOR G_OLD"}));
  ExpectConverged();
  // GEN_ID with a step of 0 reads the value without moving it. The signature does not compare
  // values, so this query alone proves that altering G_KEEP kept its 42.
  EXPECT_EQ(FirebirdQuery(Target, "SELECT GEN_ID(G_KEEP, 0) FROM RDB$DATABASE"), (Rows{{"42"}}));
}

TEST_F(KindsOnFirebird, ExceptionsWithChangedMessagesAndDescriptions) {
  Make("exception/fb_exceptions.sql");
  // Changed exceptions are altered in place. The apostrophe in the message has to be doubled in
  // the statement, while the catalogue holds it once.
  EXPECT_EQ(CompareAndRun(),
            (Texts{"/* Drop: E_OLD (TExcData) */\r\nDROP EXCEPTION E_OLD", "CREATE EXCEPTION E_NEW 'new'",
                   "COMMENT ON EXCEPTION E_DESC IS\r\n'now described'",
                   "ALTER EXCEPTION E_MSG 'the order''s total is wrong'"}));
  ExpectConverged();
}

TEST_F(KindsOnFirebird, ExternalFunctionsAreDeclaredAgainWhenTheyChange) {
  Make("udf/fb_external_functions.sql");
  const Texts s = CompareAndRun();
  // The lines below index s directly, so a wrong count has to end the test here.
  ASSERT_EQ(s.size(), 5u) << Run.Script;
  // Calling rfind with position 0 and comparing with 0 tests for a prefix. Only the start of the
  // declaration is fixed here; ExpectConverged compares the arguments through the catalogue.
  EXPECT_EQ(s[0].rfind("DECLARE EXTERNAL FUNCTION F_LEN\r\nCSTRING(255)", 0), 0u) << s[0];
  EXPECT_EQ(s[1], "COMMENT ON EXTERNAL FUNCTION F_LEN IS\r\n'length'");
  // The changed function is dropped first because its name must be free before it can be declared
  // with the other module.
  EXPECT_EQ(s[2], "DROP EXTERNAL FUNCTION F_ABS");
  EXPECT_NE(s[3].find("MODULE_NAME 'ib_udf2'"), std::string::npos) << s[3];
  EXPECT_EQ(s[4], "/* Drop: F_OLD (TUdfData) */\r\nDROP EXTERNAL FUNCTION F_OLD");
  ExpectConverged();
}

TEST_F(KindsOnFirebird, CollationsAreMadeAgainWhenTheyChange) {
  Make("collation/fb_collations.sql");
  const Texts s = CompareAndRun();
  ASSERT_EQ(s.size(), 4u) << Run.Script;
  EXPECT_EQ(s[0].rfind("CREATE COLLATION C_NEW\r\nFOR UTF8\r\nFROM UNICODE\r\n", 0), 0u) << s[0];
  // Firebird has no statement to alter a collation, so C_CHG is dropped and then created again
  // with its new attributes.
  EXPECT_EQ(s[1], "/* Drop: C_CHG (TCltData) */\r\nDROP COLLATION C_CHG");
  EXPECT_NE(s[2].find("CASE INSENSITIVE"), std::string::npos) << s[2];
  EXPECT_EQ(s[3], "/* Drop: C_OLD (TCltData) */\r\nDROP COLLATION C_OLD");
  ExpectConverged();
}

// The creation script of a database holding every kind above makes the same
// objects in a new database.
TEST_F(KindsOnFirebird, TheCreationScriptMakesTheSameObjects) {
  // Make is not used, as there is no target to update. The master halves of five fixtures run one
  // after another in a single database, so their object names must not clash.
  Master = Dir.CreateDatabase("master.fdb");
  for (const char* f : {"domain/fb_changed_domains.sql", "generator/fb_generators.sql", "exception/fb_exceptions.sql",
                        "udf/fb_external_functions.sql", "collation/fb_collations.sql"})
    test::FirebirdDir::Execute(Master, test::LoadDdlCase(f).Master);
  TObjs objs;
  objs.SetDatabaseType(dbInterBase);
  ReadCatalogue(Master, objs);
  test::WithoutScriptHeader(objs);
  Texts statements;
  ASSERT_NO_FATAL_FAILURE(test::CreationStatements(objs, statements));
  const std::string fresh = Dir.CreateDatabase("fresh.fdb");
  EXPECT_NO_THROW(test::FirebirdDir::Execute(fresh, statements)) << Joined(statements);
  // The fresh database started empty, so whatever the creation script leaves out or writes
  // differently shows up as a difference between the two signatures.
  EXPECT_EQ(Joined(Signature(fresh)), Joined(Signature(Master))) << Joined(statements);
}

// Each refusal predicted for ALTER DOMAIN ... TYPE is the server's own.
TEST_F(KindsOnFirebird, TheTypeChangesAlterDomainRefusesAreKnown) {
  // Each type is given twice: Ddl is what the server is told, the other members are what the
  // prediction is told. The two must describe the same type, or the comparison at the end means
  // nothing.
  struct Type {
    const char* Ddl;
    std::uint8_t Code;
    std::int32_t Length, Precision, Scale;
  };
  const Type vc10{"VARCHAR(10)", 14, 10, 0, 0}, vc5{"VARCHAR(5)", 14, 5, 0, 0}, ch5{"CHAR(5)", 15, 5, 0, 0},
      vc11{"VARCHAR(11)", 14, 11, 0, 0}, vc12{"VARCHAR(12)", 14, 12, 0, 0}, sm{"SMALLINT", 51, 0, 0, 0},
      in{"INTEGER", 1, 0, 0, 0}, bi{"BIGINT", 2, 0, 0, 0}, fl{"FLOAT", 3, 0, 0, 0},
      dp{"DOUBLE PRECISION", 4, 0, 0, 0}, n92{"NUMERIC(9,2)", 43, 0, 9, 2}, n42{"NUMERIC(4,2)", 43, 0, 4, 2},
      n182{"NUMERIC(18,2)", 43, 0, 18, 2}, n183{"NUMERIC(18,3)", 43, 0, 18, 3}, n91{"NUMERIC(9,1)", 43, 0, 9, 1},
      dt{"DATE", 18, 0, 0, 0}, tm{"TIME", 19, 0, 0, 0}, ts{"TIMESTAMP", 20, 0, 0, 0},
      bl{"BLOB SUB_TYPE 0", 38, 0, 0, 0}, vc25{"VARCHAR(25)", 14, 25, 0, 0};
  // Each pair is {from, to}. Several sit on either side of a limit: an INTEGER needs up to 11
  // characters, as in -2147483648, so VARCHAR(11) and VARCHAR(5) are both tried. NUMERIC(9,2) also
  // needs room for its decimal point and is tried with 11 and 12.
  const std::vector<std::pair<Type, Type>> changes = {
      {vc10, vc5},  {vc5, vc10},  {ch5, vc10},  {vc10, in},  {in, vc11}, {in, vc5},   {n92, vc11}, {n92, vc12},
      {in, sm},     {sm, in},     {in, bi},     {bi, in},    {in, fl},   {in, dp},    {fl, dp},    {dp, fl},
      {dp, n182},   {n92, n42},   {n92, n182},  {n182, n183}, {n92, n91}, {in, n92},   {n182, bi},  {dt, ts},
      {ts, dt},     {tm, ts},     {dt, tm},     {ts, vc25},  {dt, vc10}, {bl, vc10},  {vc10, bl},  {sm, vc5},
  };
  const std::string db = Dir.CreateDatabase("types.fdb");
  TObjs objs;
  objs.SetDatabaseType(dbInterBase);
  objs.IBServerOptions.SQLServerVersion = st_Firebird_30;
  int n = 0;
  for (const auto& [from, to] : changes) {
    // Every change gets a domain of its own, so an accepted change cannot alter the starting type
    // of the next one.
    const std::string name = "D" + std::to_string(n++);
    // Stays outside the try block: a domain that cannot be created is an error of the test and
    // must not pass for a refused change.
    test::FirebirdDir::Execute(db, {"CREATE DOMAIN " + name + " AS " + from.Ddl});
    bool accepted = true;
    try {
      test::FirebirdDir::Execute(db, {"ALTER DOMAIN " + name + " TYPE " + to.Ddl});
    } catch (const std::exception&) {
      // Any exception counts as the server's refusal. No table uses the domain, so stored data
      // plays no part in the answer.
      accepted = false;
    }
    // Here m is the wanted type, as in the master, and t is the type the target has now. The pairs
    // below hold pointers, so the loop fills these two objects and not copies.
    TFldData m(&objs), t(&objs);
    for (auto [f, ty] : {std::pair{&t, from}, std::pair{&m, to}}) {
      f->DataType = ty.Code;
      f->Length = ty.Length;
      f->Precision = ty.Precision;
      f->Scale = ty.Scale;
    }
    // An empty text from IBDomainTypeRefusal means that it expects the change to be accepted. The
    // equality catches both mistakes: a refusal that was not foreseen, and one foreseen for a
    // change the server makes.
    EXPECT_EQ(IBDomainTypeRefusal(m, t).empty(), accepted) << from.Ddl << " -> " << to.Ddl;
  }
}

}  // namespace
}  // namespace xds
