// TRareString: the text of a rarely set member reads and writes as a
// std::string does, holds nothing while empty, and copies deeply.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "platform/rtl/RareString.h"

namespace xds::rtl {
namespace {

std::string ByRef(const std::string& S) { return S; }
std::size_t ByView(std::string_view S) { return S.size(); }

TEST(RareString, ReadsAndWritesAsAString) {
  TRareString s;
  EXPECT_TRUE(s.empty());
  EXPECT_EQ(s.str(), "");
  EXPECT_EQ(s.size(), 0u);
  EXPECT_STREQ(s.c_str(), "");
  EXPECT_EQ(ByRef(s), "");
  EXPECT_EQ(s.find('x'), TRareString::npos);

  s = "CHECK (A > 0)";
  EXPECT_EQ(s, "CHECK (A > 0)");
  EXPECT_EQ(s, std::string("CHECK (A > 0)"));
  EXPECT_EQ(std::string("CHECK (A > 0)"), s);
  EXPECT_NE(s, "CHECK");
  EXPECT_EQ(ByView(s), 13u);
  EXPECT_EQ(s.substr(0, 5), "CHECK");
  EXPECT_EQ(s.find('('), 6u);
  EXPECT_EQ(s[6], '(');
  EXPECT_EQ(s.back(), ')');
  EXPECT_EQ("x" + s + "y", "xCHECK (A > 0)y");
  EXPECT_EQ(std::string("a.") + s, "a.CHECK (A > 0)");
  // Either side of a condition, as a std::string member would be.
  const bool set = !s.empty();
  EXPECT_EQ(std::string(set ? s : "none"), "CHECK (A > 0)");
  EXPECT_EQ(!set ? std::string("none") : s, "CHECK (A > 0)");

  s += " AND B";
  s.Mutable().append("!");
  EXPECT_EQ(s, "CHECK (A > 0) AND B!");
  s.replace(0, 5, "check");
  EXPECT_EQ(s.str(), "check (A > 0) AND B!");
  s.erase(5);
  EXPECT_EQ(s, "check");

  // A copy is its own text; an empty one reads empty again.
  TRareString c = s;
  c += "ed";
  EXPECT_EQ(s, "check");
  EXPECT_EQ(c, "checked");
  s = std::string();
  EXPECT_TRUE(s.empty());
  c.clear();
  EXPECT_EQ(c, s);
  TRareString none;
  c = none;
  EXPECT_TRUE(c.empty());
  EXPECT_EQ(c.str(), "");
}

TEST(RareString, TakesOnePointerAndNoHeapWhileEmpty) {
  static_assert(sizeof(TRareString) == sizeof(void*));
  TRareString s;
  const std::string& a = s.str();
  const std::string& b = TRareString().str();
  EXPECT_EQ(&a, &b);  // the shared empty text: nothing was made
  s = "x";
  EXPECT_NE(&s.str(), &b);
  s = "";
  EXPECT_EQ(&s.str(), &b);
}

}  // namespace
}  // namespace xds::rtl
