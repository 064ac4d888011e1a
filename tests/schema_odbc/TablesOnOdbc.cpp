// The column, constraint, index and table texts of the MySQL and PostgreSQL
// forms run on the private MariaDB and PostgreSQL servers through the
// connection's query; whole update scripts of the table steps run by the
// executor on targets that hold rows, read back and compared again.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "core/connection/xdsDB_ADO.h"
#include "tests/fixtures/OdbcServers.h"
#include "tests/schema/CompareRig.h"
#include "tests/schema/TableFixture.h"
#include "tests/schema_odbc/OdbcCatalogue.h"
#include "tests/schema_odbc/OdbcConverge.h"

namespace xds {
namespace {

using test::OdbcServer;

using Server = test::OdbcSession;

// Picks the statements by how they begin: rfind with position 0 matches only at the start, and
// case counts. A statement that starts with anything else is passed over silently.
void RunCreates(Server& S, const test::Compare& P) {
  for (const std::string& s : P.Script())
    if (s.rfind("CREATE", 0) == 0 || s.rfind("ALTER", 0) == 0) S.Run(s);
}

TEST(TablesOnMariaDB, EveryColumnFormInlineKeysIndexesAndDrops) {
  XDS_REQUIRE_ODBC_SERVER(OdbcServer::MySQL, cs);
  Server s(dbMySQL, cs);
  ASSERT_TRUE(s.C.GetConnected()) << (s.Errors.empty() ? "" : s.Errors[0]);
  // XDS_LINES refers to XDS_DOCS by a foreign key, so the referring table has to go first.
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
  // The values are quoted literals. The comma inside 'b,c' would break any code that joins the
  // list and splits it at commas again.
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
  // A default of one lone quote is not a complete literal. The row read back below expects an
  // empty string for it, the gap in "a||1".
  p.M.Column(t, "LONE", 14, 3)->DefaultValue = "'";
  t->MySQLOptions.Engine = "InnoDB";
  t->MySQLOptions.DefaultCharset = "utf8mb4";
  p.M.Constraint("", ctPrimaryKey, "XDS_DOCS", {"ID"});
  p.M.Constraint("UQ_NAME", ctUnique, "XDS_DOCS", {"NAME"});
  p.M.Index("FT_BODY", "XDS_DOCS", {"BODY"})->FullText = true;
  TIdxData* pre = p.M.Index("IX_NAME", "XDS_DOCS", {"NAME", "CODE"});
  // Per-column index settings sit in an object attached to the name at the same position in
  // Fields. Position 0 is NAME, which gets a prefix length of 10; CODE at position 1 has no such
  // object. release() ends the unique_ptr's ownership when the list takes the pointer.
  auto col = std::make_unique<TFldData>();
  col->Length = 10;
  col->SortOrder = 2;
  pre->Fields.SetObject(0, col.release());
  // Marks the table as not yet created, so that CreateMissingTables writes it.
  t->SetObjCreated(false);

  CreateMissingTables(p.cmp);
  RunCreates(s, p);
  EXPECT_EQ(s.Value("SELECT INDEX_TYPE FROM information_schema.statistics WHERE table_schema = DATABASE() "
                    "AND table_name = 'XDS_DOCS' AND index_name = 'FT_BODY'"),
            "FULLTEXT");
  // Only PRICE is given, so NAME, KIND and LONE must come from their defaults and ID from the
  // counter, which starts at 1. CONCAT yields NULL if one part is NULL, so a missing default would
  // fail the check too.
  s.Run("INSERT INTO XDS_DOCS (PRICE) VALUES (1.5)");
  EXPECT_EQ(s.Value("SELECT CONCAT(NAME, '|', KIND, '|', LONE, '|', ID) FROM XDS_DOCS"), "it's \\ here|a||1");

  // A second table with a foreign key, an index, then the drop forms.
  TTblData* l = p.M.Table("XDS_LINES");
  // A foreign key needs the same integer type and sign on both sides. XDS_DOCS.ID is unsigned, so
  // InnoDB would refuse the key if DOC_ID were signed.
  p.M.Column(l, "DOC_ID", 1)->Unsigned = true;
  p.M.Column(l, "N", 1);
  s.Run(l->GetCreateSQL());
  TCtrData* fk = p.M.Constraint("FK_LINES", ctForeignKey, "XDS_LINES", {"DOC_ID"});
  fk->SetRefTableName("XDS_DOCS");
  fk->RefFields.Add("ID");
  fk->OnDelete = 2;
  s.Run(fk->GetCreateSQL());
  // The constraint itself has no name; the index name alone has to carry through its create and
  // drop statements, and the catalogue query below looks for UQ_LINE.
  TCtrData* uq = p.M.Constraint("", ctUnique, "XDS_LINES", {"DOC_ID", "N"});
  uq->IndexName = "UQ_LINE";
  s.Run(uq->GetCreateSQL());
  TIdxData* ix = p.M.Index("IX_N", "XDS_LINES", {"N"});
  ix->IndexOptions.UsingText = "BTREE";
  s.Run(ix->GetCreateSQL());
  // The column joins the model after the CREATE TABLE text has run, so its statement has to add it
  // to an existing table.
  TFldData* extra = p.M.Column(l, "EXTRA", 14, 5);
  s.Run(extra->GetCreateStatement());
  s.Run(extra->GetDropSQL());
  // InnoDB needs an index that starts with DOC_ID for as long as the foreign key exists, and
  // UQ_LINE can be that index. Dropping the unique key first could therefore be refused.
  s.Run(fk->GetDropSQL());
  s.Run(ix->GetDropSQL());
  s.Run(uq->GetDropSQL());
  // The statistics view has one row per index column, so UQ_LINE with its two columns would count
  // twice without DISTINCT.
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
  // The order matters for leftovers: cascade also removes the foreign key that xds_orders holds on
  // xds_crm.xds_customers, and the domain can go only after the table whose amount column uses it.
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
  // The model call takes only a table name, so the schema is set separately. An unqualified
  // xds_customers would not be found, as xds_crm is not on the search path. The foreign key below
  // needs this primary key, because PostgreSQL accepts only unique columns as its target.
  cpk->SetSchemaName("xds_crm");
  s.Run(cpk->GetCreateSQL());

  TTblData* t = p.M.Table("xds_orders");
  TFldData* id = p.M.Column(t, "id", 1);
  id->Nullable = false;
  // PostgreSQL folds unquoted names to lower case, so the mixed case survives only if the
  // statements quote it. The select of "Name" below fails otherwise.
  TFldData* name = p.M.Column(t, "Name", 14, 30);
  name->DefaultValue = "'it''s'";
  name->Nullable = false;
  TFldData* amount = p.M.Column(t, "amount", 95);
  amount->DomainName = "xds_money";
  TFldData* qty = p.M.Column(t, "qty", 43);
  qty->Precision = 9;
  qty->Scale = 3;
  // The check text brings its own leading space and parentheses.
  qty->CheckText = " (qty >= 0)";
  qty->CheckName = "ck_qty";
  // ArrayBounds has one pair per dimension: one for tags, two for grid, each from 1 to 3.
  // PostgreSQL accepts such sizes without enforcing them, and the catalogue then reports the type
  // only as ARRAY.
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
  // Name is NOT NULL and not given, so the insert succeeds only through its default. The missing
  // qty is null, which passes its check because a check rejects only a false result.
  s.Run("insert into xds_orders (id) values (1)");
  EXPECT_EQ(s.Value("select \"Name\" from xds_orders"), "it's");

  // These constraints join the model after the table was created, so each one is added to a table
  // that already holds a row. That row passes them: its id of 1 meets id > 0, and a null cust_id
  // needs no matching customer.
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
  // CREATE INDEX takes no schema for the index name and puts the index beside its table, whereas
  // DROP INDEX must name the schema to find an index outside the search path. Here that is
  // xds_crm.xds_cust_ix.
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
  // CHECK rows are left out of the count, because ck_qty belongs to the column and stays, and
  // because information_schema also lists NOT NULL columns as CHECK constraints.
  EXPECT_EQ(s.Value("select count(*) from information_schema.table_constraints where table_name = 'xds_orders' "
                    "and constraint_type <> 'CHECK'"),
            "0");
  // Both tables go before the domain and the schema: amount still uses xds_money, and a drop
  // schema without cascade is refused while xds_customers is in it.
  s.Run(t->GetDropSQL());
  s.Run(c->GetDropSQL());
  s.Run("drop domain xds_money");
  s.Run("drop schema xds_crm");
}

using Texts = std::vector<std::string>;
using Fill = std::function<void(test::Side&)>;

using test::Joined;

// A server reached by the executor: the update script of a comparison runs
// there, and its tables are read back (names, as the catalogue spells them)
// for the comparison that must then find nothing to do.
struct Target {
  TDatabaseType Kind;
  // Kept so that further connections can be opened: CompareAndRun and Read each make their own,
  // while S runs the direct statements and checks of the tests.
  std::string Cs;
  Server S;
  Target(TDatabaseType K, const std::string& C) : Kind(K), Cs(C), S(K, C) {}

  void Connect(TXDSConnection& C) const {
    C.SetConnectionType(cnADO);
    C.SetDatabaseType(Kind);
    C.GetConnectionOptions()->ConnectionString = Cs;
    // The back end reports MySQL as a kind it has no provider for, and
    // connects it by the connection string all the same.
    C.OnErrorMessage = [](TObject*, const std::string&) {};
  }

  // Compares Master with Target's fill and runs the script; its lines.
  Texts CompareAndRun(const Fill& Master, const Fill& TargetFill) {
    // The server is not read here. TargetFill describes by hand what it holds, so a description
    // that differs from the real tables gives a script that does not fit them.
    test::CompareRig rig(Kind);
    Texts script = Compare(rig, Master, [&](TObjs& O) {
      test::Side s{O};
      TargetFill(s);
    });
    TXDSConnection conn;
    Connect(conn);
    rig.exec.SetXDSConnection(&conn);
    // EXPECT is used because ASSERT returns without a value and does not compile in a function
    // that returns Texts. The script is returned even after a failure, so callers can show it.
    EXPECT_TRUE(rig.exec.ExecuteScript()) << Joined(rig.errors) << Joined(script);
    EXPECT_TRUE(rig.errors.empty()) << Joined(rig.errors) << Joined(script);
    // conn is declared after rig and so destroyed before it; without this reset the executor would
    // be left with a pointer to a dead connection.
    rig.exec.SetXDSConnection(nullptr);
    return script;
  }

  // The statements beyond the header of a comparison of Master with the
  // tables named Like as the server now holds them.
  Texts Leftovers(const Fill& Master, const std::string& Like) {
    // A fresh rig, with its target side filled from the server instead of by hand, so the result
    // depends on what the script really left there.
    test::CompareRig rig(Kind);
    Compare(rig, Master, [&](TObjs& O) { Read(O, Like); });
    Texts r;
    for (int i = 0; i < rig.exec.GetStatementsCount(); ++i) {
      const TStatement* st = rig.exec.GetStatements(i);
      // Header statements carry dboUnknown. What remains would change some object, so an empty
      // result means that the server's tables now equal the master.
      if (st->ObjType != dboUnknown) r.push_back(st->Text.Text());
    }
    return r;
  }

  // Fills both models, compares them and returns the script line by line, so a statement may take
  // several entries. The Fill callbacks run within ExtractAndCompareDatabases; they hold
  // references to the caller's arguments and must not be called after the calling method returns.
  Texts Compare(test::CompareRig& Rig, const Fill& Master, std::function<void(TObjs&)> TargetFill) {
    Rig.mx.Fill = [&](TObjs& O) {
      test::Side s{O};
      Master(s);
    };
    Rig.tx.Fill = std::move(TargetFill);
    Rig.diff.ExtractAndCompareDatabases();
    rtl::TStringList lines;
    Rig.exec.GetScript(&lines, false);
    Texts r;
    for (int i = 0; i < lines.Count(); ++i) r.push_back(lines.Strings(i));
    return r;
  }

  // The tables named like Like as a reader fills them.
  void Read(TObjs& O, const std::string& Like) {
    // Opens a connection of its own, apart from S and from the one that ran the script.
    test::OdbcDatabase d(Kind, Cs);
    if (Kind == dbPostgreSQL)
      test::ReadPGTables(d, O, Like);
    else
      test::ReadMySQLTables(d, O, Like);
  }
};

TEST(TableScriptsOnMariaDB, ColumnsPairWithoutCaseAndKeepTheirRows) {
  XDS_REQUIRE_ODBC_SERVER(OdbcServer::MySQL, cs);
  Target t(dbMySQL, cs);
  ASSERT_TRUE(t.S.C.GetConnected()) << (t.S.Errors.empty() ? "" : t.S.Errors[0]);
  t.S.Try("DROP TABLE XDSQ1_EMP");
  t.S.Run("CREATE TABLE XDSQ1_EMP (K INT, ID INT)");
  t.S.Run("INSERT INTO XDSQ1_EMP VALUES (1, 10), (2, 20)");
  // As the reader fills it: INT shows its display width.
  auto master = [](test::Side& s) {
    TTblData* e = s.Table("XDSQ1_EMP");
    s.Column(e, "K", 1)->Precision = 11;
    // The master spells the column Id, the server ID. If the two were not paired, the script would
    // add one and drop the other, and the values 10 and 20 would be lost; the sum of 30 shows that
    // they were kept.
    s.Column(e, "Id", 1)->Precision = 11;
  };
  Texts script = t.CompareAndRun(master, [](test::Side& s) {
    TTblData* e = s.Table("XDSQ1_EMP");
    s.Column(e, "K", 1);
    s.Column(e, "ID", 1);
  });
  EXPECT_EQ(t.S.Value("SELECT SUM(ID) FROM XDSQ1_EMP"), "30") << Joined(script);
  // The pattern reaches the server as XDSQ1\_%. The backslash makes the underscore literal, which
  // would otherwise match any character.
  EXPECT_EQ(t.Leftovers(master, "XDSQ1\\_%"), Texts{});
  t.S.Run("DROP TABLE XDSQ1_EMP");
}

TEST(TableScriptsOnMariaDB, ANewTableWithEveryReworkedForm) {
  XDS_REQUIRE_ODBC_SERVER(OdbcServer::MySQL, cs);
  Target t(dbMySQL, cs);
  ASSERT_TRUE(t.S.C.GetConnected()) << (t.S.Errors.empty() ? "" : t.S.Errors[0]);
  t.S.Try("DROP TABLE XDSQ2_DOC");
  // As the reader fills it (display widths, the character set the server
  // names with a collation, DOUBLE), with the forms of the MySQL text.
  auto master = [](test::Side& s) {
    TTblData* d = s.Table("XDSQ2_DOC");
    s.Column(d, "A", 1)->Precision = 11;
    TFldData* c = s.Computed(d, "C", 1, "`A` * 2");
    c->Precision = 11;
    // Persisted must turn into a stored column; the catalogue shows this as STORED GENERATED. For
    // A = 21 the inserted row then holds C = 42.
    c->Persisted = true;
    c->Nullable = false;
    s.Uses(c, d, {"A"});
    TFldData* code = s.Column(d, "CODE", 14, 5);
    code->CharSet = "utf8mb4";
    code->Collation = "utf8mb4_bin";
    code->BinaryFlag = true;
    TFldData* ratio = s.Column(d, "RATIO", 10);
    // MySQL has no DOUBLE with a single number in parentheses, so this precision cannot appear in
    // the column's text.
    ratio->Precision = 10;
    // A length of -1 stands for text without a limit, which the catalogue check below expects as
    // longtext.
    s.Column(d, "BODY", 47, -1);
    // The text is C:\dir\' x. If only the quote were doubled, the server would read \' as an
    // escaped quote and the next quote as the end of the literal, leaving x' as a syntax error.
    // The backslashes have to be doubled as well.
    d->MySQLOptions.Comment = "C:\\dir\\' x";
  };
  // The empty fill means a target without the table, so the whole script is a creation.
  Texts script = t.CompareAndRun(master, [](test::Side&) {});
  const std::string context = Joined(script);
  t.S.Run("INSERT INTO XDSQ2_DOC (A, CODE, RATIO, BODY) VALUES (21, 'x', 0.5, 'long')");
  EXPECT_EQ(t.S.Value("SELECT CONCAT(C, '|', CODE, '|', RATIO, '|', BODY) FROM XDSQ2_DOC"), "42|x|0.5|long")
      << context;
  // IF shows the collation for CODE and the EXTRA text for the others, where a generated column is
  // marked. An empty EXTRA leaves just the closing colon, as in "A:int:".
  EXPECT_EQ(t.S.Value("SELECT GROUP_CONCAT(CONCAT(COLUMN_NAME, ':', DATA_TYPE, ':', "
                      "IF(COLUMN_NAME = 'CODE', COLLATION_NAME, EXTRA)) ORDER BY ORDINAL_POSITION) "
                      "FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = 'XDSQ2_DOC'"),
            "A:int:,C:int:STORED GENERATED,CODE:varchar:utf8mb4_bin,RATIO:double:,BODY:longtext:")
      << context;
  EXPECT_EQ(t.S.Value("SELECT TABLE_COMMENT FROM information_schema.TABLES WHERE TABLE_SCHEMA = DATABASE() "
                      "AND TABLE_NAME = 'XDSQ2_DOC'"),
            "C:\\dir\\' x")
      << context;
  EXPECT_EQ(t.Leftovers(master, "XDSQ2\\_%"), Texts{});
  t.S.Run("DROP TABLE XDSQ2_DOC");
}

TEST(TableScriptsOnPostgreSQL, ColumnStatementsNameTheTableInItsSchema) {
  XDS_REQUIRE_ODBC_SERVER(OdbcServer::PostgreSQL, cs);
  Target t(dbPostgreSQL, cs);
  ASSERT_TRUE(t.S.C.GetConnected()) << (t.S.Errors.empty() ? "" : t.S.Errors[0]);
  t.S.Try("drop schema if exists xdsq3_s cascade");
  t.S.Try("drop table if exists public.xdsq3_audc");
  t.S.Run("create schema xdsq3_s");
  // Two tables with the same name and the same row, so a statement that reaches the wrong one
  // shows up in the checks below.
  for (const char* schema : {"public", "xdsq3_s"}) {
    t.S.Run(std::string("create table ") + schema + ".xdsq3_audc (id integer, extra integer)");
    t.S.Run(std::string("insert into ") + schema + ".xdsq3_audc values (1, 7)");
  }
  auto side = [](test::Side& s, bool Master) {
    TTblData* p = s.Table("xdsq3_audc", "public");
    s.Column(p, "id", 1);
    s.Column(p, "extra", 1);
    TTblData* o = s.Table("xdsq3_audc", "xdsq3_s");
    s.Column(o, "id", 1);
    // This is the only difference between the sides: extra has to go from xdsq3_s and stay in
    // public. A DROP COLUMN without the schema would follow the search path and hit the public
    // table.
    if (!Master) s.Column(o, "extra", 1);
  };
  auto master = [&](test::Side& s) { side(s, true); };
  Texts script = t.CompareAndRun(master, [&](test::Side& s) { side(s, false); });
  EXPECT_EQ(t.S.Value("select string_agg(table_schema || '.' || column_name, ',' order by table_schema, "
                      "ordinal_position) from information_schema.columns where table_name = 'xdsq3_audc'"),
            "public.id,public.extra,xdsq3_s.id")
      << Joined(script);
  EXPECT_EQ(t.S.Value("select extra from public.xdsq3_audc"), "7");
  EXPECT_EQ(t.Leftovers(master, "xdsq3\\_%"), Texts{});
  t.S.Run("drop schema xdsq3_s cascade");
  t.S.Run("drop table public.xdsq3_audc");
}

TEST(TableScriptsOnPostgreSQL, ANewTableWithEveryReworkedForm) {
  XDS_REQUIRE_ODBC_SERVER(OdbcServer::PostgreSQL, cs);
  Target t(dbPostgreSQL, cs);
  ASSERT_TRUE(t.S.C.GetConnected()) << (t.S.Errors.empty() ? "" : t.S.Errors[0]);
  t.S.Try("drop table if exists public.xdsq4_forms");
  auto master = [](test::Side& s) {
    TTblData* f = s.Table("xdsq4_forms", "public");
    TFldData* id = s.Column(f, "id", 1);
    id->Identity = true;
    // With a seed of 5 the first row gets id 5, and calc as id * 2 gives 10, the "5|10" read back
    // below.
    id->IdentitySeed = 5;
    id->IdentityIncrement = 2;
    id->Nullable = false;
    TFldData* name = s.Column(f, "name", 14, 10);
    // PostgreSQL sets the encoding for a whole database, not for a column. The collation has to be
    // quoted, since an unquoted C would be folded to c, which is a different name.
    name->CharSet = "UTF8";
    name->Collation = "C";
    // Three decimals: the inserted 05.6789 seconds are rounded to 05.679, and US prints six
    // digits, hence 05.679000.
    s.Column(f, "at", 20)->Precision = 3;
    s.Column(f, "body", 14, -1);
    TFldData* calc = s.Computed(f, "calc", 1, "id * 2");
    // PostgreSQL refuses a column with both a default and a generation expression, so the
    // statement is accepted only if this default is left out.
    calc->DefaultValue = "0";
    s.Uses(calc, f, {"id"});
  };
  Texts script = t.CompareAndRun(master, [](test::Side&) {});
  const std::string context = Joined(script);
  t.S.Run("insert into xdsq4_forms (name, at, body) values ('b', '2024-01-02 03:04:05.6789', 'x')");
  EXPECT_EQ(t.S.Value("select id || '|' || calc || '|' || to_char(at, 'SS.US') from xdsq4_forms"), "5|10|05.679000")
      << context;
  // Joining null with || gives null, and string_agg skips nulls, so without coalesce a column with
  // no collation or length would vanish from the list.
  EXPECT_EQ(t.S.Value("select string_agg(column_name || ':' || data_type || ':' || "
                      "coalesce(collation_name, '-') || ':' || coalesce(character_maximum_length::text, '-') || ':' || "
                      "is_identity || ':' || is_generated, ',' order by ordinal_position) "
                      "from information_schema.columns where table_name = 'xdsq4_forms'"),
            "id:integer:-:-:YES:NEVER,name:character varying:C:10:NO:NEVER,"
            "at:timestamp without time zone:-:-:NO:NEVER,body:character varying:-:-:NO:NEVER,"
            "calc:integer:-:-:NO:ALWAYS")
      << context;
  EXPECT_EQ(t.Leftovers(master, "xdsq4\\_%"), Texts{});
  t.S.Run("drop table public.xdsq4_forms");
}

}  // namespace
}  // namespace xds
