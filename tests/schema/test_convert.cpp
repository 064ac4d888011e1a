// Conversion of the master to the target's server kind: column types and
// defaults per master and target kind, names by the target's rules, two
// objects that reach one name, the compare set, and the scripts written
// from a converted master.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "schema/xdsConvert.h"
#include "tests/schema/CompareRig.h"
#include "tests/schema/TableFixture.h"

namespace xds {
namespace {

using test::CompareRig;
using Texts = std::vector<std::string>;

// A comparison of a master of one kind with a target of another, filled by
// the two functions; ExtractDatabases converts the master.
struct Conversion {
  // The rig holds both databases, the compare object and the statement list, so one Conversion
  // serves a single run: construct it, call Extract, look at M, and then Compare if the script
  // matters.
  CompareRig rig;
  // The parameters name the master first, while the rig takes the target first, hence the swapped
  // arguments in its initializer. The lambdas below copy the fill functions, because they are
  // called after the constructor has returned and its parameters are gone.
  Conversion(TDatabaseType Master, TDatabaseType Target, std::function<void(test::Side&)> FillMaster,
             std::function<void(test::Side&)> FillTarget = {}, TIBSQLServerVersionType Version = st_Firebird_30)
      : rig(Target, Master) {
    rig.mx.Fill = [FillMaster](TObjs& O) {
      test::Side s{O};
      FillMaster(s);
    };
    // The version is written into the target's own options as part of filling it, and again into
    // the options of the comparison below, so that both agree. Tests that pass no version run as
    // Firebird 3.
    rig.tx.Fill = [FillTarget, Version](TObjs& O) {
      O.IBServerOptions.SQLServerVersion = Version;
      test::Side s{O};
      // An empty std::function must not be called, it would throw. Without a target fill the
      // target simply has no objects, and every converted table is new to it.
      if (FillTarget) FillTarget(s);
    };
    rig.diff.GetIBServerOptions()->SQLServerVersion = Version;
  }
  // Runs the fills and the conversion. Several tests ignore the result and check the master's
  // contents instead.
  bool Extract() { return rig.diff.ExtractDatabases(); }
  TObjs& M() { return rig.M(); }
  // The cast is unchecked and the index is a position in the master's table list, so a test must
  // be sure that the table exists, as the column cases are with their count check.
  TTblData* Table(int I = 0) { return static_cast<TTblData*>(M().Tbl.Objects(I)); }
  // The object statements of the comparison.
  Texts Compare() {
    // Needs a preceding Extract, since it compares what the extraction left in the two object
    // sets. The statements end up in the rig's list and are read from there in script order.
    rig.diff.CompareDatabases();
    Texts r;
    for (int i = 0; i < rig.exec.GetStatementsCount(); ++i) {
      const TStatement* st = rig.exec.GetStatements(i);
      // Statements that belong to no object are skipped, so an empty result means that no object
      // had to change, even if the script holds other lines.
      if (st->ObjType == dboUnknown) continue;
      // Works on a copy of the text and strips trailing line ends, so that the tests need not care
      // how a statement is terminated.
      std::string t = st->Text.Text();
      while (!t.empty() && (t.back() == '\n' || t.back() == '\r')) t.pop_back();
      r.push_back(t);
    }
    return r;
  }
};

// Puts a line end after each statement. An empty list gives an empty string, which the last test
// relies on to show that nothing was written.
std::string Joined(const Texts& T) {
  std::string r;
  for (const std::string& s : T) r += s + "\n";
  return r;
}

// ---------------------------------------------------------------------------
// Types and defaults

struct ColumnCase {
  // The kinds of the master and of the target; the same type code can give different text for each
  // pair. Code 60 with getdate(), for instance, becomes TIMESTAMP for InterBase and DATETIME for
  // MySQL.
  TDatabaseType From, To;
  std::uint8_t Type;
  // Zero where a row has nothing to say about the value. A Length of -1 marks a MAX column: type
  // 47 with 40 gives VARCHAR(40), with -1 it gives BLOB SUB_TYPE 1.
  std::int32_t Length, Precision, Scale;
  // The default as the master's server spells it, with its own functions and parentheses; an empty
  // string means the column has none.
  const char* Default;
  bool NotNull;
  const char* Expected;  // definition in the target's form, then "|" and the character set
  // Matters where the target is InterBase or Firebird: getdate() on type 60 becomes
  // CURRENT_TIMESTAMP for Firebird 3 but 'NOW' for InterBase 5.x, and the UTF8 character set is
  // expected for Firebird 2.5 where Firebird 3 has UNICODE_FSS.
  TIBSQLServerVersionType Version = st_Firebird_30;
};

TEST(ConvertColumns, TypesAndDefaultsTakeTheTargetsForms) {
  // Each row is one column in a table of its own. The default is translated together with the
  // type: ((0)) loses its parentheses, 1.5 at scale 2 becomes 1.50, and 'x' on type 69 is dropped
  // because it does not fit a SMALLINT. A nextval default turns into an identity column on
  // Firebird 3, but on 2.5 it just disappears and INTEGER NOT NULL remains.
  const ColumnCase cases[] = {
      // MS SQL Server to Firebird 3: national types, MAX lengths, money, identifiers, dates.
      {dbMSSQL, dbInterBase, 47, 40, 0, 0, "", false, "VARCHAR(40)|UNICODE_FSS"},
      {dbMSSQL, dbInterBase, 47, 40, 0, 0, "", false, "VARCHAR(40)|UTF8", st_Firebird_25},
      {dbMSSQL, dbInterBase, 47, -1, 0, 0, "", false, "BLOB SUB_TYPE 1|UNICODE_FSS"},
      {dbMSSQL, dbInterBase, 14, -1, 0, 0, "", false, "BLOB SUB_TYPE 1|"},
      {dbMSSQL, dbInterBase, 46, 3, 0, 0, "", true, "CHAR(3) NOT NULL|UNICODE_FSS"},
      {dbMSSQL, dbInterBase, 69, 0, 0, 0, "1", true, "SMALLINT DEFAULT 1 NOT NULL|"},
      {dbMSSQL, dbInterBase, 69, 0, 0, 0, "'x'", false, "SMALLINT|"},
      {dbMSSQL, dbInterBase, 60, 0, 0, 0, "getdate()", false, "TIMESTAMP DEFAULT CURRENT_TIMESTAMP|"},
      {dbMSSQL, dbInterBase, 18, 0, 0, 0, "getdate()", false, "DATE DEFAULT CURRENT_DATE|"},
      {dbMSSQL, dbInterBase, 60, 0, 0, 0, "getdate()", false, "TIMESTAMP DEFAULT 'NOW'|", st_InterBase_5x},
      {dbMSSQL, dbInterBase, 71, 0, 0, 0, "((0))", false, "NUMERIC(18,4) DEFAULT 0|"},
      {dbMSSQL, dbInterBase, 72, 0, 0, 0, "", false, "NUMERIC(9,4)|"},
      {dbMSSQL, dbInterBase, 77, 0, 0, 0, "newid()", false, "VARCHAR(38)|"},
      {dbMSSQL, dbInterBase, 75, 0, 0, 0, "", false, "BLOB|"},
      {dbMSSQL, dbInterBase, 49, 0, 0, 0, "", false, "BLOB SUB_TYPE 1|UNICODE_FSS"},
      {dbMSSQL, dbInterBase, 10, 0, 0, 0, "", false, "DOUBLE PRECISION|"},
      // MySQL to Firebird: integer widths, text types, CURRENT_TIMESTAMP as MariaDB writes it.
      {dbMySQL, dbInterBase, 8, 0, 1, 0, "0", false, "SMALLINT DEFAULT 0|"},
      {dbMySQL, dbInterBase, 1, 0, 11, 0, "", true, "INTEGER NOT NULL|"},
      {dbMySQL, dbInterBase, 66, 0, 0, 0, "", false, "BLOB SUB_TYPE 1|"},
      {dbMySQL, dbInterBase, 63, 0, 0, 0, "", false, "BLOB|"},
      {dbMySQL, dbInterBase, 20, 0, 0, 0, "current_timestamp()", true, "TIMESTAMP DEFAULT CURRENT_TIMESTAMP NOT NULL|"},
      {dbMySQL, dbInterBase, 44, 0, 10, 2, "1.50", false, "DECIMAL(10,2) DEFAULT 1.50|"},
      // PostgreSQL to Firebird: booleans, text, time zones, sequences.
      {dbPostgreSQL, dbInterBase, 94, 0, 0, 0, "true", false, "SMALLINT DEFAULT 1|"},
      {dbPostgreSQL, dbInterBase, 45, 0, 0, 0, "'x'", false, "BLOB SUB_TYPE 1 DEFAULT 'x'|"},
      {dbPostgreSQL, dbInterBase, 22, 0, 0, 0, "now()", false, "TIMESTAMP DEFAULT CURRENT_TIMESTAMP|"},
      {dbPostgreSQL, dbInterBase, 1, 0, 0, 0, "nextval('t_id_seq'::regclass)", true,
       "INTEGER GENERATED BY DEFAULT AS IDENTITY|"},
      {dbPostgreSQL, dbInterBase, 1, 0, 0, 0, "nextval('t_id_seq'::regclass)", true, "INTEGER NOT NULL|",
       st_Firebird_25},
      // Firebird to MySQL: numbers keep their value, NULL stays NULL, literals and expressions as they are.
      {dbInterBase, dbMySQL, 43, 0, 10, 2, "1.5", false, "DECIMAL(10,2) DEFAULT 1.50|"},
      {dbInterBase, dbMySQL, 4, 0, 0, 0, "10.0", false, "DOUBLE DEFAULT 10|"},
      {dbInterBase, dbMySQL, 14, 10, 0, 0, "NULL", false, "VARCHAR(10)|"},
      {dbInterBase, dbMySQL, 14, 10, 0, 0, "'abc'", false, "VARCHAR(10) DEFAULT 'abc'|"},
      {dbInterBase, dbMySQL, 1, 0, 0, 0, "(1 + 2)", false, "INTEGER(11) DEFAULT (1 + 2)|"},
      {dbInterBase, dbMySQL, 1, 0, 0, 0, "USER", false, "INTEGER(11) DEFAULT USER|"},
      {dbInterBase, dbMySQL, 20, 0, 0, 0, "", false, "DATETIME|"},
      {dbInterBase, dbMySQL, 20, 0, 0, 0, "'NOW'", false, "TIMESTAMP NOT NULL DEFAULT CURRENT_TIMESTAMP|"},
      {dbInterBase, dbMySQL, 18, 0, 0, 0, "CURRENT_DATE", false, "DATE|"},
      {dbInterBase, dbMySQL, 51, 0, 0, 0, "", false, "SMALLINT(6)|"},
      // MS SQL Server and PostgreSQL to MySQL.
      {dbMSSQL, dbMySQL, 60, 0, 0, 0, "getdate()", false, "DATETIME NOT NULL DEFAULT CURRENT_TIMESTAMP|"},
      {dbMSSQL, dbMySQL, 69, 0, 0, 0, "0", false, "TINYINT(1) DEFAULT 0|"},
      {dbMSSQL, dbMySQL, 47, 20, 0, 0, "N'x'", false, "VARCHAR(20) CHARACTER SET UTF8 DEFAULT N'x'|UTF8"},
      {dbMSSQL, dbMySQL, 14, 20, 0, 0, "suser_sname()", false, "VARCHAR(20) DEFAULT suser_sname()|"},
      {dbMSSQL, dbMySQL, 71, 0, 0, 0, "", false, "DOUBLE|"},
      {dbPostgreSQL, dbMySQL, 94, 0, 0, 0, "false", false, "TINYINT(1) DEFAULT 0|"},
      {dbPostgreSQL, dbMySQL, 45, 0, 0, 0, "", false, "TEXT|"},
      // Firebird and MS SQL Server to PostgreSQL.
      {dbInterBase, dbPostgreSQL, 38, 0, 0, 0, "", false, "bytea|"},
      {dbInterBase, dbPostgreSQL, 20, 0, 0, 0, "'NOW'", false, "timestamp default current_timestamp|"},
      {dbInterBase, dbPostgreSQL, 18, 0, 0, 0, "'TODAY'", false, "date default current_date|"},
      {dbInterBase, dbPostgreSQL, 3, 0, 0, 0, "", false, "real|"},
      {dbMSSQL, dbPostgreSQL, 69, 0, 0, 0, "1", false, "boolean default true|"},
      {dbMSSQL, dbPostgreSQL, 60, 0, 0, 0, "getdate()", true, "timestamp not null default current_timestamp|"},
      {dbMSSQL, dbPostgreSQL, 18, 0, 0, 0, "getdate()", false, "date default current_date|"},
      {dbMSSQL, dbPostgreSQL, 47, 10, 0, 0, "", false, "varchar(10)|"},
      {dbMSSQL, dbPostgreSQL, 8, 0, 0, 0, "", false, "smallint|"},
      {dbMSSQL, dbPostgreSQL, 3, 0, 0, 0, "", false, "double precision|"},
      // Firebird to MS SQL Server and SQL Anywhere.
      {dbInterBase, dbMSSQL, 20, 0, 0, 0, "", false, "DATETIME NULL|"},
      {dbInterBase, dbMSSQL, 4, 0, 0, 0, "", false, "FLOAT NULL|"},
      {dbInterBase, dbMSSQL, 14, 10, 0, 0, "", false, "NVARCHAR(10) NULL|"},
      {dbInterBase, dbSybaseASA, 4, 0, 0, 0, "", false, "DOUBLE NULL|"},
      {dbInterBase, dbSybaseASA, 38, 0, 0, 0, "", false, "LONG BINARY NULL|"},
  };
  for (const ColumnCase& c : cases) {
    // The trace names the two kinds by number and the expected text, which is how a failing row is
    // found in the long table.
    SCOPED_TRACE(std::to_string(c.From) + " -> " + std::to_string(c.To) + ": " + c.Expected);
    // The fill captures the row by reference. That holds because the Conversion lives and dies
    // inside one pass of the loop.
    Conversion conv(
        c.From, c.To,
        [&](test::Side& S) {
          // A Firebird master gets a database character set, yet these rows expect nothing after
          // the bar: a column that relies on the database's set must not gain one of its own.
          if (c.From == dbInterBase) S.Objs.IBServerOptions.SetDBCharSet("UTF8");
          TTblData* t = S.Table("T");
          TFldData* f = S.Column(t, "C", c.Type, c.Length);
          f->Precision = c.Precision;
          f->Scale = c.Scale;
          f->DefaultValue = c.Default;
          // The row states NOT NULL and the field states the opposite, so the flag is inverted
          // here.
          f->Nullable = !c.NotNull;
          // Type 38 depends on its subtype. Subtype 0 gives bytea and LONG BINARY in these rows,
          // while the last test of the file sets 1 and pairs the column with a PostgreSQL text
          // column.
          if (c.Type == 38) f->SubType = 0;
        },
        {}, c.Version);
    conv.Extract();
    // Protects the table access below. A failed ASSERT leaves the whole test, so the rows after it
    // are not run.
    ASSERT_EQ(conv.M().Tbl.Count(), 1);
    TFldData* f = conv.Table()->Field(0);
    // Joins definition and character set so that one comparison covers both. A column without a
    // character set ends in a bare bar, as in SMALLINT|.
    EXPECT_EQ(f->ColumnDefinitionText() + "|" + f->CharSet, c.Expected);
  }
}

// An MS SQL Server master keeps column defaults as constraint objects. For the other targets the
// conversion has to move each body into its column, translate it, and remove the constraint;
// otherwise the default would be lost or written in a form the target has no use for.
TEST(ConvertColumns, MSSQLDefaultConstraintsBecomeColumnDefaultsElsewhere) {
  for (TDatabaseType to : {dbInterBase, dbMySQL, dbPostgreSQL}) {
    SCOPED_TRACE(to);
    Conversion conv(dbMSSQL, to, [](test::Side& S) {
      TTblData* t = S.Table("ORDERS", "dbo");
      S.Column(t, "AT", 60);
      S.Column(t, "QTY", 1);
      // One body is a function call and the other a number in double parentheses, so both the
      // translation and the stripping of parentheses are covered: ((-1)) has to arrive as -1.
      for (auto [col, body] : {std::pair{"AT", "(getdate())"}, std::pair{"QTY", "((-1))"}}) {
        TCtrData* d = S.Constraint("", ctDefault, "ORDERS", {col});
        // Set to the schema of the table, since the table ORDERS is created under dbo as well.
        d->SetSchemaName("dbo");
        // The constraint has no name of its own, just a system name built from table, column and a
        // suffix, the way the server generates them.
        d->SysName = std::string("DF__ORDERS__") + col + "__0123ABCD";
        d->Body = body;
      }
    });
    conv.Extract();
    // Both constraints must be gone; one left behind would be compared and scripted next to the
    // column default.
    EXPECT_EQ(conv.M().Ctr.Count(), 0);
    const std::string at = conv.Table()->Field(0)->DefaultValue;
    // Compared in upper case because the PostgreSQL form is written in lower case and the other
    // two are not.
    EXPECT_EQ(rtl::UpperCase(at), "CURRENT_TIMESTAMP");
    EXPECT_EQ(conv.Table()->Field(1)->DefaultValue, "-1");
  }
}

// The opposite direction: an MS SQL Server target wants defaults as constraints, so the conversion
// takes them off the columns and the comparison writes them as ALTER TABLE statements after
// translation.
TEST(ConvertColumns, DefaultsOfAnMSSQLTargetAreConstraintsTheScriptWrites) {
  Conversion conv(dbInterBase, dbMSSQL, [](test::Side& S) {
    TTblData* t = S.Table("ITEMS");
    S.Column(t, "ID", 1)->Nullable = false;
    S.Column(t, "QTY", 1)->DefaultValue = "-1";
    S.Column(t, "AT", 20)->DefaultValue = "CURRENT_TIMESTAMP";
    S.Column(t, "NAME", 14, 10)->DefaultValue = "'n'";
  });
  ASSERT_TRUE(conv.Extract());
  // QTY, AT and NAME each yield one constraint; ID has no default and yields none.
  EXPECT_EQ(conv.M().Ctr.Count(), 3);
  const Texts script = conv.Compare();
  const std::string all = Joined(script);
  // The body gets the parentheses MS SQL Server stores, two pairs around a number and one around a
  // function or string, so that a later comparison with the server's own text finds no difference.
  EXPECT_NE(all.find("ALTER TABLE DBO.ITEMS ADD DEFAULT ((-1)) FOR QTY"), std::string::npos) << all;
  EXPECT_NE(all.find("ALTER TABLE DBO.ITEMS ADD DEFAULT (getdate()) FOR AT"), std::string::npos) << all;
  EXPECT_NE(all.find("ALTER TABLE DBO.ITEMS ADD DEFAULT ('n') FOR NAME"), std::string::npos) << all;
  // The default must not also appear inside CREATE TABLE. The search cannot hit the constraint
  // form, where a parenthesis and not the minus sign follows DEFAULT.
  EXPECT_EQ(all.find("DEFAULT -1"), std::string::npos) << all;
}

// Both columns ask for the current time. The first in field order stays a TIMESTAMP with the
// default; the second falls back to DATETIME and loses its default, so that the table does not
// hold two of them.
TEST(ConvertColumns, MySQLKeepsOneCurrentTimestampPerTable) {
  Conversion conv(dbInterBase, dbMySQL, [](test::Side& S) {
    TTblData* t = S.Table("LOG");
    S.Column(t, "A", 20)->DefaultValue = "CURRENT_TIMESTAMP";
    S.Column(t, "B", 20)->DefaultValue = "CURRENT_TIMESTAMP";
  });
  conv.Extract();
  EXPECT_EQ(conv.Table()->Field(0)->ColumnDefinitionText(), "TIMESTAMP NOT NULL DEFAULT CURRENT_TIMESTAMP");
  EXPECT_EQ(conv.Table()->Field(1)->ColumnDefinitionText(), "DATETIME");
}

TEST(ConvertColumns, IdentityColumnsTakeTheTargetsIdentityForm) {
  // Shared by the MySQL and PostgreSQL conversions below; each builds its own objects from it, so
  // the first cannot influence the second.
  auto master = [](test::Side& S) {
    TTblData* t = S.Table("T");
    TFldData* id = S.Column(t, "ID", 1);
    id->Identity = true;
    // Seed and increment are written out in the PostgreSQL form as start with 1 increment by 1.
    // The MySQL form has no place for them in the column definition.
    id->IdentitySeed = 1;
    id->IdentityIncrement = 1;
    id->Nullable = false;
    TFldData* n = S.Column(t, "N", 1);
    n->Identity = true;  // not the key: MySQL takes no AUTO_INCREMENT here
    // The primary key on ID decides which column may become AUTO_INCREMENT; N is an identity
    // column too, but it ends as a plain INTEGER(11).
    S.Constraint("PK_T", ctPrimaryKey, "T", {"ID"});
  };
  Conversion my(dbMSSQL, dbMySQL, master);
  my.Extract();
  EXPECT_EQ(my.Table()->Field(0)->ColumnDefinitionText(), "INTEGER(11) NOT NULL AUTO_INCREMENT");
  EXPECT_EQ(my.Table()->Field(1)->ColumnDefinitionText(), "INTEGER(11)");
  Conversion pg(dbMSSQL, dbPostgreSQL, master);
  pg.Extract();
  EXPECT_EQ(pg.Table()->Field(0)->ColumnDefinitionText(),
            "integer generated by default as identity (start with 1 increment by 1) not null");
  // A MySQL master marks such a column with AutoIncrement instead of Identity. The Firebird 3 form
  // leaves NOT NULL out although the field is not nullable, because an identity column implies it.
  Conversion fb(dbMySQL, dbInterBase, [](test::Side& S) {
    TFldData* id = S.Column(S.Table("t"), "id", 1);
    id->AutoIncrement = true;
    id->Nullable = false;
  });
  fb.Extract();
  EXPECT_EQ(fb.Table()->Field(0)->ColumnDefinitionText(), "INTEGER GENERATED BY DEFAULT AS IDENTITY");
}

// ---------------------------------------------------------------------------
// Names

TEST(ConvertNames, RulesOfTheTargetKind) {
  // The limit is 31 characters: 40 letters lose nine, and a name of exactly 31 stays as it is.
  EXPECT_EQ(TruncateIBName(std::string(40, 'A')), std::string(31, 'A'));
  EXPECT_EQ(TruncateIBName(std::string(31, 'A')), std::string(31, 'A'));
  // 30 letters and a two-byte character make 31 characters: nothing is cut.
  const std::string wide = std::string(30, 'A') + "\xC3\x84" + "B";
  // The name has 32 characters in 33 bytes, and just the B is cut. Counting bytes would cut
  // through the middle of the two-byte character. The B is a literal of its own because a hex
  // escape would otherwise take it in as another digit.
  EXPECT_EQ(TruncateIBName(wide), std::string(30, 'A') + "\xC3\x84");
  // A reserved word gets an underscore appended and a blank is replaced by one. Such replacements
  // can make two names equal, which the test on colliding names covers.
  EXPECT_EQ(MySQLSafeName("Date"), "Date_");
  EXPECT_EQ(MySQLSafeName("order lines"), "order_lines");
  EXPECT_EQ(MySQLSafeName("orders"), "orders");
  // Names that work without quotes are folded to upper case, as the server stores them. A name
  // that must be quoted keeps its case, because quoting makes the case significant.
  EXPECT_EQ(IBTargetName("customers", st_Firebird_30), "CUSTOMERS");
  EXPECT_EQ(IBTargetName("order", st_Firebird_30), "order");  // ORDER needs quotes anyway
  EXPECT_EQ(IBTargetName("my table", st_Firebird_30), "my table");
  // The result depends on the kind the name comes from. An all upper-case Firebird name is an
  // unquoted one and is folded to lower case, and a mixed-case name from MS SQL Server is folded
  // as well.
  EXPECT_EQ(PGSQLName("CUSTOMERS", dbInterBase), "customers");
  EXPECT_EQ(PGSQLName("Orders", dbMSSQL), "orders");
  EXPECT_EQ(PGSQLName("Orders", dbInterBase), "Orders");  // quoted in dialect 3: its case is its own
  EXPECT_EQ(PGSQLName("my table", dbMSSQL), "my table");
}

// Renaming must reach everything that mentions a name: table, column lists, foreign key,
// referenced table and the table of an index. A reference left in the old spelling would point to
// nothing and give a script that fails.
TEST(ConvertNames, AMySQLMasterPairsWithAFirebirdCatalogueAndItsReferencesFollow) {
  auto master = [](test::Side& S) {
    TTblData* c = S.Table("customers");
    S.Column(c, "id", 1)->Nullable = false;
    S.Column(c, "name", 14, 40);
    TTblData* o = S.Table("orders");
    S.Column(o, "id", 1)->Nullable = false;
    S.Column(o, "customer_id", 1);
    // The primary keys have no names, so there is nothing to convert in them but the table and
    // column names.
    S.Constraint("", ctPrimaryKey, "customers", {"id"});
    S.Constraint("", ctPrimaryKey, "orders", {"id"});
    S.ForeignKey("fk_orders_customer", "orders", {"customer_id"}, "customers", {"id"});
    S.Index("fk_orders_customer", "orders", {"customer_id"});  // the one MySQL made for the key
    S.Index("ix_name", "customers", {"name"});
  };
  // The target holds one of the two tables, in the upper-case spelling of a Firebird catalogue;
  // ORDERS is missing on purpose, so that one table pairs and one is created.
  auto target = [](test::Side& S) {
    TTblData* c = S.Table("CUSTOMERS");
    S.Column(c, "ID", 1)->Nullable = false;
    S.Column(c, "NAME", 14, 40);
    S.Constraint("", ctPrimaryKey, "CUSTOMERS", {"ID"});
  };
  Conversion conv(dbMySQL, dbInterBase, master, target);
  ASSERT_TRUE(conv.Extract());
  TObjs& m = conv.M();
  ASSERT_NE(m.FindTable("CUSTOMERS"), nullptr);
  // A reference object means that the table was paired with the target's CUSTOMERS during
  // extraction; being found under the right name alone would not show that.
  EXPECT_NE(m.FindTable("CUSTOMERS")->GetRefObj(), nullptr);
  EXPECT_EQ(m.FindTable("ORDERS")->Fields.Strings(1), "CUSTOMER_ID");
  TCtrData* fk = m.FindConstraint("FK_ORDERS_CUSTOMER");
  ASSERT_NE(fk, nullptr);
  EXPECT_EQ(fk->GetCreateSQL(),
            "ALTER TABLE ORDERS ADD CONSTRAINT FK_ORDERS_CUSTOMER FOREIGN KEY (CUSTOMER_ID) REFERENCES CUSTOMERS (ID)");
  ASSERT_NE(m.FindIndex("IX_NAME"), nullptr);
  EXPECT_EQ(m.FindIndex("IX_NAME")->TableName, "CUSTOMERS");
  // Firebird creates an index for a foreign key itself, so the index MySQL made for the key would
  // be a duplicate and is left out, while the independent IX_NAME stays.
  EXPECT_EQ(m.FindIndex("FK_ORDERS_CUSTOMER"), nullptr);
  // Had the names not matched, the script would drop the target's table and create it again,
  // losing its rows. Creating ORDERS is the one table creation expected.
  const std::string script = Joined(conv.Compare());
  EXPECT_EQ(script.find("DROP TABLE"), std::string::npos) << script;
  EXPECT_EQ(script.find("CREATE TABLE CUSTOMERS"), std::string::npos) << script;
  EXPECT_NE(script.find("CREATE TABLE ORDERS"), std::string::npos) << script;
}

TEST(ConvertNames, ColumnsTakeTheSpellingOfACaselessTarget) {
  Conversion conv(
      dbInterBase, dbMySQL,
      [](test::Side& S) {
        TTblData* t = S.Table("ITEMS");
        S.Column(t, "ID", 1)->Nullable = false;
        S.Column(t, "QTY", 1);
        S.Constraint("", ctPrimaryKey, "ITEMS", {"ID"});
      },
      [](test::Side& S) {
        TTblData* t = S.Table("items");
        // The mixed spelling is deliberate: a plain change to lower case would give id, so Id in
        // the master can only come from the target's column.
        S.Column(t, "Id", 1)->Nullable = false;
        S.Column(t, "qty", 1);
      });
  conv.Extract();
  TTblData* t = conv.M().FindTable("items");
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->Fields.Strings(0), "Id");
  EXPECT_EQ(t->Fields.Strings(1), "qty");
  // The column list of the primary key has to follow the renamed column as well.
  EXPECT_EQ(static_cast<TCtrData*>(conv.M().Ctr.Objects(0))->Fields.Strings(0), "Id");
}

TEST(ConvertNames, TwoObjectsThatReachOneNameAreReportedAndTheSecondIsLeftOut) {
  struct Case {
    TDatabaseType From, To;
    std::function<void(test::Side&)> Fill;
    // Searched for as a part of the error, so a row may give the text without its beginning.
    const char* Message;  // what the error names
    // What is left in the converted master after the second object has gone; columns are counted
    // in the first table.
    int Tables, Columns, Constraints;
  };
  // The two names differ after the 31st character, so both are cut to the same 31 letters.
  const std::string longA = std::string(31, 'X') + "_FIRST";
  const std::string longB = std::string(31, 'X') + "_SECOND";
  // The first object of a pair keeps the name and the second goes together with what depends on
  // it: the key of SALES.T in the first row, the index on A_B in the third. In the last row Id and
  // ID are two columns to a case-sensitive server, but both fold to id.
  const Case cases[] = {
      {dbMSSQL, dbInterBase,
       [](test::Side& S) {
         for (const char* schema : {"dbo", "sales"}) {
           S.Column(S.Table("T", schema), "ID", 1)->Nullable = false;
           S.Constraint(std::string("PK_") + schema, ctPrimaryKey, "T", {"ID"})->SetSchemaName(schema);
         }
       },
       "DBO.T and SALES.T both become T; SALES.T is left out", 1, 1, 1},
      {dbMySQL, dbInterBase,
       [&](test::Side& S) {
         S.Column(S.Table(longA), "a", 1);
         S.Column(S.Table(longB), "a", 1);
       },
       "both become XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX;", 1, 1, 0},
      {dbInterBase, dbMySQL,
       [](test::Side& S) {
         TTblData* t = S.Table("T");
         S.Column(t, "A B", 1);
         S.Column(t, "A_B", 1);
         S.Index("IX_AB", "T", {"A_B"});
       },
       "T.A B and T.A_B both become t.A_B; T.A_B is left out", 1, 1, 0},
      {dbMSSQL, dbPostgreSQL,
       [](test::Side& S) {
         S.Objs.MSSQLServerOptions.GetMSSQLCompareOptions()->CaseSensitiveIdentifiers = true;
         TTblData* t = S.Table("T", "dbo");
         S.Column(t, "Id", 1);
         S.Column(t, "ID", 1);
       },
       "dbo.T.Id and dbo.T.ID both become t.id; dbo.T.ID is left out", 1, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Message);
    Conversion conv(c.From, c.To, c.Fill);
    // The option is needed in the comparison's settings as well as in the master's, and it has to
    // be set before Extract, which does the pairing of names.
    if (c.From == dbMSSQL && c.To == dbPostgreSQL)
      conv.rig.diff.GetMSSQLServerOptions()->GetMSSQLCompareOptions()->CaseSensitiveIdentifiers = true;
    conv.Extract();
    // Exactly one report per collision. The ASSERT also guards the access to the first error
    // below.
    ASSERT_EQ(conv.rig.errors.size(), 1u) << Joined(conv.rig.errors);
    EXPECT_NE(conv.rig.errors[0].find(c.Message), std::string::npos) << conv.rig.errors[0];
    EXPECT_EQ(conv.M().Tbl.Count(), c.Tables);
    EXPECT_EQ(conv.Table()->Fields.Count(), c.Columns);
    EXPECT_EQ(conv.M().Ctr.Count(), c.Constraints);
    // The third row has the one index of all rows, and it must not survive without its column.
    EXPECT_EQ(conv.M().Idx.Count(), 0);
    // Nothing is written twice.
    const Texts script = conv.Compare();
    int creates = 0;
    // Finding the text at position 0 means that the statement starts with it; the comparison
    // counts as 1 or 0.
    for (const std::string& s : script) creates += s.rfind("CREATE TABLE", 0) == 0;
    EXPECT_EQ(creates, 1) << Joined(script);
  }
}

// ---------------------------------------------------------------------------
// The run

TEST(ConvertRun, LogLineAndCompareSetPerTarget) {
  struct Case {
    TDatabaseType From, To;
    // Null means that this pair is not converted, so no line may be logged and the compare set
    // stays complete.
    const char* Line;
    // The kinds a conversion takes out of the comparison because they do not carry over to the
    // target. The set depends on the target: views stay in for MS SQL Server and drop out for
    // MySQL.
    std::vector<TCmpObjType> Removed;
  };
  const Case cases[] = {
      {dbMySQL, dbInterBase, "Convert master-database to IB/FB-database...",
       {coFunction, coView, coProcedure, coTrigger, coGrant, coDefault, coCtrDefault, coRule}},
      {dbInterBase, dbSybaseASA, "Convert master-database to Sybase-database...",
       {coFunction, coGenerator, coException, coView, coProcedure, coTrigger, coGrant, coRule}},
      {dbInterBase, dbMySQL, "Convert master-database to MySQL-database...",
       {coDomain, coFunction, coGenerator, coException, coView, coProcedure, coTrigger, coRole, coGrant, coRule}},
      {dbInterBase, dbMSSQL, "Convert master-database to MSSQL-database...",
       {coFunction, coGenerator, coException, coProcedure, coTrigger, coGrant, coRoleGrant, coUserGrant, coObjGrant}},
      {dbInterBase, dbPostgreSQL, "Convert master-database to PostgreSQL-database...",
       {coFunction, coGenerator, coException, coView, coProcedure, coTrigger, coRole, coGrant, coRoleGrant,
        coUserGrant, coObjGrant}},
      {dbInterBase, dbOracle, nullptr, {}},
      {dbInterBase, dbInterBase, nullptr, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Line ? c.Line : "no conversion");
    Conversion conv(c.From, c.To, [](test::Side& S) { S.Column(S.Table("T"), "A", 1); });
    std::vector<std::string> log;
    // Collects the lines by reference, and has to be in place before Extract, which writes them.
    conv.rig.diff.OnLogNextLine = [&](TObject*, const std::string& L) { log.push_back(L); };
    conv.Extract();
    EXPECT_EQ(log.size(), c.Line ? 1u : 0u);
    if (c.Line && !log.empty()) {
      EXPECT_EQ(log[0], c.Line);
    }
    // Starts from the full set and removes the row's kinds, so a kind removed without being listed
    // fails just like one that was forgotten.
    TCmpObjSetType expected = AllCmpObjTypes;
    for (TCmpObjType k : c.Removed) expected.Exclude(k);
    EXPECT_EQ(conv.rig.diff.GetCompareObjects().Mask(), expected.Mask());
    // After a conversion the master's objects report the target's kind, from which later statement
    // texts are chosen; without one they keep their own.
    EXPECT_EQ(conv.M().GetDatabaseType(), c.Line ? c.To : c.From);
    EXPECT_EQ(conv.Table()->GetObjName(), c.To == dbMySQL ? "t" : c.To == dbPostgreSQL ? "t" : "T");
  }
}

TEST(ConvertRun, AConvertedMasterComparedWithItsOwnImageWritesNothing) {
  // A Firebird master against a PostgreSQL target that holds what the
  // conversion makes of it: every object pairs, no statement.
  auto master = [](test::Side& S) {
    TTblData* t = S.Table("ORDERS");
    S.Column(t, "ID", 1)->Nullable = false;
    // Type 38 with subtype 1 has to match type 45 on the other side, or the comparison would write
    // a column change.
    S.Column(t, "NOTE", 38)->SubType = 1;
    S.Constraint("PK_ORDERS", ctPrimaryKey, "ORDERS", {"ID"});
    S.Index("IX_NOTE", "ORDERS", {"ID"});
  };
  auto target = [](test::Side& S) {
    // The master's objects have no schema and the target's are in public, so pairing also has to
    // bridge that difference.
    TTblData* t = S.Table("orders", "public");
    S.Column(t, "id", 1)->Nullable = false;
    S.Column(t, "note", 45);
    S.Constraint("pk_orders", ctPrimaryKey, "orders", {"id"})->SetSchemaName("public");
    S.Index("ix_note", "orders", {"id"})->SetSchemaName("public");
  };
  Conversion conv(dbInterBase, dbPostgreSQL, master, target);
  ASSERT_TRUE(conv.Extract());
  EXPECT_EQ(Joined(conv.Compare()), "");
}

}  // namespace
}  // namespace xds
