// Parameter references of the ADO query text.
#include <gtest/gtest.h>

#include "platform/ado/ADO.h"

using namespace xds::ado;

TEST(ParamNames, ReferencesBecomeMarkersInOrder) {
  struct Case {
    const char* In;
    const char* Out;
    std::vector<std::string> Names;
  } cases[] = {
      {"insert into t values (:b, :a)", "insert into t values (?, ?)", {"b", "a"}},
      {"select '12:30', \":x\", `:y` from t where a=:p", "select '12:30', \":x\", `:y` from t where a=?", {"p"}},
      {"select 1::int, a::text from t", "select 1::int, a::text from t", {}},
      {"select x:y, :first from t", "select x:y, ? from t", {"first"}},
      {":start", ":start", {}},
      {"where a = :\"odd name\" and b=:h00000001_00000002", "where a = ? and b=?", {"odd name", "h00000001_00000002"}},
      {"values(:a,:b)", "values(?,?)", {"a", "b"}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> names;
    EXPECT_EQ(ParseParamNames(c.In, &names), c.Out) << c.In;
    EXPECT_EQ(names, c.Names) << c.In;
  }
}

TEST(ParamNames, QueryRebuildsItsParametersAndKeepsValuesByName) {
  TADOQuery q;
  q.SQL().SetText("select * from t where a = :a and b = :b");
  ASSERT_EQ(q.Parameters().Count(), 2);
  q.Parameters().ParamByName("b")->SetAsInteger(7);
  q.SQL().SetText("select * from t where b = :B");
  ASSERT_EQ(q.Parameters().Count(), 1);
  EXPECT_EQ(q.Parameters()[0]->AsInteger(), 7);
  q.SetParamCheck(false);
  q.SQL().SetText("select * from t where c = :c");
  EXPECT_EQ(q.Parameters().Count(), 1);  // left alone while checking is off
}
