// Test support for the comparer tests: an extractor that fills its structure
// from code, a comparer that records its step calls, a rig linking a
// comparer to two structures, two extractors and an executor, the object
// statements of an executor, and the texts of a collection's creation script.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/xdsSQL_Exec.h"
#include "schema/xdsDBStructure.h"
#include "schema/xdsSchemaDiff.h"

namespace xds::test {

// Each text followed by a line break (statements and scripts in messages).
inline std::string Joined(const std::vector<std::string>& T) {
  std::string r;
  for (const std::string& s : T) r += s + "\n";
  return r;
}

// A creation script of O without its header lines (CONNECT, SQL DIALECT,
// the database character set).
inline void WithoutScriptHeader(TObjs& O) {
  O.ScriptOptions.Connect = false;
  O.ScriptOptions.SQLDialect = false;
  O.ScriptOptions.DBCharSet = false;
}

// The statements of Exec that name an object (no comments, no header),
// without their closing line break.
inline std::vector<std::string> ObjectStatements(const TCustomSQLExec& Exec) {
  std::vector<std::string> r;
  for (int i = 0; i < Exec.GetStatementsCount(); ++i) {
    const TStatement* st = Exec.GetStatements(i);
    if (st->ObjType == dboUnknown) continue;
    std::string t = st->Text.Text();
    while (!t.empty() && (t.back() == '\n' || t.back() == '\r')) t.pop_back();
    r.push_back(t);
  }
  return r;
}

// A line that is one whole "/* ... */" comment (trimmed).
inline bool IsCommentLine(const std::string& T) {
  return T.size() >= 4 && T.compare(0, 2, "/*") == 0 && T.compare(T.size() - 2, 2, "*/") == 0;
}

// The statements of O's creation script, each without its closing ";", into
// Out; blank entries and the constraints' name comments are left out. An
// entry that does not end with ";" is a fatal failure (call it under
// ASSERT_NO_FATAL_FAILURE).
inline void CreationStatements(TObjs& O, std::vector<std::string>& Out) {
  rtl::TStringList lines;
  O.GetMetaData(&lines);
  for (int i = 0; i < lines.Count(); ++i) {
    std::string t = rtl::Trim(lines.Strings(i));
    if (t.empty() || IsCommentLine(t)) continue;
    ASSERT_EQ(t.back(), ';') << t;
    t.pop_back();
    Out.push_back(t);
  }
}

// Fills the linked structure's collection by a function, or fails.
class TCodeExtract : public TCustomExtract {
 public:
  explicit TCodeExtract(TDatabaseType Kind) { DatabaseType = Kind; }
  const char* ClassName() const override { return "TCodeExtract"; }

  std::function<void(TObjs&)> Fill;
  std::string Error;         // reported through DoErrorMessage, result false
  bool ReturnFalse = false;  // fails without a message of its own
  int Calls = 0;
  std::vector<std::string>* Trace = nullptr;

  bool ExtractDatabase() override {
    TCustomExtract::ExtractDatabase();
    ++Calls;
    if (Trace) Trace->push_back(std::string("extract ") + GetName());
    auto* objs = GetDBStructure() ? dynamic_cast<TObjs*>(GetDBStructure()->GetObjs()) : nullptr;
    if (objs == nullptr) return false;
    objs->Clear();
    objs->SetDatabaseType(DatabaseType);
    if (!Error.empty()) {
      DoErrorMessage(Error);
      return false;
    }
    if (ReturnFalse) return false;
    if (Fill) Fill(*objs);
    return true;
  }
};

// Records every step it runs; can make the step of one row throw.
class TRecordingDiff : public TSchemaDiff {
 public:
  std::vector<std::string> Calls;
  int ThrowAtRow = 0;

 protected:
  void RunCompareStep(const TCompareStep& Step) override {
    Calls.push_back(Step.Name);
    if (Step.Row == ThrowAtRow) throw std::runtime_error("step failed");
    TSchemaDiff::RunCompareStep(Step);
  }
};

struct CompareRig {
  TRecordingDiff diff;
  TDBStructure master, target;
  TCodeExtract mx, tx;
  TSQLExec exec;
  std::vector<std::string> errors;

  explicit CompareRig(TDatabaseType Kind, TDatabaseType MasterKind = dbAbstract)
      : mx(MasterKind == dbAbstract ? Kind : MasterKind), tx(Kind) {
    diff.SetName("Diff");
    mx.SetName("MasterExtract");
    tx.SetName("TargetExtract");
    master.SetDatabaseType(MasterKind == dbAbstract ? Kind : MasterKind);
    target.SetDatabaseType(Kind);
    diff.SetDBStructureMaster(&master);
    diff.SetDBStructureTarget(&target);
    diff.SetExtractorMaster(&mx);
    diff.SetExtractorTarget(&tx);
    diff.SetSQLExec(&exec);
    diff.DatabaseType = Kind;
    auto onError = [this](TObject*, const std::string& Text) { errors.push_back(Text); };
    diff.OnErrorMessage = onError;
    mx.OnErrorMessage = onError;
    tx.OnErrorMessage = onError;
    exec.OnErrorMessage = onError;
  }
  TObjs& M() { return *master.GetTObjs(); }
  TObjs& T() { return *target.GetTObjs(); }

  // Statement texts of the executor, one string each (lines joined by CR LF).
  std::vector<std::string> Texts() const {
    std::vector<std::string> r;
    for (int i = 0; i < exec.GetStatementsCount(); ++i) {
      std::string s = exec.GetStatements(i)->Text.Text();
      if (s.size() >= 2 && s.compare(s.size() - 2, 2, "\r\n") == 0) s.resize(s.size() - 2);
      r.push_back(s);
    }
    return r;
  }
};

}  // namespace xds::test
