// Convergence with the live reader on embedded Firebird 3: for each master
// and target pair of tests/fixtures/ddl, both databases are built, read by
// the reader and compared; the update script runs on the target, the target
// is read again, and a second comparison writes no statement.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/extract_fbreader/LiveCompare.h"
#include "tests/fixtures/DdlFixture.h"
#include "tests/fixtures/Firebird.h"

namespace xds {
namespace {

using test::ReaderRig;

class ReaderConverge : public ::testing::TestWithParam<const char*> {};

TEST_P(ReaderConverge, TheSecondComparisonWritesNothing) {
  const test::DdlCase ddl = test::LoadDdlFixture(GetParam());
  test::FirebirdDir dir;
  const std::string master = dir.CreateDatabase("master.fdb"), target = dir.CreateDatabase("target.fdb");
  test::FirebirdDir::Execute(master, ddl.Master);
  test::FirebirdDir::Execute(target, ddl.Target);

  test::LiveCompare first(master, target);
  first.Compare();
  ASSERT_TRUE(first.Errors.empty()) << ReaderRig::Joined(first.Errors);
  const std::string script = first.Script();
  EXPECT_FALSE(first.ObjectStatements().empty()) << "the pair does not differ";
  first.RunOnTarget();

  test::LiveCompare again(master, target);
  again.Compare();
  EXPECT_TRUE(again.Errors.empty()) << ReaderRig::Joined(again.Errors);
  EXPECT_EQ(ReaderRig::Joined(again.ObjectStatements()), "") << "first script:\n" << script;
}

std::string CaseName(const ::testing::TestParamInfo<const char*>& I) {
  std::string n = I.param;
  for (char& c : n)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return n.substr(0, n.size() - 4);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, ReaderConverge,
                         ::testing::Values("domain/fb_changed_domains.sql", "generator/fb_generators.sql",
                                           "exception/fb_exceptions.sql", "udf/fb_external_functions.sql",
                                           "collation/fb_collations.sql", "package/fb_packages.sql",
                                           "grant/fb_roles_grants.sql", "table/fb_tables.sql", "key/fb_keys.sql",
                                           "trigger/fb_triggers.sql", "function/fb_functions.sql",
                                           "view/fb_views.sql", "routines/fb_changed_column.sql"),
                         CaseName);

// Procedures that call each other are created and dropped in the order of
// the links the body parser makes; until the reader has that parser these
// cases wait.
INSTANTIATE_TEST_SUITE_P(DISABLED_WaitForBodyLinks, ReaderConverge,
                         ::testing::Values("routines/fb_missing_and_extra.sql"), CaseName);

}  // namespace
}  // namespace xds
