// One side of the table data comparer: copy semantics, the effective lists,
// the catalogue queries of every server kind, name quoting and folding, and
// the select text.
#include <gtest/gtest.h>

#include "extract/xdsTableDataComparer.h"
#include "tests/extract/FakeServer.h"

namespace xds {
namespace {

using db::TValue;
using test::FakeResult;

// Copies the list into a vector, in list order and with duplicates kept, so that EXPECT_EQ can
// compare it whole and print both sides on a failure.
std::vector<std::string> Names(const rtl::TStringList& L) {
  std::vector<std::string> r;
  for (int i = 0; i < L.Count(); ++i) r.push_back(L[i]);
  return r;
}

// The lists of a get texts that differ from each other, so a copy that mixes up two of them fails
// at the list concerned. AllFields has two lines to show that line structure and order survive.
TEST(TableOptions, CopiesTheTableAndTheListsButNotTheConnection) {
  TTableDataComparer c;
  test::FakeServer s;
  test::FakeConnection conn(&s, dbInterBase);
  TCmpTableOptions a(&c), b(&c);
  a.TableName = "T";
  a.AllFields.SetText("A\r\nB");
  a.EffectiveDataFields.SetText("A");
  a.EffectiveKeyFields.SetText("B");
  a.EffectiveExcludeFields.SetText("X");
  a.GetDataFields()->SetText("D");
  a.GetKeyFields()->SetText("K");
  a.GetExcludeFields()->SetText("E");
  a.Connection = &conn;
  a.AllowSystemTables = true;
  b.Assign(&a);
  EXPECT_EQ(b.TableName, "T");
  EXPECT_EQ(Names(b.AllFields), (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(Names(b.EffectiveDataFields), std::vector<std::string>{"A"});
  EXPECT_EQ(Names(b.EffectiveKeyFields), std::vector<std::string>{"B"});
  EXPECT_EQ(Names(*b.GetDataFields()), std::vector<std::string>{"D"});
  EXPECT_EQ(Names(*b.GetKeyFields()), std::vector<std::string>{"K"});
  EXPECT_EQ(Names(*b.GetExcludeFields()), std::vector<std::string>{"E"});
  // Assign leaves the effective exclude list, the connection and the flag behind: a held X, &conn
  // and true, yet b still shows the values it was created with.
  EXPECT_EQ(b.EffectiveExcludeFields.Count(), 0);
  EXPECT_EQ(b.Connection, nullptr);
  EXPECT_FALSE(b.AllowSystemTables);
  TScriptOptions other;
  EXPECT_THROW(b.Assign(&other), rtl::EConvertError);
}

// A side on a fake connection of Kind whose catalogue answers Answer.
struct Side {
  // The handlers capture this, so a Side must stay where it was built: a copy or move would leave
  // them pointing at the old object. Server.Handler is set before the query is created.
  Side(TDatabaseType Kind, std::function<std::optional<FakeResult>(const std::string&)> Answer)
      : Conn(&Server, Kind) {
    Server.Handler = std::move(Answer);
    C.SetXDSConnectionMaster(&Conn);
    C.OnErrorMessage = [this](TObject*, const std::string& t) { Errors.push_back(t); };
    C.OnLogNextLine = [this](TObject*, const std::string& t) { Log.push_back(t); };
    // Query owns the object. It is declared after Conn and C and so is destroyed before them,
    // while the connection it was made from still exists.
    Query.reset(Conn.CreateQuery(nullptr));
  }
  TCmpTableOptions& O() { return *C.GetTableOptionsMaster(); }
  test::FakeServer Server;
  test::FakeConnection Conn;
  TTableDataComparer C;
  std::unique_ptr<TXDSQuery> Query;
  std::vector<std::string> Errors, Log;
};

FakeResult One(std::vector<test::FakeColumn> Cols, std::vector<TValue> Row) { return {std::move(Cols), {std::move(Row)}}; }
FakeResult Column(const char* Name, std::vector<const char*> Values) {
  FakeResult r{{{Name, db::ftString}}, {}};
  for (const char* v : Values) r.Rows.push_back({TValue::Text(v)});
  return r;
}

// Runs ReadTableFields for each server kind and compares the query texts letter for letter, line
// breaks included, so a change of layout in a query has to be made here too.
TEST(TableOptions, CatalogueQueriesPerServerKind) {
  struct Case {
    TDatabaseType Kind;
    const char* Table;
    const char* Normalised;
    // The texts in the order in which they must be opened. Two entries mean an existence query
    // followed by a column query; a single one means that the columns are asked for at once, and
    // then Exists is not used.
    std::vector<std::string> Queries;
    FakeResult Exists;
    FakeResult Columns;
  };
  // Where the existence answer holds an id, its 42 must come back in the where clause of the
  // column query; the Oracle and Pervasive queries go by name instead. The name o'neil shows two
  // steps: it is folded to O'NEIL, then its quote is doubled to 'O''NEIL' inside the literal,
  // while TableName keeps the single quote.
  std::vector<Case> cases = {
      {dbSybaseASA, "emp", "EMP",
       {"Select table_name, table_id\r\nfrom SYS.SYSTABLE\r\nwhere table_name = 'EMP'",
        "Select c.column_id, c.column_name\r\nfrom SYS.SYSCOLUMN c\r\nwhere c.table_id = 42\r\norder by c.column_id, "
        "c.column_name"},
       One({{"TABLE_NAME", db::ftString}, {"TABLE_ID", db::ftInteger}}, {TValue::Text("EMP"), TValue::Integer(42)}),
       Column("COLUMN_NAME", {" ID ", "NAME"})},
      {dbMSSQL, "o'neil", "O'NEIL",
       {"Select o.id, o.name,\r\nobjectproperty(o.id, 'ExecIsQuotedIdentOn') QI,\r\nobjectproperty(o.id, "
        "'ExecIsAnsiNullsOn') AN\r\nfrom sysobjects o\r\nwhere o.xtype = 'U '\r\nand isnull(objectproperty(o.id, "
        "'ISMSShipped'), 1) <> 1\r\nand o.name = 'O''NEIL'",
        "select c.name COLUMN_NAME\r\nfrom syscolumns c\r\nwhere c.id = 42\r\norder by c.colorder"},
       One({{"ID", db::ftInteger}, {"NAME", db::ftString}}, {TValue::Integer(42), TValue::Text("O'NEIL")}),
       Column("COLUMN_NAME", {"ID", "NAME"})},
      {dbSybaseASE, "emp", "EMP",
       {"Select o.id, o.name\r\nfrom sysobjects o\r\nwhere o.type = 'U '\r\nand o.name = 'EMP'",
        "select c.name COLUMN_NAME\r\nfrom syscolumns c\r\nwhere c.id = 42\r\norder by c.colid"},
       One({{"ID", db::ftInteger}, {"NAME", db::ftString}}, {TValue::Integer(42), TValue::Text("EMP")}),
       Column("COLUMN_NAME", {"ID", "NAME"})},
      {dbOracle, "emp", "EMP",
       {"Select t.table_name as name, t.tablespace_name\r\nfrom user_tables t\r\nwhere t.table_name = 'EMP'",
        "select c.column_name, c.data_type, c.data_length,\r\nc.data_precision, c.data_scale, c.column_id,\r\n"
        "c.character_set_name, c.char_col_decl_length,\r\nc.char_length, c.Nullable\r\nfrom user_tab_columns c\r\n"
        "where c.table_name = 'EMP'\r\norder by c.column_id"},
       One({{"NAME", db::ftString}}, {TValue::Text("EMP")}), Column("COLUMN_NAME", {"ID", "NAME"})},
      {dbPervasiveSQL, "emp", "EMP", {"call psp_columns (null, 'EMP', null)"}, FakeResult{},
       Column("COLUMN_NAME", {"ID", "NAME"})},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.Table);
    int step = 0;
    Side s(c.Kind, [&](const std::string&) -> std::optional<FakeResult> {
      bool hasExistence = c.Queries.size() == 2;
      // With two queries, call 0 gets Exists and call 1 gets Columns. With one query hasExistence
      // is false, so call 0 already gets Columns.
      return step++ == 0 && hasExistence ? c.Exists : c.Columns;
    });
    s.O().TableName = c.Table;
    EXPECT_TRUE(s.O().ReadTableFields(s.Query.get()));
    EXPECT_EQ(s.Server.Opened, c.Queries);
    EXPECT_EQ(s.O().TableName, c.Normalised);
    // The last log line is the folded name, a colon and the field names joined by blanks, such as
    // "EMP: ID NAME". The first case answers " ID ", so this also checks that names are trimmed.
    EXPECT_EQ(s.Log.back(), c.Normalised + std::string(": ") + (c.Kind == dbSybaseASA ? "ID NAME" : "ID NAME"));
  }
}

TEST(TableOptions, PostgreSQLFindsTheTableInItsSchemaOnCurrentServers) {
  Side s(dbPostgreSQL, [](const std::string& sql) -> std::optional<FakeResult> {
    if (sql.find("pg_class") != std::string::npos)
      return One({{"TABLENAME", db::ftString}, {"OID", db::ftInteger}}, {TValue::Text("emp"), TValue::Integer(77)});
    return Column("COLUMN_NAME", {"id", "Mixed Name"});
  });
  s.O().TableName = "Sales.EMP";
  ASSERT_TRUE(s.O().ReadTableFields(s.Query.get()));
  ASSERT_EQ(s.Server.Opened.size(), 2u);
  const std::string& exists = s.Server.Opened[0];
  // Current servers have relhastriggers in pg_class but no reltriggers, so a query that named the
  // old column would fail as a whole.
  EXPECT_NE(exists.find("c.relhastriggers AS hastriggers"), std::string::npos);
  EXPECT_EQ(exists.find("reltriggers >"), std::string::npos);
  EXPECT_NE(exists.find("  and c.relname = 'emp'\r\n  and n.nspname = 'sales'"), std::string::npos) << exists;
  const std::string& cols = s.Server.Opened[1];
  // adsrc is only an alias here: pg_attrdef no longer has such a column, and the text of the
  // default comes from pg_get_expr.
  EXPECT_NE(cols.find("pg_catalog.pg_get_expr(ad.adbin, ad.adrelid) as adsrc"), std::string::npos);
  // 77 is the OID from the first answer. System columns have negative numbers, so attnum >= 1
  // leaves them out.
  EXPECT_NE(cols.find("where a.attrelid = 77 and a.attnum >= 1"), std::string::npos);
  EXPECT_EQ(s.O().TableName, "sales.emp");
  EXPECT_EQ(s.O().QuotedTableName(), "sales.emp");
  // Catalogue names keep their case; a quoted table name too.
  EXPECT_EQ(Names(s.O().AllFields), (std::vector<std::string>{"id", "Mixed Name"}));
  EXPECT_EQ(s.O().JoinFieldNames(s.O().AllFields), "id, \"Mixed Name\"");
  // Without a schema the search path decides, hence pg_table_is_visible. The handler still answers
  // emp, yet the name stays "My Tab": it comes from what was set, not from the answer.
  s.O().TableName = "\"My Tab\"";
  s.Server.Opened.clear();
  ASSERT_TRUE(s.O().ReadTableFields(s.Query.get()));
  EXPECT_NE(s.Server.Opened[0].find("c.relname = 'My Tab'\r\n  and pg_catalog.pg_table_is_visible(c.oid)"),
            std::string::npos);
  EXPECT_EQ(s.O().QuotedTableName(), "\"My Tab\"");
}

TEST(TableOptions, FirebirdTableFoldsUnlessItNeedsQuotes) {
  // Among the existence queries only one for 'EMP' finds a row; another name gets the column with
  // no rows, which means a missing table. Names come padded with blanks, as Firebird returns CHAR
  // values.
  Side s(dbInterBase, [&](const std::string& sql) -> std::optional<FakeResult> {
    if (sql.find("rdb$relations") != std::string::npos)
      return sql.find("'EMP'") != std::string::npos ? One({{"RDB$RELATION_NAME", db::ftFixedChar}}, {TValue::Text("EMP  ")})
                                                     : FakeResult{{{"RDB$RELATION_NAME", db::ftFixedChar}}, {}};
    return Column("RDB$FIELD_NAME", {"ID   ", "C    "});
  });
  s.O().TableName = "emp";
  ASSERT_TRUE(s.O().ReadTableFields(s.Query.get()));
  EXPECT_EQ(s.O().TableName, "EMP");
  EXPECT_NE(s.Server.Opened[1].find("and f.rdb$computed_blr is Null\r\norder by rf.rdb$field_position"), std::string::npos);
  EXPECT_EQ(Names(s.O().AllFields), (std::vector<std::string>{"ID", "C"}));
  s.C.IgnoreComputedFields = false;
  s.Server.Opened.clear();
  s.O().TableName = "my tb";  // needs quotes: keeps its case
  s.O().AllFields.Clear();
  EXPECT_FALSE(s.O().ReadTableFields(s.Query.get()));
  EXPECT_EQ(s.O().TableName, "my tb");
  ASSERT_FALSE(s.Errors.empty());
  EXPECT_NE(s.Server.Opened[0].find("where rdb$relation_name = 'my tb'"), std::string::npos);
  EXPECT_EQ(s.Errors.back(), "Error: Table: my tb not exists.\r\nDatabase: fake.db");
}

// A message names the database the connection reaches, never an empty one.
TEST(TableOptions, MessagesNameTheDatabaseTheConnectionReaches) {
  // DatabaseName wins if it is more than blanks: other is passed over for fake.db. Otherwise the
  // connection string is searched; the braces around {shop db} are dropped, and Location serves as
  // well as Database. An unclosed brace yields no name, so the fallback text is used.
  const struct {
    const char* DatabaseName;
    const char* ConnectionString;
    const char* Named;
  } cases[] = {
      {"fake.db", "DATABASE=other", "fake.db"},
      {"", "DRIVER={MariaDB Unicode};SERVER=h;Database={shop db};UID=u", "shop db"},
      {"", "Provider=PostgreSQL;Location=pgdb;User ID=u", "pgdb"},
      {"  ", "DRIVER=x;SERVER=h", "(the connection's default database)"},
      {"", "DATABASE={unclosed", "(the connection's default database)"},
  };
  for (const auto& c : cases) {
    Side s(dbMySQL, [](const std::string&) -> std::optional<FakeResult> { return FakeResult{{}, {}}; });
    s.Conn.GetConnectionOptions()->DatabaseName = c.DatabaseName;
    s.Conn.GetConnectionOptions()->ConnectionString = c.ConnectionString;
    EXPECT_EQ(DatabaseCaption(&s.Conn), c.Named) << c.ConnectionString;
  }
  EXPECT_EQ(DatabaseCaption(nullptr), "(the connection's default database)");
}

TEST(TableOptions, EffectiveListsFromUserListsCustomListsAndTheCatalogue) {
  Side s(dbPostgreSQL, [](const std::string& sql) -> std::optional<FakeResult> {
    if (sql.find("pg_class") != std::string::npos)
      return One({{"TABLENAME", db::ftString}, {"OID", db::ftInteger}}, {TValue::Text("t"), TValue::Integer(1)});
    return Column("COLUMN_NAME", {"id", "Name", "x", "x"});
  });
  s.O().TableName = "T";
  s.C.GetExcludeDataFields()->SetText("X");
  s.C.GetCustomKeyFields()->SetText("\r\n  ID\r\n\r\n");
  ASSERT_TRUE(s.O().PrepareFields(s.Query.get()));
  // One occurrence of an excluded name goes, letter case ignored.
  EXPECT_EQ(Names(s.O().EffectiveDataFields), (std::vector<std::string>{"id", "Name", "x"}));
  // A user's name folds like an unquoted identifier; trimmed as a whole.
  EXPECT_EQ(Names(s.O().EffectiveKeyFields), std::vector<std::string>{"id"});
  EXPECT_TRUE(s.O().DataFromCatalogue);
  EXPECT_FALSE(s.O().KeysFromCatalogue);
  // The side's own lists win over the comparer's.
  s.O().EffectiveDataFields.Clear();
  s.O().EffectiveKeyFields.Clear();
  s.O().EffectiveExcludeFields.Clear();
  // A quoted name keeps its quotes in the list, and JoinFieldNames does not quote it again.
  s.O().GetDataFields()->SetText("\"Name\"\r\nid");
  s.O().GetKeyFields()->SetText("Id");
  ASSERT_TRUE(s.O().PrepareFields(s.Query.get()));
  EXPECT_EQ(Names(s.O().EffectiveDataFields), (std::vector<std::string>{"\"Name\"", "id"}));
  EXPECT_EQ(s.O().JoinFieldNames(s.O().EffectiveDataFields), "\"Name\", id");
  // For a lookup the outer quotes go and each doubled inner quote becomes one.
  EXPECT_EQ(TCmpTableOptions::FieldLookupName("\"Na\"\"me\""), "Na\"me");
}

TEST(TableOptions, SelectTextsAndLocalSQLNames) {
  Side s(dbParadox, [](const std::string&) -> std::optional<FakeResult> {
    return FakeResult{{{"id", db::ftInteger}, {"memo", db::ftMemo}, {"date", db::ftDate}}, {}};
  });
  s.O().TableName = "parts";
  ASSERT_TRUE(s.O().PrepareFields(s.Query.get()));
  // No catalogue is asked here: the table itself is opened and the columns are read from the
  // fields of the result, so the answer needs no rows.
  EXPECT_EQ(s.Server.Opened[0], "Select * from PARTS");
  EXPECT_EQ(Names(s.O().AllFields), (std::vector<std::string>{"ID", "MEMO", "DATE"}));
  // Keys: every non-BLOB column.
  EXPECT_EQ(Names(s.O().EffectiveKeyFields), (std::vector<std::string>{"ID", "DATE"}));
  // A local-SQL keyword is written with its table.
  EXPECT_EQ(s.O().QuoteFieldName("DATE"), "PARTS.\"DATE\"");
  EXPECT_EQ(s.O().QuoteFieldName("ID"), "ID");
  // Without keys on both sides the rows are ordered by the data columns.
  EXPECT_EQ(s.C.KeyFieldCount(), 0);
  // This side has the effective keys ID and DATE, but nothing was prepared for the target, so
  // KeyFieldCount is 0 and the order falls back to all data columns, the memo included.
  EXPECT_EQ(s.O().BuildSelectSQL(), "select ID, MEMO, PARTS.\"DATE\"\r\nfrom PARTS\r\n Order by ID, MEMO, PARTS.\"DATE\"");
}

}  // namespace
}  // namespace xds
