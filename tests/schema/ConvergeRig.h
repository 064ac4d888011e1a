// Test support for update scripts run on a real target: a comparison of the
// collections that two readers fill, its script run whole on the target
// through a connection, and the comparison made again afterwards, whose
// object statements must be none.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/connection/xdsDBEngine.h"
#include "tests/schema/CompareRig.h"

namespace xds::test {

struct ConvergeRun {
  TDatabaseType Kind = dbAbstract;
  TDatabaseType MasterKind = dbAbstract;  // another kind: the master is converted to Kind
  std::function<void(TObjs&)> ReadMaster;
  std::function<void(TObjs&)> ReadTarget;
  std::function<void(TXDSConnection&)> ConnectTarget;  // sets kind, back end, options
  std::function<void(CompareRig&)> Configure;          // comparer options, may be empty
  std::string Script;                                  // the text of the last run's script

  static std::string Joined(const std::vector<std::string>& T) { return test::Joined(T); }

  // The statements that name an object (no comments, no header), without
  // their closing line break.
  static std::vector<std::string> ObjectStatements(const CompareRig& Rig) { return test::ObjectStatements(Rig.exec); }

  void Compare(CompareRig& Rig) const {
    if (Configure) Configure(Rig);
    Rig.mx.Fill = ReadMaster;
    Rig.tx.Fill = ReadTarget;
    Rig.diff.ExtractAndCompareDatabases();
  }

  // Compares, runs the script on the target; its object statements. A failed
  // statement fails the test.
  std::vector<std::string> CompareAndRun() {
    CompareRig rig(Kind, MasterKind);
    Compare(rig);
    rtl::TStringList lines;
    rig.exec.GetScript(&lines, false);
    Script = lines.Text();
    TXDSConnection conn;
    ConnectTarget(conn);
    rig.exec.SetXDSConnection(&conn);
    EXPECT_TRUE(rig.exec.ExecuteScript()) << Joined(rig.errors) << Script;
    EXPECT_TRUE(rig.errors.empty()) << Joined(rig.errors) << Script;
    rig.exec.SetXDSConnection(nullptr);
    return ObjectStatements(rig);
  }

  // The object statements of a comparison made again.
  std::vector<std::string> Leftovers() const {
    CompareRig rig(Kind, MasterKind);
    Compare(rig);
    return ObjectStatements(rig);
  }
};

}  // namespace xds::test
