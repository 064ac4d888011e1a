// The SQL parser base: column references resolved through SELECT scopes,
// name links (never to the object itself, never to InterBase system
// objects), qualified names, scanner state for a second pass, and scanning
// up to a marker.
#include <gtest/gtest.h>

#include "tests/parsing/IbScript.h"

namespace xds {
namespace {

std::vector<std::string> Links(const TDbObj* Obj) {
  std::vector<std::string> r;
  for (int i = 0; i < Obj->UseOf.Count(); ++i) r.push_back(Obj->UseOf[i]);
  return r;
}

class ColumnReferences : public ::testing::Test {
 protected:
  void SetUp() override {
    s.Parse(
        "CREATE TABLE T1 (ID INTEGER, X INTEGER);\n"
        "CREATE TABLE T2 (ID INTEGER, Y INTEGER);\n");
    auto gen = std::make_unique<TGnrData>(&s.Objs);
    gen->SetObjName("G");
    ASSERT_TRUE(s.Objs.AddObj(std::move(gen)));
    auto view = std::make_unique<TViwData>(&s.Objs);
    view->SetObjName("V");
    v = view.get();
    ASSERT_TRUE(s.Objs.AddObj(std::move(view)));
  }
  // FROM T1 A, T2 B, read and in use.
  void FromBoth() {
    TSelectContext* scope = s.Parser.PushScope();
    scope->Sources.Add("T1");
    scope->Aliases.Add("A");
    scope->Sources.Add("T2");
    scope->Aliases.Add("B");
    scope->InUse = true;
  }
  test::IbScript s;
  TViwData* v = nullptr;
};

TEST_F(ColumnReferences, QualifiedBareAndStarReferences) {
  FromBoth();
  s.Parser.AddColumnDependency(v, "A", "X");
  s.Parser.AddColumnDependency(v, "", "Y");
  s.Parser.AddColumnDependency(v, "B", "*");
  s.Parser.AddColumnDependency(v, "Z", "X");  // an unknown qualifier links nothing
  // A column reference links the column itself.
  EXPECT_EQ(Links(v), (std::vector<std::string>{"X", "Y", "T2"}));
  EXPECT_EQ(v->UseOfLink(0)->LinkedObj, s.Objs.FindTable("T1")->FindField("X"));
  s.Parser.AddColumnDependency(v, "", "*");
  EXPECT_EQ(Links(v), (std::vector<std::string>{"X", "Y", "T2", "T1"}));  // T2 is not linked twice
  s.Parser.PopScope();
}

TEST_F(ColumnReferences, OuterScopesAreSearchedWhenTheInnerHasNoMatch) {
  FromBoth();
  TSelectContext* inner = s.Parser.PushScope();
  inner->Sources.Add("T2");
  inner->Aliases.Add("");
  inner->InUse = true;
  s.Parser.AddColumnDependency(v, "", "X");  // only T1 of the outer scope has X
  s.Parser.AddColumnDependency(v, "A", "ID");
  EXPECT_EQ(Links(v), (std::vector<std::string>{"X", "ID"}));
  EXPECT_EQ(v->UseOfLink(1)->LinkedObj, s.Objs.FindTable("T1")->FindField("ID"));
}

TEST_F(ColumnReferences, OutsideAnyScopeANameIsAGeneratorUnlessDeclaredLocally) {
  s.Parser.AddColumnDependency(v, "", "G");
  EXPECT_EQ(Links(v), std::vector<std::string>{"G"});
  auto other = std::make_unique<TViwData>(&s.Objs);
  s.Parser.ExcludedNames.Add("g");
  s.Parser.AddColumnDependency(other.get(), "", "G");
  EXPECT_EQ(Links(other.get()), std::vector<std::string>());
  // A scope not yet in use (the first pass of a SELECT) links nothing.
  TSelectContext* scope = s.Parser.PushScope();
  scope->Sources.Add("T1");
  scope->Aliases.Add("");
  s.Parser.AddColumnDependency(other.get(), "", "X");
  EXPECT_EQ(Links(other.get()), std::vector<std::string>());
}

TEST_F(ColumnReferences, NameLinksSkipTheObjectItselfAndSystemObjects) {
  s.Parser.LinkDepend(v, "V", {dboView});
  s.Parser.LinkDepend(v, "RDB$RELATIONS", {dboTable});
  s.Parser.LinkDepend(v, "MISSING", {dboTable, dboView});
  EXPECT_EQ(Links(v), std::vector<std::string>());
  s.Parser.LinkDepend(v, "T2", {dboView, dboTable});
  EXPECT_EQ(Links(v), std::vector<std::string>{"T2"});
}

TEST(SqlBase, QualifiedNamesAndTheSecondPass) {
  TCustomSQLParser p;
  EXPECT_EQ(p.QualifyName("t", "", false), "t");
  p.SetDatabaseType(dbMSSQL);
  EXPECT_EQ(p.QualifyName("t", "", true), "dbo.t");
  p.SetDatabaseType(dbSybaseASA);
  EXPECT_EQ(p.QualifyName("t", "", true), "DBA.t");
  p.SetDatabaseType(dbPostgreSQL);
  EXPECT_EQ(p.QualifyName("t", "own", true), "own.t");
  // Saved and restored scanner state reads the same tokens again.
  p.SetSource("SELECT a, b FROM t");
  p.NextToken();
  TSelectContext state;
  p.SaveScanState(state);
  p.NextToken();
  p.NextToken();
  p.RestoreScanState(state);
  p.NextToken();
  EXPECT_EQ(p.Ident, "A");
}

TEST(SqlBase, ScanUntilStopsAtAMarker) {
  TCustomSQLParser p;
  std::string text;
  p.SetSource("create x\r\n/* c */\r\n/\r\nnext");
  p.ScanUntil({"\r\n/"}, text);
  EXPECT_EQ(text, "create x\r\n/* c */");
  p.SetSource("create y\n/\nnext");  // a lone LF ends the line as well
  p.ScanUntil({"\r\n/"}, text);
  EXPECT_EQ(text, "create y");
  p.SetSource("abc GO def");
  p.ScanUntil({"GO"}, text);
  EXPECT_EQ(text, "abc ");
}

}  // namespace
}  // namespace xds
