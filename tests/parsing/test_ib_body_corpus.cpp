// Real bodies: every procedure, function, trigger, view and package of the
// fixture scripts (the Firebird example database, the isql extracts, the
// corpus under tests/) read by the body parser as a reader hands them over,
// over the collection the script builds: no message, and the links the
// bodies of the example database make.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>

#include "tests/fixtures/TempDir.h"
#include "tests/parsing/CorpusFiles.h"
#include "tests/parsing/IbScript.h"

namespace xds {
namespace {

std::string ReadFile(const std::filesystem::path& Path) {
  std::string text;
  if (std::FILE* f = std::fopen(Path.c_str(), "rb")) {
    char buf[65536];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) text.append(buf, n);
    std::fclose(f);
  }
  return text;
}

// The object a reader builds for a reported CREATE statement, with the
// stored text the server keeps: after AS (a trigger's from AS on).
std::unique_ptr<TDbObj> StoredObject(const test::Report& R, TObjs& Objs) {
  TIbParser p;
  p.ServerOptions.SQLServerVersion = Objs.IBServerOptions.SQLServerVersion;
  p.ServerOptions.SQLDialect = Objs.IBServerOptions.SQLDialect;
  p.OnErrorMessage = [](TObject*, const std::string&) {};
  p.SetSource(R.Text);
  p.NextToken();
  std::string table;
  bool body = false;
  int depth = 0;
  while (p.TokenKind != tkEOF && !(depth == 0 && p.TokenKind == ibAS)) {
    depth += p.TokenKind == tkOpenParen;
    depth -= p.TokenKind == tkCloseParen;
    if (p.IsWord("BODY")) body = true;
    if (depth == 0 && p.TokenKind == ibFOR) {
      p.NextToken();
      table = p.Ident;
      continue;
    }
    p.NextToken();
  }
  if (p.TokenKind == tkEOF) return nullptr;
  const std::string text = rtl::Trim(p.SourceView(p.TokenStart + (R.Kind == dboTrigger ? 0 : 2), p.SourceLength()));
  std::unique_ptr<TDbObj> o;
  switch (R.Kind) {
    case dboProcedure: o = std::make_unique<TPrcData>(&Objs); break;
    case dboView: o = std::make_unique<TViwData>(&Objs); break;
    case dboPackage: {
      auto pkg = std::make_unique<TPkgData>(&Objs);
      if (!body) pkg->PackageHeader = text;
      o = std::move(pkg);
      break;
    }
    case dboTrigger: {
      auto t = std::make_unique<TTrgData>(&Objs);
      t->SetTableName(table.empty() ? "DATABASE" : table);
      o = std::move(t);
      break;
    }
    default: return nullptr;
  }
  o->SetObjName(R.Name);
  if (R.Kind != dboPackage || body) o->SetBody(text);
  return o;
}

struct CorpusBodies {
  explicit CorpusBodies(const std::string& Script) {
    Script_.Parse(Script);
    // What the script creates and the collection does not hold yet, as a
    // reader files it: generators, exceptions, external functions.
    for (const test::Report& r : Script_.Reports) {
      if (r.Op != odbCreate) continue;
      std::unique_ptr<TDbObj> o;
      if (r.Kind == dboGenerator)
        o = std::make_unique<TGnrData>(&Script_.Objs);
      else if (r.Kind == dboException)
        o = std::make_unique<TExcData>(&Script_.Objs);
      else if (r.Kind == dboFunction)
        o = std::make_unique<TUdfData>(&Script_.Objs);
      else
        continue;
      o->SetObjName(r.Name);
      Script_.Objs.AddObj(std::move(o));
    }
    Parser.Objs = &Script_.Objs;
    Parser.OnErrorMessage = [](TObject*, const std::string&) {};
    for (const test::Report& r : Script_.Reports) {
      if (r.Op != odbCreate && r.Op != odbAlter) continue;
      if (auto o = StoredObject(r, Script_.Objs)) {
        Parser.ParseBody(o.get());
        Bodies.push_back(std::move(o));
      }
    }
  }
  std::vector<std::string> Errors() const {
    std::vector<std::string> r;
    for (int i = 0; i < Parser.Messages.Count(); ++i) r.push_back(Parser.Messages[i]->Text);
    return r;
  }
  std::vector<std::string> Uses(const std::string& Name) const {
    std::vector<std::string> r;
    for (const auto& o : Bodies) {
      if (o->GetObjName() != Name) continue;
      for (int i = 0; i < o->UseOf.Count(); ++i) {
        const TDbObj* used = o->UseOfLink(i)->LinkedObj;
        const TDbObj* owner = used->GetOwnerObject();
        r.push_back(owner != nullptr ? owner->GetObjName() + "." + used->GetObjName() : used->GetObjName());
      }
    }
    std::sort(r.begin(), r.end());
    return r;
  }
  test::IbScript Script_;
  TIbExParser Parser;
  std::vector<std::unique_ptr<TDbObj>> Bodies;  // freed before the collection
};

TEST(IbBodyCorpus, ExampleDatabaseBodiesReadWithoutAMessageAndLinkWhatTheyUse) {
  const std::string text = test::Gunzip(test::kEmployeeScript);
  if (text.empty()) {
    if (test::InCI()) FAIL() << test::kEmployeeScript << " is missing: scripts/setup installs firebird3.0-examples";
    GTEST_SKIP() << test::kEmployeeScript << " is missing";
  }
  CorpusBodies c(text);
  EXPECT_EQ(c.Errors(), std::vector<std::string>());
  EXPECT_EQ(c.Bodies.size(), 15u);  // 10 procedures, 4 triggers (the others are altered), 1 view
  EXPECT_EQ(c.Uses("SET_EMP_NO"), (std::vector<std::string>{"EMPLOYEE.EMP_NO", "EMP_NO_GEN"}));
  EXPECT_EQ(c.Uses("GET_EMP_PROJ"),
            (std::vector<std::string>{"EMPLOYEE_PROJECT", "EMPLOYEE_PROJECT.EMP_NO", "EMPLOYEE_PROJECT.PROJ_ID"}));
  const std::vector<std::string> phones = c.Uses("PHONE_LIST");
  for (const char* used : {"DEPARTMENT", "DEPARTMENT.DEPT_NO", "DEPARTMENT.LOCATION", "DEPARTMENT.PHONE_NO",
                           "EMPLOYEE", "EMPLOYEE.DEPT_NO", "EMPLOYEE.EMP_NO", "EMPLOYEE.LAST_NAME"})
    EXPECT_NE(std::find(phones.begin(), phones.end(), used), phones.end()) << used;
  // ADD_EMP_PROJ raises UNKNOWN_EMP_ID; DELETE_EMPLOYEE changes four tables.
  const std::vector<std::string> add = c.Uses("ADD_EMP_PROJ");
  EXPECT_NE(std::find(add.begin(), add.end(), "UNKNOWN_EMP_ID"), add.end());
  const std::vector<std::string> del = c.Uses("DELETE_EMPLOYEE");
  for (const char* used : {"EMPLOYEE", "EMPLOYEE_PROJECT", "SALARY_HISTORY", "SALES"})
    EXPECT_NE(std::find(del.begin(), del.end(), used), del.end()) << used;
}

TEST(IbBodyCorpus, ExtractAndCorpusBodiesReadWithoutAMessage) {
  const std::filesystem::path root = std::filesystem::path(XDS_SOURCE_DIR) / "tests";
  int bodies = 0;
  for (const std::filesystem::path& dir : {root / "corpus" / "ib", root / "fuzz" / "seeds"}) {
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
      if (entry.path().extension() != ".sql") continue;
      // The corpus scripts are run on a database of their dialect.
      const bool dialect1 = entry.path().filename().string().find("dialect1") != std::string::npos;
      CorpusBodies c((dialect1 ? "" : "SET SQL DIALECT 3;\n") + ReadFile(entry.path()));
      EXPECT_EQ(c.Errors(), std::vector<std::string>()) << entry.path();
      bodies += static_cast<int>(c.Bodies.size());
    }
  }
  EXPECT_GT(bodies, 20);
}

}  // namespace
}  // namespace xds
