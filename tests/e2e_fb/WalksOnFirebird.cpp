// The drop walk on embedded Firebird 3: a computed column that uses one
// column of another table (the link a body parser records) is dropped before
// that table, so the server accepts every statement of the update script.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/connection/xdsDB_IBX.h"
#include "tests/e2e_fb/TwoSchemas.h"
#include "tests/fixtures/Firebird.h"
#include "tests/schema/Catalogue.h"
#include "tests/schema/CompareRig.h"

namespace xds {
namespace {

using Texts = std::vector<std::string>;

class WalksOnFirebird : public ::testing::Test {
 protected:
  void SetUp() override {
    Opts.DatabaseName = Dir.CreateDatabase("walks.fdb");
    Opts.UserName = "SYSDBA";
    Opts.Password = "walks-secret";
    Opts.Protocol = ptLocal;
  }
  void Configure(TObjs& O) const {
    O.IBServerOptions.SQLServerVersion = st_Firebird_30;
    O.IBServerOptions.SQLDialect = 3;
  }
  // Compares, runs the script on the target; returns the script's text.
  std::string CompareAndRun(test::CompareRig& Rig) {
    Rig.diff.GetIBServerOptions()->SQLServerVersion = st_Firebird_30;
    Rig.diff.ExtractAndCompareDatabases();
    rtl::TStringList lines;
    Rig.exec.GetScript(&lines, false);
    test::UseFirebird(Conn, Opts);
    Rig.exec.SetXDSConnection(&Conn);
    EXPECT_TRUE(Rig.exec.ExecuteScript()) << lines.Text();
    return lines.Text();
  }
  Texts Tables() {
    TXDSConnection c;
    test::UseFirebird(c, Opts);
    c.SetConnected(true);
    std::unique_ptr<TXDSQuery> q(c.CreateQuery(nullptr));
    q->GetSQL()->SetText("SELECT TRIM(RDB$RELATION_NAME) || '.' || TRIM(RDB$FIELD_NAME) FROM RDB$RELATION_FIELDS "
                         "WHERE RDB$RELATION_NAME STARTING WITH 'WK_' ORDER BY 1");
    q->Open();
    Texts r;
    for (; !q->GetEof(); q->Next()) r.push_back(q->GetFields()->Fields(0)->AsString());
    return r;
  }

  // Table Name (ID) with a computed column Computed reading From's ID.
  static void Tables(TObjs& O, const std::string& Name, const std::string& Computed, const std::string& From) {
    test::SchemaBuilder b(O, {});
    TTblData* used = b.Table(From);
    b.Int(used, "ID");
    TTblData* t = b.Table(Name);
    b.Int(t, "ID");
    auto f = std::make_unique<TFldData>(&O);
    f->SetObjName(Computed);
    f->DataType = 1;
    f->Body = "((SELECT MAX(ID) FROM " + From + "))";
    TFldData* c = t->AddField(std::move(f));
    O.RegisterDependency(c, used, "ID", 0, 0);
  }

  test::FirebirdDir Dir;
  TConnectionOptions Opts;
  TXDSConnection Conn;
};

TEST_F(WalksOnFirebird, WhatUsesOnlyAColumnOfADroppedTableGoesFirst) {
  test::FirebirdDir::Execute(Opts.DatabaseName,
                             {"CREATE TABLE WK_B (ID INTEGER)",
                              "CREATE TABLE WK_Y (ID INTEGER, REF INTEGER COMPUTED BY ((SELECT MAX(ID) FROM WK_B)))"});
  test::CompareRig rig(dbInterBase);
  rig.mx.Fill = [this](TObjs& O) { Configure(O); };
  rig.tx.Fill = [this](TObjs& O) {
    O.ConnectionOptions.Assign(&Opts);
    Configure(O);
    Tables(O, "WK_Y", "REF", "WK_B");  // WK_B is dropped first
  };
  const std::string script = CompareAndRun(rig);
  EXPECT_TRUE(rig.errors.empty()) << script;
  EXPECT_EQ(Tables(), Texts{}) << script;
}

}  // namespace
}  // namespace xds
