// The MySQL script parser: the column types and attributes, keys, foreign
// keys, checks and indexes, DELIMITER with routines and their
// characteristics, triggers and views, the statement reports a script
// executor receives, DROP, conditional comments, name folding, ParseObject
// and its error prefixes.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "tests/parsing/MySQLScript.h"

namespace xds {
namespace {

using test::MySQLScript;
using test::Report;

// The fields of a column that differ from a new one, in a fixed order.
std::string Describe(const TFldData& f) {
  // Fields equal to a new column's value print nothing, so an expected string also proves that
  // none of the other fields printed here was set. "dt=1" for INT means no length, sizes, flags,
  // default or comment. The order of the lines below is the order the expected strings must use.
  std::ostringstream o;
  o << "dt=" << int(f.DataType);
  if (f.Length != 0) o << " len=" << f.Length;
  // Precision and scale print as a pair once either is set, so NUMERIC(10) shows as "prec=10,0".
  // Integer display widths and fractional seconds use the same pair: tinyint(4) gives "prec=4,0"
  // and time(2) gives "prec=2,0".
  if (f.Precision != 0 || f.Scale != 0) o << " prec=" << f.Precision << "," << f.Scale;
  if (f.Unsigned) o << " unsigned";
  if (f.ZeroFill) o << " zerofill";
  if (f.BinaryFlag) o << " binary";
  if (!f.CharSet.empty()) o << " cs=" << f.CharSet;
  if (!f.Collation.empty()) o << " coll=" << f.Collation;
  if (!f.DomainName.empty()) o << " type=" << f.DomainName;
  // The first value brings the label and later ones a comma, so SET('x','y') gives "
  // values='x','y'". The quotes come from the stored values themselves, which keep their literal
  // form.
  for (int i = 0; i < f.EnumValues.Count(); ++i) o << (i == 0 ? " values=" : ",") << f.EnumValues[i];
  // An empty text means no default. DEFAULT NULL therefore looks the same as no default, while
  // DEFAULT '' still prints def='' because the quotes are part of the stored text.
  if (!f.DefaultValue.empty()) o << " def=" << f.DefaultValue;
  // The test is inverted because a new column is nullable; only a column that refuses NULL prints
  // something.
  if (!f.Nullable) o << " notnull";
  if (f.AutoIncrement) o << " autoinc";
  if (f.Invisible) o << " invisible";
  // The stored mark hangs on the expression, so Persisted shows only for a generated column. Both
  // STORED and the PERSISTENT spelling are expected to set it.
  if (!f.Body.empty()) o << " as=" << f.Body << (f.Persisted ? " stored" : "");
  // The check text prints raw, including its leading blank, which is why an expected string reads
  // "check= (`c` > 0)" with a space after the equals sign.
  if (!f.CheckText.empty()) o << " check=" << f.CheckText;
  if (!f.Description.empty()) o << " comment=" << f.Description;
  return o.str();
}

// Each row gives a type as written and the Describe text it must produce. Synonyms share a code,
// as INT and INTEGER both give 1, and BOOL becomes a TINYINT of width 1. Character and byte
// lengths go to Length, while numeric and time sizes go to Precision and Scale.
TEST(MySQLColumns, EveryWrittenTypeReadsIntoItsCodeAndSizes) {
  const struct {
    const char* Written;
    const char* Expected;
  } cases[] = {
      {"TINYINT", "dt=8"},
      {"tinyint(4)", "dt=8 prec=4,0"},
      {"BOOL", "dt=8 prec=1,0"},
      {"BOOLEAN", "dt=8 prec=1,0"},
      {"smallint(5) unsigned zerofill", "dt=51 prec=5,0 unsigned zerofill"},
      {"MEDIUMINT(9)", "dt=58 prec=9,0"},
      {"INT", "dt=1"},
      {"INTEGER(11) UNSIGNED", "dt=1 prec=11,0 unsigned"},
      {"bigint(20)", "dt=2 prec=20,0"},
      {"REAL", "dt=9"},
      {"FLOAT(7,3)", "dt=3 prec=7,3"},
      {"DOUBLE", "dt=10"},
      {"DOUBLE PRECISION(10,2)", "dt=10 prec=10,2"},
      {"DEC(5,2) UNSIGNED", "dt=44 prec=5,2 unsigned"},
      {"decimal(18,4)", "dt=44 prec=18,4"},
      {"NUMERIC(10)", "dt=43 prec=10,0"},
      {"CHAR(1)", "dt=15 len=1"},
      // Without a length CHAR and BINARY hold one character or byte.
      {"CHAR", "dt=15 len=1"},
      {"NATIONAL CHAR", "dt=54 len=1"},
      {"BINARY", "dt=41 len=1"},
      {"CHARACTER(10) BINARY", "dt=15 len=10 binary"},
      {"NATIONAL CHAR(5)", "dt=54 len=5"},
      {"varchar(40) CHARACTER SET latin1 COLLATE latin1_german1_ci", "dt=14 len=40 cs=latin1 coll=latin1_german1_ci"},
      {"VARCHAR(20) CHARSET utf8mb4 COLLATE utf8mb4_bin", "dt=14 len=20 cs=utf8mb4 coll=utf8mb4_bin"},
      {"DATE", "dt=18"},
      {"time(2)", "dt=19 prec=2,0"},
      {"datetime(3)", "dt=60 prec=3,0"},
      {"TIMESTAMP", "dt=20"},
      {"year(4)", "dt=59 prec=4,0"},
      {"TINYBLOB", "dt=61"},
      {"BLOB", "dt=38"},
      {"MEDIUMBLOB", "dt=62"},
      {"LONGBLOB", "dt=63"},
      {"TINYTEXT", "dt=64"},
      {"TEXT", "dt=45"},
      {"MEDIUMTEXT", "dt=65"},
      {"longtext CHARACTER SET utf8mb4 COLLATE utf8mb4_bin", "dt=66 cs=utf8mb4 coll=utf8mb4_bin"},
      {"BINARY(16)", "dt=41 len=16"},
      {"VARBINARY(20)", "dt=74 len=20"},
      {"enum('a','b''c','d\\\\e')", "dt=67 values='a','b''c','d\\\\e'"},
      {"SET('x','y')", "dt=68 values='x','y'"},
      {"bit(5)", "dt=69 prec=5,0"},
      {"GEOMETRY", "dt=26"},
      {"point", "dt=27"},
      {"CURVE", "dt=28"},
      {"LINESTRING", "dt=29"},
      {"SURFACE", "dt=30"},
      {"POLYGON", "dt=31"},
      {"GEOMETRYCOLLECTION", "dt=32"},
      {"MULTIPOINT", "dt=33"},
      {"MULTICURVE", "dt=34"},
      {"MULTILINESTRING", "dt=35"},
      {"MULTISURFACE", "dt=36"},
      {"MULTIPOLYGON", "dt=37"},
      {"uuid", "dt=95 type=uuid"},
      {"INET4", "dt=95 type=inet4"},
      {"inet6", "dt=95 type=inet6"},
  };
  for (const auto& c : cases) {
    // A new script for each row keeps the table t and the errors of one type from reaching the
    // next.
    MySQLScript s;
    s.Parse(std::string("CREATE TABLE t (c ") + c.Written + ");");
    // EXPECT lets the remaining rows run after a failure, and the written type in the message
    // tells which row failed.
    EXPECT_TRUE(s.Errors().empty()) << c.Written << ": " << testing::PrintToString(s.Errors());
    TFldData* f = s.Column("t", "c");
    // The column is dereferenced next, so a missing one has to end the test here, even though
    // later rows are then not run.
    ASSERT_NE(f, nullptr) << c.Written;
    EXPECT_EQ(Describe(*f), c.Expected) << c.Written;
  }
}

// Defaults are expected as SQL text rather than as values: quotes, b'101' and 0x1F stay as
// written, but a double-quoted string is rewritten with single quotes. ON UPDATE belongs to the
// default's text. A generated column loses its outer parentheses, so (`id` * 2) becomes `id` * 2,
// whereas DEFAULT (1 + 1) and CHECK keep theirs.
TEST(MySQLColumns, AttributesDefaultsAndGeneratedColumns) {
  const struct {
    const char* Written;
    const char* Expected;
  } cases[] = {
      {"INT NOT NULL DEFAULT '0'", "dt=1 def='0' notnull"},
      {"INT DEFAULT NULL", "dt=1"},
      {"INT(11) NOT NULL AUTO_INCREMENT", "dt=1 prec=11,0 notnull autoinc"},
      // Integers keep every digit, past 32 and 64 bits and signed.
      {"BIGINT DEFAULT -9223372036854775808", "dt=2 def=-9223372036854775808"},
      {"BIGINT UNSIGNED DEFAULT 18446744073709551615", "dt=2 unsigned def=18446744073709551615"},
      {"BIGINT DEFAULT 5000000000", "dt=2 def=5000000000"},
      {"DECIMAL(18,4) DEFAULT 1.5000", "dt=44 prec=18,4 def=1.5000"},
      {"DOUBLE DEFAULT -2.5", "dt=10 def=-2.5"},
      {"VARCHAR(10) DEFAULT 'it''s'", "dt=14 len=10 def='it''s'"},
      {"VARCHAR(10) DEFAULT \"say \\\"hi\\\"\"", "dt=14 len=10 def='say \"hi\"'"},
      {"VARCHAR(5) DEFAULT ''", "dt=14 len=5 def=''"},
      {"bit(5) DEFAULT b'101'", "dt=69 prec=5,0 def=b'101'"},
      {"INT DEFAULT 0x1F", "dt=1 def=0x1F"},
      {"INT DEFAULT (1 + 1)", "dt=1 def=(1 + 1)"},
      {"timestamp NULL DEFAULT current_timestamp()", "dt=20 def=current_timestamp()"},
      {"datetime(3) DEFAULT current_timestamp(3) ON UPDATE current_timestamp(3)",
       "dt=60 prec=3,0 def=current_timestamp(3) ON UPDATE current_timestamp(3)"},
      {"VARCHAR(3) DEFAULT _utf8mb4'abc'", "dt=14 len=3 def=_utf8mb4'abc'"},
      {"tinyint(1) DEFAULT 1", "dt=8 prec=1,0 def=1"},
      {"longtext DEFAULT NULL COMMENT 'long one'", "dt=66 comment=long one"},
      {"int(11) GENERATED ALWAYS AS (`id` * 2) VIRTUAL", "dt=1 prec=11,0 as=`id` * 2"},
      {"varchar(10) GENERATED ALWAYS AS (concat(`l`,'x')) STORED", "dt=14 len=10 as=concat(`l`,'x') stored"},
      {"INT AS (a + 1) PERSISTENT", "dt=1 as=a + 1 stored"},
      {"int(11) DEFAULT NULL CHECK (`c` > 0)", "dt=1 prec=11,0 check= (`c` > 0)"},
      {"INT INVISIBLE COMMENT 'x'", "dt=1 invisible comment=x"},
  };
  for (const auto& c : cases) {
    MySQLScript s;
    // The second column stands behind the tested attributes to show where they end: a default or
    // expression read too far would swallow it. Some expressions name columns such as `l` and a
    // that this table lacks, and that must not raise an error.
    s.Parse(std::string("CREATE TABLE t (c ") + c.Written + ", id INT);");
    EXPECT_TRUE(s.Errors().empty()) << c.Written << ": " << testing::PrintToString(s.Errors());
    TFldData* f = s.Column("t", "c");
    ASSERT_NE(f, nullptr) << c.Written;
    EXPECT_EQ(Describe(*f), c.Expected) << c.Written;
    // Finding id proves that reading stopped at the comma after the attributes of c.
    ASSERT_NE(s.Column("t", "id"), nullptr) << c.Written;
  }
}

TEST(MySQLColumns, AnUnknownTypeIsAnErrorThatNamesIt) {
  MySQLScript s;
  s.Parse("CREATE TABLE t (c JSON);");
  // The next line indexes the first error, so an empty list has to stop the test.
  ASSERT_FALSE(s.Errors().empty());
  EXPECT_EQ(s.Errors()[0], "Invalid field-type: <Ident> JSON");
  ASSERT_EQ(s.Shown.size(), 1u);
  // rfind with position 0 compares only at the start, which makes it a starts-with test. The
  // message shown to the user adds the script text after the error, and that tail is left open.
  EXPECT_EQ(s.Shown[0].rfind("Invalid field-type: <Ident> JSON\r\nScript: ", 0), 0u) << s.Shown[0];
}

TEST(MySQLTables, OptionsAndNamesThatAreKeywords) {
  MySQLScript s;
  s.Parse("CREATE TEMPORARY TABLE IF NOT EXISTS db.`T 1` (date DATE, `key` INT, text TEXT)\n"
          "  ENGINE=HEAP DEFAULT CHARSET=latin1 COLLATE=latin1_swedish_ci ROW_FORMAT=dynamic\n"
          "  PACK_KEYS=1 AUTO_INCREMENT=5 COMMENT='the ''T'' table' PAGE_CHECKSUM=1\n"
          "  /*!50100 PARTITION BY HASH (`key`) PARTITIONS 2 */;");
  // No error also means that the PARTITION clause inside the conditional comment and options
  // without a check below, such as PAGE_CHECKSUM, are accepted.
  EXPECT_TRUE(s.Errors().empty()) << testing::PrintToString(s.Errors());
  // The table is found by its own name, without the db. qualifier and without the backticks around
  // a name that contains a blank.
  TTblData* t = s.Table("T 1");
  ASSERT_NE(t, nullptr);
  EXPECT_TRUE(t->Temporary);
  // HEAP is an older synonym of the MEMORY engine and is stored under the newer name, so both
  // spellings compare equal.
  EXPECT_EQ(t->MySQLOptions.Engine, "MEMORY");
  EXPECT_EQ(t->MySQLOptions.DefaultCharset, "latin1");
  EXPECT_EQ(t->MySQLOptions.DefaultCollate, "latin1_swedish_ci");
  // The row format is stored in upper case though the script has it in lower case; the character
  // set and collation above keep their lower case.
  EXPECT_EQ(t->MySQLOptions.RowFormat, "DYNAMIC");
  EXPECT_EQ(t->MySQLOptions.PackKeys, "1");
  // A table comment is stored as its value: the outer quotes are gone and each doubled quote is a
  // single one. Column defaults, in contrast, stay quoted literals.
  EXPECT_EQ(t->Description, "the 'T' table");
  ASSERT_EQ(t->Fields.Count(), 3);
  // The first column is named date and has the type DATE, so the parser has to tell name from type
  // by position. The third, text TEXT, checks the same through its type code 45.
  EXPECT_EQ(t->Fields[0], "date");
  EXPECT_EQ(t->Fields[1], "key");
  EXPECT_EQ(t->Field(2)->DataType, 45);
}

// Every object of a kind list as "key" or "key: text".
std::vector<std::string> Keys(const TObjs& O, TKindList Kind) {
  // The copy into a vector lets a test compare a whole list at once and lets the framework print
  // it. The comparison depends on order, so expected lists follow the order in which the
  // collection returns its keys.
  std::vector<std::string> r;
  const rtl::TStringList& l = O.List(Kind);
  for (int i = 0; i < l.Count(); ++i) r.push_back(l[i]);
  return r;
}

TEST(MySQLTables, KeysForeignKeysChecksAndIndexes) {
  MySQLScript s;
  s.Parse(
      "CREATE TABLE p (a INT NOT NULL, b INT NOT NULL, PRIMARY KEY (a, b)) ENGINE=InnoDB;\n"
      "CREATE TABLE c (\n"
      "  id INT PRIMARY KEY,\n"
      "  pa INT, pb INT, name VARCHAR(40), body TEXT, g POINT NOT NULL, code INT UNIQUE,\n"
      "  UNIQUE KEY uq_name (name(10), pa),\n"
      "  KEY k (name(10)) USING BTREE COMMENT 'prefix',\n"
      "  INDEX ix_desc (pa DESC, pb),\n"
      "  FULLTEXT KEY ft (body),\n"
      "  SPATIAL INDEX sp (g),\n"
      "  CONSTRAINT fk_p FOREIGN KEY (pa, pb) REFERENCES p (a, b) ON DELETE CASCADE ON UPDATE SET NULL,\n"
      "  CONSTRAINT fk_p2 FOREIGN KEY (pa, pb) REFERENCES p ON DELETE NO ACTION ON UPDATE RESTRICT,\n"
      "  CONSTRAINT ck_id CHECK (id > 0),\n"
      "  UNIQUE (pb)\n"
      ");\n"
      "CREATE UNIQUE INDEX ix_late USING HASH ON c (pb);\n");
  // The script mixes keys written at a column, inside the table and as a separate CREATE INDEX.
  // All of it must be read without errors before the places where they end up are checked.
  EXPECT_TRUE(s.Errors().empty()) << testing::PrintToString(s.Errors());
  // Indexes are keyed by table and name.
  EXPECT_EQ(Keys(s.Objs, klIdx), (std::vector<std::string>{"c.code", "c.ft", "c.ix_desc", "c.ix_late", "c.k",
                                                             "c.sp", "c.uq_name"}));
  // Index keys have the form table.name, so the same index name can occur in several tables.
  auto index = [&](const char* Key) { return s.Objs.FindIndex(Key); };
  ASSERT_NE(index("c.uq_name"), nullptr);
  EXPECT_TRUE(index("c.uq_name")->Unique);
  // The prefix length stays with its column: name(10) becomes `name`(10), while pa without a
  // length is only quoted.
  EXPECT_EQ(index("c.uq_name")->ColumnListText(), "`name`(10), `pa`");
  EXPECT_EQ(index("c.k")->IndexOptions.UsingText, "BTREE");
  EXPECT_EQ(index("c.k")->ColumnListText(), "`name`(10)");
  // DESC is kept in the text; a column without a direction gets none added.
  EXPECT_EQ(index("c.ix_desc")->ColumnListText(), "`pa` DESC, `pb`");
  EXPECT_TRUE(index("c.ft")->FullText);
  EXPECT_TRUE(index("c.sp")->Spatial);
  EXPECT_TRUE(index("c.ix_late")->Unique);
  EXPECT_EQ(index("c.ix_late")->IndexOptions.UsingText, "HASH");
  // UNIQUE written at the column code becomes a unique index named after the column, not a
  // constraint. The unnamed UNIQUE (pb) at table level takes the other way and is counted among
  // the constraints below.
  EXPECT_TRUE(index("c.code")->Unique);

  // A foreign key is found by its bare name, whereas the check further down needs the table in
  // front, as "c.ck_id".
  TCtrData* fk = s.Objs.FindConstraint("fk_p");
  ASSERT_NE(fk, nullptr);
  EXPECT_EQ(fk->ConstraintType, ctForeignKey);
  EXPECT_EQ(fk->TableName, "c");
  EXPECT_EQ(fk->RefTableName, "p");
  EXPECT_EQ(fk->FieldListText(), "`pa`, `pb`");
  EXPECT_EQ(fk->RefFieldListText(), "`a`, `b`");
  // The two foreign keys together cover four action codes: here CASCADE is 2 and SET NULL is 4,
  // and in fk_p2 NO ACTION is 0 and RESTRICT is 1.
  EXPECT_EQ(fk->OnDelete, 2);
  EXPECT_EQ(fk->OnUpdate, 4);
  // Without referenced columns: the primary key of the referenced table.
  TCtrData* fk2 = s.Objs.FindConstraint("fk_p2");
  ASSERT_NE(fk2, nullptr);
  EXPECT_EQ(fk2->RefFieldListText(), "`a`, `b`");
  EXPECT_EQ(fk2->OnDelete, 0);
  EXPECT_EQ(fk2->OnUpdate, 1);
  TCtrData* ck = s.Objs.FindConstraint("c.ck_id");
  ASSERT_NE(ck, nullptr);
  EXPECT_EQ(ck->ConstraintType, ctCheck);
  // The body keeps the parentheses and the blank between CHECK and the condition, as the check of
  // a column does.
  EXPECT_EQ(ck->Body, " (id > 0)");
  // The primary keys (column and table level) and the unnamed unique key.
  int primary = 0, unique = 0;
  // The primary keys and the UNIQUE key have no name to search for, so the loop goes through the
  // whole constraint list and sorts them out by type.
  for (int i = 0; i < s.Objs.Ctr.Count(); ++i) {
    auto* c = static_cast<TCtrData*>(s.Objs.Ctr.Objects(i));
    if (c->ConstraintType == ctPrimaryKey) {
      ++primary;
      // A key written at the column must give the same kind of constraint as one at table level:
      // `id` for c, and `a`, `b` in the written order for p.
      EXPECT_EQ(c->FieldListText(), c->TableName == "p" ? "`a`, `b`" : "`id`");
    }
    if (c->ConstraintType == ctUnique) {
      ++unique;
      EXPECT_EQ(c->FieldListText(), "`pb`");
    }
  }
  EXPECT_EQ(primary, 2);
  // Only UNIQUE (pb) counts here. uq_name, the column key of code and ix_late are indexes and were
  // checked above.
  EXPECT_EQ(unique, 1);
  // The linking after the script: the foreign key uses both tables and the key it refers to.
  std::vector<std::string> used;
  for (int i = 0; i < fk->UseOf.Count(); ++i) used.push_back(fk->UseOf[i]);
  // Searching instead of indexing leaves the order of UseOf open, as well as further entries such
  // as the key referred to.
  EXPECT_NE(std::find(used.begin(), used.end(), "p"), used.end()) << testing::PrintToString(used);
  EXPECT_NE(std::find(used.begin(), used.end(), "c"), used.end()) << testing::PrintToString(used);
}

// Checks are named per table; unnamed checks and foreign keys carry the
// name the server gives them (numbered on in ALTER TABLE) without being
// named; FOREIGN KEY ix (...) is named ix.
TEST(MySQLTables, UnnamedChecksAndForeignKeysCarryTheServersNames) {
  // Expected numbering for table a: the unnamed checks become CONSTRAINT_1 and CONSTRAINT_2, with
  // the named one between them taking no number, and ALTER TABLE goes on with CONSTRAINT_3. The
  // first foreign key is a_ibfk_1, and the one added later is a_ibfk_4, clear of the written
  // a_ibfk_3. Table b starts again at 1.
  MySQLScript s;
  s.Parse(
      "CREATE TABLE p (id INT PRIMARY KEY);\n"
      "CREATE TABLE a (x INT, y INT, CHECK (x > 0), CONSTRAINT named CHECK (y > 0), CHECK (x < y),\n"
      "  FOREIGN KEY (x) REFERENCES p (id), CONSTRAINT a_ibfk_3 FOREIGN KEY (y) REFERENCES p (id),\n"
      "  FOREIGN KEY ix_y (y) REFERENCES p (id));\n"
      "CREATE TABLE b (x INT, CHECK (x > 0));\n"
      "ALTER TABLE a ADD CHECK (y < 9), ADD FOREIGN KEY (y) REFERENCES p (id);\n");
  EXPECT_TRUE(s.Errors().empty()) << testing::PrintToString(s.Errors());
  ASSERT_NE(s.Objs.FindConstraint("a.named"), nullptr);
  EXPECT_NE(s.Objs.FindConstraint("ix_y"), nullptr);
  std::vector<std::string> given;
  for (int i = 0; i < s.Objs.Ctr.Count(); ++i) {
    auto* c = static_cast<TCtrData*>(s.Objs.Ctr.Objects(i));
    // An empty object name marks a constraint the script left unnamed, while SysName holds the
    // name the server would give. The primary key of p has no name either and is left out because
    // this test is about checks and foreign keys.
    if (c->GetObjName().empty() && c->ConstraintType != ctPrimaryKey) given.push_back(c->TableName + ":" + c->SysName);
  }
  // Sorting makes the result independent of the order in which the constraints were added; only
  // the set of names matters.
  std::sort(given.begin(), given.end());
  EXPECT_EQ(given, (std::vector<std::string>{"a:CONSTRAINT_1", "a:CONSTRAINT_2", "a:CONSTRAINT_3", "a:a_ibfk_1",
                                             "a:a_ibfk_4", "b:CONSTRAINT_1"}));
}

TEST(MySQLTables, DropTableTakesItsKeysIndexesAndTriggersWithIt) {
  MySQLScript s;
  s.Parse(
      "CREATE TABLE p (a INT PRIMARY KEY);\n"
      "CREATE TABLE c (id INT PRIMARY KEY, pa INT, KEY k (pa), CONSTRAINT fk FOREIGN KEY (pa) REFERENCES p (a));\n"
      "CREATE TRIGGER tr BEFORE INSERT ON c FOR EACH ROW SET NEW.pa = 1;\n"
      "CREATE VIEW v AS SELECT id FROM c;\n"
      "DROP TABLE IF EXISTS `c`, missing;\n"
      "DROP VIEW v;\n");
  // The table called missing does not exist, and IF EXISTS makes dropping it no error. The list
  // also shows that DROP TABLE handles several names, quoted or not.
  EXPECT_TRUE(s.Errors().empty()) << testing::PrintToString(s.Errors());
  EXPECT_EQ(Keys(s.Objs, klTbl), (std::vector<std::string>{"p"}));
  EXPECT_TRUE(Keys(s.Objs, klIdx).empty());
  EXPECT_TRUE(Keys(s.Objs, klTrg).empty());
  // The script makes three constraints: two primary keys and fk. Dropping c removes its primary
  // key and its foreign key, so only the primary key of p remains.
  ASSERT_EQ(s.Objs.Ctr.Count(), 1);
  EXPECT_EQ(static_cast<TCtrData*>(s.Objs.Ctr.Objects(0))->TableName, "p");
  // DROP VIEW leaves the view: only tables leave the collection.
  EXPECT_EQ(Keys(s.Objs, klViw), (std::vector<std::string>{"v"}));
}

TEST(MySQLScripts, DelimiterWithRoutinesAndTheirCharacteristics) {
  // With false, identifiers are not case sensitive and are folded to upper case. That is why p, q
  // and f are looked up as P, Q and F, and parameter b as B.
  MySQLScript s(false);
  s.Parse(
      "DELIMITER $$\n"
      "CREATE DEFINER=`root`@`localhost` PROCEDURE p()\n"
      "BEGIN SELECT 1; END$$\n"
      "CREATE DEFINER = 'u'@'%' PROCEDURE `q`(IN a INT, OUT b VARCHAR(20) CHARSET utf8mb4, INOUT c DECIMAL(10,2), d "
      "BIGINT)\n"
      "    READS SQL DATA\n"
      "    NOT DETERMINISTIC\n"
      "    SQL SECURITY INVOKER\n"
      "    COMMENT 'the q'\n"
      "begin\n  set b = 'a;b';\nend $$\n"
      "DELIMITER ;\n"
      "CREATE FUNCTION f(x INT) RETURNS varchar(20) CHARSET utf8mb4 COLLATE utf8mb4_general_ci\n"
      "  DETERMINISTIC CONTAINS SQL LANGUAGE SQL SQL SECURITY DEFINER NO SQL MODIFIES SQL DATA\n"
      "RETURN concat('v', x);\n");
  EXPECT_TRUE(s.Errors().empty()) << testing::PrintToString(s.Errors());
  TPrcData* p = s.Objs.FindProcedure("P");
  ASSERT_NE(p, nullptr);
  // While $$ is the delimiter, the semicolons inside the block do not end the statement, and the
  // body stops before the $$.
  EXPECT_EQ(p->Body, "BEGIN SELECT 1; END");
  EXPECT_FALSE(p->IsFunction);
  TPrcData* q = s.Objs.FindProcedure("Q");
  ASSERT_NE(q, nullptr);
  // Line breaks are stored as CR LF although the script has only LF, and the blank before $$ is
  // cut off. The semicolon inside 'a;b' is plain text.
  EXPECT_EQ(q->Body, "begin\r\n  set b = 'a;b';\r\nend");
  EXPECT_EQ(q->Description, "the q");
  // The characteristics are expected just as the script writes them. COMMENT is not among them,
  // since its text goes to Description.
  EXPECT_EQ(q->Characteristics, (TMySQLCharacteristics{mcReadsSQLData, mcNotDeterministic, mcSecurityInvoker}));
  ASSERT_EQ(q->InParams.Count(), 4);
  // The directions in the order of q's parameters: IN is 1, OUT is 2, INOUT is 3, and 0 stands for
  // a parameter written without a direction. InParams holds all four, including the OUT one.
  const std::uint8_t directions[] = {1, 2, 3, 0};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(q->InParam(i)->ParamDirection, directions[i]) << i;
  EXPECT_EQ(q->InParams[1], "B");
  EXPECT_EQ(Describe(*q->InParam(1)), "dt=14 len=20 cs=utf8mb4");
  EXPECT_EQ(Describe(*q->InParam(2)), "dt=44 prec=10,2");
  TPrcData* f = s.Objs.FindProcedure("F");
  ASSERT_NE(f, nullptr);
  EXPECT_TRUE(f->IsFunction);
  EXPECT_EQ(f->Body, "RETURN concat('v', x)");
  // A function keeps its return type as its single output parameter, so Describe can check it like
  // a column, with character set and collation.
  ASSERT_EQ(f->OutParams.Count(), 1);
  EXPECT_EQ(Describe(*f->OutParam(0)), "dt=14 len=20 cs=utf8mb4 coll=utf8mb4_general_ci");
  // Clauses that exclude each other on a real server, such as CONTAINS SQL and NO SQL, are all
  // recorded. The parser is expected to collect what is written, without judging it.
  EXPECT_EQ(f->Characteristics, (TMySQLCharacteristics{mcDeterministic, mcContainsSQL, mcLanguageSQL,
                                                       mcSecurityDefiner, mcNoSQL, mcModifiesSQLData}));
  // Each CREATE is reported with the text the server runs; DELIMITER lines are not.
  ASSERT_EQ(s.Reports.size(), 3u);
  EXPECT_EQ(s.Reports[0], (Report{stStatement, "P", dboProcedure, odbCreate, "",
                                  "CREATE DEFINER=`root`@`localhost` PROCEDURE p()\r\nBEGIN SELECT 1; END"}));
  EXPECT_EQ(s.Reports[1].Name, "Q");
  EXPECT_EQ(s.Reports[2].Text.substr(0, 17), "CREATE FUNCTION f");
}

TEST(MySQLScripts, TriggersWithAndWithoutBlocks) {
  MySQLScript s;
  s.Parse(
      "CREATE TABLE t (a INT, b INT);\n"
      "CREATE TRIGGER t_bi BEFORE INSERT ON t FOR EACH ROW SET NEW.a = 1;\n"
      "DELIMITER //\n"
      "CREATE TRIGGER t_au AFTER UPDATE ON t FOR EACH ROW FOLLOWS t_x BEGIN\n  INSERT INTO t VALUES (1, 2);\nEND//\n"
      "CREATE TRIGGER t_bd BEFORE DELETE ON `t` FOR EACH ROW\nBEGIN END//\n");
  // FOLLOWS names a trigger t_x that this script does not create, and this must not be an error.
  EXPECT_TRUE(s.Errors().empty()) << testing::PrintToString(s.Errors());
  const struct {
    const char* Name;
    std::uint8_t Timing, Events;
    std::int32_t TypeCode;
    const char* Body;
  } cases[] = {
      {"t_bi", 1, teInsert, 1, "SET NEW.a = 1"},
      {"t_au", 2, teUpdate, 4, "BEGIN\r\n  INSERT INTO t VALUES (1, 2);\r\nEND"},
      {"t_bd", 1, teDelete, 5, "BEGIN END"},
  };
  for (const auto& c : cases) {
    TTrgData* t = s.Objs.FindTrigger(c.Name);
    ASSERT_NE(t, nullptr) << c.Name;
    // Timing is 1 for BEFORE and 2 for AFTER. TypeCode joins timing and event in one number: 1 for
    // BEFORE INSERT, 4 for AFTER UPDATE and 5 for BEFORE DELETE.
    EXPECT_EQ(t->Timing, c.Timing) << c.Name;
    EXPECT_EQ(t->Events, c.Events) << c.Name;
    EXPECT_EQ(t->TypeCode, c.TypeCode) << c.Name;
    // The body starts after FOR EACH ROW and after a FOLLOWS clause, so neither shows up in it. It
    // ends before the delimiter, whether that is ; or //.
    EXPECT_EQ(t->Body, c.Body) << c.Name;
    EXPECT_EQ(t->TableName, "t") << c.Name;
    // Comparing pointers shows that the trigger is linked to the very table object in the
    // collection, also when the script writes the name in backticks.
    EXPECT_EQ(t->TableObj, s.Table("t")) << c.Name;
  }
}

TEST(MySQLScripts, ConditionalCommentsReadAsSqlAndKeepTheirText) {
  MySQLScript s;
  s.Parse(
      "/*M!999999\\- enable the sandbox mode */ \n"
      "/*!40101 SET NAMES utf8mb4 */;\n"
      "/*!40014 SET @OLD_FOREIGN_KEY_CHECKS=@@FOREIGN_KEY_CHECKS, FOREIGN_KEY_CHECKS=0 */;\n"
      "CREATE TABLE t (a INT);\n"
      "DELIMITER ;;\n"
      "/*!50003 CREATE*/ /*!50017 DEFINER=`xds`@`localhost`*/ /*!50003 trigger tr1 before insert on t for each row "
      "set new.a = 1 \n*/;;\n"
      "DELIMITER ;\n"
      "/*!50001 CREATE VIEW `v` AS SELECT\n 1 AS `a` */;\n"
      "/*!50001 DROP VIEW IF EXISTS `v`*/;\n"
      "/*!50001 CREATE ALGORITHM=MERGE */\n"
      "/*!50013 DEFINER=`xds`@`localhost` SQL SECURITY INVOKER */\n"
      "/*!50001 VIEW `v` AS select `t`.`a` AS `a` from `t` */;\n");
  EXPECT_TRUE(s.Errors().empty()) << testing::PrintToString(s.Errors());
  TTrgData* tr = s.Objs.FindTrigger("tr1");
  ASSERT_NE(tr, nullptr);
  // The statement ends inside a conditional comment, so the blank, the line break and the closing
  // comment mark must not become part of the body.
  EXPECT_EQ(tr->Body, "set new.a = 1");
  // The final view replaces the dump's stand-in.
  TViwData* v = s.Objs.FindView("v");
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->Body, "select `t`.`a` AS `a` from `t`");
  EXPECT_EQ(v->Algorithm, "MERGE");
  EXPECT_EQ(v->SqlSecurity, "INVOKER");
  // The definer keeps its backticks, unlike the view and trigger names, which are stored without
  // them.
  EXPECT_EQ(v->Definer, "`xds`@`localhost`");
  // The view links to the table and its column.
  std::vector<std::string> used;
  for (int i = 0; i < v->UseOf.Count(); ++i) used.push_back(v->UseOf[i]);
  EXPECT_FALSE(used.empty());
  // Seven statements are reported: the two SETs, the table, the trigger, the first view, its DROP
  // and the final view. The sandbox line at the top is not among them.
  ASSERT_EQ(s.Reports.size(), 7u);
  EXPECT_EQ(s.Reports[0], (Report{stSetNames, "utf8mb4", dboUnknown, odbUnknown, "", "/*!40101 SET NAMES utf8mb4 */"}));
  EXPECT_EQ(s.Reports[1].Typ, stStatement);
  EXPECT_EQ(s.Reports[1].Op, odbSet);
  EXPECT_EQ(s.Reports[1].Text,
            "/*!40014 SET @OLD_FOREIGN_KEY_CHECKS=@@FOREIGN_KEY_CHECKS, FOREIGN_KEY_CHECKS=0 */");
  // The parser reads through the comment marks, but the report keeps them, so the executor sends
  // the server the statement as the script has it. The version conditions are thus still in the
  // text.
  EXPECT_EQ(s.Reports[3].Text.substr(0, 40), "/*!50003 CREATE*/ /*!50017 DEFINER=`xds`");
  EXPECT_EQ(s.Reports[3].Kind, dboTrigger);
  EXPECT_EQ(s.Reports[6].Text.substr(0, 32), "/*!50001 CREATE ALGORITHM=MERGE ");
  // The final view is spread over three conditional comments with no delimiter between them, so
  // they form one statement. Checking its start and its end shows that the report spans all three.
  EXPECT_EQ(s.Reports[6].Text.substr(s.Reports[6].Text.size() - 3), " */");
}

TEST(MySQLScripts, EveryStatementIsReportedForTheExecutor) {
  MySQLScript s;
  s.Parse(
      "SET NAMES 'utf8';\n"
      "SET NAMES latin1;\n"
      "SET CHARACTER SET utf8mb4;\n"
      "SET FOREIGN_KEY_CHECKS = 0;\n"
      "SET BLOBFILE 'data.lob';\n"
      "USE shop;\n"
      "CREATE TABLE t (id INT);\n"
      "INSERT INTO t VALUES (1);\n"
      "INSERT IGNORE t VALUES (2);\n"
      "UPDATE t SET id = 2;\n"
      "DELETE FROM t WHERE id = 2;\n"
      "REPLACE INTO t VALUES (3);\n"
      "COMMIT;\n"
      "CREATE VIEW v AS SELECT id FROM t;\n"
      "CREATE INDEX ix ON t (id);\n"
      "ALTER TABLE t ADD COLUMN n INT AFTER id, ADD KEY kn (n), ENGINE=InnoDB;\n"
      "DROP TABLE t;\n"
      "CREATE DATABASE IF NOT EXISTS shop CHARACTER SET utf8mb4;\n"
      "LOCK TABLES t WRITE;\n"
      "UNLOCK TABLES;\n"
      "SELECT 1;\n"
      "CALL p(1);\n"
      "GRANT SELECT ON t TO u;\n"
      "CREATE SEQUENCE s START WITH 1;\n"
      "DO SETVAL(s, 1, 0);\n");
  EXPECT_TRUE(s.Errors().empty()) << testing::PrintToString(s.Errors());
  // One row for each of the 25 statements, in script order and without the closing semicolon.
  // REPLACE counts as an insert. The fifth field carries the table of an index, as t for ix. SET
  // NAMES 'utf8' keeps the quotes in its name, while the BLOBFILE name loses them. Statements the
  // parser does not look into, such as LOCK TABLES, still arrive with their full text.
  const std::vector<Report> expected = {
      {stSetNames, "'utf8'", dboUnknown, odbUnknown, "", "SET NAMES 'utf8'"},
      {stSetNames, "latin1", dboUnknown, odbUnknown, "", "SET NAMES latin1"},
      {stCharSet, "utf8mb4", dboUnknown, odbUnknown, "", "SET CHARACTER SET utf8mb4"},
      {stStatement, "", dboUnknown, odbSet, "", "SET FOREIGN_KEY_CHECKS = 0"},
      {stSetBlobFile, "data.lob", dboUnknown, odbUnknown, "", "SET BLOBFILE 'data.lob'"},
      {stConnect, "shop", dboUnknown, odbUnknown, "", "USE shop"},
      {stStatement, "t", dboTable, odbCreate, "", "CREATE TABLE t (id INT)"},
      {stInsert, "t", dboTable, odbInsert, "", "INSERT INTO t VALUES (1)"},
      {stInsert, "t", dboTable, odbInsert, "", "INSERT IGNORE t VALUES (2)"},
      {stUpdate, "t", dboTable, odbUpdate, "", "UPDATE t SET id = 2"},
      {stDelete, "t", dboTable, odbDelete, "", "DELETE FROM t WHERE id = 2"},
      {stInsert, "t", dboTable, odbInsert, "", "REPLACE INTO t VALUES (3)"},
      {st_Commit, "", dboUnknown, odbUnknown, "", "COMMIT"},
      {stStatement, "v", dboView, odbCreate, "", "CREATE VIEW v AS SELECT id FROM t"},
      {stStatement, "ix", dboIndex, odbCreate, "t", "CREATE INDEX ix ON t (id)"},
      {stStatement, "t", dboTable, odbAlter, "", "ALTER TABLE t ADD COLUMN n INT AFTER id, ADD KEY kn (n), ENGINE=InnoDB"},
      {stStatement, "t", dboTable, odbDrop, "", "DROP TABLE t"},
      {stStatement, "shop", dboDatabase, odbCreate, "", "CREATE DATABASE IF NOT EXISTS shop CHARACTER SET utf8mb4"},
      {stStatement, "", dboUnknown, odbUnknown, "", "LOCK TABLES t WRITE"},
      {stStatement, "", dboUnknown, odbUnknown, "", "UNLOCK TABLES"},
      {stSelect, "", dboUnknown, odbUnknown, "", "SELECT 1"},
      {stStatement, "p", dboProcedure, odbUnknown, "", "CALL p(1)"},
      {stStatement, "", dboGrant, odbCreate, "", "GRANT SELECT ON t TO u"},
      {stStatement, "", dboUnknown, odbCreate, "", "CREATE SEQUENCE s START WITH 1"},
      {stStatement, "", dboUnknown, odbUnknown, "", "DO SETVAL(s, 1, 0)"},
  };
  // Comparing whole vectors also catches a statement that is missing, reported twice or out of
  // order.
  EXPECT_EQ(s.Reports, expected);
  // The second SET NAMES replaces the first, so latin1 remains. SET CHARACTER SET has a field of
  // its own and does not touch Names.
  EXPECT_EQ(s.Objs.MySQLServerOptions.Names, "latin1");
  EXPECT_EQ(s.Objs.MySQLServerOptions.CharSet, "utf8mb4");
  EXPECT_EQ(s.Parser.ConnectionOptions.DatabaseName, "shop");
  // No sequence is built, and ALTER TABLE added its column and key before the drop.
  EXPECT_TRUE(Keys(s.Objs, klGnr).empty());
}

TEST(MySQLScripts, AlterTableReadsColumnsAndKeysIntoTheTable) {
  MySQLScript s;
  s.Parse(
      "CREATE TABLE t (id INT, name VARCHAR(10));\n"
      "ALTER TABLE t ADD COLUMN n INT NOT NULL AFTER id, MODIFY COLUMN name VARCHAR(40) NOT NULL,\n"
      "  CHANGE id ident BIGINT, ADD PRIMARY KEY (ident), ADD CONSTRAINT fk FOREIGN KEY (n) REFERENCES t (ident),\n"
      "  AUTO_INCREMENT = 10, DROP INDEX nothing;\n"
      "ALTER TABLE missing ADD KEY k (a);\n");
  // Dropping an index that does not exist and altering a table the script never created both pass
  // without an error, because a script may refer to objects that exist only on the server.
  EXPECT_TRUE(s.Errors().empty()) << testing::PrintToString(s.Errors());
  TTblData* t = s.Table("t");
  ASSERT_NE(t, nullptr);
  ASSERT_EQ(t->Fields.Count(), 3);
  // CHANGE renames the column in place: id becomes ident and stays first. The primary key and the
  // foreign key later in the same statement already use the new name, so the actions must be
  // applied from left to right.
  EXPECT_EQ(t->Fields[0], "ident");
  // The new definition replaces the old one, INT becoming BIGINT. The primary key added afterwards
  // does not mark the column as NOT NULL at this stage.
  EXPECT_EQ(Describe(*t->Field(0)), "dt=2");
  EXPECT_EQ(Describe(*s.Column("t", "name")), "dt=14 len=40 notnull");
  EXPECT_EQ(Describe(*s.Column("t", "n")), "dt=1 notnull");
  EXPECT_NE(s.Objs.FindConstraint("fk"), nullptr);
  // The two constraints are the added primary key and fk.
  EXPECT_EQ(s.Objs.Ctr.Count(), 2);
  EXPECT_TRUE(Keys(s.Objs, klIdx).empty());  // the key of a table the script does not create
}

TEST(MySQLScripts, NamesFoldOnlyWithoutCaseSensitiveIdentifiers) {
  // The same script runs in both modes, so the expected names differ only by the folding.
  for (bool sensitive : {true, false}) {
    MySQLScript s(sensitive);
    s.Parse("CREATE TABLE `Items` (Id INT, `Name` VARCHAR(5), KEY `ix_Name` (`Name`));\n"
            "CREATE VIEW `vItems` AS SELECT Id FROM Items;\n");
    EXPECT_TRUE(s.Errors().empty()) << testing::PrintToString(s.Errors());
    EXPECT_EQ(Keys(s.Objs, klTbl), (std::vector<std::string>{sensitive ? "Items" : "ITEMS"}));
    // Both parts of an index key fold, the table and the index name. Backticks do not protect a
    // name from folding.
    EXPECT_EQ(Keys(s.Objs, klIdx), (std::vector<std::string>{sensitive ? "Items.ix_Name" : "ITEMS.IX_NAME"}));
    EXPECT_EQ(Keys(s.Objs, klViw), (std::vector<std::string>{sensitive ? "vItems" : "VITEMS"}));
    TTblData* t = s.Objs.FindTable(sensitive ? "Items" : "ITEMS");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->Fields[1], sensitive ? "Name" : "NAME");
  }
}

TEST(MySQLScripts, BadStatementsAreErrorsAndTheScriptGoesOn) {
  MySQLScript s;
  s.Parse(
      "FROBNICATE everything;\n"
      "CREATE TABLE t (a INT) ENGINE=InnoDB;\n"
      "CREATE FROB x;\n"
      "DROP FROB y;\n"
      "SET = 1;\n"
      "CREATE TABLE u (a INT, b INT REFERENCES t (a) ON FROB);\n"
      "CREATE TABLE w (a INT);\n");
  // The first four bad statements give one error each, and the foreign key with ON FROB gives two.
  // The valid tables between them add nothing to the list.
  const std::vector<std::string> expected = {
      "Missing: DDL-statement. <Proc: ParseText>",
      "Invalid/Unknown CREATE-statement.",
      "Invalid DROP-statement (FROB)",
      "Unknown/Invalid SET-statement.",
      "Missing: UPDATE/DELETE",
      "Missing: <)> (<Ident>: FROB)",  // the statement goes on from where the error stood
  };
  EXPECT_EQ(s.Errors(), expected);
  EXPECT_EQ(s.Shown.size(), 1u);  // only the first error reaches the event
  // Table t stands between bad statements and w after the last one, so finding both shows that the
  // parser picks up again after each kind of failure.
  EXPECT_NE(s.Table("t"), nullptr);
  EXPECT_NE(s.Table("w"), nullptr);
}

TEST(MySQLParseObject, FillsTheObjectsTheReaderMakes) {
  TObjs objs;
  objs.SetDatabaseType(dbMySQL);
  TMySQLParser parser;
  // The parser puts keys, indexes and constraints into this collection, so it is set before the
  // first ParseObject call.
  parser.Objs = &objs;
  auto table = std::make_unique<TTblData>(&objs);
  table->SetObjName("t1");
  table->Text =
      "CREATE TABLE `t1` (\n  `id` int(11) NOT NULL,\n  `v` varchar(5) DEFAULT 'x',\n  PRIMARY KEY (`id`),\n"
      "  KEY `kv` (`v`)\n) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4";
  // The table is filled in place from its Text. It is held only by the unique_ptr here and was not
  // added to objs, yet its primary key and index are expected there, the index under the name
  // t1.kv.
  parser.ParseObject(table.get());
  EXPECT_EQ(table->Fields.Count(), 2);
  EXPECT_EQ(table->MySQLOptions.Engine, "InnoDB");
  EXPECT_EQ(objs.Ctr.Count(), 1);
  EXPECT_NE(objs.FindIndex("t1.kv"), nullptr);

  auto view = std::make_unique<TViwData>(&objs);
  view->SetObjName("v1");
  view->Text = "CREATE ALGORITHM=TEMPTABLE DEFINER=`xds`@`localhost` SQL SECURITY DEFINER VIEW `v1` AS select 1 AS `a`";
  parser.ParseObject(view.get());
  EXPECT_EQ(view->Body, "select 1 AS `a`");
  EXPECT_EQ(view->Algorithm, "TEMPTABLE");
  // SQL SECURITY DEFINER is the server's default and is stored as an empty text, so a view that
  // states it equals one that leaves it out. INVOKER is kept, as the conditional comment test
  // shows.
  EXPECT_EQ(view->SqlSecurity, "");

  auto trigger = std::make_unique<TTrgData>(&objs);
  trigger->SetObjName("tr");
  // This trigger has only a body and no CREATE statement in Text. Parsing must accept that and
  // leave the body as it was.
  trigger->Body = "set new.a = 1";
  parser.ParseObject(trigger.get());
  EXPECT_EQ(trigger->Body, "set new.a = 1");
  // The streamed part is evaluated only when the check fails, so Messages[0] is not touched while
  // the list is empty.
  EXPECT_TRUE(parser.Messages.Count() == 0) << parser.Messages[0]->Text;

  // A routine in the collection is found by its key and filled.
  auto* routine = new TPrcData(&objs);
  // The name is set before the object is added, since the collection finds it by that key. AddObj
  // takes over ownership, so the plain pointer serves only for access afterwards.
  routine->SetObjName("p1");
  objs.AddObj(std::unique_ptr<TDbObj>(routine));
  routine->Text =
      "DELIMITER $$\r\nCREATE DEFINER=`xds`@`localhost` PROCEDURE `p1`(in x int)\r\n    DETERMINISTIC\r\n"
      "begin\r\n  select x;\r\nend$$\r\nDELIMITER ;\r\n";
  parser.ParseObject(routine);
  EXPECT_EQ(routine->InParams.Count(), 1);
  EXPECT_EQ(routine->Body, "begin\r\n  select x;\r\nend");
  EXPECT_EQ(routine->Characteristics, (TMySQLCharacteristics{mcDeterministic}));
  // The count stays at 1: the CREATE in the text fills the routine already in the collection and
  // does not add a second p1.
  EXPECT_EQ(objs.Prc.Count(), 1);

  // Errors name the object.
  routine->Text = "CREATE PROCEDURE p1() SQL SECURITY NOBODY BEGIN END";
  std::vector<std::string> shown;
  // The handler is attached only now, so shown collects just the errors of the parse that follows.
  parser.OnErrorMessage = [&](TObject*, const std::string& Text) { shown.push_back(Text); };
  parser.ParseObject(routine);
  ASSERT_FALSE(parser.Messages.Count() == 0);
  // The prefix names the kind and the object, which a caller that parses many objects in a row
  // needs to tell which one failed. NOBODY is the word rejected, as only DEFINER or INVOKER may
  // follow SQL SECURITY.
  EXPECT_EQ(parser.Messages[0]->Text, "Procedure p1: Missing: DEFINER / INVOKER");
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].rfind("Procedure p1: Missing: DEFINER / INVOKER\r\nScript: ", 0), 0u);
}

}  // namespace
}  // namespace xds
