// The column, constraint, index and table texts of the InterBase/Firebird form
// run on an embedded Firebird 3 database through the connection's query, and
// read back from the catalogue where the form must survive a round trip.
#include <gtest/gtest.h>

#include <memory>

#include "core/connection/xdsDB_IBX.h"
#include "tests/fixtures/Firebird.h"
#include "tests/schema/TableFixture.h"

namespace xds {
namespace {

// Each test gets its own database and one open connection to it. Statements go through Run, which
// commits after each one, and a single text comes back through Value. The tests fill a model of
// tables, columns and keys, run the SQL that the model writes for them, and check what the server
// stored. The order counts: domain, table, indexes and constraints, a row, then the drops.
class TablesOnFirebird : public ::testing::Test {
 protected:
  void SetUp() override {
    Path = Dir.CreateDatabase("tables.fdb", 3, "UTF8");
    Conn.SetDatabaseType(dbInterBase);
    Conn.SetConnectionType(cnIBX);
    Conn.GetConnectionOptions()->DatabaseName = Path;
    Conn.GetConnectionOptions()->UserName = "SYSDBA";
    Conn.GetConnectionOptions()->Protocol = ptLocal;
    Conn.OnErrorMessage = [this](TObject*, const std::string& t) { Errors.push_back(t); };
    Conn.SetConnected(true);
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no statement is tried
    // without a connection.
    ASSERT_TRUE(Conn.GetConnected()) << (Errors.empty() ? "" : Errors[0]);
  }
  // Runs one statement and commits; the server's error fails the test.
  void Run(const std::string& Sql) {
    SCOPED_TRACE(Sql);
    std::unique_ptr<TXDSQuery> q(Conn.CreateQuery(nullptr));
    q->GetSQL()->SetText(Sql);
    try {
      q->ExecSQL();
      // Firebird does much of the work of a DDL statement only at commit, so the commit stays
      // inside the try, and the next statement can use the new object.
      Conn.Commit();
    } catch (const std::exception& e) {
      ADD_FAILURE() << e.what();
    }
  }
  // First column of the first row as text.
  std::string Value(const std::string& Sql) {
    std::unique_ptr<TXDSQuery> q(Conn.CreateQuery(nullptr));
    q->GetSQL()->SetText(Sql);
    q->Open();
    // The trim matters because names in the Firebird catalogue are padded; PK_ITEMS_IDX is read
    // below without a TRIM in its query.
    std::string r = q->GetEof() ? "<none>" : rtl::Trim(q->GetFields()->Fields(0)->AsString());
    q->Close();
    return r;
  }

  test::FirebirdDir Dir;
  std::string Path;
  TXDSConnection Conn;
  std::vector<std::string> Errors;
};

TEST_F(TablesOnFirebird, EveryColumnFormKeyAndIndexRunsAndTheKeysRoundTrip) {
  test::Compare p(dbInterBase, st_Firebird_30);
  p.master.IBServerOptions.SetDBCharSet("UTF8");
  p.master.IBServerOptions.GetIBCompareOptions()->FldCharsetCompare = true;
  auto dom = std::make_unique<TDmnData>(&p.master);
  dom->SetObjName("D_QTY");
  dom->TypeField->DataType = 1;
  dom->TypeField->DefaultValue = "0";
  p.master.AddObj(std::unique_ptr<TDbObj>(std::move(dom)));
  // The domain is made by hand because only the table script is run below, and QTY cannot be
  // created before its domain exists.
  Run("CREATE DOMAIN D_QTY INTEGER DEFAULT 0");

  TTblData* t = p.M.Table("ITEMS");
  TFldData* id = p.M.Column(t, "ID", 1);
  id->Identity = true;
  id->Nullable = false;
  TFldData* key = p.M.Column(t, "UID", 41, 16);  // BINARY(16): CHAR(16) OCTETS before Firebird 4
  key->Nullable = false;
  p.M.Column(t, "RAW", 74, 8);
  TFldData* name = p.M.Column(t, "NAME", 14, 40);
  name->CharSet = "WIN1252";
  name->Collation = "PXW_INTL";
  // The model holds this default in double quotes, while a Firebird string literal takes single
  // ones, so the script has to requote it and double the apostrophe: 'it''s'.
  name->DefaultValue = "\"it's\"";
  p.M.Column(t, "CODE", 15, 1);
  TFldData* price = p.M.Column(t, "PRICE", 43);
  price->Precision = 15;
  price->Scale = 2;
  price->CheckText = " (PRICE >= 0)";
  TFldData* memo = p.M.Column(t, "MEMO", 38);
  memo->SubType = 1;
  memo->SegmentSize = 4096;
  p.M.Column(t, "QTY", 95)->DomainName = "D_QTY";
  p.M.Column(t, "GRID", 1)->ArrayBounds = {{1, 3}, {0, 2}};
  TFldData* at = p.M.Column(t, "AT", 20);
  at->DefaultValue = "CURRENT_TIMESTAMP";
  p.M.Column(t, "FLAG", 94);
  p.M.Column(t, "TOTAL", 43)->Body = "(PRICE * QTY)";
  t->SetObjCreated(false);
  for (int i = 0; i < t->Fields.Count(); ++i) t->Field(i)->SetObjCreated(false);

  CreateMissingTables(p.cmp);
  // Only entries that begin with CREATE or ALTER are run; anything else in the script is passed
  // over.
  for (const std::string& s : p.Script())
    if (s.rfind("CREATE", 0) == 0 || s.rfind("ALTER", 0) == 0) Run(s);
  EXPECT_EQ(Value("select count(*) from rdb$relation_fields where rdb$relation_name = 'ITEMS'"), "12");

  // The OCTETS key column keeps its type and length.
  EXPECT_EQ(Value("select f.rdb$field_type || ':' || f.rdb$field_length || ':' || f.rdb$character_set_id "
                  "from rdb$relation_fields r join rdb$fields f on f.rdb$field_name = r.rdb$field_source "
                  "where r.rdb$relation_name = 'ITEMS' and r.rdb$field_name = 'UID'"),
            "14:16:1");
  TFldData back(&p.master);
  // The second argument is a field sub-type, not the character set id checked above, though both
  // are 1 here. A column read back this way must print the same type as the model's UID, or a
  // comparison could report a change where there is none.
  back.DataType = back.TypeFromIBFieldType(14, 1);
  back.Length = 16;
  EXPECT_EQ(back.DataTypeText(), key->DataTypeText());

  // Keys, check, indexes of every form.
  TCtrData* pk = p.M.Constraint("PK_ITEMS", ctPrimaryKey, "ITEMS", {"UID"});
  pk->IndexName = "PK_ITEMS_IDX";
  TCtrData* uq = p.M.Constraint("", ctUnique, "ITEMS", {"NAME", "CODE"});
  TCtrData* ck = p.M.Constraint("CK_QTY", ctCheck, "ITEMS", {});
  ck->Body = " (QTY < 1000)";
  p.M.Table("PARTS");
  // ITEM_UID repeats the 16 OCTETS of UID because a foreign key column must match the key it
  // points to.
  Run("CREATE TABLE PARTS (ID INTEGER NOT NULL, ITEM_UID CHAR(16) CHARACTER SET OCTETS)");
  TCtrData* fk = p.M.Constraint("FK_PARTS", ctForeignKey, "PARTS", {"ITEM_UID"});
  fk->SetRefTableName("ITEMS");
  fk->RefFields.Add("UID");
  fk->OnDelete = 2;
  fk->OnUpdate = 4;
  TIdxData* ix = p.M.Index("IX_NAME_DESC", "ITEMS", {"NAME"});
  ix->Descending = true;
  ix->Unique = true;
  // An index on an expression lists no columns. Firebird creates an index active, so Active =
  // false takes a further statement, after which rdb$index_inactive must read 1.
  TIdxData* ex = p.M.Index("IX_UPPER", "ITEMS", {});
  ex->Body = " (UPPER(NAME))";
  ex->Active = false;
  for (TDbObj* o : std::initializer_list<TDbObj*>{pk, uq, ck, fk, ix, ex}) o->SetObjCreated(false);
  // Without this the script would still hold the CREATE TABLE from above, which would fail because
  // ITEMS exists by now.
  p.exec.Clear();
  CreateMissingIndexes(p.cmp);
  // FK_PARTS can be created only after PK_ITEMS, so running the script in order also checks that
  // the primary key is written first.
  CreateMissingConstraints(p.cmp, TConstraintTypeSet{ctPrimaryKey, ctUnique, ctForeignKey, ctCheck});
  for (const std::string& s : p.Script())
    if (s.rfind("CREATE", 0) == 0 || s.rfind("ALTER", 0) == 0) Run(s);
  EXPECT_EQ(Value("select rdb$index_inactive from rdb$indices where rdb$index_name = 'IX_UPPER'"), "1");
  EXPECT_EQ(Value("select rdb$index_name from rdb$relation_constraints where rdb$constraint_name = 'PK_ITEMS'"),
            "PK_ITEMS_IDX");
  EXPECT_EQ(Value("select trim(rdb$delete_rule) || '/' || trim(rdb$update_rule) from rdb$ref_constraints "
                  "where rdb$constraint_name = 'FK_PARTS'"),
            "CASCADE/SET NULL");

  // Defaults and values behave: the quote inside the default, the identity.
  Run("INSERT INTO ITEMS (UID, PRICE) VALUES (x'00112233445566778899AABBCCDDEEFF', 2)");
  // NAME and QTY come from their defaults, ID is the first identity value, and TOTAL is 2 * 0 with
  // the two decimals of PRICE, 0.00. One null among them would make the whole text null.
  EXPECT_EQ(Value("select NAME || '|' || ID || '|' || QTY || '|' || TOTAL from ITEMS"), "it's|1|0|0.00");

  // Drop forms: constraints, indexes, a column, the tables.
  // (The unnamed unique key has only its comment as drop text; it goes with the table.)
  for (const std::string& s : {fk->GetDropSQL(), ix->GetDropSQL(), ex->GetDropSQL(), ck->GetDropSQL()}) Run(s);
  TFldData* extra = p.M.Column(t, "EXTRA", 51);
  extra->SetObjCreated(false);
  Run(extra->GetCreateStatement());
  Run(extra->GetDropSQL());
  Run(static_cast<TTblData*>(p.master.FindTable("PARTS"))->GetDropSQL());
  Run(t->GetDropSQL());
  EXPECT_EQ(Value("select count(*) from rdb$relations where rdb$relation_name in ('ITEMS', 'PARTS')"), "0");
}

TEST_F(TablesOnFirebird, UnnamedPrimaryKeyIsDroppedThroughTheSystemTable) {
  test::Compare p(dbInterBase, st_Firebird_30);
  Run("CREATE TABLE K (ID INTEGER NOT NULL)");
  TCtrData* pk = p.M.Constraint("", ctPrimaryKey, "K", {"ID"});
  Run(pk->GetCreateSQL());
  // There are two rows because Firebird records the NOT NULL of ID as a constraint beside the
  // primary key. That row outlives the drop, so the last check counts primary keys only.
  EXPECT_EQ(Value("select count(*) from rdb$relation_constraints where rdb$relation_name = 'K'"), "2");
  // The comment line first, then the DELETE.
  std::string drop = pk->GetDropSQL();
  Run(drop.substr(drop.find("\r\n") + 2));
  EXPECT_EQ(Value("select count(*) from rdb$relation_constraints where rdb$relation_name = 'K' "
                  "and rdb$constraint_type = 'PRIMARY KEY'"),
            "0");
}

}  // namespace
}  // namespace xds
