// The comparer: the compare order of every server kind and its gates, the
// extraction flow with its errors, pairing with the lists' case rules and the
// created flags, and what a comparison does before and after its steps.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "CompareRig.h"

namespace xds {
namespace {

using test::CompareRig;
using test::TCodeExtract;
using Names = std::vector<std::string>;

// The compare order, row by row. Gate: "*" always,
// "pg", "ms", "ib", "ib|ora" server kinds, "obj" an object-kind bit, "ctr" any
// constraint kind, "gnt" the grant kinds.
struct Row {
  // Several entries may share a number, as 21 and 38 do. ExpectedFullSet never reads it and goes
  // by the position in the table, so moving an entry changes the expected order even if its number
  // stays the same.
  int Number;
  // ExpectedFullSet tests only the server-kind gates. "obj", "ctr" and "gnt" count as open there
  // because it describes a run with every object kind compared; the narrower sets are covered by
  // GatesFollowTheCompareSet.
  const char* Gate;
  // The names are compared as text with the calls the rig records, so the spelling must match
  // exactly, down to the suffix in "CreateMissingConstraints (defaults)".
  Names Steps;
};
const std::vector<Row>& OrderRows() {
  // Step names are not unique: CreateMissingViews stands in rows 23 and 32, AlterProcedures in 30
  // and 35, CreateMissingRules in 7 and 25. A check by name alone therefore cannot tell which row
  // ran, and the tests compare whole sequences instead.
  static const std::vector<Row> rows = {
      {1, "*", {"MatchTables"}},
      {2, "*", {"WriteScriptHeader"}},
      {3, "*", {"AlterDatabaseCharset"}},
      {4, "*", {"CreateMissingCollations", "AlterCollations"}},
      {5, "*", {"CreateMissingSchemas", "AlterSchemas"}},
      {6, "pg", {"CreateMissingConversions", "AlterConversions", "CreateMissingOperators", "AlterOperators",
                 "CreateMissingOperatorClasses", "AlterOperatorClasses"}},
      {7, "ms", {"CreateMissingRules", "CreateMissingDefaults", "AlterRules", "AlterDefaults"}},
      {8, "ctr", {"DropExtraConstraints"}},
      {9, "obj", {"CreateMissingDomains"}},
      {10, "obj", {"CreateMissingUdfs"}},
      {11, "obj", {"EmptyExtraViewTriggerBodies"}},
      {12, "obj", {"DropExtraProcedures"}},
      {13, "obj", {"DropExtraTriggers"}},
      {14, "obj", {"DropExtraIndexes"}},
      {15, "obj", {"DropExtraViews"}},
      {16, "obj", {"AlterUdfs"}},
      {17, "obj", {"DropExtraExceptions"}},
      {18, "obj", {"DropExtraUdfs"}},
      {19, "obj", {"AlterDomains"}},
      {20, "obj", {"CreateMissingTables", "CreateMissingFields", "AlterTables", "DropExtraFieldsAndTables"}},
      // Not in the design's order: the headers of missing Firebird packages
      // come before the routines and views that call them.
      {21, "ib", {"CreateMissingPackageHeaders"}},
      {21, "obj", {"CreateMissingProcedures"}},
      {22, "obj", {"DropExtraDomains"}},
      {23, "obj", {"CreateMissingViews"}},
      {24, "obj", {"AlterViews"}},
      {25, "obj", {"CreateMissingRules"}},
      {26, "obj", {"CreateMissingIndexes", "AlterIndexes"}},
      {27, "obj", {"CreateMissingGenerators"}},
      {28, "obj", {"CreateMissingExceptions", "AlterExceptions"}},
      // Always (not gated by the constraint kinds): outside the
      // compare set it adds only the paired constraints the script dropped.
      {29, "*", {"CreateMissingConstraints (all but defaults)"}},
      {30, "obj", {"AlterProcedures", "CreateMissingConstraints (defaults)"}},
      {31, "obj", {"CreateMissingTriggers"}},
      {32, "obj", {"CreateMissingViews"}},
      {33, "obj", {"AlterTriggers"}},
      {34, "obj", {"AlterGenerators", "DropExtraGenerators"}},
      {35, "obj", {"AlterProcedures"}},
      {36, "ms", {"DropExtraDefaults", "DropExtraRules"}},
      {37, "ib|ora", {"DropExtraPackages", "AlterPackages", "CreateMissingPackages"}},
      {38, "obj", {"UpdateFieldPositions"}},
      // An always-step of our own: what the walks neutralised comes back
      // whatever the compare set holds.
      {38, "*", {"RestoreNeutralisedObjects"}},
      {39, "obj", {"DropExtraPublications", "AlterPublications", "CreateMissingPublications"}},
      {40, "obj", {"CreateMissingRoles", "AlterRoles"}},
      {41, "pg", {"DropExtraOperatorClasses", "DropExtraOperators", "DropExtraConversions", "AlterRules",
                  "DropExtraRules"}},
      {42, "*", {"CreateMissingEvents", "AlterEvents", "DropExtraEvents", "DropExtraSchemas", "DropExtraCollations"}},
      {43, "gnt", {"DropExtraGrants", "CreateMissingGrants"}},
      {44, "obj", {"DropExtraRoles"}},
  };
  return rows;
}

// The calls the order gives a kind with every object kind compared.
Names ExpectedFullSet(TDatabaseType Kind) {
  // For dbInterBase this leaves out rows 6, 7, 36 and 41 and keeps the package entries in 21 and
  // 37. For dbMSSQL CreateMissingRules comes out twice, once from row 7 and once from row 25.
  Names r;
  for (const Row& row : OrderRows()) {
    const std::string g = row.Gate;
    // A gate that none of the tests below recognises leaves the row open, so a new server-kind
    // gate needs its own line here or its steps are expected for every kind.
    bool open = true;
    if (g == "pg") open = Kind == dbPostgreSQL;
    if (g == "ms") open = Kind == dbMSSQL;
    if (g == "ib|ora") open = Kind == dbInterBase || Kind == dbOracle;
    if (g == "ib") open = Kind == dbInterBase;
    if (open) r.insert(r.end(), row.Steps.begin(), row.Steps.end());
  }
  return r;
}

// Clearing the recorded calls first makes the result cover one run only, even when a test compares
// twice with the same rig. If CompareDatabases throws, nothing is returned, so a test that expects
// an exception calls the comparer directly.
Names Compare(CompareRig& Rig) {
  Rig.diff.Calls.clear();
  Rig.diff.CompareDatabases();
  return Rig.diff.Calls;
}

// The compare set is left as the rig sets it up, and the expected list assumes that every object
// kind is in it. Only the server kind varies, which isolates the server-kind gates.
TEST(CompareOrder, EveryServerKindCallsTheWholeOrder) {
  // The loop walks the enumeration by value, so a kind placed after dbCustomOLEDB would not be
  // visited until the upper bound is moved.
  for (int k = dbAbstract; k <= dbCustomOLEDB; ++k) {
    const auto kind = static_cast<TDatabaseType>(k);
    CompareRig rig(kind);
    EXPECT_EQ(Compare(rig), ExpectedFullSet(kind)) << "server kind " << k;
  }
}

// Works on the comparer's own step table rather than on OrderRows, and runs no comparison. Steps
// of one row must stand together: 21, 21, 22 passes, while 21, 23 skips a row and 22, 21 goes
// back, and both fail.
TEST(CompareOrder, TheStepTableCoversEveryRowOnce) {
  int last = 0;
  for (const TCompareStep& s : CompareStepOrder()) {
    EXPECT_GE(s.Row, last);
    EXPECT_LE(s.Row, last + 1) << s.Name;
    last = s.Row;
    EXPECT_NE(s.Run, nullptr) << s.Name;
  }
  // Since the number can rise by at most one per step, ending at 44 also proves that no row
  // between was left out. Adding a row at the end means changing this number as well as OrderRows.
  EXPECT_EQ(last, 44);
}

TEST(CompareOrder, GatesFollowTheCompareSet) {
  // Used only for lookup, so the order of the names here has no effect. The constraint step for
  // defaults shares row 30 with AlterProcedures in OrderRows, yet it is expected here even for the
  // empty set; only AlterProcedures of that row depends on the procedure bit.
  const Names always = {"MatchTables",         "WriteScriptHeader",  "AlterDatabaseCharset",
                        "CreateMissingCollations", "AlterCollations", "CreateMissingSchemas",
                        "AlterSchemas",        "CreateMissingConstraints (all but defaults)",
                        "CreateMissingConstraints (defaults)", "RestoreNeutralisedObjects", "CreateMissingEvents",
                        "AlterEvents",         "DropExtraEvents",    "DropExtraSchemas",
                        "DropExtraCollations"};
  // One compare set and the steps it opens. What is printed when a check fails, since all cases
  // run in one test.
  struct Case {
    const char* What;
    TCmpObjSetType Set;
    Names Extra;  // the gated steps expected besides the always steps, in order
  };
  // The cases show that one bit can open steps far apart in the order. coProcedure yields
  // AlterProcedures twice, from rows 30 and 35, and coTable opens the publication steps of row 39
  // besides the table steps of row 20.
  const Case cases[] = {
      {"empty set", TCmpObjSetType{}, {}},
      {"object grants alone open no grant step", TCmpObjSetType{coObjGrant}, {}},
      {"role grants open the grant steps", TCmpObjSetType{coRoleGrant}, {"DropExtraGrants", "CreateMissingGrants"}},
      {"check without procedures", TCmpObjSetType{coCheck}, {"DropExtraConstraints"}},
      {"procedures without constraints", TCmpObjSetType{coProcedure},
       {"DropExtraProcedures", "CreateMissingProcedures", "AlterProcedures", "AlterProcedures"}},
      {"tables", TCmpObjSetType{coTable},
       {"CreateMissingTables", "CreateMissingFields", "AlterTables", "DropExtraFieldsAndTables",
        "UpdateFieldPositions", "DropExtraPublications", "AlterPublications", "CreateMissingPublications"}},
      {"roles", TCmpObjSetType{coRole}, {"CreateMissingRoles", "AlterRoles", "DropExtraRoles"}},
  };
  for (const Case& c : cases) {
    // SQL Anywhere matches none of the "pg", "ms", "ib" and "ib|ora" gates, so whatever is left
    // after removing the always steps was opened by the compare set alone.
    CompareRig rig(dbSybaseASA);
    rig.diff.SetCompareObjects(c.Set);
    Names calls = Compare(rig);
    Names gated;
    // Filtering keeps the order of the calls, so the comparison below checks the sequence of the
    // gated steps and not just which ones ran.
    for (const std::string& n : calls)
      if (std::find(always.begin(), always.end(), n) == always.end()) gated.push_back(n);
    EXPECT_EQ(gated, c.Extra) << c.What;
    // The filter above hides a missing always step, and the total brings it to light. For the
    // tables case 15 always steps and 8 gated ones must give 23 calls.
    EXPECT_EQ(calls.size(), always.size() + c.Extra.size()) << c.What;
  }
}

// The state set up for a run has to be undone on the way out of an exception too. If
// UseTargetDialect stayed on, the master's objects would go on answering with the target's server
// kind after the failed run.
TEST(CompareRun, AStepExceptionReachesTheCallerAndClearsTheTargetDialect) {
  CompareRig rig(dbInterBase);
  // Row 20 comes well after the script header of row 2, which is why the executor already holds
  // statements when the step throws.
  rig.diff.ThrowAtRow = 20;
  EXPECT_THROW(rig.diff.CompareDatabases(), std::runtime_error);
  EXPECT_FALSE(rig.M().UseTargetDialect);
  EXPECT_EQ(rig.diff.Exec(), nullptr);
  // The header written before the failing step stays in the executor.
  EXPECT_GT(rig.exec.GetStatementsCount(), 0);
}

// Row 23 is the exception to the rule that a failing step ends the run. CreateMissingViews is
// called again in row 32, after tables, routines and constraints have been handled, so a failure
// at the first attempt is not final.
TEST(CompareRun, AnExceptionOfTheFirstViewCreationIsReportedAndTheRunGoesOn) {
  CompareRig rig(dbInterBase);
  rig.diff.ThrowAtRow = 23;
  Names calls;
  ASSERT_NO_THROW(calls = Compare(rig));
  // The full list is expected, including the failing call itself and everything after row 23.
  EXPECT_EQ(calls, ExpectedFullSet(dbInterBase));
  ASSERT_EQ(rig.errors.size(), 1u);
  EXPECT_EQ(rig.errors[0], "step failed");
  EXPECT_FALSE(rig.M().UseTargetDialect);
}

TEST(CompareRun, TheMasterWritesInTheTargetDialectDuringTheStepsOnly) {
  // The first argument is the target's kind and the second the master's, as the expectations show:
  // the master's table reports PostgreSQL during the run and InterBase again afterwards.
  CompareRig rig(dbPostgreSQL, dbInterBase);
  bool during = false;
  TDatabaseType seen = dbAbstract;
  auto tbl = std::make_unique<TTblData>(&rig.M());
  tbl->SetObjName("T");
  // AddObj takes over the ownership, so the plain pointer is taken before the move. It stays
  // usable as long as the master structure keeps the table.
  TTblData* t = tbl.get();
  rig.M().AddObj(std::move(tbl));
  // OnAfterCompare is raised while the target dialect is still switched on, which makes it a place
  // to look at the state during a run. Resetting the switch before the event would break this test
  // and any handler that reads types from the master.
  rig.diff.OnAfterCompare = [&](TObject*) {
    during = rig.M().UseTargetDialect;
    seen = t->GetDatabaseType();
  };
  rig.diff.CompareDatabases();
  EXPECT_TRUE(during);
  EXPECT_EQ(seen, dbPostgreSQL);
  EXPECT_FALSE(rig.M().UseTargetDialect);
  EXPECT_EQ(t->GetDatabaseType(), dbInterBase);
}

TEST(CompareRun, NothingHappensWhileAllowCompareIsOff) {
  CompareRig rig(dbInterBase);
  // A statement put in beforehand shows that the executor is not even cleared: the count must
  // still be 1 at the end, not 0.
  rig.exec.Add("KEEP ME", stStatement);
  bool raised = false;
  rig.diff.OnBeforeCompare = [&](TObject*) { raised = true; };
  rig.diff.AllowCompare = false;
  EXPECT_TRUE(Compare(rig).empty());
  EXPECT_FALSE(raised);
  EXPECT_EQ(rig.exec.GetStatementsCount(), 1);
}

TEST(CompareRun, AMissingStructureIsReportedAndEndsTheCall) {
  // Built without the rig, so that one link can be left out. With only the target structure set,
  // the check of the links must stop at the master.
  TSchemaDiff diff;
  diff.SetName("D");
  std::vector<std::string> errors;
  diff.OnErrorMessage = [&](TObject*, const std::string& Text) { errors.push_back(Text); };
  TDBStructure target;
  diff.SetDBStructureTarget(&target);
  diff.CompareDatabases();
  ASSERT_EQ(errors.size(), 1u);
  // The message names the class, the name given by SetName and the property, so changing any of
  // them changes this text.
  EXPECT_EQ(errors[0], "TSchemaDiff(D): property DBStructureMaster not assigned.");
  // The links are checked before the comparer makes an executor of its own, so a refused call
  // leaves none behind.
  EXPECT_EQ(diff.GetOwnSQLExec(), nullptr);
}

// No SetSQLExec call is made here, so the comparer has to supply the executor. The same object
// must serve both runs, because the structures and callers may hold its address, as the last check
// shows for the master.
TEST(CompareRun, WithoutALinkedExecutorTheOwnOneIsMadeOnceAndClearedEachRun) {
  TSchemaDiff diff;
  TDBStructure master, target;
  master.SetDatabaseType(dbInterBase);
  target.SetDatabaseType(dbInterBase);
  diff.SetDBStructureMaster(&master);
  diff.SetDBStructureTarget(&target);
  diff.DatabaseType = dbInterBase;
  int logged = 0;
  diff.OnLogNextLine = [&](TObject*, const std::string&) { ++logged; };
  diff.CompareDatabases();
  TSQLExec* own = diff.GetOwnSQLExec();
  ASSERT_NE(own, nullptr);
  EXPECT_EQ(diff.GetSQLExec(), own);
  EXPECT_EQ(own->DatabaseType, dbInterBase);
  // The log handler set on the comparer has to be passed on to the executor it makes, or the lines
  // logged there would reach nobody.
  EXPECT_TRUE(static_cast<bool>(own->OnLogNextLine));
  // The second run must end with the same count as the first. Without clearing in between, the
  // script of the first run would still be there and the count would be higher.
  const int first = own->GetStatementsCount();
  EXPECT_GT(first, 0);  // SET AUTODDL ON at least
  diff.CompareDatabases();
  EXPECT_EQ(diff.GetOwnSQLExec(), own);
  EXPECT_EQ(own->GetStatementsCount(), first);
  EXPECT_EQ(master.GetObjs()->SQLExec, own);
}

// Options flow in two directions. Connection and server settings such as SQLDialect go from the
// target to the executor and the comparer, while compare options such as GenerateCOMMIT go from
// the comparer to both structures.
TEST(CompareRun, TheTargetsOptionsReachTheExecutor) {
  CompareRig rig(dbInterBase);
  rig.T().ConnectionOptions.DatabaseName = "/data/target.fdb";
  rig.T().IBServerOptions.SQLDialect = 1;
  rig.diff.GetIBServerOptions()->GetIBCompareOptions()->GenerateCOMMIT = true;
  rig.diff.CompareDatabases();
  EXPECT_EQ(rig.exec.GetConnectionOptions()->DatabaseName, "/data/target.fdb");
  EXPECT_EQ(rig.exec.GetIBServerOptions()->SQLDialect, 1);
  EXPECT_EQ(rig.diff.GetConnectionOptions()->DatabaseName, "/data/target.fdb");
  EXPECT_TRUE(rig.M().IBServerOptions.GetIBCompareOptions()->GenerateCOMMIT);
  EXPECT_TRUE(rig.T().IBServerOptions.GetIBCompareOptions()->GenerateCOMMIT);
}

// ---------------------------------------------------------------------------
// Extraction

void AddTable(TObjs& O, const std::string& Name, std::vector<std::string> Fields = {}) {
  // Each field is handed to the table and the table to the structure, so no pointer is left to the
  // caller, who looks the objects up again by name or index. No schema name is set, which the
  // Oracle test below relies on.
  auto t = std::make_unique<TTblData>(&O);
  t->SetObjName(Name);
  for (const std::string& f : Fields) {
    auto fld = std::make_unique<TFldData>(&O);
    fld->SetObjName(f);
    t->AddField(std::move(fld));
  }
  O.AddObj(std::move(t));
}

TEST(Extraction, TargetFirstThenMasterWithEveryEventInOrder) {
  CompareRig rig(dbInterBase);
  Names trace;
  // Both extractors, the events and the log write into the same list, so the test sees how they
  // interleave and not merely the order within each source.
  rig.mx.Trace = &trace;
  rig.tx.Trace = &trace;
  // The name is captured as a pointer, which is fine for the string literals passed here, and the
  // list by reference, so it must outlive the handlers.
  auto ev = [&trace](const char* Name) { return [&trace, Name](TObject*) { trace.push_back(Name); }; };
  rig.diff.OnBeforeExtract = ev("before extract");
  rig.diff.OnBeforeExtractTarget = ev("before target");
  rig.diff.OnAfterExtractTarget = ev("after target");
  rig.diff.OnBeforeExtractMaster = ev("before master");
  rig.diff.OnAfterExtractMaster = ev("after master");
  rig.diff.OnAfterExtract = ev("after extract");
  rig.diff.OnBeforeCompare = ev("before compare");
  rig.diff.OnAfterCompare = ev("after compare");
  // Every logged line lands in the trace, so an additional log message anywhere in the flow
  // changes the expected list.
  rig.diff.OnLogNextLine = [&trace](TObject*, const std::string& Text) { trace.push_back(Text); };
  rig.diff.ExtractAndCompareDatabases();
  const Names expected = {"before extract",  "before target",  "extract TargetExtract", "after target",
                          "before master",   "extract MasterExtract", "after master",  "after extract",
                          "before compare",  "Comparing databases...", "after compare"};
  EXPECT_EQ(trace, expected);
}

TEST(Extraction, OptionsAndKindsTravelToTheExtractorsAndCollections) {
  CompareRig rig(dbInterBase);
  rig.diff.SetCompareObjects(TCmpObjSetType{coTable, coIndex});
  rig.diff.SetShowFullLog(false);
  rig.diff.GetASAServerOptions()->GetASACompareOptions()->CaseSensitiveIdentifiers = true;
  rig.diff.GetIBServerOptions()->GetIBCompareOptions()->DbCharsetCompare = true;
  // The settings are filled in as if the extractor had read them from the database. The checks
  // below then find them in the comparer's own options, which shows that they are copied back
  // after the extraction.
  rig.tx.Fill = [](TObjs& O) {
    O.ConnectionOptions.DatabaseName = "target.fdb";
    O.IBServerOptions.SQLDialect = 1;
    O.IBServerOptions.SetDBCharSet("WIN1252");
  };
  ASSERT_TRUE(rig.diff.ExtractDatabases());
  EXPECT_EQ(rig.tx.ExtractObjects, (TCmpObjSetType{coTable, coIndex}));
  EXPECT_EQ(rig.T().CompareObjects, (TCmpObjSetType{coTable, coIndex}));
  EXPECT_FALSE(rig.tx.ShowFullLog);
  EXPECT_TRUE(rig.T().IBServerOptions.GetIBCompareOptions()->DbCharsetCompare);
  // SQL Anywhere compare options go to the master side only.
  EXPECT_TRUE(rig.M().ASAServerOptions.GetASACompareOptions()->CaseSensitiveIdentifiers);
  EXPECT_FALSE(rig.T().ASAServerOptions.GetASACompareOptions()->CaseSensitiveIdentifiers);
  EXPECT_EQ(rig.diff.GetConnectionOptions()->DatabaseName, "target.fdb");
  EXPECT_EQ(rig.diff.GetIBServerOptions()->SQLDialect, 1);
  EXPECT_EQ(rig.diff.GetIBServerOptions()->GetDBCharSet(), "WIN1252");

  // Until now the extractor was limited to the compared kinds. With this option off it is asked
  // for every kind, although the compare set itself still holds only tables and indexes.
  rig.diff.GetIBServerOptions()->GetIBCompareOptions()->ExtractOnlyComparedObjects = false;
  ASSERT_TRUE(rig.diff.ExtractDatabases());
  EXPECT_EQ(rig.tx.ExtractObjects, AllCmpObjTypes);
}

TEST(Extraction, AFailingSideStopsTheComparisonWithItsError) {
  // The four cases combine the failing side with the way it fails: with a message, or only by the
  // return value.
  struct Case {
    const char* What;
    bool TargetFails;
    bool ByResultOnly;  // returns false without an error message of its own
  };
  const Case cases[] = {
      {"target reports an error", true, false},
      {"target returns false", true, true},
      {"master reports an error", false, false},
      {"master returns false", false, true},
  };
  for (const Case& c : cases) {
    CompareRig rig(dbInterBase);
    TCodeExtract& bad = c.TargetFails ? rig.tx : rig.mx;
    if (c.ByResultOnly)
      bad.ReturnFalse = true;
    else
      bad.Error = "Cannot open script: missing.sql";
    AddTable(rig.T(), "KEEP");
    rig.tx.Fill = [](TObjs& O) { AddTable(O, "EMP"); };
    rig.exec.Add("OLD SCRIPT", stStatement);
    rig.diff.ExtractAndCompareDatabases();
    // The failed extraction switches AllowCompare off and leaves it off. That is what also stops
    // the separate CompareDatabases call at the end of the loop.
    EXPECT_FALSE(rig.diff.AllowCompare) << c.What;
    EXPECT_TRUE(rig.diff.Messages.HasErrors()) << c.What;
    // The target is extracted first, so its failure means the master's extractor is never called.
    // When the master fails, it has been called once.
    EXPECT_EQ(rig.mx.Calls, c.TargetFails ? 0 : 1) << c.What;
    ASSERT_FALSE(rig.errors.empty()) << c.What;
    // An extractor that only returns false gives no text to compare, but an error must still have
    // been reported, as the check above demands.
    if (!c.ByResultOnly) {
      EXPECT_EQ(rig.errors[0], "Cannot open script: missing.sql") << c.What;
    }
    // No comparison: the executor still holds what it held.
    ASSERT_EQ(rig.exec.GetStatementsCount(), 1) << c.What;
    // The text of a statement ends each line with CR LF, so the single line added above comes back
    // with a line break.
    EXPECT_EQ(rig.exec.GetStatements(0)->Text.Text(), "OLD SCRIPT\r\n") << c.What;
    // A later CompareDatabases of the same comparer does not compare either.
    rig.diff.CompareDatabases();
    EXPECT_EQ(rig.exec.GetStatementsCount(), 1) << c.What;
  }
}

TEST(Extraction, MissingLinksAreReportedAndNothingIsExtracted) {
  TSchemaDiff diff;
  diff.SetName("D");
  Names errors;
  diff.OnErrorMessage = [&](TObject*, const std::string& Text) { errors.push_back(Text); };
  EXPECT_FALSE(diff.ExtractDatabases());
  // Both missing links of the target side are reported in one call, the extractor before the
  // structure. The master side is just as empty but adds no message.
  EXPECT_EQ(errors, (Names{"TSchemaDiff(D): property ExtractorTarget not assigned.",
                           "TSchemaDiff(D): property DBStructureTarget not assigned."}));
}

TEST(Extraction, AHandlerMaySkipASide) {
  {
    CompareRig rig(dbInterBase, dbMySQL);
    // The flag is changed inside the event, so the comparer has to read it after raising the
    // event, not before.
    rig.diff.OnBeforeExtract = [&](TObject*) { rig.diff.AllowExtractTarget = false; };
    rig.mx.Fill = [](TObjs& O) { O.ConnectionOptions.DatabaseName = "master-db"; };
    EXPECT_TRUE(rig.diff.ExtractDatabases());
    EXPECT_EQ(rig.tx.Calls, 0);
    // With the target skipped, the kind and the connection options of the comparer come from the
    // master instead.
    EXPECT_EQ(rig.diff.DatabaseType, dbMySQL);
    EXPECT_EQ(rig.diff.GetConnectionOptions()->DatabaseName, "master-db");
  }
  {
    CompareRig rig(dbInterBase);
    bool afterMaster = false;
    rig.diff.OnBeforeExtractMaster = [&](TObject*) { rig.diff.AllowExtractMaster = false; };
    rig.diff.OnAfterExtractMaster = [&](TObject*) { afterMaster = true; };
    EXPECT_TRUE(rig.diff.ExtractDatabases());
    EXPECT_EQ(rig.mx.Calls, 0);
    // A skipped side raises its before event, since that is where the skipping is decided, but not
    // its after event.
    EXPECT_FALSE(afterMaster);
  }
}

TEST(Extraction, TheConversionHookRunsOnlyForDifferentKindsWithoutErrors) {
  // Static so that the hook can count without capturing anything. It is set to zero below because
  // a static keeps its value if the test is run again in the same process.
  static int conversions = 0;
  SetConvertMasterRoutine([](TSchemaDiff&) { ++conversions; });
  conversions = 0;
  {
    CompareRig same(dbInterBase);
    same.diff.ExtractDatabases();
  }
  EXPECT_EQ(conversions, 0);
  {
    CompareRig other(dbInterBase, dbMySQL);
    other.diff.ExtractDatabases();
  }
  EXPECT_EQ(conversions, 1);
  {
    CompareRig failing(dbInterBase, dbMySQL);
    // The kinds differ here, so the error alone is what keeps the count at 1.
    failing.mx.Error = "refused";
    failing.diff.ExtractDatabases();
  }
  EXPECT_EQ(conversions, 1);
  // The hook is set through a free function and not on one comparer, so it would stay in force for
  // the tests that follow if it were not removed.
  SetConvertMasterRoutine(nullptr);
}

// ---------------------------------------------------------------------------
// Pairing and created flags

TEST(Pairing, KeysPairByTheTargetListsCaseRule) {
  // SQL Anywhere lists ignore case; InterBase lists do not.
  struct Case {
    TDatabaseType Kind;
    bool Paired;
  };
  // "Emp" and "EMP" become a pair for SQL Anywhere and stay apart for InterBase. Without a pair
  // the master's table counts as not created.
  for (const Case c : {Case{dbSybaseASA, true}, Case{dbInterBase, false}}) {
    CompareRig rig(c.Kind);
    rig.mx.Fill = [](TObjs& O) { AddTable(O, "Emp", {"Id"}); };
    rig.tx.Fill = [](TObjs& O) { AddTable(O, "EMP", {"ID"}); };
    ASSERT_TRUE(rig.diff.ExtractDatabases());
    // The tables are fetched by index, because a lookup by name would itself depend on the case
    // rule under test.
    TTblData* m = static_cast<TTblData*>(rig.M().Tbl.Objects(0));
    TTblData* t = static_cast<TTblData*>(rig.T().Tbl.Objects(0));
    EXPECT_EQ(m->GetRefObj() == t, c.Paired) << c.Kind;
    EXPECT_EQ(t->GetRefObj() == m, c.Paired) << c.Kind;
    EXPECT_EQ(m->GetObjCreated(), c.Paired) << c.Kind;
    // Whatever the target holds counts as created, whether or not it found a counterpart.
    EXPECT_TRUE(t->GetObjCreated());
  }
}

TEST(Pairing, CreatedFlagsMarkWhatTheTargetHolds) {
  CompareRig rig(dbInterBase);
  rig.mx.Fill = [](TObjs& O) {
    AddTable(O, "BOTH", {"A", "NEWCOL"});
    AddTable(O, "MASTERONLY", {"X"});
  };
  rig.tx.Fill = [](TObjs& O) {
    AddTable(O, "BOTH", {"A", "OLDCOL"});
    AddTable(O, "TARGETONLY", {"Y"});
  };
  ASSERT_TRUE(rig.diff.ExtractDatabases());
  TObjs& m = rig.M();
  TObjs& t = rig.T();
  EXPECT_TRUE(m.FindTable("BOTH")->GetObjCreated());
  EXPECT_EQ(m.FindTable("BOTH")->GetRefObj(), t.FindTable("BOTH"));
  EXPECT_TRUE(m.FindTableField("BOTH", "A")->GetObjCreated());
  EXPECT_EQ(m.FindTableField("BOTH", "A")->GetRefObj(), t.FindTableField("BOTH", "A"));
  EXPECT_FALSE(m.FindTableField("BOTH", "NEWCOL")->GetObjCreated());
  EXPECT_FALSE(m.FindTable("MASTERONLY")->GetObjCreated());
  // The columns of a table that the target lacks are not created either, so the flag can be read
  // on a field without looking at its table.
  EXPECT_FALSE(m.FindTableField("MASTERONLY", "X")->GetObjCreated());
  EXPECT_TRUE(t.FindTable("TARGETONLY")->GetObjCreated());
  EXPECT_TRUE(t.FindTableField("BOTH", "OLDCOL")->GetObjCreated());
  EXPECT_EQ(t.FindTableField("BOTH", "OLDCOL")->GetRefObj(), nullptr);

  // A comparison sets them up again after a step changed them.
  m.FindTable("BOTH")->SetObjCreated(false);
  // Pairing is done again at the start of a comparison, so flags left over from an earlier run do
  // not decide which objects are created in this one.
  rig.diff.CompareDatabases();
  EXPECT_TRUE(m.FindTable("BOTH")->GetObjCreated());
}

TEST(Pairing, PairingAgainMendsCounterpartsChangedByHand) {
  CompareRig rig(dbInterBase);
  rig.mx.Fill = [](TObjs& O) {
    AddTable(O, "A", {"X", "Y"});
    AddTable(O, "B", {"X"});
  };
  rig.tx.Fill = [](TObjs& O) {
    AddTable(O, "A", {"X", "Y"});
    AddTable(O, "B", {"X"});
  };
  ASSERT_TRUE(rig.diff.ExtractDatabases());
  TObjs& m = rig.M();
  TObjs& t = rig.T();
  // One side of each pair points elsewhere (or nowhere): the other side
  // still names its old partner, and pairing again must not take that as
  // the pair standing.
  t.FindTable("A")->SetRefObj(m.FindTable("B"));
  m.FindTableField("A", "X")->SetRefObj(nullptr);
  t.FindTableField("A", "Y")->SetRefObj(m.FindTableField("B", "X"));
  // Table A now points to the master's B, while the master's A still points back to it. A check of
  // one direction would accept that, so both references have to agree before a pair is kept.
  rig.diff.PairObjects();
  for (const char* table : {"A", "B"}) {
    EXPECT_EQ(m.FindTable(table)->GetRefObj(), t.FindTable(table)) << table;
    EXPECT_EQ(t.FindTable(table)->GetRefObj(), m.FindTable(table)) << table;
  }
  for (const auto& [table, column] : {std::pair{"A", "X"}, std::pair{"A", "Y"}, std::pair{"B", "X"}}) {
    TDbObj* mf = m.FindTableField(table, column);
    TDbObj* tf = t.FindTableField(table, column);
    EXPECT_EQ(mf->GetRefObj(), tf) << table << "." << column;
    EXPECT_EQ(tf->GetRefObj(), mf) << table << "." << column;
  }
}

TEST(Pairing, NormalisationFillsMySQLTableOptionsAndAlignsOracleSchemas) {
  {
    CompareRig rig(dbMySQL);
    // Each side states only part of the options: the master the character set, the target the
    // engine and the collation. After the extraction both must carry all three, so that an option
    // left unsaid is not taken for a difference.
    rig.mx.Fill = [](TObjs& O) {
      AddTable(O, "t");
      O.FindTable("t")->MySQLOptions.DefaultCharset = "utf8mb4";
    };
    rig.tx.Fill = [](TObjs& O) {
      AddTable(O, "t");
      O.FindTable("t")->MySQLOptions.Engine = "InnoDB";
      O.FindTable("t")->MySQLOptions.DefaultCollate = "utf8mb4_bin";
    };
    ASSERT_TRUE(rig.diff.ExtractDatabases());
    for (TObjs* o : {&rig.M(), &rig.T()}) {
      const TMySQLTableOptions& m = o->FindTable("t")->MySQLOptions;
      EXPECT_EQ(m.Engine, "InnoDB");
      EXPECT_EQ(m.DefaultCharset, "utf8mb4");
      EXPECT_EQ(m.DefaultCollate, "utf8mb4_bin");
    }
  }
  {
    // The master's tables take the target's schema; a storage or table
    // space clause that only one of two paired tables has is dropped.
    auto table = [](TObjs& O, const std::string& Name, const std::string& Storage, const std::string& Space) {
      auto t = std::make_unique<TTblData>(&O);
      t->SetSchemaName("HR");
      t->SetObjName(Name);
      t->Storage = Storage;
      t->TableSpaceName = Space;
      O.AddObj(std::move(t));
    };
    CompareRig rig(dbOracle);
    rig.mx.Fill = [&](TObjs& O) {
      AddTable(O, "T");
      table(O, "U", "STORAGE (INITIAL 64K)", "");
    };
    rig.tx.Fill = [&](TObjs& O) {
      O.ConnectionOptions.DatabaseName = "HR";
      O.ConnectionOptions.HostName = "dbhost";
      table(O, "T", "", "");
      table(O, "U", "", "DATA");
    };
    ASSERT_TRUE(rig.diff.ExtractDatabases());
    ASSERT_EQ(rig.M().Tbl.Count(), 2);
    TTblData* mt = static_cast<TTblData*>(rig.M().Tbl.Objects(0));
    EXPECT_EQ(mt->GetSchemaName(), "HR");
    // The list is searched by key, and the key must follow the new schema name. Changing the
    // schema without renewing the list entry would leave the table filed under its old key.
    EXPECT_EQ(rig.M().Tbl.Strings(0), mt->GetKeyName());
    TTblData* mu = static_cast<TTblData*>(rig.M().Tbl.Objects(1));
    // Both sides give U the schema HR from the start, so this pair already stands after the
    // extraction. Its clauses are one-sided, storage in the master and table space in the target,
    // and both are emptied.
    ASSERT_NE(mu->GetRefObj(), nullptr);
    EXPECT_EQ(mu->Storage, "");
    EXPECT_EQ(static_cast<TTblData*>(mu->GetRefObj())->TableSpaceName, "");
    // Paired at the comparison, now that the master carries the target's schema.
    rig.diff.CompareDatabases();
    EXPECT_EQ(mt->GetRefObj(), rig.T().Tbl.Objects(0));
  }
}

TEST(Pairing, WithCheckOptionSpellingAloneIsNoDifference) {
  CompareRig rig(dbInterBase);
  auto view = [](TObjs& O, const std::string& Body) {
    auto v = std::make_unique<TViwData>(&O);
    v->SetObjName("V");
    v->Body = Body;
    O.AddObj(std::move(v));
  };
  rig.mx.Fill = [&](TObjs& O) { view(O, "select * from T with check option"); };
  rig.tx.Fill = [&](TObjs& O) { view(O, "select * from T WITH CHECK OPTION"); };
  ASSERT_TRUE(rig.diff.ExtractDatabases());
  // The target's body takes over the master's spelling of the clause, after which the two texts
  // are equal and a plain comparison finds nothing to alter.
  EXPECT_EQ(rig.T().FindView("V")->Body, "select * from T with check option");
}

}  // namespace
}  // namespace xds
