// Procedures, triggers and views end to end on embedded Firebird 3: each case
// of tests/fixtures/ddl/routines builds a master and a target database; the
// two collections, filled in code as the reader fills them, are compared and
// the update script runs on the target. The target's catalogue (procedures
// and their parameters, triggers, view sources, dependencies, columns) then
// equals the master database's, bodies byte for byte, its rows are kept, and
// comparing the master with the target as it now stands writes nothing.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/connection/xdsDB_IBX.h"
#include "tests/fixtures/DdlFixture.h"
#include "tests/fixtures/Firebird.h"
#include "tests/schema/Catalogue.h"
#include "tests/schema/CompareRig.h"
#include "tests/schema/RoutineSchemas.h"

namespace xds {
namespace {

using Texts = std::vector<std::string>;
using Builder = std::function<void(TObjs&, bool Master)>;

using test::Joined;

// The catalogue of user objects, one text per row, sources as stored.
const char* const CatalogueQueries[] = {
    "SELECT TRIM(RDB$PROCEDURE_NAME) || '|' || CAST(RDB$PROCEDURE_SOURCE AS VARCHAR(8000)) FROM RDB$PROCEDURES "
    "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 ORDER BY RDB$PROCEDURE_NAME",
    "SELECT TRIM(P.RDB$PROCEDURE_NAME) || '.' || TRIM(P.RDB$PARAMETER_NAME) || ' ' || P.RDB$PARAMETER_TYPE || ' ' || "
    "P.RDB$PARAMETER_NUMBER || ' ' || F.RDB$FIELD_TYPE FROM RDB$PROCEDURE_PARAMETERS P "
    "JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = P.RDB$FIELD_SOURCE WHERE COALESCE(P.RDB$SYSTEM_FLAG, 0) = 0 ORDER BY 1",
    "SELECT TRIM(RDB$TRIGGER_NAME) || '|' || TRIM(RDB$RELATION_NAME) || '|' || RDB$TRIGGER_TYPE || '|' || "
    "RDB$TRIGGER_SEQUENCE || '|' || COALESCE(RDB$TRIGGER_INACTIVE, 0) || '|' || "
    "CAST(RDB$TRIGGER_SOURCE AS VARCHAR(8000)) FROM RDB$TRIGGERS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 "
    "ORDER BY RDB$TRIGGER_NAME",
    "SELECT TRIM(RDB$RELATION_NAME) || '|' || CAST(RDB$VIEW_SOURCE AS VARCHAR(8000)) FROM RDB$RELATIONS "
    "WHERE RDB$VIEW_SOURCE IS NOT NULL AND COALESCE(RDB$SYSTEM_FLAG, 0) = 0 ORDER BY RDB$RELATION_NAME",
    "SELECT TRIM(D.RDB$DEPENDENT_NAME) || '|' || D.RDB$DEPENDENT_TYPE || '|' || TRIM(D.RDB$DEPENDED_ON_NAME) || '|' || "
    "D.RDB$DEPENDED_ON_TYPE || '|' || COALESCE(TRIM(D.RDB$FIELD_NAME), '') FROM RDB$DEPENDENCIES D "
    "WHERE D.RDB$DEPENDENT_NAME NOT STARTING WITH 'RDB$' AND D.RDB$DEPENDED_ON_NAME NOT STARTING WITH 'RDB$' "
    "ORDER BY 1",
    "SELECT TRIM(RF.RDB$RELATION_NAME) || '.' || TRIM(RF.RDB$FIELD_NAME) || ' ' || RF.RDB$FIELD_POSITION || ' ' || "
    "F.RDB$FIELD_TYPE || ' ' || COALESCE(F.RDB$CHARACTER_LENGTH, 0) || ' ' || COALESCE(RF.RDB$NULL_FLAG, 0) "
    "FROM RDB$RELATION_FIELDS RF JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE "
    "JOIN RDB$RELATIONS R ON R.RDB$RELATION_NAME = RF.RDB$RELATION_NAME "
    "WHERE COALESCE(R.RDB$SYSTEM_FLAG, 0) = 0 ORDER BY 1",
    "SELECT TRIM(RF.RDB$RELATION_NAME) || '.' || TRIM(RF.RDB$FIELD_NAME) || '|' || "
    "CAST(F.RDB$COMPUTED_SOURCE AS VARCHAR(8000)) FROM RDB$RELATION_FIELDS RF "
    "JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE WHERE F.RDB$COMPUTED_SOURCE IS NOT NULL "
    "AND COALESCE(RF.RDB$SYSTEM_FLAG, 0) = 0 ORDER BY 1",
    "SELECT TRIM(RDB$FIELD_NAME) || ' ' || RDB$FIELD_TYPE FROM RDB$FIELDS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 "
    "AND RDB$FIELD_NAME NOT STARTING WITH 'RDB$' ORDER BY 1",
    "SELECT TRIM(RDB$FUNCTION_NAME) || '|' || TRIM(RDB$MODULE_NAME) || '|' || TRIM(RDB$ENTRYPOINT) "
    "FROM RDB$FUNCTIONS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 ORDER BY 1",
};

class FirebirdRoutines : public ::testing::Test {
 protected:
  void SetUp() override {
    NewDatabases("");
    Opts.UserName = "SYSDBA";
    Opts.Protocol = ptLocal;
  }
  // Another master and target (a second case in one test).
  void NewDatabases(const std::string& Tag) {
    Master = Dir.CreateDatabase(Tag + "master.fdb");
    Target = Dir.CreateDatabase(Tag + "target.fdb");
    Opts.DatabaseName = Target;
  }

  // Both databases from the fixture.
  void Load(const std::string& Fixture) {
    const test::DdlCase f = test::LoadDdlFixture(Fixture);
    test::FirebirdDir::Execute(Master, f.Master);
    test::FirebirdDir::Execute(Target, f.Target);
  }

  void Configure(TObjs& O) const {
    O.ConnectionOptions.Assign(&Opts);
    O.IBServerOptions.SQLServerVersion = st_Firebird_30;
    O.IBServerOptions.SQLDialect = 3;
    O.IBServerOptions.SetDBCharSet("UTF8");
  }

  // Compares the master with the target as Build fills them (the target as
  // the master when TargetAsMaster) and returns the rig with the script.
  std::unique_ptr<test::CompareRig> Compare(const Builder& Build, bool TargetAsMaster, TCmpObjSetType Set) {
    auto rig = std::make_unique<test::CompareRig>(dbInterBase);
    rig->diff.GetIBServerOptions()->SQLServerVersion = st_Firebird_30;
    rig->diff.SetCompareObjects(Set);
    rig->mx.Fill = [this, Build](TObjs& O) {
      Configure(O);
      Build(O, true);
    };
    rig->tx.Fill = [this, Build, TargetAsMaster](TObjs& O) {
      Configure(O);
      Build(O, TargetAsMaster);
    };
    rig->diff.ExtractAndCompareDatabases();
    return rig;
  }

  std::string Script(test::CompareRig& Rig) const {
    rtl::TStringList lines;
    Rig.exec.GetScript(&lines, false);
    return lines.Text();
  }

  bool Run(test::CompareRig& Rig) {
    test::UseFirebird(Conn, Opts);
    Rig.exec.SetXDSConnection(&Conn);
    return Rig.exec.ExecuteScript();
  }

  Texts Rows(const std::string& Path, const std::string& Sql) const { return test::FirebirdRows(Opts, Path, Sql); }

  void ExpectCatalogueOfMaster(const std::string& Context) const {
    for (const char* q : CatalogueQueries) EXPECT_EQ(Rows(Target, q), Rows(Master, q)) << q << "\n" << Context;
  }

  // The whole case: compare, run, catalogue, rows, then the second
  // comparison writes no statement.
  void Converge(const std::string& Fixture, const Builder& Build, TCmpObjSetType Set = AllCmpObjTypes) {
    Load(Fixture);
    auto rig = Compare(Build, false, Set);
    const std::string script = Script(*rig);
    EXPECT_TRUE(rig->errors.empty()) << Joined(rig->errors) << script;
    EXPECT_TRUE(Run(*rig)) << Joined(rig->errors) << script;
    EXPECT_TRUE(rig->errors.empty()) << Joined(rig->errors) << script;
    ExpectCatalogueOfMaster(script);

    auto again = Compare(Build, true, Set);
    for (int i = 0; i < again->exec.GetStatementsCount(); ++i) {
      const TStatement* s = again->exec.GetStatements(i);
      const bool header = s->Typ == stComment || s->Typ == stConnect || s->Typ == stSet || s->Typ == stSetNames ||
                          s->Typ == stSqlDialect;
      EXPECT_TRUE(header) << "second comparison wrote: " << s->Text.Text();
    }
  }

  test::FirebirdDir Dir;
  std::string Master, Target;
  TConnectionOptions Opts;
  TXDSConnection Conn;
};

TEST_F(FirebirdRoutines, AChangedColumnUnderAViewAProcedureAndATriggerConverges) {
  Converge("routines/fb_changed_column.sql", test::BuildFbChangedColumn);
  EXPECT_EQ(Rows(Target, "SELECT ID || ' ' || QTY || ' ' || NAME FROM ITEMS"), (Texts{"1 12 kept"}));
}

TEST_F(FirebirdRoutines, MissingAndExtraRoutinesTriggersAndViewsConverge) {
  // Two procedures calling each other on both sides: stubs first, then their
  // bodies; the target's pair is emptied before it is dropped.
  Converge("routines/fb_missing_and_extra.sql", test::BuildFbMissingAndExtra);
  EXPECT_EQ(Rows(Target, "SELECT ID || ' ' || QTY FROM ITEMS"), (Texts{"7 70"}));
}

TEST_F(FirebirdRoutines, AChangedDomainUnderAViewAProcedureATriggerAndAComputedColumnConverges) {
  Converge("routines/fb_changed_domain.sql", test::BuildFbChangedDomain);
  EXPECT_EQ(Rows(Target, "SELECT ID || ' ' || QTY || ' ' || DBL || ' ' || NAME FROM ITEMS"), (Texts{"1 12 24 kept"}));
}

TEST_F(FirebirdRoutines, AReDeclaredExternalFunctionUnderAProcedureAndAComputedColumnConverges) {
  // The computed column rounds up now.
  Converge("routines/fb_changed_udf.sql", test::BuildFbChangedUdf);
  EXPECT_EQ(Rows(Target, "SELECT ID || ' ' || X || ' ' || RX FROM NUMS"),
            (Texts{"1 -2.500000000000000 -2.000000000000000"}));
}

TEST_F(FirebirdRoutines, WhatADomainOrAFunctionChangeNeutralisesComesBackOutsideTheCompareSet) {
  // Only the domain or the function compared: the computed column, the view,
  // the procedure and the trigger come back by the step that restores what
  // the script neutralised, the columns in their places.
  Converge("routines/fb_changed_domain.sql", test::BuildFbChangedDomain, TCmpObjSetType{coDomain});
  EXPECT_EQ(Rows(Target, "SELECT ID || ' ' || QTY || ' ' || DBL || ' ' || NAME FROM ITEMS"), (Texts{"1 12 24 kept"}));
  NewDatabases("udf_");
  Converge("routines/fb_changed_udf.sql", test::BuildFbChangedUdf, TCmpObjSetType{coFunction});
  EXPECT_EQ(Rows(Target, "SELECT ID || ' ' || RX FROM NUMS"), (Texts{"1 -2.000000000000000"}));
}

TEST_F(FirebirdRoutines, RoutinesAndTriggersOutsideTheCompareSetKeepTheirOwnBodies) {
  // The column change empties the procedure and the trigger that use the
  // column; without procedures and triggers in the compare set they come
  // back as the target had them, and the views as the master has them.
  Load("routines/fb_changed_column.sql");
  const std::string procs = CatalogueQueries[0], trgs = CatalogueQueries[2], views = CatalogueQueries[3],
                    cols = CatalogueQueries[5];
  const Texts procsBefore = Rows(Target, procs), trgsBefore = Rows(Target, trgs);
  TCmpObjSetType set = AllCmpObjTypes;
  set.Exclude(coProcedure);
  set.Exclude(coTrigger);
  auto rig = Compare(test::BuildFbChangedColumn, false, set);
  const std::string script = Script(*rig);
  EXPECT_TRUE(Run(*rig)) << Joined(rig->errors) << script;
  EXPECT_TRUE(rig->errors.empty()) << Joined(rig->errors) << script;
  EXPECT_EQ(Rows(Target, procs), procsBefore) << script;
  EXPECT_EQ(Rows(Target, trgs), trgsBefore) << script;
  EXPECT_EQ(Rows(Target, views), Rows(Master, views)) << script;
  EXPECT_EQ(Rows(Target, cols), Rows(Master, cols)) << script;
}

TEST_F(FirebirdRoutines, TheCreationScriptBuildsTheSameRoutinesTriggersAndViews) {
  // A view over a view, procedures calling one written after them.
  Load("routines/fb_changed_column.sql");
  TObjs master;
  master.SetDatabaseType(dbInterBase);
  Configure(master);
  test::WithoutScriptHeader(master);
  test::BuildFbChangedColumn(master, true);
  rtl::TStringList lines;
  master.GetMetaData(&lines);
  const std::string fresh = Dir.CreateDatabase("fresh.fdb");
  test::FirebirdDir::Execute(fresh, test::SplitDdlScript(lines.Text()));
  for (const char* q : CatalogueQueries) EXPECT_EQ(Rows(fresh, q), Rows(Master, q)) << q << "\n" << lines.Text();
}

}  // namespace
}  // namespace xds
