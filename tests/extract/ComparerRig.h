// Test support of the real-server data comparer tests: a comparer with its
// log and errors collected, one run through a chosen output with the
// statements then run on the target, and the check that a second
// comparison finds nothing.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/xdsSQL_Exec.h"
#include "extract/xdsTableDataComparer.h"
#include "tests/extract/ScriptRunner.h"

namespace xds::test {

enum class Output { Script, Executor, Immediate };

inline const char* OutputName(Output o) {
  return o == Output::Script ? "script file" : o == Output::Executor ? "linked executor" : "immediate";
}

class ComparerRig {
 public:
  // Folder: where the script and BLOB files go.
  void Hook(const std::string& Folder) {
    FFolder = Folder;
    C.OnLogNextLine = [this](TObject*, const std::string& t) { Log.push_back(t); };
    C.OnErrorMessage = [this](TObject*, const std::string& t) { Errors.push_back(t); };
    C.SetScriptFileName(FFolder + "/sync.sql");
  }

  // Compares; the statements then run on Target: the script file loaded
  // into an executor, the linked executor, or (immediate) already.
  void Run(TXDSCustomConnection& Target, TDatabaseType Kind, Output Out) {
    Errors.clear();
    C.SetUpdateImmediately(Out == Output::Immediate);
    TSQLExec exec;
    exec.DatabaseType = Kind;
    exec.SetXDSConnection(&Target);
    exec.AssignServerOptions(Target);  // what a script's CONNECT leaves out
    exec.OnErrorMessage = [this](TObject*, const std::string& t) { Errors.push_back("exec: " + t); };
    C.SetSQLExec(Out == Output::Executor ? &exec : nullptr);
    ASSERT_TRUE(C.CompareData());
    ASSERT_TRUE(Errors.empty()) << Errors[0];
    if (Out == Output::Script) LoadComparerScript(exec, C.GetScriptFileName(), Kind);
    if (Out != Output::Immediate) {
      EXPECT_TRUE(exec.ExecuteScript()) << (Errors.empty() ? "" : Errors[0]);
    }
    C.SetSQLExec(nullptr);
  }

  void ExpectConverged(int Equal) {
    C.SetUpdateImmediately(false);
    C.SetScriptFileName(FFolder + "/again.sql");
    ASSERT_TRUE(C.CompareData());
    EXPECT_TRUE(Errors.empty()) << Errors[0];
    EXPECT_EQ(C.InsertedCount + C.UpdatedCount + C.DeletedCount, 0);
    EXPECT_EQ(C.EqualCount, Equal);
    C.SetScriptFileName(FFolder + "/sync.sql");
  }

  TTableDataComparer C;
  std::vector<std::string> Log, Errors;

 private:
  std::string FFolder;
};

}  // namespace xds::test
