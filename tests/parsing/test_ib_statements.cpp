// The InterBase/Firebird statement loop: the reports a script executor gets
// for every statement, SET TERM and bodies with and without it, the words that
// are keywords only in some versions, the database clause, SET statements,
// INPUT files, error recovery, COMMENT ON and DESCRIBE.
#include <gtest/gtest.h>

#include <functional>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Text.h"
#include "tests/fixtures/TempDir.h"
#include "tests/parsing/IbScript.h"

namespace xds {
namespace {

using test::IbScript;
using test::Report;

// Scripts go through an InterBase/Firebird parser, mostly by way of the IbScript fixture, and
// three results are compared: the reports handed to the statement handler, the messages collected
// for errors and warnings, and the object model left in Objs. Parser, model and collected reports
// live as long as one fixture, so statements build on earlier ones in the same script, while a new
// fixture starts clean. Order inside a script therefore matters: a table comes before its ALTER,
// and a dialect change before the quoted names it affects. The IbInput tests add files in a
// temporary directory, read through INPUT or ParseFile.
TEST(IbStatements, MixedScriptReportsEveryStatementWithItsExactText) {
  IbScript s;
  s.Parse(
      "SET SQL DIALECT 3;\n"
      "CONNECT 'srv:db.fdb' USER 'SYSDBA' PASSWORD 'pw';\n"
      "SET NAMES WIN1251;\n"
      "-- a table\n"
      "CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(20));\n"
      "/* an index */ CREATE INDEX IX ON T (NAME);\n"
      "ALTER TABLE T ADD QTY INTEGER;\n"
      "ALTER TABLE T ADD CONSTRAINT UQ UNIQUE (NAME);\n"
      "ALTER TABLE T ALTER QTY TYPE BIGINT, DROP NAME;\n"
      "ALTER TABLE T DROP CONSTRAINT UQ;\n"
      "ALTER INDEX IX INACTIVE;\n"
      "SET GENERATOR G TO 5000000000;\n"
      "SET STATISTICS INDEX IX;\n"
      "COMMIT WORK;\n"
      "GRANT SELECT ON T TO PUBLIC;\n"
      "COMMENT ON TABLE T IS 'the table';\n"
      "EXECUTE PROCEDURE P 1;\n"
      "INSERT INTO T (ID) VALUES (1);\n"
      "UPDATE T SET QTY = 1;\n"
      "DELETE FROM T;\n"
      "SELECT * FROM T;\n"
      "DROP VIEW V;\n"
      "SET TERM ^ ;\n"
      "CREATE PROCEDURE P (A INTEGER) AS BEGIN EXECUTE STATEMENT 'x'; END^\n"
      "EXECUTE BLOCK AS BEGIN END^\n"
      "SET TERM ; ^\n"
      "CREATE PACKAGE PK AS BEGIN PROCEDURE X; FUNCTION F RETURNS INT; END;\n"
      "CREATE PACKAGE BODY PK AS BEGIN PROCEDURE X AS BEGIN END FUNCTION F RETURNS INT AS BEGIN RETURN 1; END END;\n"
      "CREATE TRIGGER TR FOR T BEFORE INSERT AS DECLARE VARIABLE N INT; BEGIN N = CASE WHEN 1 = 1 THEN 1 END; END;\n"
      "EXECUTE STATEMENT 'select 1 from rdb$database';\n"
      "SET AUTODDL ON;\n"
      "REVOKE ALL ON T FROM PUBLIC;\n"
      "RECONNECT;\n");
  // The fields are type, name, object kind, operation, owner and text. The 32 statements give 30
  // reports, because the two SET TERM lines produce none. The text leaves out the terminator and
  // any comment before the statement. An ALTER TABLE with one ADD is reported as the creation of
  // that field or constraint, whereas one with two clauses is a plain alteration of the table.
  const std::vector<Report> expected = {
      {stSqlDialect, "3", dboUnknown, odbSet, "", "SET SQL DIALECT 3"},
      {stConnect, "srv:db.fdb", dboUnknown, odbSet, "", "CONNECT 'srv:db.fdb' USER 'SYSDBA' PASSWORD 'pw'"},
      {stSetNames, "WIN1251", dboUnknown, odbSet, "", "SET NAMES WIN1251"},
      {stStatement, "T", dboTable, odbCreate, "", "CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(20))"},
      {stStatement, "IX", dboIndex, odbCreate, "", "CREATE INDEX IX ON T (NAME)"},
      {stStatement, "QTY", dboField, odbCreate, "T", "ALTER TABLE T ADD QTY INTEGER"},
      {stStatement, "UQ", dboUnique, odbCreate, "", "ALTER TABLE T ADD CONSTRAINT UQ UNIQUE (NAME)"},
      {stStatement, "T", dboTable, odbAlter, "", "ALTER TABLE T ALTER QTY TYPE BIGINT, DROP NAME"},
      {stStatement, "UQ", dboConstraint, odbDrop, "T", "ALTER TABLE T DROP CONSTRAINT UQ"},
      {stStatement, "IX", dboIndex, odbAlter, "", "ALTER INDEX IX INACTIVE"},
      {stStatement, "G", dboGenerator, odbAlter, "", "SET GENERATOR G TO 5000000000"},
      {stStatement, "IX", dboIndex, odbSet, "", "SET STATISTICS INDEX IX"},
      {st_Commit, "", dboUnknown, odbCommit, "", "COMMIT WORK"},
      {stStatement, "", dboGrant, odbCreate, "", "GRANT SELECT ON T TO PUBLIC"},
      {stStatement, "T", dboTable, odbComment, "", "COMMENT ON TABLE T IS 'the table'"},
      {stStatement, "P", dboProcedure, odbUnknown, "", "EXECUTE PROCEDURE P 1"},
      {stInsert, "T", dboTable, odbInsert, "", "INSERT INTO T (ID) VALUES (1)"},
      {stUpdate, "T", dboTable, odbUpdate, "", "UPDATE T SET QTY = 1"},
      {stDelete, "T", dboTable, odbDelete, "", "DELETE FROM T"},
      {stSelect, "", dboUnknown, odbUnknown, "", "SELECT * FROM T"},
      {stStatement, "V", dboView, odbDrop, "", "DROP VIEW V"},
      {stStatement, "P", dboProcedure, odbCreate, "",
       "CREATE PROCEDURE P (A INTEGER) AS BEGIN EXECUTE STATEMENT 'x'; END"},
      {stExecuteBlock, "", dboUnknown, odbUnknown, "", "EXECUTE BLOCK AS BEGIN END"},
      {stStatement, "PK", dboPackage, odbCreate, "",
       "CREATE PACKAGE PK AS BEGIN PROCEDURE X; FUNCTION F RETURNS INT; END"},
      {stStatement, "PK", dboPackage, odbAlter, "",
       "CREATE PACKAGE BODY PK AS BEGIN PROCEDURE X AS BEGIN END FUNCTION F RETURNS INT AS BEGIN RETURN 1; END END"},
      {stStatement, "TR", dboTrigger, odbCreate, "",
       "CREATE TRIGGER TR FOR T BEFORE INSERT AS DECLARE VARIABLE N INT; BEGIN N = CASE WHEN 1 = 1 THEN 1 END; END"},
      {stStatement, "", dboUnknown, odbUnknown, "", "EXECUTE STATEMENT 'select 1 from rdb$database'"},
      {stSet, "", dboUnknown, odbSet, "", "SET AUTODDL ON"},
      {stStatement, "", dboGrant, odbDrop, "", "REVOKE ALL ON T FROM PUBLIC"},
      {stReconnect, "", dboUnknown, odbUnknown, "", "RECONNECT"},
  };
  EXPECT_EQ(s.Reports, expected);
  EXPECT_EQ(s.Errors(), std::vector<std::string>());
  // The character set comes from SET NAMES, as no other statement in this script gives one.
  EXPECT_EQ(s.Objs.IBServerOptions.GetDBCharSet(), "WIN1251");
  EXPECT_EQ(s.Objs.ConnectionOptions.DatabaseName, "srv:db.fdb");
  ASSERT_NE(s.Objs.FindTable("T"), nullptr);
  EXPECT_EQ(s.Objs.FindTable("T")->Description, "the table");
  // The index was created active, so this holds only if ALTER INDEX IX INACTIVE changed the model
  // and was not merely reported.
  EXPECT_FALSE(s.Objs.FindIndex("IX")->Active);
  // The second SET TERM has put back the semicolon that the first one replaced with ^.
  EXPECT_EQ(s.Parser.GetTerminator(), ";");
}

TEST(IbStatements, RoutineBodiesWithoutSetTermAreOneStatement) {
  // Sub-routines, declarations and nested blocks stay inside their statement.
  IbScript s;
  // Semicolons inside a body must not end the statement, so the parser has to follow the nesting
  // of BEGIN and END. SUB ends without a semicolon and SUBF with one, and both forms must be
  // accepted. Q has no body at all, so its first semicolon does end it.
  s.Parse(
      "CREATE PROCEDURE P AS\n"
      "  DECLARE VARIABLE A INT;\n"
      "  DECLARE PROCEDURE SUB AS BEGIN A = 1; END\n"
      "  DECLARE FUNCTION SUBF RETURNS INT AS BEGIN RETURN 2; END;\n"
      "BEGIN\n"
      "  BEGIN A = 2; END\n"
      "END;\n"
      "CREATE PROCEDURE Q EXTERNAL NAME 'lib!q' ENGINE UDR;\n"
      "ALTER TRIGGER TR INACTIVE;\n"
      "CREATE TABLE T (A INTEGER);\n");
  // The later checks index Reports directly, so a wrong count has to stop the test here.
  ASSERT_EQ(s.Reports.size(), 4u);
  EXPECT_EQ(s.Reports[0].Name, "P");
  // The script uses bare line feeds, but the reported text joins its lines with CR LF. The text is
  // also appended to the failure message, since EXPECT_TRUE alone would not show it.
  EXPECT_TRUE(rtl::EndsText("BEGIN A = 2; END\r\nEND", s.Reports[0].Text)) << s.Reports[0].Text;
  EXPECT_EQ(s.Reports[1].Text, "CREATE PROCEDURE Q EXTERNAL NAME 'lib!q' ENGINE UDR");
  EXPECT_EQ(s.Reports[2], (Report{stStatement, "TR", dboTrigger, odbCreate, "", "ALTER TRIGGER TR INACTIVE"}));
  EXPECT_EQ(s.Reports[3].Name, "T");
  EXPECT_EQ(s.Errors(), std::vector<std::string>());
}

TEST(IbStatements, SetTermChangesTheTerminatorAndEveryParseStartsWithSemicolon) {
  IbScript s;
  s.Parse(
      "SET TERM !! ;\n"
      "CREATE TRIGGER T1 FOR T BEFORE INSERT AS BEGIN new.A = 1; END !!\n"
      "SET TERM ; !!\n"
      "CREATE TABLE A (X INTEGER);\n"
      "SET TERM ^;\n");
  // Three SET TERM statements and two CREATE statements give two reports: SET TERM changes the
  // parser's state without reaching the handler.
  ASSERT_EQ(s.Reports.size(), 2u);
  EXPECT_EQ(s.Reports[0].Text, "CREATE TRIGGER T1 FOR T BEFORE INSERT AS BEGIN new.A = 1; END");
  // In the last line, ^ and the closing semicolon stand together without a space, and must still
  // be split into the new terminator and the old one. The value also shows that the end of a run
  // does not reset the terminator.
  EXPECT_EQ(s.Parser.GetTerminator(), "^");
  // The next run starts with ";" again.
  s.Reports.clear();
  // The same parser is used again while its terminator is still ^. If the start of a parse did not
  // set it back, the semicolon here would not end the statement and an error would follow.
  s.Parse("CREATE TABLE B (X INTEGER);");
  ASSERT_EQ(s.Reports.size(), 1u);
  EXPECT_EQ(s.Reports[0].Name, "B");
  EXPECT_EQ(s.Errors(), std::vector<std::string>());
}

TEST(IbStatements, WordsThatAreKeywordsInSomeVersionsReadInEveryVersion) {
  // The script uses words such as WORK, NAMES, PAGE_SIZE, SEGMENT, ACTION and ROLE in the places
  // where the grammar expects them. The last two statements describe D and E after both were
  // dropped, and must still be reported without an error.
  const std::string script =
      "COMMIT WORK;\n"
      "SET NAMES UTF8;\n"
      "SET GENERATOR G TO 1;\n"
      "SET STATISTICS INDEX IX;\n"
      "CREATE DATABASE 'x.fdb' PAGE_SIZE 4096 PASSWORD 'p';\n"
      "CREATE TABLE T (A INTEGER NOT NULL, B BLOB SUB_TYPE TEXT SEGMENT SIZE 100, C CSTRING(5),\n"
      "  CONSTRAINT PK PRIMARY KEY (A) USING DESC INDEX PKX);\n"
      "CREATE TABLE U (A INTEGER, FOREIGN KEY (A) REFERENCES T (A) ON DELETE NO ACTION ON UPDATE CASCADE);\n"
      "CREATE DESCENDING INDEX IX ON T (A);\n"
      "CREATE ASC INDEX IX2 ON T COMPUTED BY (A + 1);\n"
      "ALTER INDEX IX ACTIVE;\n"
      "CREATE DOMAIN D AS INTEGER;\n"
      "ALTER DOMAIN D SET DEFAULT 0;\n"
      "CREATE EXCEPTION E 'x';\n"
      "ALTER EXCEPTION E 'y';\n"
      "CREATE GENERATOR G;\n"
      "CREATE ROLE R;\n"
      "DROP DOMAIN D;\n"
      "DROP EXCEPTION E;\n"
      "DROP GENERATOR G;\n"
      "DROP ROLE R;\n"
      "COMMENT ON DOMAIN D IS 'd';\n"
      "DESCRIBE EXCEPTION E 'e';\n";
  const TIBSQLServerVersionType versions[] = {st_InterBase_6x, st_FireBird_15, st_Firebird_25,
                                              st_Firebird_30,  st_Firebird_40, st_InterBase_2020};
  std::vector<Report> first;
  // A separate fixture per version keeps the model and messages of one server version out of the
  // next. IBVersionName in the failure messages tells which pass of the loop went wrong.
  for (TIBSQLServerVersionType v : versions) {
    IbScript s(v);
    s.Parse(script);
    EXPECT_EQ(s.Errors(), std::vector<std::string>()) << IBVersionName(v);
    EXPECT_EQ(s.Reports.size(), 22u) << IBVersionName(v);
    // The first version's reports become the reference, and later versions must match them in
    // every field, not just in number.
    if (first.empty())
      first = s.Reports;
    else
      EXPECT_EQ(s.Reports, first) << IBVersionName(v);
    TTblData* t = s.Objs.FindTable("T");
    // ASSERT_NE returns from the whole test, so a missing table also skips the versions that have
    // not run yet. The pointer is dereferenced right below.
    ASSERT_NE(t, nullptr) << IBVersionName(v);
    // Fields are counted from zero, so Field(1) is B. The name TEXT in SUB_TYPE is stored as its
    // number, 1.
    EXPECT_EQ(t->Field(1)->SubType, 1);
    EXPECT_EQ(t->Field(1)->SegmentSize, 100);
    EXPECT_EQ(t->Field(2)->DataType, 53) << IBVersionName(v);  // CSTRING
    TCtrData* pk = s.Objs.FindConstraint("PK");
    ASSERT_NE(pk, nullptr);
    EXPECT_EQ(pk->ConstraintType, ctPrimaryKey);
    // The direction and index name come from USING DESC INDEX PKX and are kept on the constraint
    // itself.
    EXPECT_TRUE(pk->DescIndex);
    EXPECT_EQ(pk->IndexName, "PKX");
    EXPECT_TRUE(s.Objs.FindIndex("IX")->Descending);
    // For an index on an expression, the text after COMPUTED BY is kept with its parentheses.
    EXPECT_EQ(s.Objs.FindIndex("IX2")->Body, "(A + 1)");
    // PAGE_SIZE stands here without an equals sign; the database clause test below uses the form
    // with one.
    EXPECT_EQ(s.Objs.IBServerOptions.GetIBDatabaseOptions()->PageSize, 4096);
  }
}

TEST(IbStatements, BooleanIsATypeOfFirebird3AndADomainNameBefore) {
  // The server version is given when the fixture is built, so the two parsers differ in nothing
  // else. The defaults in the scripts differ because FALSE is a literal only from Firebird 3 on.
  IbScript fb3(st_Firebird_30), fb25(st_Firebird_25);
  fb3.Parse("CREATE TABLE T (B BOOLEAN DEFAULT FALSE);");
  fb25.Parse("CREATE TABLE T (B BOOLEAN DEFAULT 0);");
  EXPECT_EQ(fb3.Objs.FindTable("T")->Field(0)->DataType, 94);
  EXPECT_EQ(fb3.Objs.FindTable("T")->Field(0)->DefaultValue, "FALSE");
  // Before version 3 an unknown type word is taken as the name of a domain. No domain called
  // BOOLEAN has to exist in the model for this.
  EXPECT_EQ(fb25.Objs.FindTable("T")->Field(0)->DataType, dtDomainType);
  EXPECT_EQ(fb25.Objs.FindTable("T")->Field(0)->DomainName, "BOOLEAN");
}

TEST(IbStatements, DialectDecidesWhatDoubleQuotesAre) {
  // Both fixtures start with the same default dialect, and only d3 changes it. The default must
  // thus be one in which double quotes enclose a string, or d1 would report no error.
  IbScript d1, d3;
  d1.Parse("CREATE TABLE \"Order\" (\"Id\" INTEGER);");
  d3.Parse("SET SQL DIALECT 3; CREATE TABLE \"Order\" (\"Id\" INTEGER);");
  ASSERT_EQ(d1.Errors().size(), 1u);
  EXPECT_EQ(d1.Errors()[0], "Missing: <Ident> (<String value>)");
  // CREATE and TABLE with their spaces fill columns 1 to 13, and the quoted name fills 14 to 20,
  // so the position is 21.
  EXPECT_EQ(d1.Parser.Messages[0]->Column, 21);  // the character after the first quoted name
  ASSERT_NE(d3.Objs.FindTable("Order"), nullptr);
  // A quoted identifier keeps its case: the name is Id, not ID.
  EXPECT_EQ(d3.Objs.FindTable("Order")->Field(0)->GetObjName(), "Id");
  EXPECT_EQ(d3.Errors(), std::vector<std::string>());
}

TEST(IbStatements, ErrorsRecoverAtTheNextStatementAndOnlyTheFirstIsShown) {
  IbScript s;
  // There is one kind of failure per statement: an unknown first word, stray words inside a column
  // list, and an unknown object after ALTER. The doubled semicolon is two empty statements, which
  // give neither a report nor an error. The last statement has no terminator.
  s.Parse(
      "CREATE TABLE A (X INTEGER);\n"
      "FOO BAR;\n"
      "CREATE TABLE B (X INTEGER WRONG WORDS);\n"
      "ALTER WHATEVER X;\n"
      "CREATE TABLE C (X INTEGER);\n"
      ";;\n"
      "CREATE TABLE D (X INTEGER)");
  std::vector<std::string> names;
  for (const Report& r : s.Reports) names.push_back(r.Name);
  // FOO and ALTER WHATEVER leave no report, since no object was recognised. B is reported although
  // its column list broke off, and D although the script ended before a terminator.
  EXPECT_EQ(names, (std::vector<std::string>{"A", "B", "C", "D"}));
  EXPECT_EQ(s.Errors(), (std::vector<std::string>{"Unknown statement: <Ident>", "Missing: <)> (<Ident>: WRONG)",
                                                  "Unknown ALTER statement.",
                                                  "Missing: <TERM> (<EOF>)"}));
  // All four errors are collected, but only the first is shown to the user, so one bad script does
  // not raise a series of messages.
  ASSERT_EQ(s.Shown.size(), 1u);
  EXPECT_EQ(s.Shown[0], "Unknown statement: <Ident>\r\nScript:  Line:2 Pos:5\r\n");
  EXPECT_EQ(s.Parser.Messages[0]->Line, 2);
  EXPECT_EQ(s.Parser.Messages[1]->Line, 3);
  // B is in the model too: an error late in a statement does not undo what was read before it.
  for (const char* t : {"A", "B", "C", "D"}) EXPECT_NE(s.Objs.FindTable(t), nullptr) << t;
}

TEST(IbStatements, WithoutAHandlerNothingIsReported) {
  TObjs objs;
  // The parser is built directly, without the fixture, so that OnStatement stays unassigned.
  TIbExParser p;
  rtl::TStringList lines;
  lines.SetText("CREATE TABLE T (A INTEGER);");
  p.ParseScript(&lines, &objs);
  EXPECT_EQ(p.LastStatement, nullptr);
  // With no handler there is nobody to supply a statement object, so EmitStatement returns null
  // and callers must allow for that. The model is filled all the same.
  EXPECT_EQ(p.EmitStatement(stStatement, "x", dboTable, odbCreate), nullptr);
  EXPECT_NE(objs.FindTable("T"), nullptr);
}

TEST(IbStatements, DatabaseClauseFillsTheConnectionOptions) {
  IbScript s;
  // The script gives connection data twice. CREATE DATABASE sets user, password, role and
  // database, and the later CONNECT names only another database.
  s.Parse(
      "CREATE DATABASE 'db.fdb' USER 'SYSDBA' PASSWORD 'secret' ROLE 'R1' PAGE_SIZE = 8192\n"
      "  DEFAULT CHARACTER SET utf8 COLLATION UNICODE;\n"
      "CREATE TABLE T (A VARCHAR(5) CHARACTER SET UTF8, B VARCHAR(5) CHARACTER SET WIN1252);\n"
      "CONNECT DATABASE 'other.fdb' LENGTH 100;\n");
  EXPECT_EQ(s.Reports[0].Typ, stCreateDb);
  EXPECT_EQ(s.Reports[0].Name, "db.fdb");
  EXPECT_EQ(s.Objs.ConnectionOptions.UserName, "SYSDBA");
  EXPECT_EQ(s.Objs.ConnectionOptions.Password, "secret");
  EXPECT_EQ(s.Objs.ConnectionOptions.RoleName, "R1");
  // The last statement wins for the database name, while user, password and role stay as CREATE
  // DATABASE set them, because CONNECT did not mention them.
  EXPECT_EQ(s.Objs.ConnectionOptions.DatabaseName, "other.fdb");
  EXPECT_EQ(s.Objs.IBServerOptions.GetIBDatabaseOptions()->PageSize, 8192);
  // The script says utf8 in lower case; the name is stored in upper case, which lets it match the
  // UTF8 of column A.
  EXPECT_EQ(s.Objs.IBServerOptions.GetDBCharSet(), "UTF8");
  // A column in the database's character set keeps none of its own.
  EXPECT_EQ(s.Objs.FindTable("T")->Field(0)->CharSet, "");
  EXPECT_EQ(s.Objs.FindTable("T")->Field(1)->CharSet, "WIN1252");
  EXPECT_EQ(s.Errors(), std::vector<std::string>{"Unknown token in DB-declaration."});
  // CONNECT is still reported as the last statement, even though the script contains an error.
  EXPECT_EQ(s.Reports.back().Typ, stConnect);
}

TEST(IbStatements, SetStatementsChangeHowTheRestIsRead) {
  IbScript s;
  s.Parse(
      "SET AUTODDL MAYBE;\n"
      "SET SQL DIALECT 3;\n"
      "CREATE TABLE \"lower\" (A INTEGER);\n"
      "SET SQL DIALECT 1;\n"
      "SET BLOBFILE 'x.lob';\n"
      "SET ECHO ON;\n");
  // The table could be created under its quoted name only because dialect 3 was in force at that
  // point. The following SET SQL DIALECT 1 does not touch it.
  EXPECT_NE(s.Objs.FindTable("lower"), nullptr);
  EXPECT_EQ(s.Objs.IBServerOptions.SQLDialect, 1);
  EXPECT_EQ(s.Errors(), std::vector<std::string>{"Missing: ON/OFF in \"SET AUTODDL...\""});
  // Index 4 counts the faulty SET AUTODDL MAYBE as report 0, so a SET statement with a bad value
  // is reported as well as noted as an error.
  EXPECT_EQ(s.Reports[4], (Report{stSetBlobFile, "x.lob", dboUnknown, odbSet, "", "SET BLOBFILE 'x.lob'"}));
  EXPECT_EQ(s.Reports[5], (Report{stSet, "", dboUnknown, odbSet, "", "SET ECHO ON"}));
}

TEST(IbStatements, CommentOnAndDescribeSetDescriptions) {
  IbScript s;
  // The vector owns the statements, and the parser gets plain pointers to them through St. Holding
  // them by unique_ptr keeps those pointers valid when the vector grows.
  std::vector<std::unique_ptr<TStatement>> made;
  // The handler receives no description text. It only hands back an object, and the parser writes
  // the description into that object afterwards, which the check on made[5] relies on.
  s.Parser.OnStatement = [&](TObject*, const std::string&, TStatType Typ, const std::string& Name, TDbObject,
                              TDbOperation, const std::string& Owner, TStatement*& St) {
    made.push_back(std::make_unique<TStatement>());
    made.back()->Typ = Typ;
    made.back()->ObjName = Name;
    made.back()->OwnName = Owner;
    St = made.back().get();
  };
  s.Parse(
      "CREATE TABLE T (A INTEGER);\n"
      "CREATE INDEX IX ON T (A);\n"
      "COMMENT ON COLUMN T.A IS 'col';\n"
      "COMMENT ON INDEX IX IS NULL;\n"
      "COMMENT ON TABLE T IS 'x';\n"
      "DESCRIBE TABLE T 'described';\n"
      "DESCRIBE FIELD A TABLE T 'field';\n"
      "COMMENT ON WIDGET W IS 'x';\n"
      "COMMENT ON TABLE T IS 5;\n");
  TTblData* t = s.Objs.FindTable("T");
  // The value went from x to described. The final COMMENT ON TABLE T IS 5 is rejected and must
  // leave it alone.
  EXPECT_EQ(t->Description, "described");
  EXPECT_EQ(t->Field(0)->Description, "field");
  // IS NULL is valid and gives an empty description, not an error.
  EXPECT_EQ(s.Objs.FindIndex("IX")->Description, "");
  // The first seven statements are valid and come in script order, so made[5] is DESCRIBE TABLE
  // and made[6] is DESCRIBE FIELD. The lower bound leaves open whether the two faulty ones reach
  // the handler.
  ASSERT_GE(made.size(), 7u);
  EXPECT_EQ(made[5]->Typ, stDescription);
  EXPECT_EQ(made[5]->Description, "described");
  EXPECT_EQ(made[6]->ObjName, "A");
  EXPECT_EQ(made[6]->OwnName, "T");
  EXPECT_EQ(s.Errors(), (std::vector<std::string>{"Unknown Comment-statement", "Invalid comment text"}));
}

TEST(IbStatements, DescribeReachesEveryKindItNames) {
  struct Case {
    const char* Statement;
    Report Expected;  // without the text
    // Looks up the described object in the model after the parse, so a case proves that the
    // description was stored and not just reported.
    std::function<TDbObj*(const TObjs&)> Described;
  };
  // SEQUENCE and GENERATOR lead to the same kind of object. PARAMETER covers both directions of P:
  // A is found among the input parameters and B among the output ones.
  const Case cases[] = {
      {"DESCRIBE ROLE R 'd'", {stDescription, "R", dboRole, odbDescription, ""},
       [](const TObjs& O) { return O.FindRole("R"); }},
      {"DESCRIBE SEQUENCE G 'd'", {stDescription, "G", dboGenerator, odbDescription, ""},
       [](const TObjs& O) { return O.FindGenerator("G"); }},
      {"DESCRIBE GENERATOR G 'd'", {stDescription, "G", dboGenerator, odbDescription, ""},
       [](const TObjs& O) { return O.FindGenerator("G"); }},
      {"DESCRIBE EXCEPTION E 'd'", {stDescription, "E", dboException, odbDescription, ""},
       [](const TObjs& O) { return O.FindException("E"); }},
      {"DESCRIBE DOMAIN D 'd'", {stDescription, "D", dboDomain, odbDescription, ""},
       [](const TObjs& O) { return O.FindDomain("D"); }},
      {"DESCRIBE FUNCTION U 'd'", {stDescription, "U", dboFunction, odbDescription, ""},
       [](const TObjs& O) { return O.FindUdf("U"); }},
      {"DESCRIBE INDEX IX 'd'", {stDescription, "IX", dboIndex, odbDescription, ""},
       [](const TObjs& O) { return O.FindIndex("IX"); }},
      {"DESCRIBE PROCEDURE P 'd'", {stDescription, "P", dboProcedure, odbDescription, ""},
       [](const TObjs& O) { return O.FindProcedure("P"); }},
      {"DESCRIBE TRIGGER TR 'd'", {stDescription, "TR", dboTrigger, odbDescription, ""},
       [](const TObjs& O) { return O.FindTrigger("TR"); }},
      {"DESCRIBE VIEW V 'd'", {stDescription, "V", dboView, odbDescription, ""},
       [](const TObjs& O) { return O.FindView("V"); }},
      {"DESCRIBE PARAMETER A PROCEDURE P 'd'", {stDescription, "A", dboParam, odbDescription, "P"},
       [](const TObjs& O) { return O.FindProcedure("P")->InParam(0); }},
      {"DESCRIBE PARAMETER B PROCEDURE P 'd'", {stDescription, "B", dboParam, odbDescription, "P"},
       [](const TObjs& O) { return O.FindProcedure("P")->OutParam(0); }},
      {"DESCRIBE FIELD A TABLE T 'd'", {stDescription, "A", dboField, odbDescription, "T"},
       [](const TObjs& O) { return O.FindTableField("T", "A"); }},
      {"DESCRIBE FIELD A VIEW V 'd'", {stDescription, "A", dboField, odbDescription, "V"},
       [](const TObjs& O) { return O.FindViewField("V", "A"); }},
  };
  for (const Case& c : cases) {
    // A new fixture for each case means that a description found later can only come from the
    // statement under test.
    IbScript s;
    s.Parse(
        "CREATE TABLE T (A INTEGER); CREATE INDEX IX ON T (A); CREATE VIEW V (A) AS SELECT A FROM T;\n"
        "CREATE ROLE R; CREATE GENERATOR G; CREATE EXCEPTION E 'e'; CREATE DOMAIN D AS INTEGER;\n"
        "DECLARE EXTERNAL FUNCTION U INTEGER RETURNS INTEGER BY VALUE ENTRY_POINT 'e' MODULE_NAME 'm';\n"
        "CREATE PROCEDURE P (A INTEGER) RETURNS (B INTEGER) AS BEGIN SUSPEND; END;\n"
        "CREATE TRIGGER TR FOR T BEFORE INSERT AS BEGIN END;\n" +
        std::string(c.Statement) + ";");
    EXPECT_EQ(s.Errors(), std::vector<std::string>()) << c.Statement;
    Report expected = c.Expected;
    // The text is filled in here because it equals the statement as written; the semicolon is
    // added only when the script is put together.
    expected.Text = c.Statement;
    EXPECT_EQ(s.Reports.back(), expected);
    TDbObj* o = c.Described(s.Objs);
    ASSERT_NE(o, nullptr) << c.Statement;
    EXPECT_EQ(o->Description, "d") << c.Statement;
  }
}

// ---- INPUT ------------------------------------------------------------------------

class IbInput : public ::testing::Test {
 protected:
  // Saves a script under the temporary directory, where an INPUT with a relative name finds it
  // once ScriptName points there.
  void Write(const std::string& Name, const std::string& Text) { rtl::SaveTextFile(dir.File(Name), Text); }
  // GoogleTest builds a new fixture object for each test, so the tests do not share this member.
  test::TempDir dir;
};

TEST_F(IbInput, StatementsAndErrorsOfAnInputFileReachTheParent) {
  // The file names itself in its last line. Following that INPUT would never end, so it serves as
  // the check that nested files are not read.
  Write("sub.sql",
        "CREATE TABLE A (X INTEGER);\n"
        "BAD;\n"
        "INPUT 'sub.sql';\n");
  IbScript s;
  // Only the directory part matters: main.sql is never written, but sub.sql is looked up beside
  // it.
  s.Parser.ScriptName = dir.File("main.sql");
  // The file is included twice, first by a quoted relative name and then by a full path without
  // quotes.
  s.Parse(
      "CREATE TABLE Z (X INTEGER);\n"
      "INPUT 'sub.sql';\n"
      "INPUT " + dir.File("sub.sql") + ";\n"
      "CREATE TABLE B (X INTEGER);\n");
  std::vector<std::string> names;
  for (const Report& r : s.Reports) names.push_back(r.Name);
  // Reports of the file appear at the place of its INPUT, between Z and B, and INPUT itself gives
  // none. Creating A a second time is not an error.
  EXPECT_EQ(names, (std::vector<std::string>{"Z", "A", "A", "B"}));
  EXPECT_NE(s.Objs.FindTable("A"), nullptr);
  EXPECT_NE(s.Objs.FindTable("B"), nullptr);
  ASSERT_EQ(s.Errors(), (std::vector<std::string>{"Unknown statement: <Ident>", "Unknown statement: <Ident>"}));
  EXPECT_EQ(s.Parser.Messages[0]->Source, dir.File("sub.sql"));
  EXPECT_EQ(s.Parser.Messages[0]->Line, 2);
  // An INPUT inside an INPUT file is not followed, and says so.
  EXPECT_EQ(s.Messages(mkWarning).size(), 2u);
  // The rule of showing only the first error spans the parent and its input files: two errors were
  // collected, one was shown.
  EXPECT_EQ(s.Shown.size(), 1u);
}

TEST_F(IbInput, MissingInputFileIsAnErrorNotAnException) {
  IbScript s;
  s.Parser.ScriptName = dir.File("main.sql");
  // The second INPUT names a directory, which exists but cannot be opened as a file and must fail
  // in the same way. The table between the two shows that parsing goes on.
  EXPECT_NO_THROW(s.Parse("INPUT 'missing.sql';\nCREATE TABLE B (X INTEGER);\nINPUT '" + dir.Path() + "';"));
  EXPECT_EQ(s.Errors(), (std::vector<std::string>{"Cannot open file \"" + dir.File("missing.sql") + "\".",
                                                  "Cannot open file \"" + dir.Path() + "\"."}));
  EXPECT_NE(s.Objs.FindTable("B"), nullptr);
}

TEST_F(IbInput, ParseFileReadsLineFeedFilesAndThrowsForAMissingOne) {
  // The byte order mark is a literal of its own because a hex escape takes in all hex digits that
  // follow, and the C of CREATE is one.
  Write("lf.sql", "\xEF\xBB\xBF" "CREATE TABLE T (A INTEGER);\nCREATE TABLE U (A INTEGER);\n");
  IbScript s;
  s.Parser.ParseFile(dir.File("lf.sql"), &s.Objs);
  // The line feed at the end of the file does not count as the start of a third line.
  EXPECT_EQ(s.Parser.TotalLines, 2);
  ASSERT_EQ(s.Reports.size(), 2u);
  // The byte order mark is not part of the first statement's text.
  EXPECT_EQ(s.Reports[0].Text, "CREATE TABLE T (A INTEGER)");
  // Unlike INPUT, which turns a missing file into a message, ParseFile throws, so its caller has
  // to handle the exception.
  EXPECT_THROW(s.Parser.ParseFile(dir.File("none.sql"), &s.Objs), rtl::EFOpenError);
}

}  // namespace
}  // namespace xds
