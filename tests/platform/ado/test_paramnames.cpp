// Parameter references of the ADO query text (platform/ado): parameters
// rebuilt with their values kept by name, references by dialect.
#include <gtest/gtest.h>

#include "platform/ado/ADO.h"

using namespace xds::ado;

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

TEST(ParamNames, TheDialectDecidesWhatIsAReference) {
  TADOQuery q;
  q.SQL().SetText("select ':a\\', :b, :c::int");
  EXPECT_EQ(q.Parameters().Count(), 2);  // standard: c::int is one name
  q.Parameters().ParamByName("b")->SetAsInteger(5);
  q.SetParamDialect(xds::db::sdMySQL);  // the backslash escapes the quote
  ASSERT_EQ(q.Parameters().Count(), 0);
  q.SetParamDialect(xds::db::sdPostgreSQL);
  ASSERT_EQ(q.Parameters().Count(), 2);
  EXPECT_EQ(q.Parameters()[0]->Name, "b");
  EXPECT_EQ(q.Parameters()[1]->Name, "c");
}
