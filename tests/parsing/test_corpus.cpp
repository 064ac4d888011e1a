// Real scripts: the example database script of the Firebird examples package
// splits into its statements, one report per statement, with no message.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>

#include "tests/fixtures/TempDir.h"
#include "tests/parsing/CorpusFiles.h"
#include "tests/parsing/IbScript.h"

namespace xds {
namespace {

using test::Gunzip;
using test::kEmployeeScript;

TEST(Corpus, EmployeeScriptSplitsIntoItsStatements) {
  const std::string text = Gunzip(kEmployeeScript);
  // Gunzip returns an empty text for a missing file as well as for a failed gzip. FAIL leaves the
  // test at once, so the skip is reached only outside CI, where the examples package may be
  // absent.
  if (text.empty()) {
    if (test::InCI()) FAIL() << kEmployeeScript << " is missing: scripts/setup installs firebird3.0-examples";
    GTEST_SKIP() << kEmployeeScript << " is missing";
  }
  test::IbScript s(st_Firebird_30);
  s.Parse(text);
  EXPECT_EQ(s.Errors(), std::vector<std::string>());
  // Errors() picks out messages of kind mkError; the plain count also catches messages of other
  // kinds.
  EXPECT_EQ(s.Parser.Messages.Count(), 0);
  // Keyed by statement type, object kind and operation. A key not seen before starts at 0, so its
  // first report makes it 1. The whole maps are compared below, so a combination that is not
  // expected fails just as a wrong count does.
  std::map<std::tuple<int, int, int>, int> counts;
  for (const test::Report& r : s.Reports) ++counts[{r.Typ, r.Kind, r.Op}];
  const std::map<std::tuple<int, int, int>, int> expected = {
      {{stSqlDialect, dboUnknown, odbSet}, 1},       {{stCreateDb, dboUnknown, odbSet}, 1},
      {{st_Commit, dboUnknown, odbCommit}, 18},      {{stStatement, dboDomain, odbCreate}, 15},
      {{stStatement, dboGenerator, odbCreate}, 2},   {{stStatement, dboGenerator, odbAlter}, 3},
      {{stStatement, dboTable, odbCreate}, 10},      {{stStatement, dboIndex, odbCreate}, 12},
      {{stStatement, dboIndex, odbAlter}, 24},       {{stStatement, dboView, odbCreate}, 1},
      {{stStatement, dboTrigger, odbCreate}, 4},     {{stStatement, dboTrigger, odbAlter}, 6},
      {{stStatement, dboFKey, odbCreate}, 1},        {{stStatement, dboProcedure, odbCreate}, 10},
      {{stStatement, dboException, odbCreate}, 5},   {{stStatement, dboGrant, odbCreate}, 21},
      {{stInsert, dboTable, odbInsert}, 216},        {{stUpdate, dboTable, odbUpdate}, 65},
  };
  EXPECT_EQ(counts, expected);
  // The objects of the tables it creates.
  EXPECT_EQ(s.Objs.Tbl.Count(), 10);
  // Matches the 12 index reports with odbCreate; the 24 with odbAlter add no index.
  EXPECT_EQ(s.Objs.Idx.Count(), 12);
  ASSERT_NE(s.Objs.FindTable("EMPLOYEE"), nullptr);
  // A computed column keeps its expression as text, with the outer parentheses.
  EXPECT_EQ(s.Objs.FindTable("EMPLOYEE")->FindField("FULL_NAME")->Body, "(last_name || ', ' || first_name)");
  for (const test::Report& r : s.Reports) EXPECT_FALSE(r.Text.empty());
}

}  // namespace
}  // namespace xds
