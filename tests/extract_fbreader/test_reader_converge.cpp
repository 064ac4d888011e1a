// Convergence with the live reader on embedded Firebird 3: for each master
// and target pair of tests/fixtures/ddl, both databases are built, read by
// the reader and compared; the update script runs on the target, the target
// is read again, and a second comparison writes no statement. The creation
// script of a master, run on an empty database, makes one that compares
// equal.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "extract/xdsIBSQLExec.h"
#include "tests/extract_fbreader/LiveCompare.h"
#include "tests/fixtures/DdlFixture.h"
#include "tests/fixtures/Firebird.h"

namespace xds {
namespace {

using test::ReaderRig;

// A fixture and the database form both sides are made in.
struct ConvergeCase {
  const char* Fixture;
  int Dialect = 3;
  const char* Charset = "UTF8";
  const char* TargetCharset = nullptr;  // the target's default set when it differs
  bool Charsets = true;                 // the comparer compares character sets
  const char* KeptRows = nullptr;       // a query of the target whose rows the script keeps
};

// Each row of the query on the database Path, its columns joined by "|".
std::vector<std::string> RowsOf(const std::string& Path, const std::string& Sql) {
  TXDSConnection c;
  c.SetDatabaseType(dbInterBase);
  c.SetConnectionType(cnIBX);
  TConnectionOptions o = test::FirebirdOptions(Path);
  c.SetConnectionOptions(&o);
  c.SetConnected(true);
  EXPECT_TRUE(c.GetConnected());
  std::unique_ptr<TXDSQuery> q(c.CreateQuery(nullptr));
  q->GetSQL()->SetText(Sql);
  q->Open();
  std::vector<std::string> r;
  for (; !q->GetEof(); q->Next()) {
    std::string row;
    for (int i = 0; i < q->GetFields()->Count(); ++i) row += q->GetFields()->Fields(i)->AsString() + "|";
    r.push_back(row);
  }
  q->Close();
  return r;
}

void PrintTo(const ConvergeCase& C, std::ostream* Os) {
  *Os << C.Fixture << " (dialect " << C.Dialect << ", " << C.Charset;
  if (C.TargetCharset != nullptr) *Os << " to " << C.TargetCharset;
  *Os << (C.Charsets ? "" : ", sets not compared") << ")";
}

class ReaderConverge : public ::testing::TestWithParam<ConvergeCase> {};

TEST_P(ReaderConverge, TheSecondComparisonWritesNothing) {
  const ConvergeCase& c = GetParam();
  const test::DdlCase ddl = test::LoadDdlFixture(c.Fixture);
  test::FirebirdDir dir;
  const std::string master = dir.CreateDatabase("master.fdb", c.Dialect, c.Charset),
                    target = dir.CreateDatabase("target.fdb", c.Dialect,
                                                c.TargetCharset != nullptr ? c.TargetCharset : c.Charset);
  test::FirebirdDir::Execute(master, ddl.Master, c.Dialect);
  test::FirebirdDir::Execute(target, ddl.Target, c.Dialect);

  test::LiveCompare first(master, target);
  if (c.Charsets) first.CompareCharsets();
  first.Compare();
  ASSERT_TRUE(first.Errors.empty()) << ReaderRig::Joined(first.Errors);
  const std::string script = first.Script();
  EXPECT_FALSE(first.ObjectStatements().empty()) << "the pair does not differ";
  const std::vector<std::string> rows = c.KeptRows != nullptr ? RowsOf(target, c.KeptRows) : std::vector<std::string>();
  if (c.KeptRows != nullptr) {
    EXPECT_FALSE(rows.empty()) << c.KeptRows;
  }
  first.RunOnTarget();
  if (c.KeptRows != nullptr) {
    EXPECT_EQ(RowsOf(target, c.KeptRows), rows) << script;
  }

  test::LiveCompare again(master, target);
  if (c.Charsets) again.CompareCharsets();
  again.Compare();
  EXPECT_TRUE(again.Errors.empty()) << ReaderRig::Joined(again.Errors);
  EXPECT_EQ(ReaderRig::Joined(again.ObjectStatements()), "") << "first script:\n" << script;
  // Each side writes its sets against its own default.
  if (c.TargetCharset != nullptr) return;
  // Nothing the comparison leaves alone differs either: both sides read
  // back as the same schema, character sets written.
  for (test::LiveSide* s : {&again.Master, &again.Target})
    s->S.GetTObjs()->IBServerOptions.GetIBCompareOptions()->FldCharsetCompare = true;
  EXPECT_EQ(test::LiveCompare::Schema(*again.Target.S.GetTObjs()),
            test::LiveCompare::Schema(*again.Master.S.GetTObjs()))
      << "first script:\n"
      << script;
}

// The creation script of the master as the reader reads it runs on an empty
// database, and the two then compare equal.
class CreationScript : public ::testing::TestWithParam<ConvergeCase> {};

TEST_P(CreationScript, BuildsADatabaseThatComparesEqual) {
  const ConvergeCase& c = GetParam();
  const test::DdlCase ddl = test::LoadDdlFixture(c.Fixture);
  test::FirebirdDir dir;
  const std::string master = dir.CreateDatabase("master.fdb", c.Dialect, c.Charset),
                    fresh = dir.CreateDatabase("fresh.fdb", c.Dialect, c.Charset);
  test::FirebirdDir::Execute(master, ddl.Master, c.Dialect);
  ReaderRig read(master);
  ASSERT_TRUE(read.Extract()) << ReaderRig::Joined(read.Errors);
  TObjs& o = read.O();
  o.ScriptOptions.Connect = false;
  rtl::TStringList lines;
  o.GetMetaData(&lines);
  const std::string script = lines.Text();
  // Run by the executor, as a client runs a script.
  TIBSQLExec exec;
  std::vector<std::string> errors;
  exec.OnErrorMessage = [&errors](TObject*, const std::string& T) { errors.push_back(T); };
  exec.GetIBServerOptions()->SQLServerVersion = st_Firebird_30;
  exec.ParseScript(&lines);
  ASSERT_FALSE(exec.Messages.HasErrors()) << exec.Messages[0]->Text << "\n" << script;
  TXDSConnection conn;
  conn.SetDatabaseType(dbInterBase);
  conn.SetConnectionType(cnIBX);
  TConnectionOptions opts = test::FirebirdOptions(fresh);
  conn.SetConnectionOptions(&opts);
  exec.GetConnectionOptions()->Assign(&opts);
  exec.SetXDSConnection(&conn);
  EXPECT_TRUE(exec.ExecuteScript()) << ReaderRig::Joined(errors) << script;
  ASSERT_TRUE(errors.empty()) << ReaderRig::Joined(errors) << script;
  exec.SetXDSConnection(nullptr);

  test::LiveCompare again(master, fresh);
  again.CompareCharsets();
  again.Compare();
  EXPECT_TRUE(again.Errors.empty()) << ReaderRig::Joined(again.Errors);
  EXPECT_EQ(ReaderRig::Joined(again.ObjectStatements()), "") << "creation script:\n" << script;
}

std::string CaseName(const ::testing::TestParamInfo<ConvergeCase>& I) {
  std::string n = I.param.Fixture;
  for (char& c : n)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  n = n.substr(0, n.size() - 4);
  if (I.param.Dialect != 3) n += std::string("_dialect1_") + I.param.Charset;
  if (I.param.TargetCharset != nullptr) n += std::string("_to_") + I.param.TargetCharset;
  return I.param.Charsets ? n : n + "_sets_not_compared";
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, ReaderConverge,
    ::testing::Values(ConvergeCase{"domain/fb_changed_domains.sql"}, ConvergeCase{"domain/fb_domain_check_uses.sql"},
                      ConvergeCase{"generator/fb_generators.sql"},
                      ConvergeCase{"exception/fb_exceptions.sql"}, ConvergeCase{"udf/fb_external_functions.sql"},
                      ConvergeCase{"collation/fb_collations.sql"}, ConvergeCase{"package/fb_packages.sql"},
                      ConvergeCase{.Fixture = "package/fb_header_under_procedures.sql",
                                   .KeptRows = "SELECT ID, V FROM T_ROWS ORDER BY ID"},
                      ConvergeCase{"grant/fb_roles_grants.sql"}, ConvergeCase{"table/fb_tables.sql"},
                      ConvergeCase{"key/fb_keys.sql"}, ConvergeCase{"trigger/fb_triggers.sql"},
                      ConvergeCase{"function/fb_functions.sql"}, ConvergeCase{"view/fb_views.sql"},
                      ConvergeCase{"view/fb_view_over_join.sql"}, ConvergeCase{"table/fb_changed_columns.sql"},
                      ConvergeCase{"routines/fb_param_charsets.sql"},
                      ConvergeCase{"routines/fb_procedures_under_views.sql"}),
    CaseName);

// A routine's parameters keep their sets and collations also when the
// comparer leaves the sets of columns alone, and on a target whose default
// set differs.
INSTANTIATE_TEST_SUITE_P(
    ParamSets, ReaderConverge,
    ::testing::Values(ConvergeCase{.Fixture = "routines/fb_param_charsets.sql", .Charsets = false},
                      ConvergeCase{.Fixture = "routines/fb_param_charsets.sql", .TargetCharset = "WIN1252"}),
    CaseName);

INSTANTIATE_TEST_SUITE_P(Fixtures, CreationScript,
                         ::testing::Values(ConvergeCase{"routines/fb_procedures_under_views.sql"},
                                           ConvergeCase{"package/fb_packages.sql"}, ConvergeCase{"view/fb_views.sql"},
                                           ConvergeCase{"key/fb_keys.sql"}, ConvergeCase{"table/fb_tables.sql"},
                                           ConvergeCase{"trigger/fb_triggers.sql"},
                                           ConvergeCase{"function/fb_functions.sql"},
                                           ConvergeCase{"routines/fb_missing_and_extra.sql"},
                                           ConvergeCase{"domain/fb_changed_domains.sql"},
                                           ConvergeCase{"grant/fb_roles_grants.sql"}),
                         CaseName);

// The same readers on dialect 1 databases of a single-byte set.
INSTANTIATE_TEST_SUITE_P(Dialect1, ReaderConverge,
                         ::testing::Values(ConvergeCase{"domain/fb_changed_domains.sql", 1, "WIN1252"},
                                           ConvergeCase{"key/fb_keys.sql", 1, "WIN1252"},
                                           ConvergeCase{"trigger/fb_triggers.sql", 1, "WIN1252"},
                                           ConvergeCase{"view/fb_views.sql", 1, "WIN1252"},
                                           ConvergeCase{"generator/fb_generators.sql", 1, "WIN1252"}),
                         CaseName);

// Procedures that call each other, and views over views, are created and
// dropped in the order of the links the body parser makes; a changed domain
// or external function first empties or drops what uses it (views,
// procedures, triggers, computed columns), found through the same links.
INSTANTIATE_TEST_SUITE_P(BodyLinks, ReaderConverge,
                         ::testing::Values(ConvergeCase{"routines/fb_missing_and_extra.sql"},
                                           ConvergeCase{"routines/fb_changed_column.sql"},
                                           ConvergeCase{"routines/fb_changed_domain.sql"},
                                           ConvergeCase{"routines/fb_changed_udf.sql"}),
                         CaseName);
// A view over a view is created after the view it reads.
INSTANTIATE_TEST_SUITE_P(BodyLinks, CreationScript,
                         ::testing::Values(ConvergeCase{"routines/fb_changed_column.sql"}), CaseName);

}  // namespace
}  // namespace xds
