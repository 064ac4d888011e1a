// The InterBase/Firebird object statements beside the tables: the reports of
// every form, the fields each reader fills, bodies captured byte for byte with
// and without SET TERM, the forms that differ by server version and dialect,
// grants, and the links a re-read or temporary object leaves behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>

#include "platform/rtl/Text.h"
#include "tests/parsing/IbScript.h"

namespace xds {
namespace {

using test::IbScript;
using test::Report;

// Runs one script through the parser and compares the ordered reports first, then the collections
// those statements filled. The report list proves where each statement begins and ends and how it
// was classified, and the counts prove that a second statement on the same name updated the
// existing object instead of adding another.
TEST(IbObjects, MixedScriptReportsEveryObjectStatement) {
  IbScript s;
  s.Parse(
      "SET SQL DIALECT 3;\n"
      "CREATE DOMAIN D_QTY AS INTEGER DEFAULT 0 CHECK (VALUE >= 0);\n"
      "ALTER DOMAIN D_QTY SET DEFAULT 1;\n"
      "CREATE TABLE T (ID INTEGER, QTY D_QTY);\n"
      "CREATE EXCEPTION E_BAD 'bad';\n"
      "ALTER EXCEPTION E_BAD 'worse';\n"
      "CREATE OR ALTER EXCEPTION E_NEW 'new';\n"
      "CREATE GENERATOR G;\n"
      "CREATE SEQUENCE S START WITH 10 INCREMENT BY 2;\n"
      "ALTER SEQUENCE S RESTART WITH 5;\n"
      "SET GENERATOR G TO -7;\n"
      "CREATE COLLATION C_CI FOR UTF8 FROM UNICODE CASE INSENSITIVE;\n"
      "CREATE ROLE R;\n"
      "DECLARE EXTERNAL FUNCTION F_ABS DOUBLE PRECISION RETURNS DOUBLE PRECISION BY VALUE\n"
      "  ENTRY_POINT 'IB_UDF_abs' MODULE_NAME 'ib_udf';\n"
      "DECLARE FILTER FLT INPUT_TYPE 1 OUTPUT_TYPE -4 ENTRY_POINT 'f' MODULE_NAME 'm';\n"
      "CREATE VIEW V (ID) AS SELECT ID FROM T;\n"
      "CREATE OR ALTER VIEW V (ID) AS SELECT ID FROM T WHERE ID > 0;\n"
      "CREATE PROCEDURE P (A INTEGER) RETURNS (B INTEGER) AS BEGIN B = A; SUSPEND; END;\n"
      "ALTER PROCEDURE P (A INTEGER) RETURNS (B INTEGER) AS BEGIN B = A + 1; SUSPEND; END;\n"
      "CREATE OR ALTER FUNCTION FN (X NUMERIC(15,2)) RETURNS DECIMAL(18,4) AS BEGIN RETURN X; END;\n"
      "RECREATE PROCEDURE Q AS BEGIN END;\n"
      "CREATE PACKAGE PK AS BEGIN PROCEDURE X; END;\n"
      "CREATE PACKAGE BODY PK AS BEGIN PROCEDURE X AS BEGIN END END;\n"
      "CREATE TRIGGER TR FOR T ACTIVE BEFORE INSERT POSITION 1 AS BEGIN NEW.ID = 1; END;\n"
      "ALTER TRIGGER TR INACTIVE;\n"
      "CREATE TRIGGER TR_DB ON CONNECT AS BEGIN END;\n"
      "CREATE TRIGGER TR_DDL AFTER CREATE TABLE AS BEGIN END;\n"
      "EXECUTE BLOCK (A INTEGER = 1) RETURNS (B INTEGER) AS BEGIN B = A; SUSPEND; END;\n"
      "GRANT SELECT ON T TO ROLE R;\n"
      "GRANT R TO USER JOE;\n"
      "DROP SEQUENCE S;\n");
  // The operation reported is not always the verb of the statement. ALTER EXCEPTION reports
  // odbCreate, CREATE OR ALTER VIEW reports odbAlter here because V already exists, and CREATE
  // PACKAGE BODY reports odbAlter because the package came first. A stored function is a
  // dboProcedure, while an external function is a dboFunction. The texts leave out the terminator
  // and carry CRLF where the script had a bare LF.
  const std::vector<Report> expected = {
      {stSqlDialect, "3", dboUnknown, odbSet, "", "SET SQL DIALECT 3"},
      {stStatement, "D_QTY", dboDomain, odbCreate, "", "CREATE DOMAIN D_QTY AS INTEGER DEFAULT 0 CHECK (VALUE >= 0)"},
      {stStatement, "D_QTY", dboDomain, odbAlter, "", "ALTER DOMAIN D_QTY SET DEFAULT 1"},
      {stStatement, "T", dboTable, odbCreate, "", "CREATE TABLE T (ID INTEGER, QTY D_QTY)"},
      {stStatement, "E_BAD", dboException, odbCreate, "", "CREATE EXCEPTION E_BAD 'bad'"},
      {stStatement, "E_BAD", dboException, odbCreate, "", "ALTER EXCEPTION E_BAD 'worse'"},
      {stStatement, "E_NEW", dboException, odbCreate, "", "CREATE OR ALTER EXCEPTION E_NEW 'new'"},
      {stStatement, "G", dboGenerator, odbCreate, "", "CREATE GENERATOR G"},
      {stStatement, "S", dboGenerator, odbCreate, "", "CREATE SEQUENCE S START WITH 10 INCREMENT BY 2"},
      {stStatement, "S", dboGenerator, odbAlter, "", "ALTER SEQUENCE S RESTART WITH 5"},
      {stStatement, "G", dboGenerator, odbAlter, "", "SET GENERATOR G TO -7"},
      {stStatement, "C_CI", dboCollation, odbCreate, "",
       "CREATE COLLATION C_CI FOR UTF8 FROM UNICODE CASE INSENSITIVE"},
      {stStatement, "R", dboRole, odbCreate, "", "CREATE ROLE R"},
      {stStatement, "F_ABS", dboFunction, odbCreate, "",
       "DECLARE EXTERNAL FUNCTION F_ABS DOUBLE PRECISION RETURNS DOUBLE PRECISION BY VALUE\r\n"
       "  ENTRY_POINT 'IB_UDF_abs' MODULE_NAME 'ib_udf'"},
      {stStatement, "FLT", dboBlobFilter, odbCreate, "",
       "DECLARE FILTER FLT INPUT_TYPE 1 OUTPUT_TYPE -4 ENTRY_POINT 'f' MODULE_NAME 'm'"},
      {stStatement, "V", dboView, odbCreate, "", "CREATE VIEW V (ID) AS SELECT ID FROM T"},
      {stStatement, "V", dboView, odbAlter, "", "CREATE OR ALTER VIEW V (ID) AS SELECT ID FROM T WHERE ID > 0"},
      {stStatement, "P", dboProcedure, odbCreate, "",
       "CREATE PROCEDURE P (A INTEGER) RETURNS (B INTEGER) AS BEGIN B = A; SUSPEND; END"},
      {stStatement, "P", dboProcedure, odbAlter, "",
       "ALTER PROCEDURE P (A INTEGER) RETURNS (B INTEGER) AS BEGIN B = A + 1; SUSPEND; END"},
      {stStatement, "FN", dboProcedure, odbCreate, "",
       "CREATE OR ALTER FUNCTION FN (X NUMERIC(15,2)) RETURNS DECIMAL(18,4) AS BEGIN RETURN X; END"},
      {stStatement, "Q", dboProcedure, odbCreate, "", "RECREATE PROCEDURE Q AS BEGIN END"},
      {stStatement, "PK", dboPackage, odbCreate, "", "CREATE PACKAGE PK AS BEGIN PROCEDURE X; END"},
      {stStatement, "PK", dboPackage, odbAlter, "", "CREATE PACKAGE BODY PK AS BEGIN PROCEDURE X AS BEGIN END END"},
      {stStatement, "TR", dboTrigger, odbCreate, "",
       "CREATE TRIGGER TR FOR T ACTIVE BEFORE INSERT POSITION 1 AS BEGIN NEW.ID = 1; END"},
      {stStatement, "TR", dboTrigger, odbAlter, "", "ALTER TRIGGER TR INACTIVE"},
      {stStatement, "TR_DB", dboTrigger, odbCreate, "", "CREATE TRIGGER TR_DB ON CONNECT AS BEGIN END"},
      {stStatement, "TR_DDL", dboTrigger, odbCreate, "", "CREATE TRIGGER TR_DDL AFTER CREATE TABLE AS BEGIN END"},
      {stExecuteBlock, "", dboUnknown, odbUnknown, "",
       "EXECUTE BLOCK (A INTEGER = 1) RETURNS (B INTEGER) AS BEGIN B = A; SUSPEND; END"},
      {stStatement, "", dboGrant, odbCreate, "", "GRANT SELECT ON T TO ROLE R"},
      {stStatement, "", dboGrant, odbCreate, "", "GRANT R TO USER JOE"},
      {stStatement, "S", dboGenerator, odbDrop, "", "DROP SEQUENCE S"},
  };
  EXPECT_EQ(s.Reports, expected);
  EXPECT_EQ(s.Errors(), std::vector<std::string>());
  // One object each; the re-read ones were read into the same object.
  EXPECT_EQ(s.Objs.Dmn.Count(), 1);
  EXPECT_EQ(s.Objs.Exc.Count(), 2);
  // G and S. The DROP SEQUENCE at the end of the script is reported but does not take S out of the
  // collection, so S is still counted and can still be looked up below.
  EXPECT_EQ(s.Objs.Gnr.Count(), 2);
  EXPECT_EQ(s.Objs.Clt.Count(), 1);
  EXPECT_EQ(s.Objs.Rol.Count(), 1);
  EXPECT_EQ(s.Objs.Udf.Count(), 1);
  EXPECT_EQ(s.Objs.Viw.Count(), 1);
  // P, FN and Q: stored functions share the list with procedures. The EXECUTE BLOCK adds nothing
  // here, although it was reported.
  EXPECT_EQ(s.Objs.Prc.Count(), 3);
  EXPECT_EQ(s.Objs.Pkg.Count(), 1);
  EXPECT_EQ(s.Objs.Trg.Count(), 3);
  EXPECT_EQ(s.Objs.Gnt.Count(), 2);
  EXPECT_EQ(s.Objs.FindException("E_BAD")->ExceptionMessage, "worse");
  EXPECT_EQ(s.Objs.FindGenerator("G")->CurrentValue, -7);
  // S was created with START WITH 10 and then altered with RESTART WITH 5, so the current value is
  // 5. The restart sets CurrentValue on the object the CREATE made.
  EXPECT_EQ(s.Objs.FindGenerator("S")->CurrentValue, 5);
  EXPECT_EQ(s.Objs.FindView("V")->Body, "SELECT ID FROM T WHERE ID > 0");
  EXPECT_EQ(s.Objs.FindProcedure("P")->Body, "BEGIN B = A + 1; SUSPEND; END");
  EXPECT_FALSE(s.Objs.FindTrigger("TR")->Active);
  // A trigger keeps its body from the word AS onwards, unlike the procedure above, whose body
  // starts after AS. ALTER TRIGGER TR INACTIVE has no body, so the one from the CREATE must
  // survive.
  EXPECT_EQ(s.Objs.FindTrigger("TR")->Body, "AS BEGIN NEW.ID = 1; END");
}

// The CREATE text of an object with LF line breaks, for readable expectations.
std::string Text(const TDbObj* Obj) {
  // A missing object becomes a text that no expectation contains, so the comparison fails with a
  // readable message instead of dereferencing null.
  if (Obj == nullptr) return "<none>";
  std::string r;
  for (char c : Obj->GetCreateSQL())
    if (c != '\r') r += c;
  return r;
}

// Parses one routine per case and compares the text generated from the object, not the source
// text. A parameter, type or default lost by the reader therefore shows up as a difference in the
// generated statement.
TEST(IbObjects, RoutinesKeepEveryParameterAndTheirTypes) {
  struct Case {
    const char* Script;
    const char* Name;
    bool Function;
    const char* Text;
  };
  // The generated text is normalised: DEFAULT 'y' becomes = 'y', SUB_TYPE TEXT becomes SUB_TYPE 1,
  // each further parameter starts a new line, and both CREATE OR ALTER and RECREATE come out as
  // plain CREATE. For P0 the SQL SECURITY clause is read but not written back, and the external
  // procedure U yields a header with nothing after AS.
  const Case cases[] = {
      {"CREATE PROCEDURE P (A INTEGER = 0, B VARCHAR(10) NOT NULL, C TYPE OF D, E TYPE OF COLUMN T.C,\n"
       "  F D DEFAULT 'y') RETURNS (X NUMERIC(15,2), Y BLOB SUB_TYPE TEXT) AS BEGIN SUSPEND; END",
       "P", false,
       "CREATE PROCEDURE P(A INTEGER = 0,\nB VARCHAR(10) NOT NULL,\nC TYPE OF D,\nE TYPE OF COLUMN T.C,\n"
       "F D = 'y')\n RETURNS(X NUMERIC(15,2),\nY BLOB SUB_TYPE 1)\n AS\nBEGIN SUSPEND; END"},
      // Arguments and the result of a stored function keep their precision.
      {"CREATE FUNCTION FN (X NUMERIC(15,2), Y DECIMAL(9)) RETURNS DECIMAL(18,4) DETERMINISTIC\n"
       "AS BEGIN RETURN X; END",
       "FN", true,
       "CREATE FUNCTION FN(X NUMERIC(15,2),\nY DECIMAL(9))\n RETURNS DECIMAL(18,4) DETERMINISTIC\n AS\n"
       "BEGIN RETURN X; END"},
      {"CREATE OR ALTER FUNCTION F0 RETURNS VARCHAR(10) AS BEGIN RETURN 'x'; END", "F0", true,
       "CREATE FUNCTION F0 RETURNS VARCHAR(10)\n AS\nBEGIN RETURN 'x'; END"},
      {"RECREATE PROCEDURE P0 SQL SECURITY DEFINER AS BEGIN END", "P0", false, "CREATE PROCEDURE P0 AS\nBEGIN END"},
      {"CREATE PROCEDURE U (A INTEGER) EXTERNAL NAME 'udr!u' ENGINE UDR", "U", false,
       "CREATE PROCEDURE U(A INTEGER)\n AS\n"},
  };
  for (const Case& c : cases) {
    IbScript s(st_Firebird_40);
    // Domain D and table T exist before the routine so that TYPE OF D, TYPE OF COLUMN T.C and the
    // parameter typed D refer to objects the script knows.
    s.Parse(std::string("SET SQL DIALECT 3; CREATE DOMAIN D AS VARCHAR(5); CREATE TABLE T (C CHAR(3));\n") + c.Script +
            ";");
    EXPECT_EQ(s.Errors(), std::vector<std::string>()) << c.Script;
    TPrcData* p = s.Objs.FindProcedure(c.Name);
    EXPECT_EQ(Text(p), c.Text) << c.Script;
    // The text comparison has already failed for a missing routine, so the loop moves on to the
    // next case instead of dereferencing null.
    if (p == nullptr) continue;
    EXPECT_EQ(p->IsFunction, c.Function);
    // Both lists are checked the same way, since the result of a function is held as an output
    // parameter. Each entry must be of the parameter kind, point back to its routine and carry the
    // routine's name as its table name.
    for (const rtl::TStringList* l : {&p->InParams, &p->OutParams})
      for (int i = 0; i < l->Count(); ++i) {
        auto* f = static_cast<TFldData*>(l->Objects(i));
        EXPECT_EQ(f->GetObjType(), dboParam);
        EXPECT_EQ(f->OwnerObject, p);
        EXPECT_EQ(f->TableName, c.Name);
      }
  }
  // The generated text of an external routine does not show the external name, so the field is
  // checked directly, this time with a procedure that has no parameters and on another server
  // version.
  IbScript s(st_Firebird_30);
  s.Parse("CREATE PROCEDURE U EXTERNAL NAME 'udr!u' ENGINE UDR;");
  EXPECT_EQ(s.Objs.FindProcedure("U")->ExternalName, "udr!u");
}

// Parses twice into the same collection. The second script alters P, and the test checks that
// surviving parameters are matched by name and updated in place, that GONE disappears, and that
// links made by the first body are removed from both ends.
TEST(IbObjects, ARoutineReadAgainKeepsItsParameterObjectsAndDropsItsOldBodyLinks) {
  IbScript s;
  s.Parse(
      "CREATE TABLE T1 (A INTEGER);\n"
      "CREATE TABLE T2 (A INTEGER);\n"
      "CREATE PROCEDURE P (A INTEGER, GONE INTEGER) RETURNS (B INTEGER)\n"
      "  AS BEGIN FOR SELECT A FROM T1 INTO :B DO SUSPEND; END;\n"
      "COMMENT ON PARAMETER P.A IS 'the input';\n");
  TPrcData* p = s.Objs.FindProcedure("P");
  ASSERT_NE(p, nullptr);
  // The pointer is taken before the second parse so that the later comparison tests the identity
  // of the object, not just an equal name. The parameter list holds the object, and other objects
  // may link to it.
  TFldData* a = p->InParam(0);
  s.Parse(
      "ALTER PROCEDURE P (A BIGINT, C INTEGER) RETURNS (B INTEGER) AS BEGIN FOR SELECT A FROM T2 INTO :B DO SUSPEND; "
      "END;");
  EXPECT_EQ(s.Errors(), std::vector<std::string>());
  ASSERT_EQ(s.Objs.Prc.Count(), 1);
  // A and C: GONE was in the first declaration but not in the ALTER, so it must be dropped rather
  // than left behind after the new parameters.
  ASSERT_EQ(p->InParams.Count(), 2);
  EXPECT_EQ(p->InParam(0), a);  // links that name it stay valid
  EXPECT_EQ(a->DataType, 2);
  // The ALTER changes the type from INTEGER to BIGINT but says nothing about the comment, so the
  // description given by COMMENT ON PARAMETER has to remain on the reused object.
  EXPECT_EQ(a->Description, "the input");
  EXPECT_EQ(p->InParam(1)->GetObjName(), "C");
  EXPECT_EQ(s.Reports.back().Op, odbAlter);
  // What the old body used is no longer used.
  for (int i = 0; i < p->UseOf.Count(); ++i) EXPECT_NE(p->UseOfLink(i)->LinkedObj, s.Objs.FindTable("T1"));
  // A dependency is recorded on both sides: UseOf on the user and UseIn on the object used.
  // Clearing only the procedure's side would leave T1 with a link from a body that no longer
  // exists.
  EXPECT_EQ(s.Objs.FindTable("T1")->UseIn.Count(), 0);
}

// A BEFORE DDL trigger type with the event bits.
std::int64_t DdlBits(std::initializer_list<int> Bits) {
  // The base 0x4000 is 16384, and each listed bit is added to it: bit 1 gives 16386, the code the
  // CREATE TABLE case below expects. The shift is done in 64 bits because events such as 39 and 43
  // lie beyond the range of a 32-bit int.
  std::int64_t r = 0x4000;
  for (int b : Bits) r |= std::int64_t{1} << b;
  return r;
}

// Checks the numeric type code together with the separate timing, event, position and event name
// fields, because they all describe the same clause and must agree. Every case names its trigger X
// and starts from a new script.
TEST(IbObjects, TriggersTakeTheirTypeCodesTablesAndPositions) {
  struct Case {
    const char* Script;
    const char* Table;
    // A trigger that states neither ACTIVE nor INACTIVE is expected to be active.
    bool Active;
    std::int64_t TypeCode;
    // Timing is 1 for BEFORE, 2 for AFTER and 0 for the connection and transaction events, which
    // have neither. Events is a bit set of the table operations, so it stays 0 for database and
    // DDL triggers.
    std::uint8_t Timing, Events;
    std::int32_t Position;
    const char* Event;
  };
  // For table triggers, add 1 to the code and read it in binary: the lowest bit is set for AFTER,
  // then each pair of bits holds one operation, 1 insert, 2 update, 3 delete. AFTER INSERT OR
  // UPDATE OR DELETE gives 114, and 115 is 11 10 01 1. BEFORE UPDATE OR DELETE gives 27, and 28 is
  // 11 10 0. In the DDL case with three events, 70377334128656 is 0x4000 plus bits 4, 33 and 46.
  const Case cases[] = {
      {"CREATE TRIGGER X FOR T ACTIVE BEFORE INSERT POSITION 0 AS BEGIN END", "T", true, 1, 1, teInsert, 0, ""},
      {"CREATE TRIGGER X FOR T INACTIVE AFTER DELETE POSITION 7 AS BEGIN END", "T", false, 6, 2, teDelete, 7, ""},
      {"CREATE TRIGGER X FOR T BEFORE INSERT OR UPDATE AS BEGIN END", "T", true, 17, 1, teInsert | teUpdate, 0, ""},
      {"CREATE TRIGGER X FOR V BEFORE UPDATE OR DELETE AS BEGIN END", "V", true, 27, 1, teUpdate | teDelete, 0, ""},
      {"CREATE TRIGGER X FOR T AFTER INSERT OR UPDATE OR DELETE AS BEGIN END", "T", true, 114, 2,
       teInsert | teUpdate | teDelete, 0, ""},
      // The SQL standard form names the table last.
      {"CREATE TRIGGER X ACTIVE AFTER UPDATE POSITION 2 ON T AS BEGIN END", "T", true, 4, 2, teUpdate, 2, ""},
      {"CREATE TRIGGER X ACTIVE ON CONNECT POSITION 3 AS BEGIN END", "DATABASE", true, 8192, 0, 0, 3, "CONNECT"},
      {"CREATE TRIGGER X ON DISCONNECT AS BEGIN END", "DATABASE", true, 8193, 0, 0, 0, "DISCONNECT"},
      {"CREATE TRIGGER X INACTIVE ON TRANSACTION ROLLBACK AS BEGIN END", "DATABASE", false, 8196, 0, 0, 0,
       "TRANSACTION ROLLBACK"},
      {"CREATE TRIGGER X ACTIVE BEFORE CREATE TABLE AS BEGIN END", "DATABASE", true, 16386, 1, 0, 0, "CREATE TABLE"},
      {"CREATE TRIGGER X AFTER ANY DDL STATEMENT AS BEGIN END", "DATABASE", true, 0x7FFFFFFFFFFFDFFFLL, 2, 0, 0,
       "ANY DDL STATEMENT"},
      // The catalogue's codes; the events in the order of their bits.
      {"CREATE TRIGGER X ACTIVE BEFORE DROP SEQUENCE OR ALTER MAPPING OR CREATE PROCEDURE POSITION 3 AS BEGIN END",
       "DATABASE", true, 70377334128656LL, 1, 0, 3, "CREATE PROCEDURE OR DROP SEQUENCE OR ALTER MAPPING"},
      {"CREATE TRIGGER X BEFORE CREATE PACKAGE BODY OR ALTER CHARACTER SET AS BEGIN END", "DATABASE", true,
       DdlBits({43, 39}), 1, 0, 0, "ALTER CHARACTER SET OR CREATE PACKAGE BODY"},
  };
  for (const Case& c : cases) {
    IbScript s;
    s.Parse(std::string("CREATE TABLE T (A INTEGER); CREATE VIEW V AS SELECT A FROM T;\n") + c.Script + ";");
    EXPECT_EQ(s.Errors(), std::vector<std::string>()) << c.Script;
    TTrgData* t = s.Objs.FindTrigger("X");
    // The checks below dereference t, so a missing trigger has to end the test here. The cases
    // after it are then not run.
    ASSERT_NE(t, nullptr) << c.Script;
    EXPECT_EQ(t->TableName, c.Table) << c.Script;
    // The first letter of the expected table name selects the object: T the table, V the view, and
    // the D of DATABASE a null pointer. A new case with another table needs another branch. The
    // casts give the branches one common pointer type.
    EXPECT_EQ(t->TableObj, c.Table[0] == 'T'   ? static_cast<TDbObj*>(s.Objs.FindTable("T"))
                           : c.Table[0] == 'V' ? static_cast<TDbObj*>(s.Objs.FindView("V"))
                                               : nullptr);
    EXPECT_EQ(t->Active, c.Active) << c.Script;
    EXPECT_EQ(t->TypeCode, c.TypeCode) << c.Script;
    EXPECT_EQ(t->Timing, c.Timing) << c.Script;
    EXPECT_EQ(t->Events, c.Events) << c.Script;
    EXPECT_EQ(t->Position, c.Position) << c.Script;
    EXPECT_EQ(t->DatabaseEvent, c.Event) << c.Script;
    EXPECT_EQ(t->Body, "AS BEGIN END");
  }
}

// Reads triggers again with some clauses left out and checks that each omitted clause keeps its
// former value. It also covers an ALTER of an unknown trigger and two malformed headers, whose
// errors must not keep the parser from reading on.
TEST(IbObjects, AlteredTriggersKeepWhatTheAlterDoesNotName) {
  IbScript s;
  s.Parse(
      "CREATE TABLE T (A INTEGER);\n"
      "CREATE TRIGGER X FOR T ACTIVE BEFORE INSERT POSITION 4 AS BEGIN END;\n"
      "ALTER TRIGGER X INACTIVE POSITION 5;\n"
      "CREATE OR ALTER TRIGGER Y FOR T AFTER UPDATE AS BEGIN END;\n"
      "CREATE OR ALTER TRIGGER Y ACTIVE AS BEGIN NEW.A = 1; END;\n"
      "ALTER TRIGGER NEWONE ACTIVE BEFORE INSERT AS BEGIN END;\n"
      "CREATE TRIGGER BAD FOR T ACTIVE AS BEGIN END;\n"
      "CREATE TRIGGER BAD2 ON SHUTDOWN AS BEGIN END;\n");
  TTrgData* x = s.Objs.FindTrigger("X");
  EXPECT_EQ(x->TableName, "T");  // no FOR clause: the table stays
  EXPECT_FALSE(x->Active);
  EXPECT_EQ(x->Position, 5);
  // BEFORE INSERT is still code 1: the ALTER gives only a state and a position, so timing and
  // event are not reset along with them.
  EXPECT_EQ(x->TypeCode, 1);
  EXPECT_EQ(x->Body, "AS BEGIN END");
  TTrgData* y = s.Objs.FindTrigger("Y");
  // The second CREATE OR ALTER has no FOR, timing or event, yet AFTER UPDATE, code 4, stays.
  // CREATE OR ALTER on an existing trigger therefore acts like ALTER, and only the body is
  // replaced.
  EXPECT_EQ(y->TypeCode, 4);
  EXPECT_EQ(y->Body, "AS BEGIN NEW.A = 1; END");
  int toTable = 0;  // the table it is for, linked once
  // Each comparison adds 1 when true, so the sum is the number of links from Y to T. Y is read
  // twice, and a second reading that added the table link without removing the first would give 2.
  for (int i = 0; i < y->UseOf.Count(); ++i) toTable += y->UseOfLink(i)->LinkedObj == s.Objs.FindTable("T");
  EXPECT_EQ(toTable, 1);
  // Altering a trigger the script has not created makes a new object. With no FOR clause and
  // nothing to inherit from, its table name falls back to DATABASE, even though its event is a
  // table operation.
  EXPECT_EQ(s.Objs.FindTrigger("NEWONE")->TableName, "DATABASE");
  // BAD names a table but no timing, and BAD2 names an event that is not known. Both messages
  // arriving in this order shows that parsing resumed after the first. The extra parentheses keep
  // the comma inside the braces from splitting the macro arguments.
  EXPECT_EQ(s.Errors(), (std::vector<std::string>{"Must be: BEFORE / AFTER", "Unknown event for database trigger"}));
}

// Compares the generated CREATE text after a CREATE alone or after a CREATE followed by one ALTER.
// The text is the full state of the domain, so an ALTER that disturbs a clause it does not name
// fails too.
TEST(IbObjects, DomainsAndTheirAlterations) {
  struct Case {
    const char* Script;
    const char* Text;
  };
  // Normalisation to expect here: AS is added when missing, an array bound [3] becomes [1:3],
  // CHECK loses the space before its parenthesis, and a constraint name is not written. In the
  // last case only the type changes, and DEFAULT 1 has to outlive the switch to BIGINT.
  const Case cases[] = {
      {"CREATE DOMAIN D AS INTEGER DEFAULT 0 NOT NULL CHECK (VALUE > 0)",
       "CREATE DOMAIN D AS INTEGER DEFAULT 0 NOT NULL CHECK(VALUE > 0)"},
      {"CREATE DOMAIN D VARCHAR(10) CHARACTER SET WIN1251 COLLATE PXW_CYRL",
       "CREATE DOMAIN D AS VARCHAR(10) CHARACTER SET WIN1251 COLLATE PXW_CYRL"},
      {"CREATE DOMAIN D AS BLOB SUB_TYPE TEXT SEGMENT SIZE 512", "CREATE DOMAIN D AS BLOB SUB_TYPE 1 SEGMENT SIZE 512"},
      {"CREATE DOMAIN D AS SMALLINT[3]", "CREATE DOMAIN D AS SMALLINT [1:3]"},
      {"CREATE DOMAIN D AS NUMERIC(15,2) DEFAULT -1.5 CONSTRAINT CK CHECK (VALUE BETWEEN -100 AND 100)",
       "CREATE DOMAIN D AS NUMERIC(15,2) DEFAULT -1.5 CHECK(VALUE BETWEEN -100 AND 100)"},
      {"CREATE DOMAIN D AS BOOLEAN DEFAULT FALSE", "CREATE DOMAIN D AS BOOLEAN DEFAULT FALSE"},
      // The clauses of ALTER DOMAIN change the domain the script made.
      {"CREATE DOMAIN D AS INTEGER; ALTER DOMAIN D ADD CONSTRAINT CHECK (VALUE >= 0)",
       "CREATE DOMAIN D AS INTEGER CHECK(VALUE >= 0)"},
      {"CREATE DOMAIN D AS INTEGER CHECK (VALUE > 1); ALTER DOMAIN D DROP CONSTRAINT", "CREATE DOMAIN D AS INTEGER"},
      {"CREATE DOMAIN D AS INTEGER; ALTER DOMAIN D SET DEFAULT 5", "CREATE DOMAIN D AS INTEGER DEFAULT 5"},
      {"CREATE DOMAIN D AS INTEGER DEFAULT 5; ALTER DOMAIN D DROP DEFAULT", "CREATE DOMAIN D AS INTEGER"},
      {"CREATE DOMAIN D AS INTEGER; ALTER DOMAIN D SET NOT NULL", "CREATE DOMAIN D AS INTEGER NOT NULL"},
      {"CREATE DOMAIN D AS INTEGER NOT NULL; ALTER DOMAIN D DROP NOT NULL", "CREATE DOMAIN D AS INTEGER"},
      {"CREATE DOMAIN D AS INTEGER DEFAULT 1; ALTER DOMAIN D TYPE BIGINT", "CREATE DOMAIN D AS BIGINT DEFAULT 1"},
  };
  for (const Case& c : cases) {
    IbScript s;
    s.Parse(std::string(c.Script) + ";");
    EXPECT_EQ(s.Errors(), std::vector<std::string>()) << c.Script;
    EXPECT_EQ(Text(s.Objs.FindDomain("D")), c.Text) << c.Script;
  }
  IbScript s;
  s.Parse(
      "CREATE DOMAIN D AS INTEGER CONSTRAINT CK CHECK (VALUE > 0); ALTER DOMAIN MISSING SET DEFAULT 1;"
      " ALTER DOMAIN D WIDEN;");
  // The generated text omits the constraint name, so it is read from the field that carries the
  // type of the domain.
  EXPECT_EQ(s.Objs.FindDomain("D")->TypeField->CheckName, "CK");
  // Unlike ALTER TRIGGER, ALTER DOMAIN on an unknown name creates no object, and it gives no
  // message either. The one error comes from the word WIDEN.
  EXPECT_EQ(s.Objs.Dmn.Count(), 1);
  EXPECT_EQ(s.Errors(), std::vector<std::string>{"Unknown symbol"});
  // All three statements are reported, including the one for the missing domain and the one that
  // ended in an error.
  EXPECT_EQ(s.Reports.size(), 3u);
}

// Covers the smaller object kinds in one script. Dialect 3 is set first because the names E_Quoted
// and R_Writer stand in double quotes and must keep their case.
TEST(IbObjects, ExceptionsGeneratorsCollationsRolesAndExternalFunctions) {
  IbScript s;
  s.Parse(
      "SET SQL DIALECT 3;\n"
      "CREATE EXCEPTION \"E_Quoted\" 'It''s \"quoted\"';\n"
      "CREATE GENERATOR G_OLD;\n"
      "SET GENERATOR G_OLD TO 5000000000;\n"
      "CREATE SEQUENCE S_START START WITH 100 INCREMENT 5;\n"
      "CREATE SEQUENCE S_ONE START WITH 0 INCREMENT BY 1;\n"
      "CREATE SEQUENCE S_NEG START WITH -5;\n"
      "ALTER SEQUENCE S_ONE RESTART WITH 42 INCREMENT BY 3;\n"
      "CREATE COLLATION C1 FOR WIN1251 FROM EXTERNAL ('PXW_CYRL') PAD SPACE CASE INSENSITIVE ACCENT INSENSITIVE\n"
      "  'NUMERIC-SORT=1';\n"
      "CREATE COLLATION C2 FOR UTF8 FROM UNICODE NO PAD;\n"
      "CREATE ROLE \"R_Writer\";\n"
      "DECLARE EXTERNAL FUNCTION F_SUB CSTRING(80), SMALLINT, SMALLINT RETURNS CSTRING(80) FREE_IT\n"
      "  ENTRY_POINT 'IB_UDF_substr' MODULE_NAME 'ib_udf';\n"
      "DECLARE EXTERNAL FUNCTION F_P INTEGER BY DESCRIPTOR, INTEGER NULL RETURNS PARAMETER 2\n"
      "  ENTRY_POINT 'e' MODULE_NAME 'm';\n");
  EXPECT_EQ(s.Errors(), std::vector<std::string>());
  // The doubled apostrophe of the literal is stored as one, while the double quotes inside it are
  // ordinary characters.
  EXPECT_EQ(s.Objs.FindException("E_Quoted")->ExceptionMessage, "It's \"quoted\"");
  struct Gen {
    const char* Name;
    const char* StartWith;
    const char* IncrementBy;
    std::int64_t Value;
  };
  // START WITH fills StartWith but leaves the current value at 0, as S_START and S_NEG show; SET
  // GENERATOR and RESTART WITH are what move the value. 5000000000 does not fit in 32 bits, so the
  // value has to be held in 64. S_ONE ends with an empty start, the increment of its ALTER and the
  // value 42.
  for (const Gen& g : {Gen{"G_OLD", "", "", 5000000000LL}, Gen{"S_START", "100", "5", 0}, Gen{"S_ONE", "", "3", 42},
                       Gen{"S_NEG", "-5", "", 0}}) {
    TGnrData* x = s.Objs.FindGenerator(g.Name);
    ASSERT_NE(x, nullptr) << g.Name;
    EXPECT_EQ(x->StartWith, g.StartWith) << g.Name;
    EXPECT_EQ(x->IncrementBy, g.IncrementBy) << g.Name;
    EXPECT_EQ(x->CurrentValue, g.Value) << g.Name;
  }
  EXPECT_EQ(Text(static_cast<TDbObj*>(s.Objs.Clt.Objects(s.Objs.Clt.IndexOf("C1")))),
            "CREATE COLLATION C1\nFOR WIN1251\nFROM EXTERNAL('PXW_CYRL')\nPAD SPACE\nCASE INSENSITIVE\n"
            "ACCENT INSENSITIVE\n'NUMERIC-SORT=1'\n");
  // The script gives only NO PAD for C2, yet the generated text spells out CASE SENSITIVE and
  // ACCENT SENSITIVE. Attributes left out are written with their defaults, so a text comparison
  // must expect them.
  EXPECT_EQ(Text(static_cast<TDbObj*>(s.Objs.Clt.Objects(s.Objs.Clt.IndexOf("C2")))),
            "CREATE COLLATION C2\nFOR UTF8\nFROM UNICODE\nNO PAD\nCASE SENSITIVE\nACCENT SENSITIVE\n");
  EXPECT_NE(s.Objs.FindRole("R_Writer"), nullptr);
  EXPECT_EQ(Text(s.Objs.FindUdf("F_SUB")),
            "DECLARE EXTERNAL FUNCTION F_SUB\nCSTRING(80), SMALLINT, SMALLINT\nRETURNS CSTRING(80) FREE_IT\n"
            "ENTRY_POINT 'IB_UDF_substr' MODULE_NAME 'ib_udf'");
  TUdfData* p = s.Objs.FindUdf("F_P");
  // The word NULL after the second argument is accepted but not written back.
  EXPECT_EQ(Text(p),
            "DECLARE EXTERNAL FUNCTION F_P\nINTEGER BY DESCRIPTOR, INTEGER\nRETURNS PARAMETER 2\n"
            "ENTRY_POINT 'e' MODULE_NAME 'm'");
  // RETURNS PARAMETER 2 names an argument instead of a type, yet the function still has a return
  // field. That field and the arguments must point back to the function as their owner.
  EXPECT_EQ(p->ReturnField->OwnerObject, p);
  EXPECT_EQ(p->Argument(1)->OwnerObject, p);
}

// Reads a view and a package a second time and checks that columns are matched by name, not by
// position, and that the header, body and comments of a package are kept apart.
TEST(IbObjects, ViewsAndPackagesReadAgainKeepTheirObjects) {
  IbScript s;
  s.Parse(
      "CREATE TABLE T (ID INTEGER, C VARCHAR(5));\n"
      "CREATE VIEW V (A, B) AS SELECT ID, C FROM T;\n"
      "COMMENT ON COLUMN V.B IS 'kept';\n"
      "CREATE PACKAGE PK AS BEGIN PROCEDURE X; END;\n"
      "COMMENT ON PACKAGE PK IS 'arithmetic';\n");
  TViwData* v = s.Objs.FindView("V");
  ASSERT_NE(v, nullptr);
  // B is the second column now and becomes the first after the next parse, so the saved pointer
  // shows whether the object moved with its name.
  TFldData* b = v->Column(1);
  s.Parse(
      "CREATE OR ALTER VIEW V (B, D) AS SELECT C, ID FROM T;\n"
      "CREATE PACKAGE BODY PK AS BEGIN PROCEDURE X AS BEGIN END END;\n"
      "RECREATE VIEW V2 AS SELECT ID FROM T;\n");
  EXPECT_EQ(s.Errors(), std::vector<std::string>());
  ASSERT_EQ(v->Columns.Count(), 2);
  EXPECT_EQ(v->Column(0), b);
  EXPECT_EQ(b->Description, "kept");
  EXPECT_EQ(v->Column(1)->GetObjName(), "D");
  EXPECT_EQ(v->Body, "SELECT C, ID FROM T");
  TPkgData* pk = s.Objs.FindPackage("PK");
  // The header came from the first parse and the body from the second. Reading the body must fill
  // only Body and leave the header and the description as they were.
  EXPECT_EQ(pk->PackageHeader, "BEGIN PROCEDURE X; END");
  EXPECT_EQ(pk->Body, "BEGIN PROCEDURE X AS BEGIN END END");
  EXPECT_EQ(pk->Description, "arithmetic");
  // A view without a column list gets no column objects, even though its SELECT names a field.
  EXPECT_EQ(s.Objs.FindView("V2")->Columns.Count(), 0);
}

// The grants of a script as "key | class | object kind | grantee kind".
std::vector<std::string> Grants(const TObjs& Objs) {
  // The result follows the order of the collection, so expectations depend on that order as well
  // as on the content. The kinds are written as numbers, and the test builds its expectations from
  // the same constants.
  std::vector<std::string> r;
  for (int i = 0; i < Objs.Gnt.Count(); ++i) {
    auto* g = static_cast<TGntData*>(Objs.Gnt.Objects(i));
    r.push_back(g->GetKeyName() + " | " + std::to_string(g->GrantClass) + " | " + std::to_string(g->ObjectKind) +
                " | " + std::to_string(g->GranteeKind));
  }
  return r;
}

// Each case gives the complete list of grants left in the collection, so both a missing grant and
// an unwanted extra one fail. The key shows the merged privileges, the object, the grantee and the
// grant or admin option.
TEST(IbObjects, GrantsOfEveryFormAreMergedIntoTheCollection) {
  struct Case {
    const char* Script;
    std::vector<std::string> Grants;
  };
  // The class follows the grantee, not the object: coRoleGrant for a role, coUserGrant for a user
  // or PUBLIC, and coObjGrant for a procedure, trigger, package user or function. GRANT R TO U is
  // thus a user grant whose object kind is a role.
  const std::string rg = std::to_string(coRoleGrant), ug = std::to_string(coUserGrant), og = std::to_string(coObjGrant);
  const std::string tbl = std::to_string(dboTable), prc = std::to_string(dboProcedure), usr = std::to_string(dboUser),
                    rol = std::to_string(dboRole), viw = std::to_string(dboView);
  // Privileges are put in a fixed order, so SELECT, INSERT becomes INSERT, SELECT. UPDATE (A)
  // followed by UPDATE (B) for the same user merges into UPDATE (A, B), whereas two grantees in
  // one statement give two grants. GRANTED BY does not appear in the key. P, PK and F are not
  // created by the script, so a grant does not need its object to exist.
  const Case cases[] = {
      // Without a kind word a role of the script is a role.
      {"GRANT SELECT ON T TO R", {"GRANT SELECT ON T TO R | " + rg + " | " + tbl + " | " + rol}},
      {"GRANT SELECT ON T TO ROLE R2", {"GRANT SELECT ON T TO R2 | " + rg + " | " + tbl + " | " + rol}},
      // Privileges with columns are grants of their own, as in the catalogue.
      {"GRANT SELECT, INSERT, UPDATE (A, B) ON TABLE T TO USER U WITH GRANT OPTION",
       {"GRANT INSERT, SELECT ON T TO U WITH GRANT OPTION | " + ug + " | " + tbl + " | " + usr,
        "GRANT UPDATE (A, B) ON T TO U WITH GRANT OPTION | " + ug + " | " + tbl + " | " + usr}},
      {"GRANT UPDATE (A) ON T TO U; GRANT UPDATE (B) ON T TO U",
       {"GRANT UPDATE (A, B) ON T TO U | " + ug + " | " + tbl + " | " + usr}},
      {"GRANT ALL PRIVILEGES ON T TO PUBLIC", {"GRANT ALL ON T TO PUBLIC | " + ug + " | " + tbl + " | " + usr}},
      {"GRANT SELECT ON V TO U GRANTED BY SYSDBA", {"GRANT SELECT ON V TO U | " + ug + " | " + viw + " | " + usr}},
      {"GRANT EXECUTE ON PROCEDURE P TO PROCEDURE P, TRIGGER TR",
       {"GRANT EXECUTE ON PROCEDURE P TO PROCEDURE P | " + og + " | " + prc + " | " + prc,
        "GRANT EXECUTE ON PROCEDURE P TO TRIGGER TR | " + og + " | " + prc + " | " + std::to_string(dboTrigger)}},
      {"GRANT EXECUTE ON PACKAGE PK TO FUNCTION F",
       {"GRANT EXECUTE ON PACKAGE PK TO FUNCTION F | " + og + " | " + std::to_string(dboPackage) + " | " +
        std::to_string(dboFunction)}},
      {"GRANT EXECUTE ON FUNCTION F TO ROLE R",
       {"GRANT EXECUTE ON FUNCTION F TO R | " + rg + " | " + std::to_string(dboFunction) + " | " + rol}},
      {"GRANT R TO U WITH ADMIN OPTION", {"GRANT R TO U WITH ADMIN OPTION | " + ug + " | " + rol + " | " + usr}},
      // What the collection cannot hold is read and left out.
      {"GRANT USAGE ON SEQUENCE S TO U; GRANT CREATE TABLE TO U; GRANT EXECUTE ON PROCEDURE P TO GROUP G", {}},
      {"GRANT SELECT ON IBE$LOG TO U", {}},
  };
  for (const Case& c : cases) {
    IbScript s;
    // This has to be set before the parse, because grants are filtered while they are read. The
    // last case, a grant on IBE$LOG, expects an empty collection under this option.
    s.Objs.IBServerOptions.GetIBCompareOptions()->IgnoreIBEObjects = true;
    // The role R created here is what makes a bare TO R a role grant, while the unknown name U is
    // taken as a user. V has to exist for its grant to get the view kind.
    s.Parse(std::string("CREATE ROLE R; CREATE TABLE T (A INTEGER, B INTEGER); CREATE VIEW V AS SELECT A FROM T;\n") +
            c.Script + ";");
    EXPECT_EQ(s.Errors(), std::vector<std::string>()) << c.Script;
    EXPECT_EQ(Grants(s.Objs), c.Grants) << c.Script;
    // A grant that is left out of the collection is still reported as a statement of the grant
    // kind.
    EXPECT_EQ(s.Reports.back().Kind, dboGrant);
  }
  IbScript s;
  s.Parse("GRANT SELECT ON T TO U WITH FOO;");
  EXPECT_EQ(s.Errors(), std::vector<std::string>{"Must be: with GRANT/ADMIN option"});
}

// Runs each statement in two scripts, one ending it with a semicolon and one with a changed
// terminator. Both must keep the same text, including CRLF line ends and comments, and both must
// find the same end of the statement.
TEST(IbObjects, BodiesAreCapturedByteForByteWithAndWithoutSetTerm) {
  // Each statement, its object and the text the object keeps.
  struct Case {
    const char* Statement;
    // Picks the text to compare, since the cases keep it in different places: a routine or trigger
    // body, a package header, a computed column, a check constraint or an index expression.
    std::function<std::string(const TObjs&)> Kept;
    const char* Text;
  };
  auto prc = [](const char* Name) {
    return [Name](const TObjs& O) { return O.FindProcedure(Name) ? O.FindProcedure(Name)->Body : "<none>"; };
  };
  // The first case holds the traps for finding the end: semicolons in a default value, a line
  // comment, a block comment and a string, a nested procedure with its own END, and a CASE whose
  // END closes no block. The blanks after AS are not part of the body, but the outer parentheses
  // of computed and check expressions are.
  const Case cases[] = {
      {"CREATE PROCEDURE P (A VARCHAR(5) = ';')\r\nAS\r\n  DECLARE VARIABLE X INTEGER; -- a comment; with ;\r\n"
       "  DECLARE PROCEDURE SUB AS BEGIN X = 1; END\r\nBEGIN\r\n  /* ; */ X = CASE WHEN A = 'a;b' THEN 1 END;\r\n"
       "  BEGIN SUSPEND; END\r\nEND",
       prc("P"),
       "DECLARE VARIABLE X INTEGER; -- a comment; with ;\r\n  DECLARE PROCEDURE SUB AS BEGIN X = 1; END\r\nBEGIN\r\n"
       "  /* ; */ X = CASE WHEN A = 'a;b' THEN 1 END;\r\n  BEGIN SUSPEND; END\r\nEND"},
      {"CREATE FUNCTION F (X INTEGER) RETURNS INTEGER AS BEGIN RETURN X; END", prc("F"), "BEGIN RETURN X; END"},
      {"CREATE TRIGGER TR FOR T ACTIVE BEFORE INSERT POSITION 0\r\nAS\r\nBEGIN\r\n  NEW.A = 1;\r\nEND",
       [](const TObjs& O) { return O.FindTrigger("TR")->Body; }, "AS\r\nBEGIN\r\n  NEW.A = 1;\r\nEND"},
      {"CREATE PACKAGE PK AS\r\nBEGIN\r\n  FUNCTION F1 (X INTEGER) RETURNS INTEGER;\r\nEND",
       [](const TObjs& O) { return O.FindPackage("PK")->PackageHeader; },
       "BEGIN\r\n  FUNCTION F1 (X INTEGER) RETURNS INTEGER;\r\nEND"},
      {"CREATE PACKAGE BODY PK AS\r\nBEGIN\r\n  FUNCTION F1 (X INTEGER) RETURNS INTEGER AS BEGIN RETURN X; END\r\nEND",
       [](const TObjs& O) { return O.FindPackage("PK")->Body; },
       "BEGIN\r\n  FUNCTION F1 (X INTEGER) RETURNS INTEGER AS BEGIN RETURN X; END\r\nEND"},
      {"CREATE VIEW V (A) AS\r\n  SELECT A FROM T WHERE A > 0 WITH CHECK OPTION",
       [](const TObjs& O) { return O.FindView("V")->Body; }, "SELECT A FROM T WHERE A > 0 WITH CHECK OPTION"},
      {"CREATE TABLE C (A INTEGER, B COMPUTED BY (A || ';' || (A + 1)))",
       [](const TObjs& O) { return O.FindTable("C")->FindField("B")->Body; }, "(A || ';' || (A + 1))"},
      {"ALTER TABLE T ADD CONSTRAINT CK CHECK (A > 0 AND A < 10)",
       [](const TObjs& O) { return O.FindConstraint("CK")->Body; }, "(A > 0 AND A < 10)"},
      {"CREATE INDEX IX ON T COMPUTED BY (UPPER(A))", [](const TObjs& O) { return O.FindIndex("IX")->Body; },
       "(UPPER(A))"},
  };
  for (const Case& c : cases) {
    for (bool term : {false, true}) {
      IbScript s;
      const std::string head = "CREATE TABLE T (A INTEGER);\n";
      // Table Z follows the statement as a marker. A reader that runs past the end would swallow
      // it, and one that stops too early would produce extra reports or errors.
      s.Parse(term ? head + "SET TERM ^ ;\n" + c.Statement + "^\nSET TERM ; ^\nCREATE TABLE Z (A INTEGER);\n"
                   : head + c.Statement + ";\nCREATE TABLE Z (A INTEGER);\n");
      EXPECT_EQ(s.Errors(), std::vector<std::string>()) << c.Statement;
      EXPECT_EQ(c.Kept(s.Objs), c.Text) << (term ? "SET TERM: " : "") << c.Statement;
      // Table T, the statement and Z: SET TERM itself is not reported, so both forms give the same
      // three. The size is asserted because the next lines index into the list.
      ASSERT_EQ(s.Reports.size(), 3u) << c.Statement;
      EXPECT_EQ(s.Reports[1].Text, c.Statement);
      EXPECT_EQ(s.Reports[2].Name, "Z");
    }
  }
}

// Pairs a server version that knows a form with one that does not, and checks both the exact
// messages and what the collection holds afterwards. A rejected clause does not always mean a
// missing object, which is why both are checked.
TEST(IbObjects, FormsThatDependOnTheServerVersion) {
  struct Case {
    TIBSQLServerVersionType Version;
    const char* Script;
    std::vector<std::string> Errors;
    // This predicate is evaluated for the cases with errors as well. Several of them dereference
    // the object they look up, so they also require that it was created.
    std::function<bool(const TObjs&)> Holds;
  };
  // CREATE FUNCTION is refused as a whole by Firebird 2.5, but ALTER FUNCTION gets as far as
  // DETERMINISTIC there. Likewise START WITH on 2.5 gives a message and leaves sequence S in the
  // collection with an empty start, and the misnamed ENTRY on 3.0 leaves a function without an
  // entry point.
  const Case cases[] = {
      {st_Firebird_30,
       "CREATE FUNCTION F RETURNS INTEGER AS BEGIN RETURN 1; END;",
       {},
       [](const TObjs& O) { return O.FindProcedure("F") != nullptr && O.FindProcedure("F")->IsFunction; }},
      {st_Firebird_25,
       "CREATE FUNCTION F RETURNS INTEGER AS BEGIN RETURN 1; END;",
       {"Unknown CREATE-statement"},
       [](const TObjs& O) { return O.Prc.Count() == 0; }},
      // DETERMINISTIC is read where the server has it.
      {st_InterBase_2020,
       "ALTER FUNCTION F RETURNS INTEGER DETERMINISTIC AS BEGIN RETURN 1; END;",
       {},
       [](const TObjs& O) { return O.FindProcedure("F")->OutParam(0)->Deterministic; }},
      {st_Firebird_25,
       "ALTER FUNCTION F RETURNS INTEGER DETERMINISTIC AS BEGIN RETURN 1; END;",
       {"Missing: AS (<Ident>: DETERMINISTIC)"},
       [](const TObjs&) { return true; }},
      {st_Firebird_21,
       "CREATE COLLATION C FOR UTF8 FROM UNICODE;",
       {},
       [](const TObjs& O) { return O.Clt.Count() == 1; }},
      {st_Firebird_20,
       "CREATE COLLATION C FOR UTF8 FROM UNICODE;",
       {"Unknown CREATE-statement"},
       [](const TObjs& O) { return O.Clt.Count() == 0; }},
      {st_Firebird_40,
       "CREATE SEQUENCE S START WITH 7;",
       {},
       [](const TObjs& O) { return O.FindGenerator("S")->StartWith == "7"; }},
      {st_Firebird_25,
       "CREATE SEQUENCE S START WITH 7;",
       {"Missing: <TERM> (<Ident>: START)"},
       [](const TObjs& O) { return O.FindGenerator("S")->StartWith.empty(); }},
      // Firebird 3 names ENTRY_POINT and MODULE_NAME; older servers take
      // whatever stands in their place.
      {st_Firebird_25,
       "DECLARE EXTERNAL FUNCTION U INTEGER RETURNS INTEGER BY VALUE ENTRY 'e' MODULE 'm';",
       {},
       [](const TObjs& O) { return O.FindUdf("U")->EntryPoint == "e" && O.FindUdf("U")->ModuleName == "m"; }},
      {st_Firebird_30,
       "DECLARE EXTERNAL FUNCTION U INTEGER RETURNS INTEGER BY VALUE ENTRY 'e' MODULE 'm';",
       {"Must be: ENTRY_POINT"},
       [](const TObjs& O) { return O.FindUdf("U")->EntryPoint.empty(); }},
  };
  for (const Case& c : cases) {
    IbScript s(c.Version);
    s.Parse(c.Script);
    EXPECT_EQ(s.Errors(), c.Errors) << IBVersionName(c.Version) << ": " << c.Script;
    EXPECT_TRUE(c.Holds(s.Objs)) << IBVersionName(c.Version) << ": " << c.Script;
  }
}

// Reads one script under every server version in the range and requires the same result from each.
// Words such as POSITION, TYPE or ROLE may be reserved in one version and plain words in another,
// and the statements must read alike either way.
TEST(IbObjects, WordsOfTheObjectStatementsReadAsKeywordsAndAsWords) {
  const std::string script =
      "CREATE TABLE T (A INTEGER);\n"
      "CREATE DOMAIN D AS INTEGER DEFAULT 0 NOT NULL;\n"
      "ALTER DOMAIN D ADD CONSTRAINT CHECK (VALUE > 0);\n"
      "ALTER DOMAIN D TYPE BIGINT;\n"
      "CREATE EXCEPTION E 'x';\n"
      "CREATE GENERATOR G;\n"
      "CREATE SEQUENCE S;\n"
      "CREATE ROLE R;\n"
      "DECLARE EXTERNAL FUNCTION U INTEGER BY DESCRIPTOR RETURNS INTEGER BY VALUE FREE_IT\n"
      "  ENTRY_POINT 'e' MODULE_NAME 'm';\n"
      "SET TERM ^ ;\n"
      "CREATE PROCEDURE P (A INTEGER) RETURNS (B INTEGER) AS BEGIN B = A; SUSPEND; END^\n"
      "CREATE TRIGGER TR FOR T INACTIVE AFTER INSERT POSITION 3 AS BEGIN END^\n"
      "CREATE TRIGGER TR2 FOR T ACTIVE BEFORE UPDATE POSITION 1 AS BEGIN END^\n"
      "SET TERM ; ^\n"
      "GRANT SELECT ON T TO R WITH GRANT OPTION;\n"
      "GRANT UPDATE ON T TO ROLE R;\n"
      "GRANT ALL PRIVILEGES ON T TO USER JOE;\n"
      "GRANT R TO U WITH ADMIN OPTION;\n"
      "COMMENT ON COLUMN T.A IS 'c';\n"
      "DROP DOMAIN X; DROP EXCEPTION X; DROP GENERATOR X; DROP ROLE X;\n";
  std::vector<std::string> first;
  // The loop walks the numeric values of the enumeration from first to last, so it relies on the
  // versions in between being consecutive.
  for (int v = st_InterBase_4x; v <= st_InterBase_2020; ++v) {
    IbScript s(static_cast<TIBSQLServerVersionType>(v));
    s.Parse(script);
    EXPECT_EQ(s.Errors(), std::vector<std::string>()) << IBVersionName(static_cast<TIBSQLServerVersionType>(v));
    // The order of the collected texts matters for the check at the end: the grants come first,
    // then the five object texts, the column comment, and the two counts as strings.
    std::vector<std::string> texts = Grants(s.Objs);
    for (const TDbObj* o :
         std::initializer_list<const TDbObj*>{s.Objs.FindDomain("D"), s.Objs.FindUdf("U"), s.Objs.FindProcedure("P"),
                                              s.Objs.FindTrigger("TR"), s.Objs.FindTrigger("TR2")})
      texts.push_back(Text(o));
    texts.push_back(s.Objs.FindTableField("T", "A")->Description);
    // One exception, two generators (G and S) and one role make 4.
    texts.push_back(std::to_string(s.Objs.Exc.Count() + s.Objs.Gnr.Count() + s.Objs.Rol.Count()));
    // The dropped objects named X do not exist, but each DROP is still reported. Requiring a known
    // kind shows that the word after DROP was recognised, not merely skipped.
    texts.push_back(std::to_string(std::count_if(
        s.Reports.begin(), s.Reports.end(), [](const Report& r) { return r.Op == odbDrop && r.Kind != dboUnknown; })));
    // The first version read supplies the reference for the later ones. The last check of the test
    // then confirms that this reference is itself complete.
    if (first.empty())
      first = texts;
    else
      EXPECT_EQ(texts, first) << IBVersionName(static_cast<TIBSQLServerVersionType>(v));
  }
  // Four grants, five objects, the description, four named objects, four drops.
  ASSERT_EQ(first.size(), 12u);
  // Four grants and five object texts fill positions 0 to 8, so the comment and the two counts
  // start at position 9.
  EXPECT_EQ(std::vector<std::string>(first.begin() + 9, first.end()), (std::vector<std::string>{"c", "4", "4"}));
}

// Feeds the same two statements to a script in the default dialect and to one in dialect 3. In
// dialect 1 double quotes enclose a string, in dialect 3 a name, so each script accepts one
// statement and gives an error for the other.
TEST(IbObjects, DialectDecidesWhatQuotedNamesAndMessagesAre) {
  IbScript d1, d3;
  const std::string script =
      "CREATE EXCEPTION E \"text\";\n"
      "CREATE TRIGGER \"Tr\" FOR T BEFORE INSERT AS BEGIN END;\n";
  d1.Parse("CREATE TABLE T (A INTEGER);\n" + script);
  d3.Parse("SET SQL DIALECT 3; CREATE TABLE T (A INTEGER);\n" + script);
  EXPECT_EQ(d1.Objs.FindException("E")->ExceptionMessage, "text");
  ASSERT_EQ(d1.Errors().size(), 1u);  // a literal is no trigger name
  // In dialect 3 "text" is an identifier, so the exception lacks its message. The trigger after it
  // still parses, and its name keeps the mixed case.
  EXPECT_EQ(d3.Errors(), std::vector<std::string>{"Missing: <String value> (<Ident>: text)"});
  EXPECT_NE(d3.Objs.FindTrigger("Tr"), nullptr);
}

// Builds objects that exist only for a while, namely a redundant index, a sub-routine and an
// EXECUTE BLOCK, each with links to lasting objects. Afterwards no link of a lasting object may
// lead to something outside the collection.
TEST(IbObjects, TemporaryAndReplacedObjectsLeaveNoLinkBehind) {
  IbScript s;
  s.Parse(
      "CREATE TABLE T (ID INTEGER NOT NULL, CONSTRAINT PK PRIMARY KEY (ID));\n"
      // An index repeating the key's goes after the script, with its links.
      "CREATE UNIQUE INDEX PK ON T (ID);\n"
      "CREATE PROCEDURE SUB (Z INTEGER) AS BEGIN END;\n"
      "CREATE PROCEDURE P AS\n"
      "  DECLARE X INTEGER;\n"
      "  DECLARE PROCEDURE SUB (X INTEGER) AS BEGIN INSERT INTO T (ID) VALUES (:X); END\n"
      "BEGIN\n"
      "  SELECT ID FROM T PLAN (T INDEX (PK)) INTO :X;\n"
      "  EXECUTE PROCEDURE SUB (1);\n"
      "END;\n"
      "EXECUTE BLOCK AS BEGIN INSERT INTO T (ID) VALUES (1); END;\n");
  EXPECT_EQ(s.Errors(), std::vector<std::string>());
  EXPECT_EQ(s.Objs.Idx.Count(), 0);
  // The sub-routine neither replaced nor joined the procedure SUB.
  ASSERT_EQ(s.Objs.Prc.Count(), 2);
  // The parameter is Z in the standalone procedure and X in the sub-routine of the same name, so
  // finding Z shows that the outer SUB was not overwritten.
  EXPECT_EQ(s.Objs.FindProcedure("SUB")->InParam(0)->GetObjName(), "Z");
  // The table, the index, the two procedures and the block. The index and the block are reported
  // even though neither stays in the collection.
  EXPECT_EQ(s.Reports.size(), 5u);
  // Every link left points at an object of the collection (a freed one
  // would be found by the address sanitizer here).
  std::vector<const TDbObj*> live;
  // Links may end at a part such as a column as well as at a whole object, so the parts are added
  // to the list too. Without them a valid link to a column would count as dangling.
  for (TKindList k : {klTbl, klPrc, klCtr})
    for (int i = 0; i < s.Objs.List(k).Count(); ++i) {
      auto* o = static_cast<TDbObj*>(s.Objs.List(k).Objects(i));
      live.push_back(o);
      std::vector<TDbObj*> parts;
      o->GetParts(parts);
      live.insert(live.end(), parts.begin(), parts.end());
    }
  for (const TDbObj* o : live)
    for (const rtl::TStringList* l : {&o->UseIn, &o->UseOf})
      for (int i = 0; i < l->Count(); ++i) {
        const TDbObj* peer = static_cast<TDependObj*>(l->Objects(i))->LinkedObj;
        // The peer is looked up by address only and is not dereferenced, and the failure message
        // uses the name stored in the link list, so a stale pointer can still be reported.
        EXPECT_NE(std::find(live.begin(), live.end(), peer), live.end()) << o->GetObjName() << " -> " << l->Strings(i);
      }
}

// The script parser without a body grammar, whose every captured body links
// the tables it names: the links a body parser makes, without one.
class TableNamingParser : public TIbParser {
 public:
  void CaptureBodyText(TDbObj* Obj, std::int32_t Start) override {
    // The base class has to run first, because it stores the text that the search below reads.
    TIbParser::CaptureBodyText(Obj, Start);
    auto* pkg = dynamic_cast<TPkgData*>(Obj);
    // A package has two texts. While its Body is still empty, the header is the one just captured;
    // after that it is the body.
    const std::string& text = pkg != nullptr && pkg->Body.empty() ? pkg->PackageHeader : Obj->Body;
    // Tables are found by a plain substring search, so test scripts need table names that are not
    // part of another word or of each other, as with TAB_OLD and TAB_NEW.
    for (int i = 0; Objs != nullptr && i < Objs->Tbl.Count(); ++i)
      if (text.find(Objs->Tbl[i]) != std::string::npos)
        AddDependency(Obj, static_cast<TDbObj*>(Objs->Tbl.Objects(i)), std::string());
  }
};

// Each object first refers to TAB_OLD in its body and is then read again without it, and the block
// is temporary. Links of the replaced bodies must go, while those of the new bodies stay.
TEST(IbObjects, ABodyReadAgainOrFreedTakesItsLinksWithIt) {
  TObjs objs;
  TableNamingParser p;
  rtl::TStringList lines;
  lines.SetText(
      "CREATE TABLE TAB_OLD (X INTEGER); CREATE TABLE TAB_NEW (X INTEGER);\n"
      "CREATE PROCEDURE P AS BEGIN DELETE FROM TAB_OLD; END;\n"
      "ALTER PROCEDURE P AS BEGIN DELETE FROM TAB_NEW; END;\n"
      "CREATE VIEW V AS SELECT X FROM TAB_OLD;\n"
      "CREATE OR ALTER VIEW V AS SELECT X FROM TAB_NEW;\n"
      "CREATE TRIGGER TR FOR TAB_NEW BEFORE INSERT AS BEGIN DELETE FROM TAB_OLD; END;\n"
      "ALTER TRIGGER TR AS BEGIN END;\n"
      "CREATE PACKAGE PK AS BEGIN PROCEDURE Y; END;\n"
      "CREATE PACKAGE BODY PK AS BEGIN PROCEDURE Y AS BEGIN DELETE FROM TAB_OLD; END END;\n"
      "RECREATE PACKAGE BODY PK AS BEGIN PROCEDURE Y AS BEGIN DELETE FROM TAB_NEW; END END;\n"
      "EXECUTE BLOCK AS BEGIN DELETE FROM TAB_OLD; END;\n");
  p.ParseScript(&lines, &objs);
  // The streamed message is evaluated only when the assertion fails, so the first entry is not
  // accessed on an empty list.
  ASSERT_EQ(p.Messages.Count(), 0) << p.Messages[0]->Text;
  // Nothing uses the old table any more: no link is left to an old body or
  // to the freed block.
  EXPECT_EQ(objs.FindTable("TAB_OLD")->UseIn.Count(), 0);
  std::vector<std::string> users;
  const TTblData* t = objs.FindTable("TAB_NEW");
  for (int i = 0; i < t->UseIn.Count(); ++i) users.push_back(t->UseInLink(i)->LinkedObj->GetObjName());
  std::sort(users.begin(), users.end());
  // Each user appears exactly once, so a repeated link would fail as well. TR is here through its
  // FOR clause: its altered body names no table, and removing the old body's links must not remove
  // that one. Sorting makes the check independent of link order.
  EXPECT_EQ(users, (std::vector<std::string>{"P", "PK", "TR", "V"}));
}

// Records the objects the domain pass hands to ParseBody.
class BodyRecorder : public TIbExParser {
 public:
  // Replaces the parsing of a body with a note of the name, so the test sees which objects are
  // handed over, and in what order, without depending on the body grammar.
  void ParseBody(TDbObj* Obj) override { Parsed.push_back(Obj->GetObjName()); }
  std::vector<std::string> Parsed;
};

TEST(IbObjects, TheDomainPassParsesEveryDomainOfTheCollectionInListOrder) {
  TObjs objs;
  BodyRecorder p;
  p.ParseDomainBodies();  // no collection: nothing
  rtl::TStringList lines;
  lines.SetText("CREATE DOMAIN D_B AS INTEGER CHECK (VALUE > 0); CREATE DOMAIN D_A AS INTEGER DEFAULT 1;");
  p.ParseScript(&lines, &objs);
  p.ParseDomainBodies();
  // The script creates D_B first, but the list is ordered by name, so D_A is handed over first.
  // Exactly two entries also show that neither the call without a collection nor ParseScript
  // passed a domain to ParseBody.
  EXPECT_EQ(p.Parsed, (std::vector<std::string>{"D_A", "D_B"}));
  EXPECT_EQ(objs.Dmn.Count(), 2);
}

// The Firebird scripts of the fixtures and the corpus, each section (a
// "-- @master" or "-- @target" part) a script of its own in SQL dialect 3,
// read under the sanitizers of the test build: no message.
TEST(IbObjects, EveryFirebirdFixtureScriptReadsWithoutAMessage) {
  namespace fs = std::filesystem;
  // Counts the sections read, so the test cannot pass just because the folders held no matching
  // script.
  int scripts = 0;
  // The fixtures of the other server kinds sit beside the Firebird ones ("fb_").
  const std::pair<const char*, const char*> folders[] = {
      {"tests/fixtures/ddl", "fb_"}, {"tests/corpus/ib", ""}, {"tests/fuzz/seeds", ""}};
  for (const auto& [folder, prefix] : folders) {
    // The path starts from the source folder set at build time, so the result does not depend on
    // the directory the test is run from.
    for (const auto& entry : fs::recursive_directory_iterator(fs::path(XDS_SOURCE_DIR) / folder)) {
      const std::string file = entry.path().filename().string();
      if (entry.path().extension() != ".sql" || file.rfind(prefix, 0) != 0) continue;
      const std::string text = rtl::LoadTextFile(entry.path().string());
      // Starts with one section for the text before the first marker. A file that opens with a
      // marker leaves it empty, and it is still parsed and counted.
      std::vector<std::string> sections(1);
      for (const std::string& line : rtl::SplitLines(text)) {
        // The marker line goes into the section it opens. It begins with two dashes, so the parser
        // reads it as a comment.
        if (line.rfind("-- @", 0) == 0) sections.emplace_back();
        sections.back() += line + "\n";
      }
      for (const std::string& section : sections) {
        IbScript s(st_Firebird_30);
        s.Parser.ScriptName = file;
        // A file with dialect1 in its name is read without the SET line, since quoted text means
        // something else there. The other files get the line in front of every section, because
        // each section is parsed by a new IbScript.
        s.Parse((file.find("dialect1") == std::string::npos ? "SET SQL DIALECT 3;\n" : "") + section);
        EXPECT_EQ(s.Errors(), std::vector<std::string>()) << entry.path();
        ++scripts;
      }
    }
  }
  EXPECT_GT(scripts, 20);
}
}  // namespace
}  // namespace xds
