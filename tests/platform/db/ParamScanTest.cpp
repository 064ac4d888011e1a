// The parameter scanner: references, and the literal and comment rules of
// each dialect that decide what is not a reference.
#include <gtest/gtest.h>

#include "platform/db/ParamScan.h"

namespace xds::db {
namespace {

TEST(ParamScan, ReferencesOutsideLiteralsAndCommentsByDialect) {
  struct Case {
    TSQLDialect D;
    const char* In;
    const char* Out;
    std::vector<std::string> Names;
  } cases[] = {
      {sdStandard, "insert into t values (:b, :a)", "insert into t values (?, ?)", {"b", "a"}},
      {sdStandard, "select '12:30', \":x\", `:y` from t where a=:p", "select '12:30', \":x\", `:y` from t where a=?",
       {"p"}},
      {sdStandard, "select 'it''s :no' from t where a = :p", "select 'it''s :no' from t where a = ?", {"p"}},
      {sdStandard, "select a::b, x:y, :first from t", "select a:b, x:y, ? from t", {"first"}},
      {sdStandard, ":start and : spaced and :=", ":start and : spaced and :=", {}},
      {sdStandard, "where a = :\"odd name\" and b=:h00000001_00000002", "where a = ? and b=?",
       {"odd name", "h00000001_00000002"}},
      // An apostrophe in a comment hides nothing after it.
      {sdStandard, "update t set a = :a -- the user's value\r\n where b = :b /* it's :c */ and c = :d",
       "update t set a = ? -- the user's value\r\n where b = ? /* it's :c */ and c = ?", {"a", "b", "d"}},
      // MySQL: backslash escapes in strings, # comments, "--" a comment only
      // before a blank, executable comments are SQL, := an assignment.
      {sdMySQL, "insert into t values ('a\\'b :c', :d)", "insert into t values ('a\\'b :c', ?)", {"d"}},
      {sdMySQL, "select \"x\\\" :no\", `a\\` , :p", "select \"x\\\" :no\", `a\\` , ?", {"p"}},
      {sdMySQL, "select 1 # it's :no\n, :p", "select 1 # it's :no\n, ?", {"p"}},
      {sdMySQL, "select 5--:p", "select 5--?", {"p"}},
      {sdMySQL, "select /*!50000 :p */ 1", "select /*!50000 ? */ 1", {"p"}},
      {sdMySQL, "select @x := :v", "select @x := ?", {"v"}},
      // PostgreSQL: :: is a cast, backslashes escape only in E'', dollar
      // quotes and nested comments hold no references.
      {sdPostgreSQL, "select :p::int, 1::text", "select ?::int, 1::text", {"p"}},
      {sdPostgreSQL, "select 'a\\', :p", "select 'a\\', ?", {"p"}},
      {sdPostgreSQL, "select E'a\\' :no', :p", "select E'a\\' :no', ?", {"p"}},
      {sdPostgreSQL, "select $$ it's :no $$, $f$ :no $f$, :p", "select $$ it's :no $$, $f$ :no $f$, ?", {"p"}},
      {sdPostgreSQL, "select $1, a$b, :p", "select $1, a$b, ?", {"p"}},
      {sdPostgreSQL, "/* a /* it's */ :no */ select :p", "/* a /* it's */ :no */ select ?", {"p"}},
      {sdPostgreSQL, "select `:p`", "select `?`", {"p"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.In);
    std::vector<std::string> names;
    EXPECT_EQ(ScanSQLParams(c.In, c.D, &names), c.Out);
    EXPECT_EQ(names, c.Names);
  }
}

TEST(ParamScan, UnterminatedLiteralsAndCommentsRunToTheEnd) {
  for (TSQLDialect d : {sdStandard, sdMySQL, sdPostgreSQL}) {
    std::vector<std::string> names;
    EXPECT_EQ(ScanSQLParams("select 'open :a", d, &names), "select 'open :a");
    EXPECT_EQ(ScanSQLParams("select /* open :a", d, &names), "select /* open :a");
    EXPECT_EQ(ScanSQLParams("select :a -- :b", d, &names), "select ? -- :b");
    EXPECT_EQ(names, std::vector<std::string>{"a"});
  }
  std::vector<std::string> names;
  EXPECT_EQ(ScanSQLParams("select $q$ :a", sdPostgreSQL, &names), "select $q$ :a");
  EXPECT_TRUE(names.empty());
}

}  // namespace
}  // namespace xds::db
