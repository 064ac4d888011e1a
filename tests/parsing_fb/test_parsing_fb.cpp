// Scripts written by isql for databases built on embedded Firebird 3: each
// splits into its statements with no message, one create report for every
// object of the catalogue, the objects read hold the fields the catalogue
// has for them, and running the reported statements again builds a database
// whose isql extract is the same. The example database script is run the
// same way, rows included. isql runs in child processes; this process never
// attaches a database.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "platform/rtl/Text.h"
#include "tests/fixtures/Firebird.h"
#include "tests/parsing/IbScript.h"
#include "tests/parsing_fb/ObjectSummaries.h"

namespace xds {
namespace {

#ifndef XDS_SOURCE_DIR
#error XDS_SOURCE_DIR names the source folder
#endif

constexpr const char* kEmployeeScript = "/usr/share/doc/firebird3.0-common-doc/examples/employee.sql.gz";

class IsqlScripts : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string out;
    if (Run("command -v isql-fb", out) != 0) {
      if (test::InCI()) FAIL() << "isql-fb is missing: scripts/setup installs firebird3.0-utils";
      GTEST_SKIP() << "isql-fb is missing";
    }
  }

  // Runs a shell command in the database folder; its output and error output.
  int Run(const std::string& Command, std::string& Output) const {
    Output.clear();
    FILE* f = ::popen(("cd '" + dir.Path() + "' && " + Command + " 2>&1").c_str(), "r");
    if (f == nullptr) return -1;
    char buf[65536];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) Output.append(buf, n);
    const int status = ::pclose(f);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::string Write(const std::string& Name, const std::string& Text) const {
    rtl::SaveTextFile(dir.File(Name), Text);
    return dir.File(Name);
  }
  // Creates the database Name and runs Body on it with isql (stops at the
  // first error); returns its path.
  std::string Build(const std::string& Name, int Dialect, const std::string& Charset, const std::string& Body) {
    const std::string path = dir.File(Name + ".fdb");
    std::string script = "SET SQL DIALECT " + std::to_string(Dialect) + ";\nCREATE DATABASE '" + path +
                         "' USER 'SYSDBA'" + (Charset.empty() ? "" : " DEFAULT CHARACTER SET " + Charset) + ";\n" +
                         Body;
    std::string out;
    EXPECT_EQ(Run("isql-fb -b -q -i '" + Write(Name + ".build.sql", script) + "'", out), 0) << out;
    EXPECT_EQ(out.find("Statement failed"), std::string::npos) << out;
    return path;
  }
  // What isql -x writes for the database, without the line naming its file.
  std::string Extract(const std::string& Path) {
    std::string out;
    EXPECT_EQ(Run("isql-fb -x '" + Path + "'", out), 0) << out;
    std::string kept;
    for (const std::string& l : rtl::SplitLines(out))
      if (l.find("CREATE DATABASE") == std::string::npos) kept += l + "\n";
    return kept;
  }
  // The trimmed non-empty lines a query prints.
  std::vector<std::string> Query(const std::string& Path, const std::string& Sql) {
    std::string out;
    EXPECT_EQ(Run("isql-fb -q -i '" + Write("query.sql", "SET HEADING OFF;\n" + Sql + "\n") + "' '" + Path + "'", out),
              0)
        << out;
    std::vector<std::string> r;
    for (const std::string& l : rtl::SplitLines(out))
      if (!rtl::Trim(l).empty()) r.push_back(rtl::Trim(l));
    return r;
  }
  // The reported statements as one script: terminated by "^", without the
  // statements that set up the run (dialect, database, connection, SET).
  static std::string Rerun(const std::vector<test::Report>& Reports) {
    std::string r = "SET TERM ^ ;\n";
    for (const test::Report& x : Reports)
      if (x.Typ != stSqlDialect && x.Typ != stCreateDb && x.Typ != stConnect && x.Typ != stSet &&
          x.Typ != stSetNames)
        r += x.Text + "\n^\n";
    return r + "SET TERM ; ^\nCOMMIT;\n";
  }
  static void ParseInto(test::IbScript& S, const std::string& Text, const std::string& Name) {
    S.Parser.ScriptName = Name;
    S.Parse(Text);
  }
  // The names of each object kind the catalogue holds, against the names the
  // create reports of that kind carry.
  void ExpectCreatesMatchCatalogue(const std::string& Path, const std::vector<test::Report>& Reports) {
    const std::map<TDbObject, std::string> queries = {
        {dboTable,
         "SELECT RDB$RELATION_NAME FROM RDB$RELATIONS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 "
         "AND RDB$VIEW_BLR IS NULL;"},
        {dboView, "SELECT RDB$RELATION_NAME FROM RDB$RELATIONS WHERE RDB$VIEW_BLR IS NOT NULL;"},
        {dboProcedure,
         "SELECT RDB$PROCEDURE_NAME FROM RDB$PROCEDURES WHERE RDB$PACKAGE_NAME IS NULL UNION "
         "SELECT RDB$FUNCTION_NAME FROM RDB$FUNCTIONS WHERE RDB$PACKAGE_NAME IS NULL AND RDB$MODULE_NAME IS NULL "
         "AND COALESCE(RDB$SYSTEM_FLAG, 0) = 0;"},
        {dboFunction, "SELECT RDB$FUNCTION_NAME FROM RDB$FUNCTIONS WHERE RDB$MODULE_NAME IS NOT NULL;"},
        {dboTrigger,
         "SELECT RDB$TRIGGER_NAME FROM RDB$TRIGGERS T WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 AND NOT EXISTS "
         "(SELECT 1 FROM RDB$CHECK_CONSTRAINTS C WHERE C.RDB$TRIGGER_NAME = T.RDB$TRIGGER_NAME);"},
        {dboGenerator, "SELECT RDB$GENERATOR_NAME FROM RDB$GENERATORS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0;"},
        {dboException, "SELECT RDB$EXCEPTION_NAME FROM RDB$EXCEPTIONS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0;"},
        {dboDomain,
         "SELECT RDB$FIELD_NAME FROM RDB$FIELDS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 "
         "AND RDB$FIELD_NAME NOT STARTING WITH 'RDB$';"},
        {dboRole, "SELECT RDB$ROLE_NAME FROM RDB$ROLES WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0;"},
        {dboIndex,
         "SELECT RDB$INDEX_NAME FROM RDB$INDICES I WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 AND NOT EXISTS "
         "(SELECT 1 FROM RDB$RELATION_CONSTRAINTS C WHERE C.RDB$INDEX_NAME = I.RDB$INDEX_NAME);"},
        {dboPackage, "SELECT RDB$PACKAGE_NAME FROM RDB$PACKAGES;"},
    };
    // One run of isql: each kind's rows follow a line naming the kind.
    std::string script;
    for (const auto& [kind, sql] : queries)
      script += "SELECT '#" + std::to_string(kind) + "' FROM RDB$DATABASE;\n" + sql + "\n";
    std::map<int, std::set<std::string>> catalogue;
    int current = -1;
    for (const std::string& row : Query(Path, script)) {
      if (row[0] == '#')
        current = std::stoi(row.substr(1));
      else
        catalogue[current].insert(row);
    }
    EXPECT_FALSE(catalogue[dboTable].empty());
    for (const auto& q : queries) {
      std::set<std::string> reported;
      for (const test::Report& r : Reports)
        if (r.Kind == q.first && (r.Op == odbCreate || (r.Op == odbAlter && r.Text.rfind("CREATE OR ALTER", 0) == 0)))
          reported.insert(r.Name);
      EXPECT_EQ(reported, catalogue[q.first]) << "kind " << int(q.first);
    }
  }

  // The rows of every catalogue query, by kind, read in one run of isql:
  // each row is marked off by the character 30, its fields by 31.
  std::map<std::string, std::vector<std::vector<std::string>>> Catalogue(const std::string& Path) {
    std::string script = "SET HEADING OFF;\n";
    for (const auto& [kind, q] : test::CatalogueQueries()) {
      std::string row = "ASCII_CHAR(30) || '" + kind + "'";
      for (const std::string& f : q.Fields) {
        const bool longText = f[0] == '#';
        row += " || ASCII_CHAR(31) || COALESCE(CAST((" + (longText ? f.substr(1) : f) + ") AS VARCHAR(" +
               (longText ? "8000" : "300") + ")), '')";
      }
      script += "SELECT " + row + " || ASCII_CHAR(30) FROM " + q.From + ";\n";
    }
    std::string out;
    EXPECT_EQ(Run("isql-fb -q -i '" + Write("catalogue.sql", script) + "' '" + Path + "'", out), 0) << out;
    std::map<std::string, std::vector<std::vector<std::string>>> rows;
    for (std::size_t at = out.find('\x1e'); at != std::string::npos;) {
      const std::size_t end = out.find('\x1e', at + 1);
      if (end == std::string::npos) break;
      std::vector<std::string> fields;
      std::string record = out.substr(at + 1, end - at - 1);
      for (std::size_t from = 0;;) {
        const std::size_t sep = record.find('\x1f', from);
        // isql writes the server's line breaks as they are: one form for both sides.
        std::string field = record.substr(from, sep == std::string::npos ? std::string::npos : sep - from);
        std::string normal;
        for (char c : field)
          if (c != '\r') normal += c;
        fields.push_back(rtl::Trim(normal));
        if (sep == std::string::npos) break;
        from = sep + 1;
      }
      const std::string kind = fields[0];
      fields.erase(fields.begin());
      rows[kind].push_back(std::move(fields));
      at = out.find('\x1e', end + 1);
    }
    EXPECT_FALSE(rows["table"].empty()) << out.substr(0, 2000);
    return rows;
  }
  // The objects read, with their fields, against the catalogue of the
  // database; returns the kinds the catalogue has objects of.
  std::set<std::string> ExpectObjectsMatchCatalogue(const std::string& Path, const TObjs& Objs, int Dialect,
                                                    const std::string& DBCharSet) {
    const test::TSummaries catalogue = test::SummariesOfCatalogue(Catalogue(Path), Dialect, DBCharSet);
    // Line breaks of the texts read are the script's CR LF.
    auto lf = [](const std::string& Text) {
      std::string r;
      for (char c : Text)
        if (c != '\r') r += c;
      return r;
    };
    test::TSummaries read;
    for (const auto& [kind, objects] : test::SummariesOfCollection(Objs, Dialect, DBCharSet))
      for (const auto& [name, text] : objects) read[kind][lf(name)] = lf(text);
    std::set<std::string> kinds;
    for (const auto& k : catalogue) kinds.insert(k.first);
    for (const auto& k : read) kinds.insert(k.first);
    using TTexts = std::map<std::string, std::string>;
    for (const std::string& k : kinds) {
      const auto c = catalogue.find(k);
      const auto r = read.find(k);
      const TTexts& inCatalogue = c == catalogue.end() ? TTexts() : c->second;
      const TTexts& wasRead = r == read.end() ? TTexts() : r->second;
      EXPECT_EQ(wasRead, inCatalogue) << "kind " << k;
    }
    std::set<std::string> found;
    for (const auto& [kind, objects] : catalogue)
      if (!objects.empty()) found.insert(kind);
    return found;
  }

  test::FirebirdDir dir;
};

std::string CorpusFile(const std::string& Name) {
  return rtl::LoadTextFile(std::string(XDS_SOURCE_DIR) + "/tests/corpus/ib/" + Name);
}

TEST_F(IsqlScripts, ExtractOfEveryObjectKindSplitsIntoItsStatements) {
  const std::string db = Build("objects", 3, "UTF8", CorpusFile("objects.sql"));
  const std::string extract = Extract(db);
  test::IbScript s(st_Firebird_30);
  ParseInto(s, extract, "objects.sql");
  EXPECT_EQ(s.Parser.Messages.Count(), 0) << (s.Parser.Messages.Count() ? s.Parser.Messages[0]->Text : "");
  ExpectCreatesMatchCatalogue(db, s.Reports);
  EXPECT_EQ(ExpectObjectsMatchCatalogue(db, s.Objs, 3, "UTF8"),
            (std::set<std::string>{"collation", "column", "constraint", "domain", "exception", "external function",
                                   "function", "generator", "grant", "index", "package", "procedure", "role",
                                   "table", "trigger", "view"}));
  // The statements, run again, build the same database.
  const std::string again = Build("objects2", 3, "UTF8", Rerun(s.Reports));
  EXPECT_EQ(Extract(again), extract);
  // The script itself reads without a message, and keeps the values it
  // gives its generators (isql -x writes none).
  test::IbScript source(st_Firebird_30);
  ParseInto(source, "SET SQL DIALECT 3;\n" + CorpusFile("objects.sql"), "objects.sql");
  EXPECT_EQ(source.Errors(), std::vector<std::string>());
  const std::vector<std::string> values =
      Query(db, "SELECT GEN_ID(G_OLD, 0) || ' ' || GEN_ID(S_START, 0) FROM RDB$DATABASE;");
  ASSERT_EQ(values.size(), 1u);
  EXPECT_EQ(values[0], std::to_string(source.Objs.FindGenerator("G_OLD")->CurrentValue) + " " +
                           std::to_string(source.Objs.FindGenerator("S_START")->CurrentValue));
}

TEST_F(IsqlScripts, ExtractOfADialect1DatabaseSplitsIntoItsStatements) {
  const std::string db = Build("dialect1", 1, "", CorpusFile("dialect1.sql"));
  const std::string extract = Extract(db);
  test::IbScript s(st_Firebird_30);
  ParseInto(s, extract, "dialect1.sql");
  EXPECT_EQ(s.Parser.Messages.Count(), 0) << (s.Parser.Messages.Count() ? s.Parser.Messages[0]->Text : "");
  EXPECT_EQ(s.Objs.IBServerOptions.SQLDialect, 1);
  ExpectCreatesMatchCatalogue(db, s.Reports);
  EXPECT_EQ(ExpectObjectsMatchCatalogue(db, s.Objs, 1, "NONE"),
            (std::set<std::string>{"column", "constraint", "domain", "exception", "external function", "generator",
                                   "grant", "index", "procedure", "role", "table", "trigger", "view"}));
  ASSERT_NE(s.Objs.FindTable("PARTS"), nullptr);
  EXPECT_EQ(static_cast<TFldData*>(s.Objs.FindTable("PARTS")->FindField("LABEL"))->GetDefaultText(), "'it''s'");
  const std::string again = Build("dialect1b", 1, "", Rerun(s.Reports));
  EXPECT_EQ(Extract(again), extract);
}

TEST_F(IsqlScripts, ExampleScriptRunAsReportedBuildsTheSameDatabase) {
  std::string text, out;
  ASSERT_EQ(Run("gzip -dc '" + std::string(kEmployeeScript) + "'", text), 0)
      << "scripts/setup installs firebird3.0-examples";
  Write("employee.sql", text);
  ASSERT_EQ(Run("isql-fb -q -i employee.sql", out), 0) << out;
  const std::string original = dir.File("employee.fdb");
  test::IbScript s(st_Firebird_30);
  ParseInto(s, text, "employee.sql");
  EXPECT_EQ(s.Parser.Messages.Count(), 0);
  const std::string extract = Extract(original);
  const std::string again = Build("employee2", 3, "", Rerun(s.Reports));
  EXPECT_EQ(Extract(again), extract);
  // Its extract reads into the objects of its catalogue.
  test::IbScript x(st_Firebird_30);
  ParseInto(x, extract, "employee-extract.sql");
  EXPECT_EQ(x.Errors(), std::vector<std::string>());
  ExpectCreatesMatchCatalogue(original, x.Reports);
  EXPECT_EQ(ExpectObjectsMatchCatalogue(original, x.Objs, 3, "NONE"),
            (std::set<std::string>{"column", "constraint", "domain", "exception", "generator", "grant", "index",
                                   "procedure", "table", "trigger", "view"}));
  // Every row statement arrived whole.
  std::string counts;
  for (const std::string& t : Query(original, "SELECT RDB$RELATION_NAME FROM RDB$RELATIONS "
                                              "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 AND RDB$VIEW_BLR IS NULL;"))
    counts += "SELECT '" + t + "', COUNT(*) FROM " + t + ";\n";
  EXPECT_EQ(Query(again, counts), Query(original, counts));
}

}  // namespace
}  // namespace xds
