// The script extractor: the file-name rules (quotes, several names,
// wildcards that yield files only), the client's loading event, every error
// path (no structure, no file, a missing, unreadable or unloaded file, a
// parse error in the first of two files) reported in the messages the
// comparer reads and never thrown, and the reading of a script from lines.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "extract/xdsIBScriptExtract.h"
#include "parsing/xdsIBExParser.h"
#include "schema/xdsDmnData.h"
#include "schema/xdsDBStructure.h"
#include "tests/fixtures/TempDir.h"

namespace xds {
namespace {

using Names = std::vector<std::string>;

Names Listed(const rtl::TStringList& L) {
  Names r;
  for (int i = 0; i < L.Count(); ++i) r.push_back(L[i]);
  return r;
}

void Write(const std::string& Path, const std::string& Text) { std::ofstream(Path, std::ios::binary) << Text; }

TEST(ScriptFileNames, QuotesSeveralNamesAndWildcards) {
  test::TempDir dir;
  const std::string d = dir.Path() + "/";
  for (const char* f : {"a.sql", "b.sql", "with space.sql", ".hidden.sql", "ab.txt"}) Write(d + f, "");
  std::filesystem::create_directory(d + "folder.sql");
  struct Case {
    std::string Text;
    Names Files;
  };
  const std::vector<Case> cases = {
      {"", {}},
      {d + "a.sql", {d + "a.sql"}},
      {"\"" + d + "a.sql\"", {d + "a.sql"}},
      {d + "with space.sql", {d + "with space.sql"}},
      {"\"" + d + "b.sql\" and then \"" + d + "a.sql\"", {d + "b.sql", d + "a.sql"}},
      {"\"" + d + "a.sql\" \"" + d + "b.sql", {d + "a.sql"}},  // the second quote is never closed
      {"\"" + d + "a.sql\" \"\" \"" + d + "gone.sql\"", {d + "a.sql"}},
      {d + "gone.sql", {}},
      {d + "folder.sql", {}},
      {d + "?.sql", {d + "a.sql", d + "b.sql"}},
      // Files only: no ".", "..", nor the folder that matches.
      {d + "*.sql", {d + ".hidden.sql", d + "a.sql", d + "b.sql", d + "with space.sql"}},
      {d + "*", {d + ".hidden.sql", d + "a.sql", d + "ab.txt", d + "b.sql", d + "with space.sql"}},
      {"\"" + d + "a*\" \"" + d + "w*\"", {d + "a.sql", d + "ab.txt", d + "with space.sql"}},
      {d + "nothing*", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Text);
    TIBScriptExtract x;
    x.ScriptFiles.Add("stale");
    x.SetScriptFileName(c.Text);
    EXPECT_EQ(x.GetScriptFileName(), c.Text);
    EXPECT_EQ(Listed(x.ScriptFiles), c.Files);
  }
}

class ScriptExtract : public ::testing::Test {
 protected:
  void SetUp() override {
    X.SetName("Scripts");
    X.SetOnErrorMessage([this](TObject*, const std::string& T) { Errors.push_back(T); });
    X.SetDBStructure(&S);
  }
  std::string File(const std::string& Name, const std::string& Text) {
    const std::string p = Dir.File(Name);
    Write(p, Text);
    return p;
  }
  // The messages the comparer reads, as "text" or "source:line: text".
  Names Messages() {
    Names r;
    TMsgManager* m = X.GetMessages();
    for (int i = 0; m != nullptr && i < m->Count(); ++i)
      if ((*m)[i]->Kind == mkError)
        r.push_back(((*m)[i]->Source.empty() ? "" : (*m)[i]->Source + ":" + std::to_string((*m)[i]->Line) + ": ") +
                    (*m)[i]->Text);
    return r;
  }
  TObjs& O() { return *S.GetTObjs(); }

  test::TempDir Dir;
  TDBStructure S;
  TIBScriptExtract X;
  Names Errors;
};

TEST_F(ScriptExtract, ReadsEveryFileInOrderIntoAnEmptyCollection) {
  const std::string a = File("a.sql", "CREATE TABLE T1 (ID INTEGER NOT NULL, CONSTRAINT PK_T1 PRIMARY KEY (ID));\n");
  const std::string b = File("b.sql", "CREATE TABLE T2 (ID INTEGER, T1_ID INTEGER REFERENCES T1 (ID));\n");
  X.SetScriptFileName("\"" + a + "\" \"" + b + "\"");
  ASSERT_TRUE(X.ExtractDatabase()) << (Errors.empty() ? "" : Errors[0]);
  EXPECT_NE(O().FindTable("T1"), nullptr);
  EXPECT_NE(O().FindTable("T2"), nullptr);
  EXPECT_EQ(O().SourceKind, skScript);
  EXPECT_TRUE(Errors.empty());
  // A second run starts from an empty collection.
  X.SetScriptFileName(b);
  ASSERT_TRUE(X.ExtractDatabase());
  EXPECT_EQ(O().FindTable("T1"), nullptr);
  EXPECT_NE(O().FindTable("T2"), nullptr);
}

TEST_F(ScriptExtract, FailuresAreReportedInTheMessagesAndEndFalse) {
  const std::string a = File("a.sql", "CREATE TABLE T1 (ID INTEGER);\n");
  const std::string b = File("b.sql", "CREATE TABLE T2 (ID INTEGER);\n");

  // No file at all: a name that does not exist expands to nothing.
  X.SetScriptFileName(Dir.File("gone.sql"));
  EXPECT_FALSE(X.ExtractDatabase());
  EXPECT_EQ(Messages(), (Names{"ScriptFileName(s) is empty. (TIBScriptExtract) Scripts"}));

  // A file deleted after the names were expanded; the other is still read.
  X.SetScriptFileName("\"" + a + "\" \"" + b + "\"");
  std::filesystem::remove(a);
  EXPECT_FALSE(X.ExtractDatabase());
  EXPECT_EQ(Messages(), (Names{"File not found: " + a}));
  EXPECT_NE(O().FindTable("T2"), nullptr);

  // A handler that loads nothing: the file is not read and the run fails.
  X.SetScriptFileName(b);
  X.OnLoadScript = [](TObject*, const std::string&, rtl::TStringList*, bool& Loaded) { Loaded = false; };
  EXPECT_FALSE(X.ExtractDatabase());
  EXPECT_EQ(Messages(), (Names{"Script not load: " + b}));
  EXPECT_EQ(O().FindTable("T2"), nullptr);

  // A handler that throws: reported, never raised.
  X.OnLoadScript = [](TObject*, const std::string&, rtl::TStringList*, bool&) { throw rtl::Exception("no access"); };
  EXPECT_FALSE(X.ExtractDatabase());
  EXPECT_EQ(Messages(), (Names{"no access"}));
  X.OnLoadScript = nullptr;

  // No structure: reported with the component's class and name.
  TIBScriptExtract alone;
  alone.SetName("Alone");
  Names errors;
  alone.SetOnErrorMessage([&](TObject*, const std::string& T) { errors.push_back(T); });
  alone.SetScriptFileName(b);
  EXPECT_FALSE(alone.ExtractDatabase());
  EXPECT_EQ(errors, (Names{"DBStructure not assigned. (TIBScriptExtract) Alone"}));
  ASSERT_NE(alone.GetMessages(), nullptr);
  EXPECT_TRUE(alone.GetMessages()->HasErrors());
  EXPECT_FALSE(alone.ExtractFromStrings(nullptr));
}

TEST_F(ScriptExtract, AFileThatCannotBeReadIsAnError) {
  // Root reads any file: the check runs under another user for a moment, on a
  // file in a folder of /tmp that user can reach (the build tree may sit in a
  // private folder, where the file would look missing instead).
  const bool root = ::geteuid() == 0;
  std::string folder = Dir.Path();
  if (root) {
    char tmpl[] = "/tmp/xds-unreadable-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    folder = tmpl;
  }
  struct Remove {
    std::string Path;
    bool Own;
    ~Remove() {
      if (Own) std::filesystem::remove_all(Path);
    }
  } remove{folder, root};
  const std::string a = folder + "/a.sql";
  std::ofstream(a) << "CREATE TABLE T1 (ID INTEGER);\n";
  ASSERT_EQ(::chmod(a.c_str(), 0), 0);
  ASSERT_EQ(::chmod(folder.c_str(), 0755), 0);
  X.SetScriptFileName(a);
  if (root) {
    ASSERT_EQ(::seteuid(65534), 0);
  }
  const bool ok = X.ExtractDatabase();
  if (root) {
    ASSERT_EQ(::seteuid(0), 0);
  }
  EXPECT_FALSE(ok);
  const Names m = Messages();
  ASSERT_EQ(m.size(), 1u);
  EXPECT_NE(m[0].find("Cannot open file \"" + a + "\""), std::string::npos) << m[0];
}

TEST_F(ScriptExtract, AParseErrorInTheFirstFileStillReadsTheSecondButLinksNothing) {
  const std::string a = File("a.sql", "CREATE TABLE T1 (ID INTEGER NOT NULL, CONSTRAINT PK_T1 PRIMARY KEY (ID));\n"
                                      "CREATE TABLE BROKEN (ID INTEGER;\n");
  // An index that duplicates a key goes with the linking after the script.
  const std::string b = File("b.sql", "CREATE TABLE T2 (ID INTEGER NOT NULL, CONSTRAINT PK_T2 PRIMARY KEY (ID));\n"
                                      "CREATE UNIQUE INDEX PK_T2 ON T2 (ID);\n");
  X.SetScriptFileName(b);
  ASSERT_TRUE(X.ExtractDatabase());
  EXPECT_EQ(O().FindIndex("PK_T2"), nullptr);

  X.SetScriptFileName("\"" + a + "\" \"" + b + "\"");
  EXPECT_FALSE(X.ExtractDatabase());
  const Names m = Messages();
  ASSERT_FALSE(m.empty());
  EXPECT_EQ(m[0].rfind(a + ":2: ", 0), 0u) << m[0];
  ASSERT_EQ(Errors.size(), 1u);  // only the first error reaches the event
  EXPECT_NE(O().FindTable("T2"), nullptr);
  EXPECT_NE(O().FindIndex("PK_T2"), nullptr);
}

TEST_F(ScriptExtract, DomainChecksLinkWhatTheyReadAndCallAfterTheScript) {
  // The domains come before the table and the function they use, as an
  // extract writes them: the domain pass after the script links them.
  const std::string a =
      File("a.sql",
           "CREATE DOMAIN D_CODE AS INTEGER CHECK (VALUE IN (SELECT ID FROM CODES));\n"
           "CREATE DOMAIN D_SMALL AS DOUBLE PRECISION CHECK (F_ABS(VALUE) < 10);\n"
           "DECLARE EXTERNAL FUNCTION F_ABS DOUBLE PRECISION RETURNS DOUBLE PRECISION BY VALUE\n"
           "  ENTRY_POINT 'IB_UDF_abs' MODULE_NAME 'ib_udf';\n"
           "CREATE TABLE CODES (ID INTEGER NOT NULL, C D_CODE);\n");
  X.SetScriptFileName(a);
  ASSERT_TRUE(X.ExtractDatabase()) << (Messages().empty() ? "" : Messages()[0]);
  auto uses = [&](const char* Domain) {
    Names r;
    const TDbObj* d = O().FindDomain(Domain);
    for (int i = 0; d != nullptr && i < d->UseOf.Count(); ++i) {
      const TDbObj* u = d->UseOfLink(i)->LinkedObj;
      r.push_back(u->GetOwnerObject() != nullptr ? u->GetOwnerObject()->GetObjName() + "." + u->GetObjName()
                                                 : u->GetObjName());
    }
    std::sort(r.begin(), r.end());
    return r;
  };
  EXPECT_EQ(uses("D_CODE"), (Names{"CODES", "CODES.ID"}));
  EXPECT_EQ(uses("D_SMALL"), (Names{"F_ABS"}));
}

TEST_F(ScriptExtract, TheLoadingEventMaySupplyTheLines) {
  const std::string a = File("a.sql", "CREATE TABLE ON_DISK (ID INTEGER);\n");
  X.SetScriptFileName(a);
  X.OnLoadScript = [](TObject*, const std::string&, rtl::TStringList* Lines, bool& Loaded) {
    Lines->Add("CREATE TABLE SUPPLIED (ID INTEGER);");
    Loaded = true;
  };
  ASSERT_TRUE(X.ExtractDatabase());
  EXPECT_NE(O().FindTable("SUPPLIED"), nullptr);
  EXPECT_EQ(O().FindTable("ON_DISK"), nullptr);
  EXPECT_EQ(Listed(X.Script), (Names{"CREATE TABLE SUPPLIED (ID INTEGER);"}));
  // Loaded without lines: the file is read from disk.
  X.OnLoadScript = [](TObject*, const std::string&, rtl::TStringList*, bool& Loaded) { Loaded = true; };
  ASSERT_TRUE(X.ExtractDatabase());
  EXPECT_NE(O().FindTable("ON_DISK"), nullptr);
  EXPECT_TRUE(X.Script.Empty());
}

TEST_F(ScriptExtract, LinesAreReadWithTheStructuresServerVersion) {
  O().IBServerOptions.SQLServerVersion = st_Firebird_30;
  std::vector<std::string> log;
  X.OnLogNextLine = [&](TObject*, const std::string& T) { log.push_back(T); };
  rtl::TStringList lines;
  lines.Add("SET SQL DIALECT 3;");
  lines.Add("CREATE TABLE \"Mixed\" (KEY INTEGER);");  // KEY is no keyword of Firebird 3
  lines.Add("CREATE TABLE T2 (ID INTEGER);");
  ASSERT_TRUE(X.ExtractFromStrings(&lines)) << (Errors.empty() ? "" : Errors[0]);
  EXPECT_NE(O().FindTable("Mixed"), nullptr);
  EXPECT_NE(O().FindTableField("Mixed", "KEY"), nullptr);
  EXPECT_EQ(log.front(), "Server Version (user defined): FireBird 3.0");
  O().IBServerOptions.SQLServerVersion = st_Firebird_25;
  ASSERT_TRUE(X.ExtractFromStrings(&lines));
  EXPECT_NE(std::find(log.begin(), log.end(), "Server Version (user defined): FireBird 2.5"), log.end());
  lines.Add("CREATE TABLE BAD (;");
  EXPECT_FALSE(X.ExtractFromStrings(&lines));
  EXPECT_TRUE(X.GetMessages()->HasErrors());
}

// A parser that files one domain per script it reads and records the
// domain pass and the linking after the scripts.
class TRecordingParser : public TIbExParser {
 public:
  TRecordingParser(TCustomExtract* X, Names& Calls) : TIbExParser(X), FCalls(Calls) {}
  void ParseFile(const std::string& FileName, TObjs* Repository) override {
    TIbExParser::ParseFile(FileName, Repository);
    AddDomain(Repository);
  }
  void ParseScript(rtl::TStringList* Lines, TObjs* Repository) override {
    TIbExParser::ParseScript(Lines, Repository);
    AddDomain(Repository);
  }
  void ParseBody(TDbObj* Obj) override { FCalls.push_back("body " + Obj->GetObjName()); }
  void AfterParse() override {
    FCalls.push_back("after");
    TIbExParser::AfterParse();
  }

 private:
  void AddDomain(TObjs* Repository) {
    auto d = std::make_unique<TDmnData>(Repository);
    d->SetObjName("D" + std::to_string(++FDomains));
    Repository->AddObj(std::move(d));
  }
  Names& FCalls;
  int FDomains = 0;
};

class TRecordingExtract : public TIBScriptExtract {
 public:
  Names Calls;

 protected:
  std::unique_ptr<TCustomParser> CreateParser() override {
    if (GetDBStructure() == nullptr) return nullptr;
    return std::make_unique<TRecordingParser>(this, Calls);
  }
};

TEST(ScriptExtractPasses, DomainsAndLinkingFollowAScriptWithoutErrors) {
  test::TempDir dir;
  const std::string a = dir.File("a.sql"), b = dir.File("b.sql"), bad = dir.File("bad.sql");
  Write(a, "CREATE TABLE T1 (ID INTEGER);\n");
  Write(b, "CREATE TABLE T2 (ID INTEGER);\n");
  Write(bad, "CREATE TABLE T3 (ID INTEGER;\n");
  TDBStructure s;
  TRecordingExtract x;
  x.SetOnErrorMessage([](TObject*, const std::string&) {});
  x.SetDBStructure(&s);
  x.SetScriptFileName("\"" + a + "\" \"" + b + "\"");
  EXPECT_TRUE(x.ExtractDatabase());
  EXPECT_EQ(x.Calls, (Names{"body D1", "body D2", "after"}));

  x.Calls.clear();
  rtl::TStringList lines;
  lines.Add("CREATE TABLE T1 (ID INTEGER);");
  EXPECT_TRUE(x.ExtractFromStrings(&lines));
  EXPECT_EQ(x.Calls, (Names{"body D3", "after"}));

  // An error anywhere: neither pass runs.
  x.Calls.clear();
  x.SetScriptFileName("\"" + bad + "\" \"" + a + "\"");
  EXPECT_FALSE(x.ExtractDatabase());
  EXPECT_TRUE(x.Calls.empty());
  lines.Add("CREATE TABLE (;");
  EXPECT_FALSE(x.ExtractFromStrings(&lines));
  EXPECT_TRUE(x.Calls.empty());
}

}  // namespace
}  // namespace xds
