// The MySQL live reader on the private MariaDB server: a database of every
// column type, key, index, view, routine and trigger is read; the server's
// own dump of it parses without an error into the same objects; names fold
// only in their keys; a failing query ends the extraction.
#include <gtest/gtest.h>

#include "tests/extract_mysql/MariaDB.h"

namespace xds {
namespace {

using test::LiveSide;
using test::OdbcServer;

// Copies one object list into a vector in the list's own order, so a test can compare and print
// the whole list at once. The order counts: the expected vectors below have to name the keys
// exactly as the list holds them.
std::vector<std::string> Keys(const TObjs& O, TKindList Kind) {
  std::vector<std::string> r;
  const rtl::TStringList& l = O.List(Kind);
  for (int i = 0; i < l.Count(); ++i) r.push_back(l[i]);
  return r;
}

// The master database of the catalogue fixture, made under a name of the
// test's own (ctest runs the tests side by side).
std::string CatalogueDatabase(const std::string& Cs, const std::string& Name) {
  // The fixture's target statements are left aside; the database is made from the master ones
  // alone.
  return test::MakeMariaDB(Cs, Name, test::LoadDdlFixture("table/mysql_catalogue.sql").Master);
}

// Reads the catalogue database once and checks the structure against literal values. A changed
// fixture therefore needs its key lists, field count and bodies changed here too.
TEST(MySQLReader, ReadsEveryKindOfTheDatabase) {
  XDS_REQUIRE_ODBC_SERVER(OdbcServer::MySQL, cs);
  LiveSide side(CatalogueDatabase(cs, "xds_my_read"));
  std::vector<int> progress;
  // The maximum has to be 16 at each call and the last value has to reach it, so a reader that
  // gains or loses a progress step shows up here.
  side.Reader.OnProgressUpdate = [&](TObject*, int Value, int Max) {
    EXPECT_EQ(Max, 16);
    progress.push_back(Value);
  };
  // A failed read stops the test at once, because the lookups below follow their pointers without
  // a check of their own.
  ASSERT_TRUE(side.Read()) << test::Joined(side.Errors);
  EXPECT_TRUE(side.Errors.empty()) << test::Joined(side.Errors);
  EXPECT_FALSE(side.Reader.Messages.HasErrors());
  EXPECT_EQ(progress.back(), 16);
  TObjs& o = side.Objs();
  // Views of every algorithm are views; the sequence is no table.
  ASSERT_EQ(Keys(o, klTbl), (std::vector<std::string>{"t_aria", "t_child", "t_myisam", "t_parent", "t_types"}));
  ASSERT_EQ(Keys(o, klViw), (std::vector<std::string>{"v_merge", "v_over", "v_temp"}));
  EXPECT_EQ(o.FindView("v_merge")->Algorithm, "MERGE");
  EXPECT_EQ(o.FindView("v_temp")->Algorithm, "TEMPTABLE");
  EXPECT_EQ(o.FindView("v_temp")->SqlSecurity, "INVOKER");
  // The body is the select as the server rewrites it: names in backquotes, columns qualified by
  // their view and given an alias, and no database name in front.
  EXPECT_EQ(o.FindView("v_over")->Body, "select `v_merge`.`id` AS `id`,`v_merge`.`a` AS `a` from `v_merge`");
  // Functions and procedures share one list; IsFunction, checked further down for f_tag, tells
  // them apart.
  ASSERT_EQ(Keys(o, klPrc), (std::vector<std::string>{"f_tag", "p_count"}));
  ASSERT_EQ(Keys(o, klTrg), (std::vector<std::string>{"tr_types_au", "tr_types_bi"}));
  // An index key is the table name, a dot and the index name, since MySQL index names are unique
  // within a table only. The entry t_child.fk_child is an index with the same name as the foreign
  // key looked up below.
  EXPECT_EQ(Keys(o, klIdx),
            (std::vector<std::string>{"t_aria.ix_aria", "t_child.code", "t_child.fk_child", "t_myisam.ft_body",
                                      "t_types.ft_types", "t_types.ix_desc", "t_types.ix_types", "t_types.sp_types",
                                      "t_types.uq_types"}));

  TTblData* t = o.FindTable("t_types");
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->Fields.Count(), 55);
  EXPECT_EQ(t->Description, "every type");
  EXPECT_EQ(t->MySQLOptions.Engine, "InnoDB");
  EXPECT_EQ(t->MySQLOptions.DefaultCharset, "utf8mb4");
  EXPECT_EQ(o.FindTable("t_myisam")->MySQLOptions.Engine, "MyISAM");
  // Defaults are kept as text, so both ends of the 64-bit range survive: -9223372036854775808 is
  // the lowest signed value, and 18446744073709551615 is the highest unsigned one, which a signed
  // 64-bit integer could not hold.
  EXPECT_EQ(o.FindTableField("t_types", "e")->DefaultValue, "-9223372036854775808");
  EXPECT_EQ(o.FindTableField("t_types", "eu")->DefaultValue, "18446744073709551615");
  EXPECT_EQ(o.FindTableField("t_types", "l")->CharSet, "latin1");
  EXPECT_EQ(o.FindTableField("t_types", "l")->Collation, "latin1_german1_ci");
  // The default stays an SQL literal: the value it's keeps its outer quotes and its doubled inner
  // one.
  EXPECT_EQ(o.FindTableField("t_types", "l")->DefaultValue, "'it''s'");
  EXPECT_EQ(o.FindTableField("t_types", "y")->Description, "long one");
  EXPECT_EQ(o.FindTableField("t_types", "af")->DomainName, "uuid");
  EXPECT_EQ(o.FindTableField("t_types", "ar")->Body, "concat(`l`,'x')");
  EXPECT_TRUE(o.FindTableField("t_types", "ar")->Persisted);
  // One value stands on each line, still quoted, so 'b''c' is a single value. The text ends with a
  // line break after the last value as well.
  EXPECT_EQ(o.FindTableField("t_types", "z")->EnumValues.Text(), "'a'\r\n'b''c'\r\n'd'\r\n");

  TCtrData* fk = o.FindConstraint("fk_child");
  ASSERT_NE(fk, nullptr);
  EXPECT_EQ(fk->RefTableName, "t_parent");
  EXPECT_EQ(fk->OnDelete, 2);
  EXPECT_EQ(fk->OnUpdate, 4);
  // The foreign key above is found by its bare name, the check by table and name: MariaDB lets two
  // tables have checks of the same name.
  ASSERT_NE(o.FindConstraint("t_types.ck_types"), nullptr);
  EXPECT_EQ(o.FindConstraint("t_types.ck_types")->Body, " (`a` < 10)");

  TPrcData* p = o.FindProcedure("p_count");
  EXPECT_EQ(p->Description, "counts");
  EXPECT_EQ(p->InParams.Count(), 3);
  EXPECT_TRUE(p->Characteristics.Contains(mcDeterministic));
  EXPECT_TRUE(p->Characteristics.Contains(mcReadsSQLData));
  EXPECT_TRUE(p->Characteristics.Contains(mcSecurityInvoker));
  // Line breaks arrive as CR LF, and neither the semicolon between the statements nor the one
  // inside 'a;b' cuts the body short.
  EXPECT_EQ(p->Body, "BEGIN\r\n  SELECT COUNT(*) INTO z FROM t_types; SET y = 'a;b';\r\nEND");
  EXPECT_TRUE(o.FindProcedure("f_tag")->IsFunction);
  EXPECT_EQ(o.FindProcedure("f_tag")->Body, "RETURN CONCAT('v', x)");
  // A trigger of a single statement is read.
  TTrgData* tr = o.FindTrigger("tr_types_bi");
  EXPECT_EQ(tr->Body, "SET NEW.a = 1");
  EXPECT_EQ(tr->Timing, 1);
  EXPECT_EQ(tr->Events, teInsert);
  // The trigger has to point to the very table object that the lookup gave, not to an equal one.
  EXPECT_EQ(tr->TableObj, t);
  // The view over a view links to it, so it is created after it.
  EXPECT_GE(o.FindView("v_over")->UseOf.IndexOf("v_merge"), 0);
}

// Reads a script into its structure the way the script extractor does:
// the parser works on the structure's collection and hands its objects to
// this extractor.
class TScriptText : public TCustomExtract {
 public:
  explicit TScriptText(std::string AText) : Text(std::move(AText)) { DatabaseType = dbMySQL; }
  // Public and changeable: the dump test edits the text between two comparisons, and the next
  // extraction parses the edited one.
  std::string Text;
  std::vector<std::string> Errors;
  // Counts the reported statements. Neither this nor Errors is reset by an extraction, so both add
  // up over repeated runs.
  int Reports = 0;
  // Called by the comparer in place of a database read. Returns false when the parser has recorded
  // an error.
  bool ExtractDatabase() override {
    TCustomExtract::ExtractDatabase();
    // The structure is emptied first, so a second extraction does not add its objects to those of
    // the first.
    GetDBStructure()->Clear();
    auto* objs = dynamic_cast<TObjs*>(GetDBStructure()->GetObjs());
    objs->SourceKind = skScript;
    TMySQLParser parser(this);
    parser.OnStatement = [&](TObject*, const std::string&, TStatType, const std::string&, TDbObject, TDbOperation,
                             const std::string&, TStatement*&) { ++Reports; };
    parser.OnErrorMessage = [&](TObject*, const std::string& E) { Errors.push_back(E); };
    rtl::TStringList lines;
    lines.SetText(Text);
    parser.ParseScript(&lines, objs);
    // Runs once the whole script is parsed and before the result is formed, so an error it records
    // would count too.
    parser.AfterParse();
    return !parser.Messages.HasErrors();
  }
};

TEST(MySQLReader, TheServersDumpParsesIntoWhatTheReaderReads) {
  XDS_REQUIRE_ODBC_SERVER(OdbcServer::MySQL, cs);
  const std::string dbcs = CatalogueDatabase(cs, "xds_my_dump");
  TScriptText dump(test::DumpMariaDB("xds_my_dump"));
  // Makes sure that a real dump came back before anything is compared, and shows its first 500
  // characters if not.
  ASSERT_NE(dump.Text.find("CREATE TABLE `t_types`"), std::string::npos) << dump.Text.substr(0, 500);
  TDBStructure dumped;
  dumped.SetDatabaseType(dbMySQL);
  dump.SetDBStructure(&dumped);
  LiveSide live(dbcs);
  TSchemaDiff diff;
  TSQLExec exec;
  std::vector<std::string> errors;
  // The dump is the master and the live database the target, so a statement would change the
  // server towards the dump. The executor here just collects statements; the test never runs them.
  diff.SetDBStructureMaster(&dumped);
  diff.SetDBStructureTarget(&live.Structure);
  diff.SetExtractorMaster(&dump);
  diff.SetExtractorTarget(&live.Reader);
  diff.SetSQLExec(&exec);
  diff.DatabaseType = dbMySQL;
  diff.OnErrorMessage = [&](TObject*, const std::string& Text) { errors.push_back(Text); };
  live.Reader.OnErrorMessage = diff.OnErrorMessage;
  // Clears the executor before comparing, so the result holds the statements of this run alone,
  // and leaves out entries of type dboUnknown, which stand for no object.
  auto compare = [&]() {
    exec.Clear();
    diff.ExtractAndCompareDatabases();
    std::vector<std::string> statements;
    for (int i = 0; i < exec.GetStatementsCount(); ++i)
      if (exec.GetStatements(i)->ObjType != dboUnknown) statements.push_back(exec.GetStatements(i)->Text.Text());
    return statements;
  };
  // The dump parses without an error, every statement reported; compared
  // with what the live reader reads, nothing differs.
  const std::vector<std::string> statements = compare();
  EXPECT_TRUE(dump.Errors.empty()) << test::Joined(dump.Errors);
  EXPECT_GT(dump.Reports, 50);
  EXPECT_TRUE(errors.empty()) << test::Joined(errors);
  EXPECT_TRUE(statements.empty()) << test::Joined(statements);
  EXPECT_EQ(dumped.GetTObjs()->Tbl.Count(), 5);
  // The comparison did compare: a longer column in the dump is altered.
  dump.Text = test::ReplaceAll(dump.Text, "`note` varchar(20)", "`note` varchar(30)");
  const std::vector<std::string> changed = compare();
  // One edited column must give exactly one statement. Its upper-case VARCHAR(30) shows that the
  // type was written by the comparer and not copied from the lower-case dump.
  ASSERT_EQ(changed.size(), 1u) << test::Joined(changed);
  EXPECT_NE(changed[0].find("`note` VARCHAR(30)"), std::string::npos) << changed[0];
}

TEST(MySQLReader, WithoutCaseSensitiveNamesOnlyTheKeysFold) {
  XDS_REQUIRE_ODBC_SERVER(OdbcServer::MySQL, cs);
  // The server keeps the case of table names (lower_case_table_names = 0).
  const std::string dbcs =
      test::MakeMariaDB(cs, "xds_my_case",
                        {"CREATE TABLE items (Id INT PRIMARY KEY, Name VARCHAR(5), KEY ix_Name (Name))",
                         "CREATE TABLE Orders (id INT, item INT, CONSTRAINT fk_Item FOREIGN KEY (item) REFERENCES items (Id))",
                         "CREATE VIEW v_Items AS SELECT Id FROM items",
                         "CREATE PROCEDURE p_Items() SELECT 1",
                         "CREATE TRIGGER tr_Items BEFORE INSERT ON items FOR EACH ROW SET NEW.Name = 'x'"});
  // The second argument turns case-sensitive names off, so lookups below use upper-case keys
  // although the statements use mixed case.
  LiveSide side(dbcs, false);
  ASSERT_TRUE(side.Read()) << test::Joined(side.Errors);
  EXPECT_TRUE(side.Errors.empty()) << test::Joined(side.Errors);
  TObjs& o = side.Objs();
  EXPECT_EQ(Keys(o, klTbl), (std::vector<std::string>{"ITEMS", "ORDERS"}));
  EXPECT_EQ(Keys(o, klViw), (std::vector<std::string>{"V_ITEMS"}));
  EXPECT_EQ(Keys(o, klPrc), (std::vector<std::string>{"P_ITEMS"}));
  EXPECT_EQ(Keys(o, klTrg), (std::vector<std::string>{"TR_ITEMS"}));
  EXPECT_EQ(o.FindTable("ITEMS")->Fields.Count(), 2);
  // The trigger names its table as items; the link has to be found through the folded key.
  EXPECT_EQ(o.FindTrigger("TR_ITEMS")->TableObj, o.FindTable("ITEMS"));
  EXPECT_NE(o.FindConstraint("FK_ITEM"), nullptr);
}

TEST(MySQLReader, AFailingQueryEndsTheExtractionWithItsError) {
  XDS_REQUIRE_ODBC_SERVER(OdbcServer::MySQL, cs);
  const std::string dbcs = test::MakeMariaDB(cs, "xds_my_fail", {"CREATE TABLE a (id INT)", "CREATE TABLE b (id INT)"});
  LiveSide side(dbcs);
  // The table goes between SHOW FULL TABLES and its SHOW CREATE TABLE.
  side.Reader.OnLogNextLine = [&](TObject*, const std::string& Text) {
    if (Text == "Table: b") test::OdbcDatabase(dbMySQL, dbcs).Run("DROP TABLE b");
  };
  EXPECT_FALSE(side.Read());
  // Exactly one error: the extraction stops at the failing query and closes its connection, as
  // checked below.
  ASSERT_EQ(side.Errors.size(), 1u);
  EXPECT_NE(side.Errors[0].find("b"), std::string::npos) << side.Errors[0];
  EXPECT_TRUE(side.Reader.Messages.HasErrors());
  EXPECT_FALSE(side.Connection.GetConnected());
}

// Needs no server. The three calls each fail on the next missing link, in the order connection,
// connection type, structure, and each adds one message to the same list.
TEST(MySQLReader, MissingLinksAreReported) {
  TMySQLDBExtract reader;
  std::vector<std::string> errors;
  reader.OnErrorMessage = [&](TObject*, const std::string& Text) { errors.push_back(Text); };
  EXPECT_FALSE(reader.ExtractDatabase());
  TXDSConnection c;
  reader.SetXDSConnection(&c);
  EXPECT_FALSE(reader.ExtractDatabase());
  // The connection is given a type but no connection string; the missing structure has to be
  // reported before any attempt to connect matters.
  c.SetConnectionType(cnADO);
  EXPECT_FALSE(reader.ExtractDatabase());
  EXPECT_EQ(errors, (std::vector<std::string>{"TMySQLDBExtract.ExtractDatabase(): Connection property not assigned.",
                                              "TMySQLDBExtract.ExtractDatabase(): ConnectionType in Connection not "
                                              "specified.",
                                              "TMySQLDBExtract.ExtractDatabase(): DBStructure not assigned."}));
}

}  // namespace
}  // namespace xds
