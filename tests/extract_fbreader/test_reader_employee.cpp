// The Firebird example database (employee.sql of the examples package),
// built with isql-fb: the reader reads it without an error, and its
// creation script, run on an empty database, gives a database that reads
// and compares equal to the first.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/extract_fbreader/LiveCompare.h"
#include "tests/fixtures/DdlFixture.h"
#include "tests/fixtures/Firebird.h"
#include "tests/schema/CompareRig.h"

namespace xds {
namespace {

// The path is absolute because the command below first changes into the test's own directory.
const char* const ExampleScript = "/usr/share/doc/firebird3.0-common-doc/examples/employee.sql.gz";

TEST(ReaderEmployee, TheExampleDatabaseReadsAndItsCreationScriptMakesAnEqualOne) {
  ASSERT_TRUE(std::filesystem::exists(ExampleScript)) << ExampleScript << " is missing (firebird3.0-examples)";
  test::FirebirdDir dir;
  // The relative names land in that directory, where employee.fdb is looked for next. Each &&
  // stops the chain at the first failing step, and the log takes the output of isql-fb alone.
  const std::string cmd = "cd '" + dir.Path() + "' && gzip -dc '" + ExampleScript +
                          "' > employee.sql && isql-fb -q -i employee.sql > isql.log 2>&1";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << rtl::LoadTextFile(dir.File("isql.log"));
  const std::string employee = dir.File("employee.fdb");
  ASSERT_TRUE(std::filesystem::exists(employee)) << rtl::LoadTextFile(dir.File("isql.log"));

  test::ReaderRig rig(employee);
  ASSERT_TRUE(rig.Extract()) << test::ReaderRig::Joined(rig.Errors);
  EXPECT_TRUE(rig.Errors.empty()) << test::ReaderRig::Joined(rig.Errors);
  TObjs& o = rig.O();
  // The later comparison reads both sides with the same reader, so an object missed on both would
  // still compare equal. These fixed counts catch that.
  EXPECT_EQ(o.Tbl.Count(), 10);
  EXPECT_EQ(o.Viw.Count(), 1);
  EXPECT_EQ(o.Dmn.Count(), 15);
  EXPECT_EQ(o.Prc.Count(), 10);
  EXPECT_EQ(o.Trg.Count(), 4);
  EXPECT_EQ(o.Exc.Count(), 5);
  EXPECT_EQ(o.Gnr.Count(), 2);
  ASSERT_NE(o.FindTable("EMPLOYEE"), nullptr);
  EXPECT_EQ(o.FindTable("EMPLOYEE")->Fields.Count(), 11);

  // The statements run on fresh.fdb, so the header, which names the source's file, goes before
  // GetMetaData writes the script.
  test::WithoutScriptHeader(o);
  rtl::TStringList lines;
  o.GetMetaData(&lines);
  const std::string fresh = dir.CreateDatabase("fresh.fdb", 3, "NONE");
  std::vector<std::string> statements;
  for (const std::string& st : test::SplitDdlScript(lines.Text()))
    if (!rtl::Trim(st).empty()) statements.push_back(st);
  ASSERT_NO_THROW(test::FirebirdDir::Execute(fresh, statements, 3, "NONE")) << lines.Text();

  // Both files are read anew through their own connections. Character sets stay uncompared,
  // because CompareCharsets is not called.
  test::LiveCompare cmp(employee, fresh);
  cmp.Compare();
  EXPECT_TRUE(cmp.Errors.empty()) << test::ReaderRig::Joined(cmp.Errors);
  EXPECT_EQ(test::ReaderRig::Joined(cmp.ObjectStatements()), "") << lines.Text();
}

}  // namespace
}  // namespace xds
