// Test support: two embedded Firebird databases read by the live reader and
// compared by the comparer; the update script run on the target; the
// statements that name an object.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/xdsSQL_Exec.h"
#include "schema/xdsSchemaDiff.h"
#include "tests/extract_fbreader/ReaderRig.h"
#include "tests/schema/CompareRig.h"

namespace xds::test {

struct LiveSide {
  TDBStructure S;
  TXDSConnection C;
  TIBDBExtract X;
  void Point(const std::string& Path) {
    C.SetDatabaseType(dbInterBase);
    C.SetConnectionType(cnIBX);
    TConnectionOptions o = FirebirdOptions(Path);
    C.SetConnectionOptions(&o);
    S.SetDatabaseType(dbInterBase);
    S.GetIBServerOptions()->SQLServerVersion = st_Firebird_30;
    X.SetXDSConnection(&C);
  }
};

struct LiveCompare {
  TSchemaDiff Diff;
  LiveSide Master, Target;
  TSQLExec Exec;
  std::vector<std::string> Errors;

  LiveCompare(const std::string& MasterPath, const std::string& TargetPath) {
    Master.Point(MasterPath);
    Target.Point(TargetPath);
    auto onError = [this](TObject*, const std::string& T) { Errors.push_back(T); };
    for (LiveSide* s : {&Master, &Target}) {
      s->X.OnErrorMessage = onError;
      s->C.OnErrorMessage = onError;
    }
    Diff.SetDBStructureMaster(&Master.S);
    Diff.SetDBStructureTarget(&Target.S);
    Diff.SetExtractorMaster(&Master.X);
    Diff.SetExtractorTarget(&Target.X);
    Diff.SetSQLExec(&Exec);
    Diff.OnErrorMessage = onError;
    Exec.OnErrorMessage = onError;
    Diff.GetIBServerOptions()->SQLServerVersion = st_Firebird_30;
  }

  // Writes the character sets of columns and parameters (a database of a
  // single-byte set holds columns of other sets).
  void CompareCharsets() { Diff.GetIBServerOptions()->GetIBCompareOptions()->FldCharsetCompare = true; }

  // Reads both databases and compares them.
  void Compare() { Diff.ExtractAndCompareDatabases(); }

  std::string Script() {
    rtl::TStringList lines;
    Exec.GetScript(&lines, false);
    return lines.Text();
  }

  // The statements that name an object (no header, no comments).
  std::vector<std::string> ObjectStatements() const { return test::ObjectStatements(Exec); }

  // The creation script of one side as read, without its header and
  // comment lines (they name the file and the server's names of unnamed
  // constraints).
  static std::string Schema(TObjs& O) {
    test::WithoutScriptHeader(O);
    rtl::TStringList lines;
    O.GetMetaData(&lines);
    std::string r;
    for (const std::string& l : rtl::SplitLines(lines.Text())) {
      const std::string t = rtl::Trim(l);
      if (t.empty() || IsCommentLine(t)) continue;
      r += t + "\n";
    }
    return r;
  }

  // Runs the update script on the target; a failed statement fails the test.
  void RunOnTarget() {
    const std::string script = Script();
    Exec.SetXDSConnection(&Target.C);
    EXPECT_TRUE(Exec.ExecuteScript()) << ReaderRig::Joined(Errors) << script;
    EXPECT_TRUE(Errors.empty()) << ReaderRig::Joined(Errors) << script;
    Exec.SetXDSConnection(nullptr);
  }
};

}  // namespace xds::test
