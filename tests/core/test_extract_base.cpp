// Extractor base: name masks, accept events, messages, and the link to the
// structure whose collection it fills (cleared when either side goes).
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "core/xdsClasses.h"
#include "platform/rtl/Hooks.h"

namespace xds {
namespace {

class TTestStructure : public TCustomDBStructure {
 public:
  // The link back to the structure lets the collection reach the extractor, which is how a refusal
  // inside AddObj gets reported. Without it the collection has nowhere to report to.
  TTestStructure() {
    FObjs = std::make_unique<TCustomObjs>();
    FObjs->Structure = this;
  }
};

// Stands in for any kind of object. It sets no object kind itself, so the extractor has to derive
// one from the kind list, as with klViw and dboView below.
class TNamed : public TDbObj {
 public:
  TNamed(TKindList L, const std::string& Name, const std::string& Table = "") : FList(L), FTable(Table) {
    SetObjName(Name);
  }
  const char* ClassName() const override { return "TNamed"; }
  TKindList GetKindList() const override { return FList; }
  std::string GetTableName() const override { return FTable; }

 private:
  TKindList FList;
  std::string FTable;
};

// A mask needs one wildcard, at its start or its end; without one, even the identical name does
// not match. Case counts. The wildcard may stand for nothing, so EMP% takes EMP. A leading one
// compares the end of the name, so A_LOG_LOG matches %_LOG although _LOG also occurs earlier.
TEST(ExtractBase, MaskMatching) {
  struct {
    const char* Name;
    const char* Mask;
    bool Match;
  } cases[] = {
      {"EMPLOYEE", "EMP*", true},   {"DEPARTMENT", "EMP*", false}, {"EMPLOYEE", "EMPLOYEE", false},
      {"EMPLOYEE", "emp%", false},  {"A_LOG_LOG", "%_LOG", true},  {"A_LOG_X", "%_LOG", false},
      {"EMPLOYEE", "%", false},     {"EMPLOYEE", "E%E", false},    {"EMPLOYEE", "%MP%", false},
      {"EMP", "EMP%", true},        {"", "%X", false},
  };
  for (auto& c : cases) EXPECT_EQ(TCustomExtract::MatchMask(c.Name, c.Mask), c.Match) << c.Name << " " << c.Mask;
}

TEST(ExtractBase, IncludeExcludeAndAcceptEvents) {
  TCustomExtract x;
  EXPECT_TRUE(x.AcceptObj("ANY", dboTable));
  rtl::TStringList inc;
  // Blank lines are dropped and the blanks before EMP* trimmed, which leaves two masks.
  inc.SetText("\r\n  EMP*\r\nDEP%\r\n\r\n");
  x.SetIncludeObjsNames(inc);
  EXPECT_EQ(x.IncludeObjsNames.Count(), 2);
  EXPECT_TRUE(x.AcceptObj("EMPLOYEE", dboTable));
  EXPECT_TRUE(x.AcceptObj("DEPT", dboTable));
  EXPECT_FALSE(x.AcceptObj("SALES", dboTable));
  rtl::TStringList exc;
  exc.Add("%_LOG");
  x.SetExcludeObjsNames(exc);
  // EMP_LOG matches both EMP* and %_LOG: exclusion beats inclusion.
  EXPECT_FALSE(x.AcceptObj("EMP_LOG", dboTable));
  int fired = 0;
  // The event is asked even about a name the masks refused, and its answer is final: SALES was
  // turned down above and gets in here.
  x.OnAcceptObj = [&](TObject*, const std::string& N, TDbObject, bool& A) {
    ++fired;
    if (N == "SALES") A = true;
  };
  EXPECT_TRUE(x.AcceptObj("SALES", dboTable));
  EXPECT_EQ(fired, 1);
}

TEST(ExtractBase, ObjectsAreJudgedByClassIndexesByTheirTable) {
  TCustomExtract x;
  rtl::TStringList exc;
  exc.Add("SECRET%");
  x.SetExcludeObjsNames(exc);
  // IDX1 matches no mask itself; it is refused because its table SECRET_T matches SECRET%.
  TNamed idx(klIdx, "IDX1", "SECRET_T"), tbl(klTbl, "SECRET_T"), gnt(klGnt, "SECRET_G"), view(klViw, "V");
  EXPECT_FALSE(x.AcceptDbObj(&idx));
  EXPECT_FALSE(x.AcceptDbObj(&tbl));
  EXPECT_TRUE(x.AcceptDbObj(&gnt));  // grants are always accepted
  TDbObject seen = dboUnknown;
  x.OnAcceptObj = [&](TObject*, const std::string&, TDbObject K, bool&) { seen = K; };
  EXPECT_TRUE(x.AcceptDbObj(&view));
  EXPECT_EQ(seen, dboView);
  // This event receives the object itself and can still refuse what the masks and OnAcceptObj let
  // pass.
  x.OnAccept_Obj = [](TObject*, TDbObj*, bool& A) { A = false; };
  EXPECT_FALSE(x.AcceptDbObj(&view));
}

// What hangs on a table follows its table through the masks, whichever way it
// is filed: through the extractor or straight into the linked collection.
TEST(ExtractBase, IncludeMaskKeepsTheKeysIndexesAndTriggersOfItsTables) {
  TTestStructure s;
  TCustomExtract x;
  x.SetDBStructure(&s);
  rtl::TStringList inc;
  inc.Add("EMP*");
  x.SetIncludeObjsNames(inc);
  std::vector<std::pair<std::string, TDbObject>> asked;
  x.OnAcceptObj = [&](TObject*, const std::string& N, TDbObject K, bool&) { asked.emplace_back(N, K); };
  TCustomObjs& objs = *s.GetObjs();
  // The table's name decides, not the object's own: IDX_SALARY stays with EMPLOYEE, while EMP_IDX
  // goes with DEPARTMENT. Triggers on DATABASE or ALL SERVER hang on no table and are judged by
  // their own name, so EMP_CONNECT stays and ON_CONNECT goes.
  struct {
    TKindList List;
    const char* Name;
    const char* Table;
    bool Kept;
  } cases[] = {
      {klTbl, "EMPLOYEE", "", true},          {klCtr, "PK_EMPLOYEE", "EMPLOYEE", true},
      {klIdx, "IDX_SALARY", "EMPLOYEE", true}, {klTrg, "SET_EMP_NO", "EMPLOYEE", true},
      {klIdx, "EMP_IDX", "DEPARTMENT", false}, {klCtr, "EMP_FK", "DEPARTMENT", false},
      {klTrg, "EMP_CONNECT", "DATABASE", true}, {klTrg, "ON_CONNECT", "DATABASE", false},
      {klTrg, "EMP_LOGON", "ALL SERVER", true},
  };
  for (bool throughExtractor : {true, false}) {
    // Without this, the second round would be refused as duplicates of the first.
    objs.Clear();
    for (auto& c : cases) {
      auto o = std::make_unique<TNamed>(c.List, c.Name, c.Table);
      bool filed = throughExtractor ? x.AddExtractedObj(std::move(o)) : objs.AddObj(std::move(o));
      EXPECT_EQ(filed, c.Kept) << c.Name << (throughExtractor ? " through the extractor" : " into the collection");
    }
  }
  // A table's dependants are asked about under the table's name and kind.
  EXPECT_NE(std::find(asked.begin(), asked.end(), std::pair<std::string, TDbObject>{"EMPLOYEE", dboTable}),
            asked.end());
  for (auto& [name, kind] : asked) EXPECT_NE(name, "IDX_SALARY");
  TNamed column(klNone, "SALARY", "DEPARTMENT");
  column.SetObjType(dboField);
  EXPECT_FALSE(x.AcceptDbObj(&column));
}

TEST(ExtractBase, LinkedStructureFiltersWhatItsCollectionAdds) {
  TTestStructure s;
  TCustomExtract x;
  // Linking sets the structure's Extractor and installs the AcceptHook in its collection, so a
  // plain AddObj asks the extractor too.
  x.SetDBStructure(&s);
  EXPECT_EQ(s.Extractor, &x);
  ASSERT_TRUE(s.GetObjs()->AcceptHook);
  x.OnAccept_Obj = [](TObject*, TDbObj* O, bool& A) { A = O->GetObjName() != "NO"; };
  EXPECT_FALSE(s.GetObjs()->AddObj(std::make_unique<TNamed>(klTbl, "NO")));
  EXPECT_TRUE(s.GetObjs()->AddObj(std::make_unique<TNamed>(klTbl, "YES")));
  EXPECT_TRUE(x.AddExtractedObj(std::make_unique<TNamed>(klViw, "V")));
  rtl::TStringList inc;
  inc.Add("Q%");
  // New masks apply to later additions only: W is refused, but V, filed before, stays.
  x.SetIncludeObjsNames(inc);
  EXPECT_FALSE(x.AddExtractedObj(std::make_unique<TNamed>(klViw, "W")));
  EXPECT_EQ(s.GetObjs()->Viw.Count(), 1);
}

TEST(ExtractBase, UnknownClassIsReportedThroughTheExtractor) {
  TTestStructure s;
  TCustomExtract x;
  x.SetDBStructure(&s);
  std::string err;
  x.OnErrorMessage = [&](TObject*, const std::string& T) { err = T; };
  EXPECT_FALSE(s.GetObjs()->AddObj(std::make_unique<TNamed>(klNone, "C")));
  EXPECT_EQ(err, "Unknown DbObject to add (TNamed)");
  EXPECT_TRUE(x.GetMessages()->HasErrors());
  // The base class extracts nothing and returns false, but it empties the message list of the
  // earlier error.
  EXPECT_FALSE(x.ExtractDatabase());
  EXPECT_FALSE(x.GetMessages()->HasErrors());
}

TEST(ExtractBase, ErrorWithoutHandlerGoesToTheMessageBoxAndTheList) {
  std::string box;
  // The hook is global, so the previous one is kept and put back at the end for the tests that
  // follow.
  auto old = rtl::SetMessageBoxHook([&](const std::string& T) { box = T; });
  TCustomExtract x;
  x.DoErrorMessage("boom");
  EXPECT_EQ(box, "boom");
  ASSERT_EQ(x.Messages.Count(), 1);
  EXPECT_EQ(x.Messages[0]->Kind, mkError);
  rtl::SetMessageBoxHook(old);
}

// The destructor has to clear both the Extractor pointer and the hook; a hook left behind would
// call into freed memory at the next AddObj.
TEST(ExtractBase, DestroyedExtractorUnlinksItself) {
  TTestStructure s;
  auto x = std::make_unique<TCustomExtract>();
  x->SetDBStructure(&s);
  x.reset();
  EXPECT_EQ(s.Extractor, nullptr);
  EXPECT_FALSE(s.GetObjs()->AcceptHook);
  EXPECT_TRUE(s.GetObjs()->AddObj(std::make_unique<TNamed>(klTbl, "T")));  // no call into the freed extractor
}

// The link is cleared from either side: moving on to b releases a, and the end of c resets the
// extractor's own pointer. After that, adding an object reports an error and returns false.
TEST(ExtractBase, DestroyedStructureIsForgottenAndRelinkingMovesTheHook) {
  TCustomExtract x;
  TTestStructure a, b;
  x.SetDBStructure(&a);
  x.SetDBStructure(&b);
  EXPECT_EQ(a.Extractor, nullptr);
  EXPECT_FALSE(a.GetObjs()->AcceptHook);
  EXPECT_EQ(b.Extractor, &x);
  {
    auto c = std::make_unique<TTestStructure>();
    x.SetDBStructure(c.get());
  }
  EXPECT_EQ(x.GetDBStructure(), nullptr);
  std::string err;
  x.OnErrorMessage = [&](TObject*, const std::string& T) { err = T; };
  EXPECT_FALSE(x.AddExtractedObj(std::make_unique<TNamed>(klTbl, "T")));
  EXPECT_EQ(err, "TCustomExtract: DBStructure property not assigned.");
}

TEST(ExtractBase, EventsFireWithTheExtractorAsSender) {
  TCustomExtract x;
  TObject* sender = nullptr;
  // Starts at -1 so that the expected 0 proves the event ran.
  int level = -1;
  x.OnStageProgress = [&](TObject* S, int L, const std::string&, int, int) {
    sender = S;
    level = L;
  };
  x.DoStageProgress(0, "Tables", 1, 9);
  EXPECT_EQ(sender, &x);
  EXPECT_EQ(level, 0);
  std::string line;
  x.OnLogNextLine = [&](TObject*, const std::string& T) { line = T; };
  x.DoLogNextLine("hello");
  EXPECT_EQ(line, "hello");
  x.DoDebugMessage("ignored without handler");
  // No handler is set for this event or for the debug message, so both calls must simply return.
  x.DoProgressUpdate(1, 2);
}

}  // namespace
}  // namespace xds
