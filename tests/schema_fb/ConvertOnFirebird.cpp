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

using test::Int;

// The columns of a type: type, sub-type, length, character length,
// precision, scale, character set id and name.
void ReadType(TFldData& F, const Texts& R, size_t At) {
  const int type = Int(R[At]);
  const int sub = Int(R[At + 1]);
  F.IBFieldType = type;
  F.DataType = F.TypeFromIBFieldType(type, sub);
  F.ByteLength = Int(R[At + 2]);
  F.Length = Int(R[At + 3]);
  F.SubType = sub;
  const int precision = Int(R[At + 4]), scale = -Int(R[At + 5]);
  const bool exact = type == 7 || type == 8 || type == 16;
  if (exact && (sub == 1 || sub == 2)) {
    F.StorageType = F.DataType;
    F.DataType = sub == 1 ? 43 : 44;
    F.Precision = precision;
    F.Scale = scale;
  }
  F.SetCharsetCollation(Int(R[At + 6]), R[At + 7], "", 0);
}

std::string DefaultText(const std::string& Source) {
  std::string s = rtl::Trim(Source);
  if (rtl::UpperCase(s.substr(0, 8)) == "DEFAULT ") s = rtl::Trim(s.substr(8));
  return s;
}

Texts Segments(const std::string& Path, const std::string& Index) {
  Texts r;
  for (const Texts& s : Query(Path, "SELECT TRIM(RDB$FIELD_NAME) FROM RDB$INDEX_SEGMENTS WHERE RDB$INDEX_NAME = " +
                                        rtl::QuotedStr(Index) + " ORDER BY RDB$FIELD_POSITION"))
    r.push_back(s[0]);
  return r;
}

// Tables with their columns, keys and indexes, as the Firebird reader fills
// a collection.
void ReadCatalogue(const std::string& Path, TObjs& O) {
  O.IBServerOptions.SQLServerVersion = st_Firebird_30;
  O.IBServerOptions.SQLDialect = 3;
  O.IBServerOptions.SetDBCharSet("UTF8");
  test::Side s{O};
  for (const Texts& r : Query(Path, "SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS WHERE "
                                    "COALESCE(RDB$SYSTEM_FLAG, 0) = 0 AND RDB$VIEW_BLR IS NULL")) {
    TTblData* t = s.Table(r[0]);
    for (const Texts& c : Query(
             Path, "SELECT TRIM(RF.RDB$FIELD_NAME), F.RDB$FIELD_TYPE, COALESCE(F.RDB$FIELD_SUB_TYPE, 0), "
                   "COALESCE(F.RDB$FIELD_LENGTH, 0), COALESCE(F.RDB$CHARACTER_LENGTH, 0), "
                   "COALESCE(F.RDB$FIELD_PRECISION, 0), COALESCE(F.RDB$FIELD_SCALE, 0), "
                   "COALESCE(F.RDB$CHARACTER_SET_ID, 0), TRIM(CS.RDB$CHARACTER_SET_NAME), "
                   "COALESCE(RF.RDB$NULL_FLAG, 0), CAST(COALESCE(RF.RDB$DEFAULT_SOURCE, F.RDB$DEFAULT_SOURCE) AS "
                   "VARCHAR(500)), CASE WHEN RF.RDB$IDENTITY_TYPE IS NULL THEN 0 ELSE 1 END "
                   "FROM RDB$RELATION_FIELDS RF JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE "
                   "LEFT JOIN RDB$CHARACTER_SETS CS ON CS.RDB$CHARACTER_SET_ID = F.RDB$CHARACTER_SET_ID "
                   "WHERE RF.RDB$RELATION_NAME = " + rtl::QuotedStr(r[0]) + " ORDER BY RF.RDB$FIELD_POSITION")) {
      TFldData* f = s.Column(t, c[0], 0);
      ReadType(*f, c, 1);
      f->Nullable = c[9] == "0";
      f->DefaultValue = DefaultText(c[10]);
      f->Identity = c[11] == "1";
    }
  }
  for (const Texts& r :
       Query(Path, "SELECT TRIM(C.RDB$CONSTRAINT_NAME), TRIM(C.RDB$CONSTRAINT_TYPE), TRIM(C.RDB$RELATION_NAME), "
                   "TRIM(C.RDB$INDEX_NAME), TRIM(I.RDB$FOREIGN_KEY), TRIM(R.RDB$UPDATE_RULE), "
                   "TRIM(R.RDB$DELETE_RULE) FROM RDB$RELATION_CONSTRAINTS C "
                   "JOIN RDB$INDICES I ON I.RDB$INDEX_NAME = C.RDB$INDEX_NAME "
                   "LEFT JOIN RDB$REF_CONSTRAINTS R ON R.RDB$CONSTRAINT_NAME = C.RDB$CONSTRAINT_NAME "
                   "JOIN RDB$RELATIONS T ON T.RDB$RELATION_NAME = C.RDB$RELATION_NAME "
                   "WHERE COALESCE(T.RDB$SYSTEM_FLAG, 0) = 0")) {
    const std::uint8_t type = r[1] == "PRIMARY KEY" ? ctPrimaryKey : r[1] == "UNIQUE" ? ctUnique : ctForeignKey;
    const bool system = r[0].rfind("INTEG_", 0) == 0;
    TCtrData* k = s.Constraint(system ? "" : r[0], type, r[2], Segments(Path, r[3]));
    if (system) k->SysName = r[0];
    if (r[3].rfind("RDB$", 0) != 0 && r[3] != r[0]) k->IndexName = r[3];
    if (type == ctForeignKey) {
      k->SetRefTableName(Query(Path, "SELECT TRIM(RDB$RELATION_NAME) FROM RDB$INDICES WHERE RDB$INDEX_NAME = " +
                                         rtl::QuotedStr(r[4]))[0][0]);
      for (const std::string& f : Segments(Path, r[4])) k->RefFields.Add(f);
      auto rule = [](const std::string& R) -> std::uint8_t {
        return R == "CASCADE" ? 2 : R == "SET NULL" ? 4 : R == "SET DEFAULT" ? 3 : 0;
      };
      k->OnUpdate = rule(r[5]);
      k->OnDelete = rule(r[6]);
    }
  }
  for (const Texts& r : Query(Path, "SELECT TRIM(I.RDB$INDEX_NAME), TRIM(I.RDB$RELATION_NAME), "
                                    "COALESCE(I.RDB$UNIQUE_FLAG, 0), COALESCE(I.RDB$INDEX_TYPE, 0) FROM RDB$INDICES I "
                                    "WHERE I.RDB$INDEX_NAME NOT LIKE 'RDB$%' AND NOT EXISTS (SELECT 1 FROM "
                                    "RDB$RELATION_CONSTRAINTS C WHERE C.RDB$INDEX_NAME = I.RDB$INDEX_NAME)")) {
    TIdxData* x = s.Index(r[0], r[1], Segments(Path, r[0]));
    x->Unique = r[2] == "1";
    x->Descending = r[3] == "1";
  }
  test::LinkKeysAsReader(O);
}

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
      ReadCatalogue(Target, O);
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
    ReadCatalogue(Target, read);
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
