// A master of another kind converted for a live MariaDB target: a Firebird
// script master whose keys, uniques, foreign keys and checks carry no names
// of their own, compared with a target (holding rows) read by the live
// reader. The update script runs whole on the target, which is read again
// and compared again: nothing is left, and the rows are still there.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iostream>

#include "extract/xdsIBScriptExtract.h"
#include "tests/extract_mysql/MariaDB.h"

namespace xds {
namespace {

using test::OdbcServer;

// The Firebird script master and the live target, compared; the update
// script run on the target.
struct ConvertedComparison {
  TDBStructure MasterStructure;
  TIBScriptExtract MasterReader;
  test::LiveSide Target;
  TSchemaDiff Diff;
  TSQLExec Exec;
  std::vector<std::string> Errors;

  ConvertedComparison(const std::string& MasterFile, const std::string& TargetCs) : Target(TargetCs) {
    MasterStructure.SetDatabaseType(dbInterBase);
    MasterReader.SetDBStructure(&MasterStructure);
    MasterReader.SetScriptFileName(MasterFile);
    Diff.SetDBStructureMaster(&MasterStructure);
    Diff.SetDBStructureTarget(&Target.Structure);
    Diff.SetExtractorMaster(&MasterReader);
    Diff.SetExtractorTarget(&Target.Reader);
    Diff.SetSQLExec(&Exec);
    auto onError = [this](TObject*, const std::string& Text) { Errors.push_back(Text); };
    Diff.OnErrorMessage = onError;
    Exec.OnErrorMessage = onError;
    MasterReader.OnErrorMessage = onError;
    Target.Reader.OnErrorMessage = onError;
  }

  // The object statements of the comparison, without their closing break.
  std::vector<std::string> Compare() {
    Diff.ExtractAndCompareDatabases();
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
  std::string Script() {
    rtl::TStringList lines;
    Exec.GetScript(&lines, false);
    return lines.Text();
  }
  bool Run(const std::string& TargetCs) {
    TXDSConnection conn;
    test::ConnectMariaDB(conn, TargetCs);
    Exec.SetXDSConnection(&conn);
    const bool ok = Exec.ExecuteScript();
    Exec.SetXDSConnection(nullptr);
    return ok;
  }
};

TEST(MySQLConvert, AFirebirdMasterWithUnnamedKeysConverges) {
  XDS_REQUIRE_ODBC_SERVER(OdbcServer::MySQL, cs);
  const test::DdlCase ddl = test::LoadDdlCase("convert/fb_to_mysql_unnamed_keys.sql");
  test::TempDir dir;
  const std::string master = dir.File("master.sql");
  {
    std::ofstream out(master, std::ios::binary);
    for (const std::string& s : ddl.Master) out << s << ";\n";
  }
  const std::string targetCs = test::MakeMariaDB(cs, "xds_cv_fbkeys", ddl.Target);
  test::OdbcDatabase target(dbMySQL, targetCs);
  const std::vector<std::string> rows = {"SELECT id, code, name FROM parents ORDER BY id",
                                         "SELECT id, parent_id, other_id, qty FROM kids ORDER BY id"};
  const auto rowsBefore = target.Signature(rows);

  std::string script;
  {
    ConvertedComparison first(master, targetCs);
    const std::vector<std::string> statements = first.Compare();
    script = first.Script();
    if (std::getenv("XDS_SHOW_SCRIPT") != nullptr) std::cout << script;
    EXPECT_FALSE(statements.empty()) << "the pair differs";
    // What the target has under the names the server made is kept.
    for (const std::string& s : statements) EXPECT_EQ(s.find("DROP"), std::string::npos) << s << "\n" << script;
    EXPECT_TRUE(first.Errors.empty()) << test::Joined(first.Errors) << script;
    EXPECT_TRUE(first.Run(targetCs)) << test::Joined(first.Errors) << script;
    EXPECT_TRUE(first.Errors.empty()) << test::Joined(first.Errors) << script;
  }
  ConvertedComparison again(master, targetCs);
  const std::vector<std::string> left = again.Compare();
  EXPECT_TRUE(again.Errors.empty()) << test::Joined(again.Errors);
  EXPECT_TRUE(left.empty()) << "left:\n" << test::Joined(left) << "\nfirst script:\n" << script;
  EXPECT_EQ(target.Signature(rows), rowsBefore);
  // The new ones are there, named by the server.
  EXPECT_EQ(target.Query("SELECT CONSTRAINT_NAME, CONSTRAINT_TYPE FROM information_schema.TABLE_CONSTRAINTS "
                         "WHERE CONSTRAINT_SCHEMA = DATABASE() ORDER BY TABLE_NAME, CONSTRAINT_NAME"),
            (test::OdbcDatabase::Rows{{"CONSTRAINT_1", "CHECK"},
                                      {"CONSTRAINT_2", "CHECK"},
                                      {"kids_ibfk_1", "FOREIGN KEY"},
                                      {"kids_ibfk_2", "FOREIGN KEY"},
                                      {"PRIMARY", "PRIMARY KEY"},
                                      {"code", "UNIQUE"},
                                      {"NAME", "UNIQUE"},
                                      {"PRIMARY", "PRIMARY KEY"}}));
}

}  // namespace
}  // namespace xds
