// The update script's header per target server kind and the InterBase/
// Firebird database character-set step: the statements a comparison of two
// empty collections writes before any object step.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CompareRig.h"

namespace xds {
namespace {

using test::CompareRig;
using Texts = std::vector<std::string>;

// A plain copy of what a test wants to know about a statement, so that whole scripts can be
// compared with ==.
struct Stmt {
  std::string Text;
  TStatType Typ;
  std::string ObjName;
  bool operator==(const Stmt&) const = default;
};
// Lets GoogleTest print a readable statement when a comparison fails. It has to stay in the
// namespace of Stmt to be found; the type is printed as its number.
std::ostream& operator<<(std::ostream& os, const Stmt& s) {
  return os << "{" << s.Text << ", " << int(s.Typ) << ", " << s.ObjName << "}";
}

// Joins the script texts with the executor's statements by index, so both must have the same order
// and length. For comments the object name is replaced by an empty one, which leaves it out of the
// comparison.
std::vector<Stmt> Statements(CompareRig& Rig) {
  std::vector<Stmt> r;
  Texts t = Rig.Texts();
  for (int i = 0; i < Rig.exec.GetStatementsCount(); ++i) {
    TStatement* s = Rig.exec.GetStatements(i);
    r.push_back({t[i], s->Typ, s->Typ == stComment ? std::string() : s->ObjName});
  }
  return r;
}

TEST(ScriptHeader, InterBase) {
  CompareRig rig(dbInterBase);
  TObjs& t = rig.T();
  t.ConnectionOptions.DatabaseName = "/data/emp.fdb";
  t.ConnectionOptions.UserName = "SYSDBA";
  // Set only so that the last loop can prove it does not reach the script: the CONNECT statement
  // names the user but leaves out the password.
  t.ConnectionOptions.Password = "masterkey";
  t.IBServerOptions.SetDBCharSet("WIN1252");
  t.IBServerOptions.SQLDialect = 3;
  t.IBServerOptions.GetIBDatabaseOptions()->ServerVersion = "WI-V3.0.10";
  t.IBServerOptions.GetIBDatabaseOptions()->ODSMajorVersion = 12;
  rig.diff.CompareDatabases();
  std::vector<Stmt> s = Statements(rig);
  // The order matters in the script: a comment with the server version, then the character set and
  // the dialect, both before CONNECT, and AUTODDL last. For the comment only the version text is
  // checked, not its full wording.
  ASSERT_EQ(s.size(), 5u);
  EXPECT_EQ(s[0].Typ, stComment);
  EXPECT_NE(s[0].Text.find("WI-V3.0.10"), std::string::npos);
  EXPECT_EQ(s[1], (Stmt{"SET NAMES WIN1252", stSetNames, "WIN1252"}));
  EXPECT_EQ(s[2], (Stmt{"SET SQL DIALECT 3", stSqlDialect, "3"}));
  EXPECT_EQ(s[3], (Stmt{"CONNECT '/data/emp.fdb' USER 'SYSDBA'", stConnect, ""}));
  EXPECT_EQ(s[4], (Stmt{"SET AUTODDL ON", stSet, ""}));
  for (const Stmt& x : s) EXPECT_EQ(x.Text.find("masterkey"), std::string::npos);
}

// Each header line has its own condition. Dialect 2 writes no dialect line, GenerateCOMMIT
// suppresses SET AUTODDL ON, and with no connection data there is no CONNECT, so nothing at all
// remains.
TEST(ScriptHeader, InterBaseDialectTwoAndGenerateCommitWriteLess) {
  CompareRig rig(dbInterBase);
  rig.T().IBServerOptions.SQLDialect = 2;
  rig.diff.GetIBServerOptions()->GetIBCompareOptions()->GenerateCOMMIT = true;
  rig.diff.CompareDatabases();
  EXPECT_TRUE(Statements(rig).empty());
}

TEST(ScriptHeader, OtherKinds) {
  {
    CompareRig rig(dbMySQL);
    // Character set and names are taken from the comparer's options, the database name from the
    // target. Both SET statements come before USE.
    rig.diff.GetMySQLServerOptions()->CharSet = "utf8";
    rig.diff.GetMySQLServerOptions()->Names = "utf8mb4";
    rig.T().ConnectionOptions.DatabaseName = "shop";
    rig.diff.CompareDatabases();
    EXPECT_EQ(Statements(rig), (std::vector<Stmt>{{"SET CHARACTER SET utf8", stCharSet, ""},
                                                   {"SET NAMES utf8mb4", stSetNames, ""},
                                                   {"USE shop", stConnect, ""}}));
  }
  // The host decides on the second statement. With host dbhost and database ORCL the schema is
  // switched to ORCL; when host and database are the same name, only the commented connect line is
  // written, with the password masked.
  for (const char* host : {"dbhost", "ORCL"}) {
    CompareRig rig(dbOracle);
    rig.T().ConnectionOptions.UserName = "SCOTT";
    rig.T().ConnectionOptions.Password = "tiger";
    rig.T().ConnectionOptions.DatabaseName = "ORCL";
    rig.T().ConnectionOptions.HostName = host;
    rig.diff.CompareDatabases();
    std::vector<Stmt> expected = {{"-- CONNECT SCOTT/*****@ORCL;", stComment, ""}};
    if (std::string(host) != "ORCL") expected.push_back({"ALTER SESSION SET CURRENT_SCHEMA = ORCL", stSet, ""});
    EXPECT_EQ(Statements(rig), expected) << host;
  }
  // The master has recursive triggers on in both rounds. With the target off, one ALTER DATABASE
  // follows USE; with the target on, the options are equal and the header stands alone.
  for (bool targetRecursive : {false, true}) {
    CompareRig rig(dbMSSQL);
    rig.T().MSSQLServerOptions.DBCharSet = "cp1252";
    rig.T().MSSQLServerOptions.Collation = "Latin1_General_CI_AS";
    rig.T().ConnectionOptions.DatabaseName = "Sales";
    rig.M().MSSQLServerOptions.GetMSSQLDatabaseOptions()->RecursiveTriggers = true;
    rig.T().MSSQLServerOptions.GetMSSQLDatabaseOptions()->RecursiveTriggers = targetRecursive;
    rig.diff.CompareDatabases();
    std::vector<Stmt> expected = {{"-- Default character set: cp1252", stComment, ""},
                                  {"-- Default collation: Latin1_General_CI_AS", stComment, ""},
                                  {"USE Sales", stConnect, ""}};
    if (!targetRecursive) expected.push_back({"ALTER DATABASE Sales SET RECURSIVE_TRIGGERS ON", stStatement, "Sales"});
    EXPECT_EQ(Statements(rig), expected);
  }
  // These kinds write no header, even though a database and a user are set.
  for (TDatabaseType k : {dbPostgreSQL, dbSybaseASA, dbDB2, dbAbstract}) {
    CompareRig rig(k);
    rig.T().ConnectionOptions.DatabaseName = "db";
    rig.T().ConnectionOptions.UserName = "u";
    rig.diff.CompareDatabases();
    EXPECT_TRUE(Statements(rig).empty()) << k;
  }
}

TEST(ScriptHeader, SybaseASEOptionFlags) {
  struct Case {
    const char* What;
    // Numbers of the option flags set on each side. A flag only in the master is switched to True,
    // one only in the target to False, and one on both sides gives no line: {2, 9, 4} against {4}
    // leaves 2 and 9.
    std::vector<int> MasterFlags, TargetFlags;
    bool CompareDBOptions;
    // A checkpoint closes the list only when an option was changed. The option names are taken
    // from OptionName, so the expected texts follow that table.
    Texts Expected;  // after the comment lines and "use"
  };
  const Case cases[] = {
      {"flags 2 and 9 differ", {2, 9, 4}, {4}, true,
       {"exec master.dbo.sp_dboption Sales, '" + TASEDatabaseOptions::OptionName(2) + "', True",
        "exec master.dbo.sp_dboption Sales, '" + TASEDatabaseOptions::OptionName(9) + "', True", "checkpoint"}},
      {"a flag cleared on the master", {}, {3}, true,
       {"exec master.dbo.sp_dboption Sales, '" + TASEDatabaseOptions::OptionName(3) + "', False", "checkpoint"}},
      {"equal flags", {1}, {1}, true, {}},
      {"option compare off", {2}, {}, false, {}},
  };
  for (const Case& c : cases) {
    CompareRig rig(dbSybaseASE);
    rig.T().ConnectionOptions.DatabaseName = "Sales";
    TASEDatabaseOptions* t = rig.T().ASEServerOptions.GetASEDatabaseOptions();
    t->ServerText = "ASE 15";
    t->OwnerText = "sa";
    for (int f : c.MasterFlags)
      rig.M().ASEServerOptions.GetASEDatabaseOptions()->DBOptions.Include(static_cast<std::uint8_t>(f));
    for (int f : c.TargetFlags) t->DBOptions.Include(static_cast<std::uint8_t>(f));
    rig.diff.GetASEServerOptions()->GetASECompareOptions()->CompareDBOptions = c.CompareDBOptions;
    rig.diff.CompareDatabases();
    Texts all = rig.Texts();
    // The first five lines are the fixed header: three comments, an empty line and use. The min
    // keeps the iterators inside the list when the script is shorter, so the test then fails on
    // the comparison instead of reading past the end.
    Texts head(all.begin(), all.begin() + std::min<size_t>(all.size(), 5));
    EXPECT_EQ(head, (Texts{"-- ASE 15", "-- Database: Sales", "-- Owner   : sa", "", "use Sales"})) << c.What;
    Texts rest(all.begin() + std::min<size_t>(all.size(), 5), all.end());
    EXPECT_EQ(rest, c.Expected) << c.What;
  }
}

// Every case runs a whole comparison with the other header lines switched off, so that what
// remains is the character set step. A change ends in SET NAMES and RECONNECT, so that the session
// goes on with the new set; equal sets write nothing.
TEST(DatabaseCharset, StatementsByVersionAndDirection) {
  struct Case {
    const char* What;
    TIBSQLServerVersionType Version;
    const char* Master;
    const char* Target;
    Texts Expected;
  };
  const Case cases[] = {
      {"Firebird 2.5 sets a charset", st_Firebird_25, "UTF8", "",
       {"UPDATE RDB$DATABASE SET RDB$CHARACTER_SET_NAME = 'UTF8'", "SET NAMES UTF8", "RECONNECT"}},
      {"Firebird 3 sets a charset", st_Firebird_30, "UTF8", "WIN1252",
       {"ALTER DATABASE SET DEFAULT CHARACTER SET UTF8", "/* Database charset: UTF8 */", "SET NAMES UTF8",
        "RECONNECT"}},
      {"Firebird 2.5 drops the charset", st_Firebird_25, "", "WIN1252",
       {"UPDATE RDB$DATABASE SET RDB$CHARACTER_SET_NAME = Null", "SET NAMES NONE", "RECONNECT"}},
      {"Firebird 3 drops the charset", st_Firebird_30, "", "WIN1252",
       {"ALTER DATABASE SET DEFAULT CHARACTER SET NONE", "/* Database charset: <none> */", "SET NAMES NONE",
        "RECONNECT"}},
      // Firebird 4 system tables are read-only too: no UPDATE of RDB$DATABASE.
      {"Firebird 4 drops the charset", st_Firebird_40, "", "WIN1252",
       {"ALTER DATABASE SET DEFAULT CHARACTER SET NONE", "/* Database charset: <none> */", "SET NAMES NONE",
        "RECONNECT"}},
      {"equal charsets", st_Firebird_30, "UTF8", "UTF8", {}},
  };
  for (const Case& c : cases) {
    CompareRig rig(dbInterBase);
    rig.diff.GetIBServerOptions()->SQLServerVersion = c.Version;
    rig.diff.GetIBServerOptions()->GetIBCompareOptions()->DbCharsetCompare = true;
    rig.diff.GetIBServerOptions()->GetIBCompareOptions()->GenerateCOMMIT = true;  // no AUTODDL line
    rig.M().IBServerOptions.SetDBCharSet(c.Master);
    rig.T().IBServerOptions.SetDBCharSet(c.Target);
    rig.T().IBServerOptions.SQLDialect = 1;  // no dialect line
    rig.diff.CompareDatabases();
    Texts all = rig.Texts();
    // The target's SET NAMES of the header comes first when it has a charset.
    if (!std::string(c.Target).empty()) {
      // Must hold before front() and erase() are used, which are undefined on an empty list.
      ASSERT_FALSE(all.empty()) << c.What;
      EXPECT_EQ(all.front(), std::string("SET NAMES ") + c.Target) << c.What;
      // Takes the header's own SET NAMES away, so Expected lists the statements of the step alone.
      // For UTF8 over WIN1252 the header names the old set and the step later names the new one.
      all.erase(all.begin());
    }
    EXPECT_EQ(all, c.Expected) << c.What;
    for (const std::string& s : all) {
      // Pos counts from 1 and gives 0 when the text is not found. A statement that names a system
      // table is accepted only for versions below Firebird 3.
      if (rtl::Pos("RDB$", s) > 0) {
        EXPECT_LT(c.Version, st_Firebird_30) << c.What;
      }
    }
  }
}

TEST(DatabaseCharset, OnlyForInterBaseWithTheSwitchOn) {
  for (TDatabaseType k : {dbInterBase, dbMySQL}) {
    CompareRig rig(k);
    // Covers the two ways to be left out: InterBase has the switch off, and MySQL has it on but is
    // the wrong server kind. The master's UTF8 would otherwise be a difference to write.
    rig.diff.GetIBServerOptions()->GetIBCompareOptions()->DbCharsetCompare = k != dbInterBase;
    rig.diff.GetIBServerOptions()->GetIBCompareOptions()->GenerateCOMMIT = true;
    rig.M().IBServerOptions.SetDBCharSet("UTF8");
    // Dialect 1 and GenerateCOMMIT keep the InterBase header silent, so an empty script proves
    // that the character set step wrote nothing.
    rig.T().IBServerOptions.SQLDialect = 1;
    rig.diff.CompareDatabases();
    EXPECT_TRUE(rig.Texts().empty()) << k;
  }
}

}  // namespace
}  // namespace xds
