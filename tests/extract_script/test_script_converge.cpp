// A master script against a live target: for each case of tests/fixtures/ddl
// the master section is a script file read by the script extractor of its
// dialect, the target section builds a database (embedded Firebird 3 or the
// private MariaDB server) read by the live reader. The update script runs
// whole on the target (which holds rows), the target is read again, and a
// second comparison writes no object statement.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/connection/xdsDB_IBX.h"
#include "core/xdsSQL_Exec.h"
#include "extract/xdsIBDatabaseExtract.h"
#include "extract/xdsIBScriptExtract.h"
#include "extract/xdsMySQLDatabaseExtract.h"
#include "extract/xdsMySQLScriptExtract.h"
#include "schema/xdsDBStructure.h"
#include "schema/xdsSchemaDiff.h"
#include "tests/extract_mysql/MariaDB.h"
#include "tests/fixtures/DdlFixture.h"
#include "tests/fixtures/Firebird.h"
#include "tests/fixtures/TempDir.h"
#include "tests/schema/ConvergeRig.h"

namespace xds {
namespace {

struct ScriptCase {
  const char* Fixture;
  TDatabaseType Master;  // the script's dialect
  TDatabaseType Target;  // dbInterBase: embedded Firebird; dbMySQL: MariaDB
  const char* Rows;      // a query over the target's rows, kept by the run
};

void PrintTo(const ScriptCase& C, std::ostream* Os) { *Os << C.Fixture; }

std::string Joined(const std::vector<std::string>& T) { return test::ConvergeRun::Joined(T); }

// The target database: its connection, and the rows of a query.
struct Target {
  TDatabaseType Kind;
  std::string Path, Cs;  // Firebird file, MariaDB connection string

  void Connect(TXDSConnection& C) const {
    if (Kind == dbMySQL) {
      test::ConnectMariaDB(C, Cs);
      return;
    }
    C.SetDatabaseType(dbInterBase);
    C.SetConnectionType(cnIBX);
    TConnectionOptions o;
    o.DatabaseName = Path;
    o.UserName = "SYSDBA";
    o.Protocol = ptLocal;
    C.SetConnectionOptions(&o);
  }
  std::vector<std::string> Rows(const std::string& Sql) const {
    TXDSConnection c;
    Connect(c);
    c.SetConnected(true);
    EXPECT_TRUE(c.GetConnected());
    std::unique_ptr<TXDSQuery> q(c.CreateQuery(nullptr));
    q->GetSQL()->SetText(Sql);
    q->Open();
    std::vector<std::string> r;
    for (; !q->GetEof(); q->Next()) {
      std::string row;
      for (int i = 0; i < q->GetFields()->Count(); ++i)
        row += (i > 0 ? "|" : "") + rtl::Trim(q->GetFields()->Fields(i)->AsString());
      r.push_back(row);
    }
    q->Close();
    return r;
  }
};

// The master script and the live target, compared; the update script run
// on the target through a connection of its own.
struct ScriptComparison {
  TDBStructure MasterS, TargetS;
  std::unique_ptr<TCustomScriptExtract> MasterX;
  std::unique_ptr<TCustomExtract> TargetX;
  TXDSConnection TargetC;
  TSchemaDiff Diff;
  TSQLExec Exec;
  std::vector<std::string> Errors;

  ScriptComparison(TDatabaseType MasterKind, const std::string& Script, const Target& T) {
    auto onError = [this](TObject*, const std::string& Text) { Errors.push_back(Text); };
    MasterS.SetDatabaseType(MasterKind);
    TargetS.SetDatabaseType(T.Kind);
    for (TDBStructure* s : {&MasterS, &TargetS}) s->GetIBServerOptions()->SQLServerVersion = st_Firebird_30;
    if (MasterKind == dbMySQL)
      MasterX = std::make_unique<TMySQLScriptExtract>();
    else
      MasterX = std::make_unique<TIBScriptExtract>();
    MasterX->SetScriptFileName(Script);
    T.Connect(TargetC);
    if (T.Kind == dbMySQL) {
      auto x = std::make_unique<TMySQLDBExtract>();
      x->SetXDSConnection(&TargetC);
      TargetX = std::move(x);
    } else {
      auto x = std::make_unique<TIBDBExtract>();
      x->SetXDSConnection(&TargetC);
      TargetX = std::move(x);
    }
    for (TCustomExtract* x : {static_cast<TCustomExtract*>(MasterX.get()), TargetX.get()}) x->OnErrorMessage = onError;
    Diff.SetDBStructureMaster(&MasterS);
    Diff.SetDBStructureTarget(&TargetS);
    Diff.SetExtractorMaster(MasterX.get());
    Diff.SetExtractorTarget(TargetX.get());
    Diff.SetSQLExec(&Exec);
    Diff.DatabaseType = T.Kind;
    Diff.GetIBServerOptions()->SQLServerVersion = st_Firebird_30;
    Diff.OnErrorMessage = onError;
    Exec.OnErrorMessage = onError;
  }

  // The statements that name an object.
  std::vector<std::string> Compare() {
    Diff.ExtractAndCompareDatabases();
    return test::ObjectStatements(Exec);
  }
  std::string Script() {
    rtl::TStringList lines;
    Exec.GetScript(&lines, false);
    return lines.Text();
  }
  bool Run(const Target& T) {
    TXDSConnection c;
    T.Connect(c);
    Exec.SetXDSConnection(&c);
    const bool ok = Exec.ExecuteScript();
    Exec.SetXDSConnection(nullptr);
    return ok;
  }
};

class ScriptConverge : public ::testing::TestWithParam<ScriptCase> {};

TEST_P(ScriptConverge, TheSecondComparisonWritesNothing) {
  const ScriptCase& c = GetParam();
  const test::DdlCase ddl = test::LoadDdlFixture(c.Fixture);
  test::TempDir dir;
  const std::string script = dir.Path() + "/master.sql";
  {
    std::ofstream out(script, std::ios::binary);
    for (const std::string& s : ddl.Master) out << s << ";\r\n";
  }
  Target t{c.Target, "", ""};
  test::FirebirdDir fb;
  if (c.Target == dbMySQL) {
    XDS_REQUIRE_ODBC_SERVER(test::OdbcServer::MySQL, cs);
    t.Cs = test::MakeMariaDB(cs, "xds_sc_target", ddl.Target);
  } else {
    t.Path = fb.CreateDatabase("target.fdb");
    test::FirebirdDir::Execute(t.Path, ddl.Target);
  }
  const std::vector<std::string> rowsBefore = t.Rows(c.Rows);

  std::string first;
  {
    ScriptComparison cmp(c.Master, script, t);
    const std::vector<std::string> statements = cmp.Compare();
    first = cmp.Script();
    EXPECT_FALSE(statements.empty()) << "the pair does not differ";
    ASSERT_TRUE(cmp.Errors.empty()) << Joined(cmp.Errors) << first;
    EXPECT_TRUE(cmp.Run(t)) << Joined(cmp.Errors) << first;
    EXPECT_TRUE(cmp.Errors.empty()) << Joined(cmp.Errors) << first;
  }
  ScriptComparison again(c.Master, script, t);
  const std::vector<std::string> left = again.Compare();
  EXPECT_TRUE(again.Errors.empty()) << Joined(again.Errors);
  EXPECT_EQ(Joined(left), "") << "first script:\n" << first;
  EXPECT_EQ(t.Rows(c.Rows), rowsBefore);
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, ScriptConverge,
    ::testing::Values(
        ScriptCase{"key/fb_rules_script.sql", dbInterBase, dbInterBase, "SELECT ID, D1, D2, D3 FROM EMP"},
        ScriptCase{"convert/mysql_rules_to_fb.sql", dbMySQL, dbInterBase, "SELECT ID, D1, D2, D3 FROM EMP"},
        ScriptCase{"key/mysql_rules_script.sql", dbMySQL, dbMySQL, "SELECT id, d1, d2, d3, d4 FROM emp"}),
    [](const ::testing::TestParamInfo<ScriptCase>& I) {
      std::string n = I.param.Fixture;
      for (char& ch : n)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return n.substr(0, n.size() - 4);
    });

}  // namespace
}  // namespace xds
