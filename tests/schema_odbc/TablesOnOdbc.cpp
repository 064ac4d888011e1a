// The column, constraint, index and table texts of the MySQL and PostgreSQL
// forms run on the private MariaDB and PostgreSQL servers through the
// connection's query.
#include <gtest/gtest.h>

#include <memory>

#include "core/connection/xdsDB_ADO.h"
#include "tests/fixtures/OdbcServers.h"
#include "tests/schema/TableFixture.h"

namespace xds {
namespace {

using test::OdbcServer;

struct Server {
  TXDSConnection C;
  std::vector<std::string> Errors;
  Server(TDatabaseType Kind, const std::string& Cs) {
    C.OnErrorMessage = [this](TObject*, const std::string& t) { Errors.push_back(t); };
    C.SetConnectionType(cnADO);
    C.SetDatabaseType(Kind);
    C.GetConnectionOptions()->ConnectionString = Cs;
    C.SetConnected(true);
  }
  void Run(const std::string& Sql) {
    SCOPED_TRACE(Sql);
    std::unique_ptr<TXDSQuery> q(C.CreateQuery(nullptr));
    q->GetSQL()->SetText(Sql);
    try {
      q->ExecSQL();
    } catch (const std::exception& e) {
      ADD_FAILURE() << e.what();
    }
  }
  // Runs a statement whose failure does not matter (clean-up).
  void Try(const std::string& Sql) {
    std::unique_ptr<TXDSQuery> q(C.CreateQuery(nullptr));
    q->GetSQL()->SetText(Sql);
    try {
      q->ExecSQL();
    } catch (const std::exception&) {
    }
  }
  std::string Value(const std::string& Sql) {
    std::unique_ptr<TXDSQuery> q(C.CreateQuery(nullptr));
    q->GetSQL()->SetText(Sql);
    q->Open();
    return q->GetEof() ? "<none>" : q->GetFields()->Fields(0)->AsString();
  }
};

void RunCreates(Server& S, const test::Compare& P) {
  for (const std::string& s : P.Script())
    if (s.rfind("CREATE", 0) == 0 || s.rfind("ALTER", 0) == 0) S.Run(s);
}

TEST(TablesOnMariaDB, EveryColumnFormInlineKeysIndexesAndDrops) {
  XDS_REQUIRE_ODBC_SERVER(OdbcServer::MySQL, cs);
  Server s(dbMySQL, cs);
  ASSERT_TRUE(s.C.GetConnected()) << (s.Errors.empty() ? "" : s.Errors[0]);
  s.Try("DROP TABLE XDS_LINES");
  s.Try("DROP TABLE XDS_DOCS");

  test::Compare p(dbMySQL);
  TTblData* t = p.M.Table("XDS_DOCS");
  TFldData* id = p.M.Column(t, "ID", 1);
  id->Precision = 11;
  id->Unsigned = true;
  id->Nullable = false;
  id->AutoIncrement = true;
  TFldData* name = p.M.Column(t, "NAME", 14, 40);
  name->CharSet = "utf8mb4";
  name->Collation = "utf8mb4_bin";
  name->DefaultValue = "'it''s \\ here'";
  name->Nullable = false;
  TFldData* kind = p.M.Column(t, "KIND", 67);
  kind->EnumValues.Add("'a'");
  kind->EnumValues.Add("'b,c'");
  kind->DefaultValue = "'a'";
  TFldData* price = p.M.Column(t, "PRICE", 44);
  price->Precision = 10;
  price->Scale = 2;
  TFldData* code = p.M.Column(t, "CODE", 1);
  code->Precision = 5;
  code->ZeroFill = true;
  TFldData* at = p.M.Column(t, "AT", 60);
  at->DefaultValue = "CURRENT_TIMESTAMP";
  p.M.Column(t, "BODY", 45);
  p.M.Column(t, "LONE", 14, 3)->DefaultValue = "'";
  t->MySQLOptions.Engine = "InnoDB";
  t->MySQLOptions.DefaultCharset = "utf8mb4";
  p.M.Constraint("", ctPrimaryKey, "XDS_DOCS", {"ID"});
  p.M.Constraint("UQ_NAME", ctUnique, "XDS_DOCS", {"NAME"});
  p.M.Index("FT_BODY", "XDS_DOCS", {"BODY"})->FullText = true;
  TIdxData* pre = p.M.Index("IX_NAME", "XDS_DOCS", {"NAME", "CODE"});
  auto col = std::make_unique<TFldData>();
  col->Length = 10;
  col->SortOrder = 2;
  pre->Fields.SetObject(0, col.release());
  t->SetObjCreated(false);

  CreateMissingTables(p.cmp);
  RunCreates(s, p);
  EXPECT_EQ(s.Value("SELECT INDEX_TYPE FROM information_schema.statistics WHERE table_schema = DATABASE() "
                    "AND table_name = 'XDS_DOCS' AND index_name = 'FT_BODY'"),
            "FULLTEXT");
  s.Run("INSERT INTO XDS_DOCS (PRICE) VALUES (1.5)");
  EXPECT_EQ(s.Value("SELECT CONCAT(NAME, '|', KIND, '|', LONE, '|', ID) FROM XDS_DOCS"), "it's \\ here|a||1");

  // A second table with a foreign key, an index, then the drop forms.
  TTblData* l = p.M.Table("XDS_LINES");
  p.M.Column(l, "DOC_ID", 1)->Unsigned = true;
  p.M.Column(l, "N", 1);
  s.Run(l->GetCreateSQL());
  TCtrData* fk = p.M.Constraint("FK_LINES", ctForeignKey, "XDS_LINES", {"DOC_ID"});
  fk->SetRefTableName("XDS_DOCS");
  fk->RefFields.Add("ID");
  fk->OnDelete = 2;
  s.Run(fk->GetCreateSQL());
  TCtrData* uq = p.M.Constraint("", ctUnique, "XDS_LINES", {"DOC_ID", "N"});
  uq->IndexName = "UQ_LINE";
  s.Run(uq->GetCreateSQL());
  TIdxData* ix = p.M.Index("IX_N", "XDS_LINES", {"N"});
  ix->IndexOptions.UsingText = "BTREE";
  s.Run(ix->GetCreateSQL());
  TFldData* extra = p.M.Column(l, "EXTRA", 14, 5);
  s.Run(extra->GetCreateStatement());
  s.Run(extra->GetDropSQL());
  s.Run(fk->GetDropSQL());
  s.Run(ix->GetDropSQL());
  s.Run(uq->GetDropSQL());
  EXPECT_EQ(s.Value("SELECT COUNT(DISTINCT index_name) FROM information_schema.statistics "
                    "WHERE table_schema = DATABASE() AND table_name = 'XDS_LINES' AND index_name IN ('IX_N', 'UQ_LINE')"),
            "0");
  s.Run(l->GetDropSQL());
  s.Run(t->GetDropSQL());
}

TEST(TablesOnPostgreSQL, EveryColumnFormKeysIndexesAndDrops) {
  XDS_REQUIRE_ODBC_SERVER(OdbcServer::PostgreSQL, cs);
  Server s(dbPostgreSQL, cs);
  ASSERT_TRUE(s.C.GetConnected()) << (s.Errors.empty() ? "" : s.Errors[0]);
  s.Try("drop schema if exists xds_crm cascade");
  s.Try("drop table if exists xds_orders");
  s.Try("drop domain if exists xds_money");
  s.Run("create schema xds_crm");
  s.Run("create domain xds_money numeric(12,2)");

  test::Compare p(dbPostgreSQL);
  TTblData* c = p.M.Table("xds_customers");
  c->SetSchemaName("xds_crm");
  p.M.Column(c, "id", 1)->Nullable = false;
  s.Run(c->GetCreateSQL());
  TCtrData* cpk = p.M.Constraint("xds_customers_pk", ctPrimaryKey, "xds_customers", {"id"});
  cpk->SetSchemaName("xds_crm");
  s.Run(cpk->GetCreateSQL());

  TTblData* t = p.M.Table("xds_orders");
  TFldData* id = p.M.Column(t, "id", 1);
  id->Nullable = false;
  TFldData* name = p.M.Column(t, "Name", 14, 30);
  name->DefaultValue = "'it''s'";
  name->Nullable = false;
  TFldData* amount = p.M.Column(t, "amount", 95);
  amount->DomainName = "xds_money";
  TFldData* qty = p.M.Column(t, "qty", 43);
  qty->Precision = 9;
  qty->Scale = 3;
  qty->CheckText = " (qty >= 0)";
  qty->CheckName = "ck_qty";
  p.M.Column(t, "tags", 14, 10)->ArrayBounds = {{0, 0}};
  p.M.Column(t, "grid", 1)->ArrayBounds = {{1, 3}, {1, 3}};
  TFldData* at = p.M.Column(t, "at", 22);
  at->DefaultValue = "now()";
  p.M.Column(t, "cust_id", 1);
  p.M.Column(t, "flag", 94);
  t->SetObjCreated(false);
  CreateMissingTables(p.cmp);
  RunCreates(s, p);
  EXPECT_EQ(s.Value("select data_type from information_schema.columns where table_name = 'xds_orders' "
                    "and column_name = 'at'"),
            "timestamp with time zone");
  EXPECT_EQ(s.Value("select data_type from information_schema.columns where table_name = 'xds_orders' "
                    "and column_name = 'grid'"),
            "ARRAY");
  s.Run("insert into xds_orders (id) values (1)");
  EXPECT_EQ(s.Value("select \"Name\" from xds_orders"), "it's");

  TCtrData* pk = p.M.Constraint("xds_orders_pk", ctPrimaryKey, "xds_orders", {"id"});
  TCtrData* uq = p.M.Constraint("xds_orders_uq", ctUnique, "xds_orders", {"Name", "id"});
  TCtrData* fk = p.M.Constraint("xds_orders_fk", ctForeignKey, "xds_orders", {"cust_id"});
  fk->SetRefTableName("xds_customers");
  fk->SetRefSchemaName("xds_crm");
  fk->RefFields.Add("id");
  fk->OnDelete = 4;
  fk->Deferrable = true;
  TCtrData* ck = p.M.Constraint("xds_orders_ck", ctCheck, "xds_orders", {});
  ck->Body = " (id > 0)";
  for (TCtrData* k : {pk, uq, fk, ck}) s.Run(k->GetCreateSQL());
  TIdxData* ix = p.M.Index("xds_orders_ix", "xds_orders", {"qty"});
  auto desc = std::make_unique<TFldData>();
  desc->SortOrder = 2;
  ix->Fields.SetObject(0, desc.release());
  TIdxData* ix2 = p.M.Index("xds_cust_ix", "xds_customers", {"id"});
  ix2->SetSchemaName("xds_crm");
  s.Run(ix->GetCreateSQL());
  s.Run(ix2->GetCreateSQL());
  EXPECT_EQ(s.Value("select count(*) from pg_indexes where indexname in ('xds_orders_ix', 'xds_cust_ix')"), "2");
  s.Run(ix->GetDropSQL());   // no schema: no leading point
  s.Run(ix2->GetDropSQL());  // in its schema
  EXPECT_EQ(s.Value("select count(*) from pg_indexes where indexname in ('xds_orders_ix', 'xds_cust_ix')"), "0");

  TFldData* extra = p.M.Column(t, "extra", 15, 2);
  s.Run(extra->GetCreateStatement());
  s.Run(extra->GetDropSQL());
  for (TCtrData* k : {fk, ck, uq, pk}) s.Run(k->GetDropSQL());
  EXPECT_EQ(s.Value("select count(*) from information_schema.table_constraints where table_name = 'xds_orders' "
                    "and constraint_type <> 'CHECK'"),
            "0");
  s.Run(t->GetDropSQL());
  s.Run(c->GetDropSQL());
  s.Run("drop domain xds_money");
  s.Run("drop schema xds_crm");
}

}  // namespace
}  // namespace xds
