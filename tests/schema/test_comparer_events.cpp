// The comparer when an event handler frees a component it links to: the
// links are read again after every event, so the run goes on without the
// freed component or ends with the missing link reported, never touching it.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "CompareRig.h"

namespace xds {
namespace {

using test::TCodeExtract;

// A comparer whose linked components live on the heap, so handlers can free them.
struct HeapRig {
  // Declared first and so destroyed last: at the end of a test the components go while the
  // comparer still exists, as they do when a handler frees them.
  TSchemaDiff diff;
  std::unique_ptr<TDBStructure> master = std::make_unique<TDBStructure>();
  std::unique_ptr<TDBStructure> target = std::make_unique<TDBStructure>();
  std::unique_ptr<TCodeExtract> mx = std::make_unique<TCodeExtract>(dbInterBase);
  std::unique_ptr<TCodeExtract> tx = std::make_unique<TCodeExtract>(dbInterBase);
  std::unique_ptr<TSQLExec> exec = std::make_unique<TSQLExec>();
  std::vector<std::string> errors;

  HeapRig() {
    // The name shows up in the expected errors as TSchemaDiff(Diff).
    diff.SetName("Diff");
    diff.SetDBStructureMaster(master.get());
    diff.SetDBStructureTarget(target.get());
    diff.SetExtractorMaster(mx.get());
    diff.SetExtractorTarget(tx.get());
    diff.SetSQLExec(exec.get());
    // Captures this, so the rig must stay where it was built.
    diff.OnErrorMessage = [this](TObject*, const std::string& Text) { errors.push_back(Text); };
    // Only the master extractor is filled, so the table is missing from the target and a finished
    // run has to create it.
    mx->Fill = [](TObjs& O) {
      auto t = std::make_unique<TTblData>(&O);
      t->SetObjName("ONLY_IN_MASTER");
      auto f = std::make_unique<TFldData>(&O);
      f->SetObjName("ID");
      f->DataType = 1;  // INTEGER
      t->AddField(std::move(f));
      O.AddObj(std::move(t));
    };
  }
};

TEST(ComparerEvents, HandlersThatFreeALinkedComponent) {
  struct Case {
    const char* What;
    // Installs the handler that frees one component in the middle of the run.
    std::function<void(HeapRig&)> Arm;
    std::vector<std::string> Errors;
    bool Compared;  // the script was written
  };
  // The target extractor has done its work once extraction is over, so the run finishes. The
  // structures and the executor are still needed, so losing one ends the run with a single error.
  const Case cases[] = {
      {"the target extractor, after its extraction",
       [](HeapRig& r) { r.diff.OnAfterExtractTarget = [&r](TObject*) { r.tx.reset(); }; },
       {},
       true},
      {"the target structure, after its extraction",
       [](HeapRig& r) { r.diff.OnAfterExtractTarget = [&r](TObject*) { r.target.reset(); }; },
       {"TSchemaDiff(Diff): property DBStructureTarget not assigned."},
       false},
      {"the master structure, before the comparison",
       [](HeapRig& r) { r.diff.OnBeforeCompare = [&r](TObject*) { r.master.reset(); }; },
       {"TSchemaDiff(Diff): property DBStructureMaster not assigned."},
       false},
      {"the executor, from the log line of the comparison",
       [](HeapRig& r) {
         r.diff.OnLogNextLine = [&r](TObject*, const std::string& Text) {
           // Depends on the exact log text; with other wording the executor would survive and the
           // row would fail.
           if (Text == "Comparing databases...") r.exec.reset();
         };
       },
       {"TSchemaDiff(Diff): property SQLExec not assigned."},
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    // A new rig for each row, since the handler destroys part of it.
    HeapRig rig;
    bool after = false;
    rig.diff.OnAfterCompare = [&after](TObject*) { after = true; };
    c.Arm(rig);
    rig.diff.ExtractAndCompareDatabases();
    EXPECT_EQ(rig.errors, c.Errors);
    // OnAfterCompare serves as the sign that the comparison reached its end.
    EXPECT_EQ(after, c.Compared);
    EXPECT_EQ(rig.diff.DatabaseType, dbInterBase);
    EXPECT_EQ(rig.diff.Exec(), nullptr);
    // One row frees the master, so it is tested before use.
    if (rig.master) {
      EXPECT_FALSE(rig.master->GetObjs()->UseTargetDialect);
    }
    if (rig.exec && c.Compared) {
      bool created = false;
      // Searches by object name, leaving the statement's text and position open.
      for (int i = 0; i < rig.exec->GetStatementsCount(); ++i)
        created = created || rig.exec->GetStatements(i)->ObjName == "ONLY_IN_MASTER";
      EXPECT_TRUE(created);
    }
    if (!rig.exec) {
      // The freed executor must read as null, not as a stale pointer.
      EXPECT_EQ(rig.diff.GetSQLExec(), nullptr);
    }
  }
}

}  // namespace
}  // namespace xds
