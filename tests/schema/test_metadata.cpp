// The creation script of one collection: the fixed order of its sections and
// blank entries, the header per server kind, SET TERM around InterBase
// routines, the MS SQL Server session flags, descriptions and owners, and
// objects no server can take.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "core/xdsSQL_Exec.h"
#include "schema/xdsCompObj.h"
#include "tests/schema/CompareRig.h"

namespace xds {
namespace {

using Entries = std::vector<std::string>;

// A procedure with a fixed one-line text, so that a test can look up its exact entry in the
// script.
class TProc : public TPrcData {
 public:
  using TPrcData::TPrcData;
  std::string GetCreateSQL() const override { return "CREATE PROCEDURE " + GetObjName() + " AS BEGIN END"; }
};

// Builds the script into a list of its own and copies the entries out, so two calls on one
// collection can be compared.
Entries Script(TObjs& O) {
  rtl::TStringList l;
  O.GetMetaData(&l);
  Entries r;
  for (int i = 0; i < l.Count(); ++i) r.push_back(l.Strings(i));
  return r;
}

// With the header turned off and no objects, nine blank entries remain. The header test relies on
// this number when it cuts them off the end.
TEST(CreationScript, AnEmptyCollectionHasTheBlankEntriesOfTheFixedOrder) {
  TObjs o;
  o.SetDatabaseType(dbInterBase);
  test::WithoutScriptHeader(o);
  EXPECT_EQ(Script(o), Entries(9, ""));
  // The script goes to the caller's list alone; the collection's own MetaData stays empty.
  EXPECT_EQ(o.MetaData.Count(), 0);
}

TEST(CreationScript, InterBaseHeader) {
  struct Case {
    int Dialect;
    bool Connect;
    Entries Expected;
  };
  // Dialects 1 and 2 get no SET SQL DIALECT line; dialect 3 does. The database statement and the
  // version comment appear in the row that has Connect set.
  const Case cases[] = {
      {1, false, {"SET NAMES UTF8;\r\n"}},
      {2, false, {"SET NAMES UTF8;\r\n"}},
      {3, false, {"SET NAMES UTF8;\r\n", "SET SQL DIALECT 3;\r\n"}},
      {3, true,
       {"SET NAMES UTF8;\r\n", "SET SQL DIALECT 3;\r\n",
        "CREATE DATABASE '/data/emp.fdb'\r\n USER 'SYSDBA'\r\nPAGE_SIZE 8192  DEFAULT CHARACTER SET UTF8;\r\n",
        "/* Server Version: WI-V3.0.10.  ODS Version: 12.0. */\r\n"}},
  };
  for (const Case& c : cases) {
    TObjs o;
    o.SetDatabaseType(dbInterBase);
    o.IBServerOptions.SQLDialect = c.Dialect;
    o.IBServerOptions.SetDBCharSet("UTF8");
    o.ScriptOptions.Connect = c.Connect;
    o.ConnectionOptions.DatabaseName = "/data/emp.fdb";
    o.ConnectionOptions.UserName = "SYSDBA";
    // Set to a recognisable value so that the loop at the end can prove that it reaches no entry
    // of the script.
    o.ConnectionOptions.Password = "never-written";
    o.IBServerOptions.GetIBDatabaseOptions()->PageSize = 8192;
    o.IBServerOptions.GetIBDatabaseOptions()->ODSMajorVersion = c.Connect ? 12 : 0;
    o.IBServerOptions.GetIBDatabaseOptions()->ServerVersion = "WI-V3.0.10";
    Entries s = Script(o);
    // Takes off the nine blanks that an empty collection leaves, so that what remains is the
    // header.
    Entries head(s.begin(), s.end() - 9);
    EXPECT_EQ(head, c.Expected) << c.Dialect;
    for (const std::string& e : s) EXPECT_EQ(e.find("never-written"), std::string::npos);
  }
}

TEST(CreationScript, InterBaseProceduresSitInOneSetTermPair) {
  // Created with empty bodies first, then given theirs: P1 calls P2, which
  // the script creates after it.
  TObjs o;
  o.SetDatabaseType(dbInterBase);
  test::WithoutScriptHeader(o);
  for (auto [n, body] : {std::pair{"P1", "BEGIN EXECUTE PROCEDURE P2; END"}, {"P2", "BEGIN EXIT; END"}}) {
    auto p = std::make_unique<TPrcData>(&o);
    p->SetObjName(n);
    p->Body = body;
    o.AddObj(std::move(p));
  }
  // Six blanks before the SET TERM pair and three after it are the nine of an empty collection.
  // Inside the pair both procedures exist with empty bodies before the first ALTER, so the call
  // from P1 to P2 can be resolved.
  const Entries expected = {"", "", "", "", "", "", "SET TERM ^ ;\r\n",
                            "CREATE PROCEDURE P1 AS\r\n BEGIN EXIT; END\r\n^", "",
                            "CREATE PROCEDURE P2 AS\r\n BEGIN EXIT; END\r\n^", "",
                            "ALTER PROCEDURE P1 AS\r\nBEGIN EXECUTE PROCEDURE P2; END\r\n^", "",
                            "ALTER PROCEDURE P2 AS\r\nBEGIN EXIT; END\r\n^", "", "SET TERM ; ^\r\n", "", "", ""};
  EXPECT_EQ(Script(o), expected);
  // The terminator is switched to ^ for the routines and must be back afterwards, or the
  // statements that follow would end with the wrong sign.
  EXPECT_EQ(o.ScriptTerminator, ";");
  EXPECT_EQ(Script(o), expected);  // building twice gives the same script
}

// The script starts with both session flags off. P needs quoted identifiers on and ANSI nulls off,
// so just the first flag has to be switched before it.
TEST(CreationScript, MSSQLSessionFlags) {
  TObjs o;
  o.SetDatabaseType(dbMSSQL);
  o.ConnectionOptions.DatabaseName = "Sales";
  auto p = std::make_unique<TProc>(&o);
  p->SetObjName("P");
  p->MsQuotedIdent = true;
  p->MsAnsiNulls = false;
  o.AddObj(std::move(p));
  Entries s = Script(o);
  ASSERT_GE(s.size(), 3u);
  EXPECT_EQ(Entries(s.begin(), s.begin() + 3),
            (Entries{"USE Sales\r\ngo\r\n", "SET QUOTED_IDENTIFIER OFF\r\ngo\r\n", "SET ANSI_NULLS OFF\r\ngo\r\n"}));
  auto at = std::find(s.begin(), s.end(), "CREATE PROCEDURE P AS BEGIN END\r\ngo");
  ASSERT_NE(at, s.end());
  EXPECT_EQ(*(at - 1), "SET QUOTED_IDENTIFIER ON\r\ngo\r\n");
  // A blank directly before the flag shows that no second SET for ANSI_NULLS, which is already
  // off, was written.
  EXPECT_EQ(*(at - 2), "");
}

TEST(CreationScript, DescriptionsFollowTheCompareSetAndTheServerVersion) {
  struct Case {
    TIBSQLServerVersionType Version;
    bool WithDescriptions;
    std::string Expected;  // the entry after the table's blank entry
  };
  const Case cases[] = {
      {st_Firebird_30, true, "COMMENT ON TABLE EMP IS\r\n'Staff';"},
      {st_Firebird_25, true, "COMMENT ON TABLE EMP IS\r\n'Staff';"},
      {st_FireBird_15, true, "DESCRIBE TABLE EMP\r\n'Staff';"},
      {st_Firebird_30, false, ""},
  };
  for (const Case& c : cases) {
    TObjs o;
    o.SetDatabaseType(dbInterBase);
    test::WithoutScriptHeader(o);
    o.IBServerOptions.SQLServerVersion = c.Version;
    // Without coDescription in the set, the table's description is skipped and the entry looked at
    // below is a blank one.
    if (!c.WithDescriptions) o.CompareObjects.Exclude(coDescription);
    auto t = std::make_unique<TTblData>(&o);
    t->SetObjName("EMP");
    t->Description = "Staff";
    auto f = std::make_unique<TFldData>(&o);
    f->SetObjName("ID");
    f->DataType = 1;
    t->AddField(std::move(f));
    o.AddObj(std::move(t));
    Entries s = Script(o);
    auto at = std::find_if(s.begin(), s.end(), [](const std::string& e) { return e.rfind("CREATE TABLE", 0) == 0; });
    ASSERT_NE(at, s.end());
    // The entry two places after CREATE TABLE is read next: the table, its blank, then the
    // description. This check keeps the access inside the list.
    ASSERT_LT(at + 2, s.end());
    EXPECT_EQ(*(at + 2), c.Expected) << int(c.Version);
    // The script writes description statements although the mode is udSysTables, and it must leave
    // the mode as it found it.
    EXPECT_EQ(o.IBServerOptions.GetIBCompareOptions()->UpdateDescriptionMode, udSysTables);
  }
}

// The mysql client reads up to the delimiter in force: each routine ends with
// the one set before it.
TEST(CreationScript, MySQLRoutinesEndWithTheDelimiterTheScriptSet) {
  TObjs o;
  o.SetDatabaseType(dbMySQL);
  test::WithoutScriptHeader(o);
  // Two routines are needed to show that the delimiter goes back to ; after the first and is set
  // again for the second.
  for (const char* n : {"P1", "P2"}) {
    auto p = std::make_unique<TProc>(&o);
    p->SetObjName(n);
    o.AddObj(std::move(p));
  }
  Entries s = Script(o);
  auto at = std::find(s.begin(), s.end(), "DELIMITER //");
  ASSERT_NE(at, s.end());
  EXPECT_EQ(Entries(at, at + 8), (Entries{"DELIMITER //", "CREATE PROCEDURE P1 AS BEGIN END\r\n//", "DELIMITER ;", "",
                                          "DELIMITER //", "CREATE PROCEDURE P2 AS BEGIN END\r\n//", "DELIMITER ;",
                                          ""}));
  EXPECT_EQ(o.ScriptTerminator, ";");
}

TEST(CreationScript, WrittenInTheCollectionsOwnDialectWhileTheTargetsIsSet) {
  TObjs master, target;
  master.SetDatabaseType(dbMySQL);
  target.SetDatabaseType(dbPostgreSQL);
  test::WithoutScriptHeader(master);
  master.SetCounterpart(&target);
  master.UseTargetDialect = true;
  auto t = std::make_unique<TTblData>(&master);
  t->SetObjName("EMP");
  auto f = std::make_unique<TFldData>(&master);
  f->SetObjName("ID");
  f->DataType = 1;
  t->AddField(std::move(f));
  master.AddObj(std::move(t));
  // PostgreSQL would put the upper-case name in quotes, so a quoted "EMP" in any entry would show
  // that the target's dialect was used.
  for (const std::string& e : Script(master)) EXPECT_EQ(e.find("\"EMP\""), std::string::npos) << e;
  EXPECT_TRUE(master.UseTargetDialect);  // the comparer's setting is left as it was
}

TEST(CreationScript, PostgreSQLSchemaOwnerAndDescription) {
  TObjs o;
  o.SetDatabaseType(dbPostgreSQL);
  // Both schemas get the same owner and description, but hr alone may have an owner statement; the
  // count of one for OWNER proves that public has none.
  for (const char* n : {"public", "hr"}) {
    auto sc = std::make_unique<TSchData>(&o);
    sc->SetObjName(n);
    sc->CreatorName = "staff";
    sc->Description = "Staff data";
    o.AddObj(std::move(sc));
  }
  Entries s = Script(o);
  EXPECT_EQ(std::count(s.begin(), s.end(), "ALTER SCHEMA hr OWNER TO staff;"), 1);
  EXPECT_EQ(std::count_if(s.begin(), s.end(), [](const std::string& e) { return e.find("OWNER") != e.npos; }), 1);
  EXPECT_EQ(std::count(s.begin(), s.end(), "COMMENT ON SCHEMA hr IS 'Staff data';"), 1);
}

TEST(CreationScript, PostgreSQLOwnerAfterTheTable) {
  TObjs o;
  o.SetDatabaseType(dbPostgreSQL);
  auto t = std::make_unique<TTblData>(&o);
  t->SetObjName("emp");
  t->CreatorName = "staff";
  auto f = std::make_unique<TFldData>(&o);
  f->SetObjName("id");
  f->DataType = 1;
  t->AddField(std::move(f));
  o.AddObj(std::move(t));
  Entries s = Script(o);
  auto at = std::find(s.begin(), s.end(), "ALTER TABLE emp OWNER TO staff;");
  ASSERT_NE(at, s.end());
  // The owner statement needs an existing table, so it follows CREATE TABLE, with the table's
  // blank entry between them.
  EXPECT_EQ((at - 2)->rfind("CREATE TABLE", 0), 0u);
}

// A table no server can take is reported through the collection's error
// path (its extractor, else its executor) and marked in the script; the
// objects after it are written.
TEST(CreationScript, AnUnwritableTableIsReportedAndTheRestWritten) {
  // The bad table is added first, so the good one can appear only if the script goes on after the
  // error. The name's first letter decides the length: A gives 0, which VARCHAR cannot have, and B
  // gives 10.
  auto fill = [](TObjs& O) {
    O.SetDatabaseType(dbInterBase);
    test::WithoutScriptHeader(O);
    for (const char* name : {"A_BAD", "B_GOOD"}) {
      auto t = std::make_unique<TTblData>(&O);
      t->SetObjName(name);
      auto f = std::make_unique<TFldData>(&O);
      f->SetObjName("V");
      f->DataType = 14;  // VARCHAR
      f->Length = name[0] == 'A' ? 0 : 10;
      t->AddField(std::move(f));
      t->Description = "described";
      O.AddObj(std::move(t));
    }
  };
  const std::string error = "Column A_BAD.V: VARCHAR without a length";
  auto expectScript = [&error](const Entries& S) {
    EXPECT_NE(std::find(S.begin(), S.end(), "/* " + error + " */"), S.end());
    EXPECT_NE(std::find(S.begin(), S.end(), "CREATE TABLE B_GOOD(V VARCHAR(10));"), S.end())
        << ::testing::PrintToString(S);
    // Neither the creation nor the description may be written for the bad table; both would
    // contain TABLE A_BAD.
    for (const std::string& e : S) EXPECT_EQ(e.find("TABLE A_BAD"), std::string::npos) << e;
  };

  // Read by an extractor: its error handler hears of it.
  TDBStructure structure;
  test::TCodeExtract extract(dbInterBase);
  extract.SetDBStructure(&structure);
  std::vector<std::string> extractErrors;
  extract.OnErrorMessage = [&](TObject*, const std::string& T) { extractErrors.push_back(T); };
  fill(*structure.GetTObjs());
  Entries s;
  // The failure must arrive at the handler and not as an exception. The assignment stands inside
  // the macro so that the finished script can still be checked.
  EXPECT_NO_THROW(s = Script(*structure.GetTObjs()));
  expectScript(s);
  EXPECT_EQ(extractErrors, std::vector<std::string>{error});

  // Filled in code: the executor's error handler.
  TObjs o;
  TSQLExec exec;
  o.SQLExec = &exec;
  std::vector<std::string> execErrors;
  exec.OnErrorMessage = [&](TObject*, const std::string& T) { execErrors.push_back(T); };
  fill(o);
  EXPECT_NO_THROW(s = Script(o));
  expectScript(s);
  EXPECT_EQ(execErrors, std::vector<std::string>{error});
  // Locals are destroyed in reverse order, so exec goes before o. Clearing the pointer keeps o
  // from holding the address of a destroyed executor.
  o.SQLExec = nullptr;
}

}  // namespace
}  // namespace xds
