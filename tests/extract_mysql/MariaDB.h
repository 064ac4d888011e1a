// Test support for the MySQL reader tests on the private MariaDB server:
// databases of their own made from a DDL fixture, the server's own dump of
// one, a database read by the live reader, and a comparison of a database
// or a script (MySQL, or Firebird converted) with a live database, whose
// update script runs on the target.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "extract/xdsIBScriptExtract.h"
#include "extract/xdsMySQLDatabaseExtract.h"
#include "extract/xdsMySQLExec.h"
#include "extract/xdsMySQLScriptExtract.h"
#include "schema/xdsDBStructure.h"
#include "schema/xdsSchemaDiff.h"
#include "tests/fixtures/DdlFixture.h"
#include "tests/fixtures/OdbcServers.h"
#include "tests/fixtures/TempDir.h"
#include "tests/schema/CompareRig.h"
#include "tests/schema_odbc/OdbcConverge.h"

namespace xds::test {

// Drops and makes the database Name and runs the statements in it; its
// connection string.
inline std::string MakeMariaDB(const std::string& Cs, const std::string& Name,
                               const std::vector<std::string>& Statements) {
  {
    OdbcDatabase admin(dbMySQL, Cs);
    admin.Run("DROP DATABASE IF EXISTS " + Name, true);
    admin.Run("CREATE DATABASE " + Name + " CHARACTER SET utf8mb4 COLLATE utf8mb4_general_ci");
  }
  const std::string cs = WithDatabase(Cs, Name);
  OdbcDatabase d(dbMySQL, cs);
  for (const std::string& s : Statements) d.Run(s);
  return cs;
}

// The output of mariadb-dump --no-data --routines --triggers of the database.
inline std::string DumpMariaDB(const std::string& Name) {
  const std::string socket = ServerSetting(OdbcServer::MySQL, "SOCKET");
  const std::string user = ServerSetting(OdbcServer::MySQL, "USER");
  // The password goes through the environment, never the command line.
  ::setenv("MYSQL_PWD", ServerSetting(OdbcServer::MySQL, "PASSWORD").c_str(), 1);
  const std::string file = std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") + "/" + Name + ".sql";
  const std::string cmd = "mariadb-dump --no-data --routines --triggers --socket='" + socket + "' -u'" + user +
                          "' " + Name + " > '" + file + "'";
  const int rc = std::system(cmd.c_str());
  ::unsetenv("MYSQL_PWD");
  EXPECT_EQ(rc, 0) << cmd;
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  std::remove(file.c_str());
  return text.str();
}

// A connection to the database through the ADO back end.
inline void ConnectMariaDB(TXDSConnection& C, const std::string& Cs) {
  QuietAboutMySQL(C);
  C.SetConnectionType(cnADO);
  C.SetDatabaseType(dbMySQL);
  C.GetConnectionOptions()->ConnectionString = Cs;
}

// One side of a comparison: a connection, a structure and the live reader
// linked to both.
struct LiveSide {
  TXDSConnection Connection;
  TDBStructure Structure;
  TMySQLDBExtract Reader;
  std::vector<std::string> Errors;

  explicit LiveSide(const std::string& Cs, bool CaseSensitive = true) {
    ConnectMariaDB(Connection, Cs);
    Structure.SetDatabaseType(dbMySQL);
    Structure.GetTObjs()->MySQLServerOptions.GetMySQLCompareOptions()->CaseSensitiveIdentifiers = CaseSensitive;
    Reader.SetXDSConnection(&Connection);
    Reader.OnErrorMessage = [this](TObject*, const std::string& Text) { Errors.push_back(Text); };
    Reader.SetDBStructure(&Structure);
  }
  TObjs& Objs() { return *Structure.GetTObjs(); }
  bool Read() { return Reader.ExtractDatabase(); }
};

// A master read from a script file of a dialect by its script extractor.
template <class Extract, TDatabaseType Kind>
struct ScriptSideOf {
  TDBStructure Structure;
  Extract Reader;

  explicit ScriptSideOf(const std::string& File) {
    Structure.SetDatabaseType(Kind);
    Reader.SetDBStructure(&Structure);
    Reader.SetScriptFileName(File);
  }
  TObjs& Objs() { return *Structure.GetTObjs(); }
};
using ScriptSide = ScriptSideOf<TMySQLScriptExtract, dbMySQL>;
// A Firebird master, converted for the target.
using FirebirdScriptSide = ScriptSideOf<TIBScriptExtract, dbInterBase>;

// The master (read live, or from a script file by a ScriptSide) and the
// live target, compared; the update script run on the target with the
// MySQL executor.
template <class MasterSide>
struct Comparison {
  MasterSide Master;
  LiveSide Target;
  TSchemaDiff Diff;
  TMySQLExec Exec;
  std::vector<std::string> Errors;

  Comparison(const std::string& MasterSource, const std::string& TargetCs) : Master(MasterSource), Target(TargetCs) {
    Diff.SetDBStructureMaster(&Master.Structure);
    Diff.SetDBStructureTarget(&Target.Structure);
    Diff.SetExtractorMaster(&Master.Reader);
    Diff.SetExtractorTarget(&Target.Reader);
    Diff.SetSQLExec(&Exec);
    Diff.DatabaseType = dbMySQL;
    auto onError = [this](TObject*, const std::string& Text) { Errors.push_back(Text); };
    Diff.OnErrorMessage = onError;
    Exec.OnErrorMessage = onError;
    Master.Reader.SetOnErrorMessage(onError);
    Target.Reader.SetOnErrorMessage(onError);
  }

  // The object statements of the comparison, without their closing break.
  std::vector<std::string> Compare() {
    Diff.ExtractAndCompareDatabases();
    return test::ObjectStatements(Exec);
  }
  std::string Script() {
    rtl::TStringList lines;
    Exec.GetScript(&lines, false);
    return lines.Text();
  }
  // Runs the script on the target through a connection of its own: its
  // text, as written, loaded by a MySQL executor of its own (the way a
  // written update script is run), so the text has to read back whole.
  bool Run(const std::string& TargetCs) {
    rtl::TStringList lines;
    Exec.GetScript(&lines, false);
    TMySQLExec run;
    run.OnErrorMessage = [this](TObject*, const std::string& Text) { Errors.push_back(Text); };
    run.ParseScript(&lines);
    if (run.Messages.HasErrors()) return false;
    TXDSConnection conn;
    ConnectMariaDB(conn, TargetCs);
    run.SetXDSConnection(&conn);
    return run.ExecuteScript();
  }
};
using LiveComparison = Comparison<LiveSide>;
using ScriptComparison = Comparison<ScriptSide>;

}  // namespace xds::test
