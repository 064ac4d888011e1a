// Test support of the Firebird executor tests: a new embedded database, a
// TIBSQLExec linked to a connection of it (with a password of the test's
// own), its log and error lines, and the rows of a query read on a
// connection of their own.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/connection/xdsDBEngine.h"
#include "extract/xdsIBSQLExec.h"
#include "tests/extract/DataRig.h"
#include "tests/fixtures/Firebird.h"

namespace xds::test {

class IBExecRig : public ::testing::Test {
 protected:
  explicit IBExecRig(std::string Password) : FPassword(std::move(Password)) {}

  void SetUp() override {
    Path = Dir.CreateDatabase("exec.fdb");
    Conn.SetDatabaseType(dbInterBase);
    Conn.SetConnectionType(cnIBX);
    Exec.SetName("Exec");
    Exec.SetXDSConnection(&Conn);
    TConnectionOptions& o = *Exec.GetConnectionOptions();
    o.DatabaseName = Path;
    o.UserName = "SYSDBA";
    o.Password = FPassword;
    o.Protocol = ptLocal;
    Conn.SetConnectionOptions(&o);
    Opts.Assign(&o);
    Exec.OnErrorMessage = [this](TObject*, const std::string& t) { Errors.push_back(t); };
    Exec.OnLogNextLine = [this](TObject*, const std::string& t) { Log.push_back(t); };
  }

  // Each row's values joined by "|".
  std::vector<std::string> Column(const std::string& Sql) {
    TXDSConnection c;
    c.SetDatabaseType(dbInterBase);
    c.SetConnectionType(cnIBX);
    c.SetConnectionOptions(&Opts);
    c.SetConnected(true);
    EXPECT_TRUE(c.GetConnected());
    Db d{&c};
    std::vector<std::string> r;
    for (const auto& row : d.Read(Sql)) {
      std::string s;
      for (const std::string& v : row) s += (s.empty() ? "" : "|") + v;
      r.push_back(s);
    }
    return r;
  }

  bool Logged(const std::string& Part) const {
    for (const std::string& l : Log)
      if (l.find(Part) != std::string::npos) return true;
    return false;
  }

  FirebirdDir Dir;
  std::string Path;
  TXDSConnection Conn;
  TIBSQLExec Exec;
  TConnectionOptions Opts;  // the settings of the database as made
  std::vector<std::string> Errors, Log;

 private:
  std::string FPassword;
};

}  // namespace xds::test
