// Creation scripts and description statements run on the private MariaDB
// and PostgreSQL servers: a MySQL script through the mysql client (which
// reads its DELIMITER lines), PostgreSQL statements through the connection.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "core/connection/xdsDB_ADO.h"
#include "schema/xdsCompObj.h"
#include "tests/fixtures/OdbcServers.h"
#include "tests/schema_odbc/OdbcConverge.h"

namespace xds {
namespace {

using test::OdbcServer;

using Server = test::OdbcSession;

// A routine with the text a MySQL reader gives it: several statements, so
// its body holds the ";" that the DELIMITER lines protect.
class TMySQLProc : public TPrcData {
 public:
  using TPrcData::TPrcData;
  std::string GetCreateSQL() const override {
    return "CREATE PROCEDURE " + GetObjName() + "()\r\nBEGIN\r\n  SELECT 1;\r\n  SELECT 2;\r\nEND";
  }
};

// Supplies only the bare CREATE SCHEMA statement. The owner and the description that the test
// looks for on the server must come from other lines of the script that GetMetaData writes.
class TPGSchema : public TSchData {
 public:
  using TSchData::TSchData;
  std::string GetCreateSQL() const override { return "CREATE SCHEMA " + QuoteName(GetObjName()); }
};

std::string ScriptText(TObjs& O) {
  rtl::TStringList l;
  O.GetMetaData(&l);
  return l.Text();
}

TEST(ScriptsOnMariaDB, TheMysqlClientRunsEveryRoutineOfTheCreationScript) {
  XDS_REQUIRE_ODBC_SERVER(OdbcServer::MySQL, cs);
  Server s(dbMySQL, cs);
  ASSERT_TRUE(s.C.GetConnected()) << (s.Errors.empty() ? "" : s.Errors[0]);
  // The names are fixed, so procedures left by an interrupted run would make the script's CREATE
  // statements collide.
  for (const char* p : {"xds_cs_p1", "xds_cs_p2", "xds_cs_p3"}) s.Try(std::string("DROP PROCEDURE ") + p);

  TObjs o;
  o.SetDatabaseType(dbMySQL);
  // The client gets its server, login and database from client.cnf below, so the script needs no
  // connect statement of its own.
  o.ScriptOptions.Connect = false;
  for (const char* n : {"xds_cs_p1", "xds_cs_p2", "xds_cs_p3"}) {
    auto p = std::make_unique<TMySQLProc>(&o);
    p->SetObjName(n);
    o.AddObj(std::move(p));
  }
  test::TempDir dir;
  {
    // The block ends the life of both streams, which flushes them to disk before the shell command
    // reads the files. Binary mode keeps the routine's "\r\n" as it is.
    std::ofstream f(dir.File("create.sql"), std::ios::binary);
    f << ScriptText(o);
    std::ofstream d(dir.File("client.cnf"));
    d << "[client]\nhost=" << test::ServerSetting(OdbcServer::MySQL, "HOST")
      << "\nport=" << test::ServerSetting(OdbcServer::MySQL, "PORT")
      << "\nuser=" << test::ServerSetting(OdbcServer::MySQL, "USER")
      << "\npassword=" << test::ServerSetting(OdbcServer::MySQL, "PASSWORD")
      << "\ndatabase=" << test::ServerSetting(OdbcServer::MySQL, "DATABASE") << "\n";
  }
  // The client accepts --defaults-file only as its first option. Without --protocol=tcp a host of
  // "localhost" would go to the Unix socket and the port would be ignored.
  const std::string cmd = "mariadb --defaults-file='" + dir.File("client.cnf") + "' --protocol=tcp < '" +
                          dir.File("create.sql") + "' > '" + dir.File("client.out") + "' 2>&1";
  // Reading from a file without --force, the client stops at the first failing statement and exits
  // with a non-zero status.
  EXPECT_EQ(std::system(cmd.c_str()), 0);
  EXPECT_EQ(s.Value("SELECT COUNT(*) FROM information_schema.routines WHERE routine_schema = DATABASE() "
                    "AND routine_name IN ('xds_cs_p1', 'xds_cs_p2', 'xds_cs_p3')"),
            "3");
  for (const char* p : {"xds_cs_p1", "xds_cs_p2", "xds_cs_p3"}) s.Try(std::string("DROP PROCEDURE ") + p);
}

TEST(ScriptsOnPostgreSQL, TypedConstraintAndSchemaDescriptionsAndTheSchemaOwnerReachTheServer) {
  XDS_REQUIRE_ODBC_SERVER(OdbcServer::PostgreSQL, cs);
  Server s(dbPostgreSQL, cs);
  ASSERT_TRUE(s.C.GetConnected()) << (s.Errors.empty() ? "" : s.Errors[0]);
  // The schema goes before the role, because PostgreSQL refuses to drop a role that still owns
  // something.
  s.Try("drop schema xds_cs_s cascade");
  s.Try("drop role xds_cs_owner");
  s.Run("create role xds_cs_owner");

  // The creation script of a schema owned by a role, with its description.
  TObjs o;
  o.SetDatabaseType(dbPostgreSQL);
  auto sc = std::make_unique<TPGSchema>(&o);
  sc->SetObjName("xds_cs_s");
  sc->CreatorName = "xds_cs_owner";
  // The quotes must be doubled inside the statement's literal; the obj_description query below
  // expects them back single.
  sc->Description = "Schema 'notes'";
  o.AddObj(std::move(sc));
  rtl::TStringList lines;
  o.GetMetaData(&lines);
  // Each line is run as one statement, without its closing ";" and with blank lines skipped. This
  // holds only while no statement of this script spans two lines.
  for (int i = 0; i < lines.Count(); ++i) {
    std::string e = rtl::Trim(lines.Strings(i));
    if (!e.empty() && e.back() == ';') e.pop_back();
    if (!e.empty()) s.Run(e);
  }
  EXPECT_EQ(s.Value("select pg_get_userbyid(nspowner) from pg_namespace where nspname = 'xds_cs_s'"), "xds_cs_owner");
  // Object ids are unique only within one system catalogue, so obj_description has to be told
  // which one the id belongs to.
  EXPECT_EQ(s.Value("select obj_description(oid, 'pg_namespace') from pg_namespace where nspname = 'xds_cs_s'"),
            "Schema 'notes'");

  // A typed key's description statement.
  s.Run("create table xds_cs_s.t (id integer not null, constraint xds_cs_pk primary key (id))");
  auto key = std::make_unique<TCtrData>(&o);
  key->SetObjName("xds_cs_pk");
  key->SetConstraintType(ctPrimaryKey);
  key->SetTableName("t");
  key->SetSchemaName("xds_cs_s");
  key->Description = "The key";
  // The raw pointer stays usable after the move, since o then holds the object.
  TCtrData* k = key.get();
  o.AddObj(std::move(key));
  ASSERT_NE(k->GetDescriptionSQL(), "");
  s.Run(k->GetDescriptionSQL());
  EXPECT_EQ(s.Value("select obj_description(oid, 'pg_constraint') from pg_constraint where conname = 'xds_cs_pk'"),
            "The key");
  s.Run("drop schema xds_cs_s cascade");
  s.Run("drop role xds_cs_owner");
}

}  // namespace
}  // namespace xds
