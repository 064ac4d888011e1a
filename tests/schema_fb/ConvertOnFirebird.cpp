// Masters of other server kinds converted for an embedded Firebird 3 target:
// a MySQL master and an MS SQL Server master, each built as its reader fills
// it, compared with a target made from a DDL fixture (holding rows) and with
// an empty one. The update script runs whole; the target's tables, columns,
// keys and indexes, read back as the Firebird reader fills a collection,
// then match the converted master, and a second comparison writes nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "core/connection/xdsDB_IBX.h"
#include "tests/fixtures/DdlFixture.h"
#include "tests/fixtures/Firebird.h"
#include "tests/schema/ConvergeRig.h"
#include "tests/schema/KeyFixture.h"
#include "tests/schema/TableFixture.h"
#include "tests/schema_fb/FirebirdCatalogue.h"

namespace xds {
namespace {

using Texts = std::vector<std::string>;
using Rows = std::vector<Texts>;

Rows Query(const std::string& Path, const std::string& Sql) { return test::FirebirdQuery(Path, Sql); }

// Tables with their columns in order, keys and indexes, as the collection
// writes them for Firebird 3.
Texts Signature(TObjs& O) {
  Texts r;
  for (int i = 0; i < O.Tbl.Count(); ++i) {
    auto* t = static_cast<TTblData*>(O.Tbl.Objects(i));
    std::string line = "table " + t->GetKeyName() + ":";
    for (int j = 0; j < t->Fields.Count(); ++j) line += " " + t->Field(j)->GetCreateSQL() + ",";
    r.push_back(line);
  }
  for (int i = 0; i < O.Ctr.Count(); ++i) r.push_back(static_cast<TDbObj*>(O.Ctr.Objects(i))->GetCreateSQL());
  for (int i = 0; i < O.Idx.Count(); ++i) r.push_back(static_cast<TDbObj*>(O.Idx.Objects(i))->GetCreateSQL());
  std::sort(r.begin(), r.end());
  return r;
}

// The MySQL master of mysql_to_fb.sql, as the MySQL reader fills it.
void MySQLMaster(TObjs& O) {
  test::Side s{O};
  TTblData* c = s.Table("customers");
  TFldData* id = s.Column(c, "id", 1);
  id->Precision = 11;
  id->Nullable = false;
  id->AutoIncrement = true;
  s.Column(c, "name", 14, 40)->Nullable = false;
  s.Column(c, "email", 14, 80);
  TFldData* created = s.Column(c, "created", 20);
  created->Nullable = false;
  created->DefaultValue = "current_timestamp()";
  TFldData* balance = s.Column(c, "balance", 44);
  balance->Precision = 10;
  balance->Scale = 2;
  balance->DefaultValue = "0.00";
  TFldData* active = s.Column(c, "active", 8);
  active->Precision = 1;
  active->DefaultValue = "1";
  s.Column(c, "notes", 45);
  s.Constraint("", ctPrimaryKey, "customers", {"id"});
  s.Index("uq_email", "customers", {"email"})->Unique = true;

  TTblData* o = s.Table("orders");
  TFldData* oid = s.Column(o, "id", 1);
  oid->Precision = 11;
  oid->Nullable = false;
  oid->AutoIncrement = true;
  s.Column(o, "customer_id", 1)->Precision = 11;
  TFldData* qty = s.Column(o, "qty", 1);
  qty->Precision = 11;
  qty->DefaultValue = "1";
  s.Column(o, "price", 10);
  s.Constraint("", ctPrimaryKey, "orders", {"id"});
  s.Index("fk_orders_customer", "orders", {"customer_id"});
  s.Index("ix_orders_qty", "orders", {"qty"});
  s.ForeignKey("fk_orders_customer", "orders", {"customer_id"}, "customers", {"id"});
  test::LinkKeysAsReader(O);
}

// The MS SQL Server master of mssql_to_fb.sql, as the MS SQL Server reader
// fills it: names upper-cased, defaults as default constraints.
void MSSQLMaster(TObjs& O) {
  test::Side s{O};
  auto identity = [](TFldData* F) {
    F->Identity = true;
    F->IdentitySeed = 1;
    F->IdentityIncrement = 1;
    F->Nullable = false;
  };
  auto def = [&](const char* Name, const char* Table, const char* Schema, const char* Column, const char* Body) {
    TCtrData* d = s.Constraint(Name, ctDefault, Table, {Column});
    d->SetSchemaName(Schema);
    d->Body = Body;
    d->IsSystemName();
  };
  TTblData* p = s.Table("Products", "dbo");
  identity(s.Column(p, "Id", 1));
  s.Column(p, "Name", 47, 50)->Nullable = false;
  s.Column(p, "Discontinued", 69)->Nullable = false;
  s.Column(p, "Added", 60);
  s.Column(p, "Price", 71);
  s.Constraint("PK_Products", ctPrimaryKey, "Products", {"Id"})->SetSchemaName("dbo");
  def("DF_Products_Discontinued", "Products", "dbo", "Discontinued", "((0))");
  def("DF__Products__Added__1A2B3C4D", "Products", "dbo", "Added", "(getdate())");

  TTblData* o = s.Table("Orders", "sales");
  identity(s.Column(o, "Id", 1));
  s.Column(o, "ProductId", 1)->Nullable = false;
  s.Column(o, "OrderedOn", 18);
  s.Column(o, "Note", 47, -1);
  s.Constraint("PK_Orders", ctPrimaryKey, "Orders", {"Id"})->SetSchemaName("sales");
  TCtrData* fk = s.ForeignKey("FK_Orders_Products", "Orders", {"ProductId"}, "Products", {"Id"});
  fk->SetSchemaName("sales");
  fk->SetRefSchemaName("dbo");
  def("DF__Orders__OrderedOn__5E6F7A8B", "Orders", "sales", "OrderedOn", "(getdate())");
  s.Index("IX_Orders_Product", "Orders", {"ProductId"})->SetSchemaName("sales");
  test::LinkKeysAsReader(O);
}

class ConvertOnFirebird : public ::testing::Test {
 protected:
  // The target made from the fixture's target statements (none: empty).
  void Make(TDatabaseType MasterKind, void (*Master)(TObjs&), const std::string& Fixture, bool Empty) {
    Target = Dir.CreateDatabase("target.fdb");
    if (!Empty) test::FirebirdDir::Execute(Target, test::LoadDdlCase(Fixture).Target);
    Run.Kind = dbInterBase;
    Run.MasterKind = MasterKind;
    Run.Configure = [](test::CompareRig& Rig) { Rig.diff.GetIBServerOptions()->SQLServerVersion = st_Firebird_30; };
    Run.ReadMaster = Master;
    Run.ReadTarget = [this](TObjs& O) {
      TConnectionOptions o = test::FirebirdOptions(Target);
      O.ConnectionOptions.Assign(&o);
      test::ReadFirebirdTables(Target, O);
    };
    Run.ConnectTarget = [this](TXDSConnection& C) { test::UseFirebird(C, test::FirebirdOptions(Target)); };
  }

  // The script runs; the target then reads back as the converted master and
  // a second comparison has nothing to do.
  void ExpectConverged() {
    const Texts script = Run.CompareAndRun();
    EXPECT_FALSE(script.empty());
    test::CompareRig rig(Run.Kind, Run.MasterKind);
    Run.Compare(rig);
    TObjs read;
    read.SetDatabaseType(dbInterBase);
    test::ReadFirebirdTables(Target, read);
    EXPECT_EQ(test::ConvergeRun::Joined(Signature(read)), test::ConvergeRun::Joined(Signature(rig.M())))
        << Run.Script;
    EXPECT_EQ(test::ConvergeRun::Joined(Run.Leftovers()), "") << Run.Script;
  }

  test::FirebirdDir Dir;
  std::string Target;
  test::ConvergeRun Run;
};

TEST_F(ConvertOnFirebird, AMySQLMasterWithLowerCaseNamesAndAutoIncrement) {
  Make(dbMySQL, MySQLMaster, "convert/mysql_to_fb.sql", false);
  ExpectConverged();
  // The rows stay (the added column is NULL in them); the identity goes on counting.
  test::FirebirdDir::Execute(Target, {"INSERT INTO CUSTOMERS (NAME) VALUES ('Cy')",
                                      "INSERT INTO ORDERS (CUSTOMER_ID) VALUES (1)"});
  EXPECT_EQ(Query(Target, "SELECT NAME || ':' || COALESCE(ACTIVE, 0) FROM CUSTOMERS ORDER BY ID"),
            (Rows{{"Ann:0"}, {"Bob:0"}, {"Cy:1"}}));
  EXPECT_EQ(Query(Target, "SELECT QTY FROM ORDERS"), (Rows{{"1"}}));
}

TEST_F(ConvertOnFirebird, AMySQLMasterIntoAnEmptyDatabase) {
  Make(dbMySQL, MySQLMaster, "convert/mysql_to_fb.sql", true);
  ExpectConverged();
}

TEST_F(ConvertOnFirebird, AnMSSQLMasterWithTwoSchemasIdentityAndGetdateDefaults) {
  Make(dbMSSQL, MSSQLMaster, "convert/mssql_to_fb.sql", false);
  ExpectConverged();
  test::FirebirdDir::Execute(Target, {"INSERT INTO ORDERS (PRODUCTID) VALUES (1)"});
  EXPECT_EQ(Query(Target, "SELECT COUNT(*) FROM ORDERS WHERE ORDEREDON = CURRENT_DATE"), (Rows{{"1"}}));
  EXPECT_EQ(Query(Target, "SELECT NAME FROM PRODUCTS"), (Rows{{"Tea"}}));
}

TEST_F(ConvertOnFirebird, AnMSSQLMasterIntoAnEmptyDatabase) {
  Make(dbMSSQL, MSSQLMaster, "convert/mssql_to_fb.sql", true);
  ExpectConverged();
}

}  // namespace
}  // namespace xds
