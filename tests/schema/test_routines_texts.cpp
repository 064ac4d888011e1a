// Procedures, triggers and views: their CREATE, ALTER and DROP texts, empty
// bodies and empty-body CREATE texts per server kind, one table of cases per
// class, and the keys and edge forms the comparison relies on.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "tests/schema/RoutineSchemas.h"

namespace xds {
namespace {

// One collection with the builder that fills it. O has to be declared before B, as members are
// initialised in the order of declaration and B is built on O.
struct Db {
  TObjs O;
  test::RoutineBuilder B{O};
  explicit Db(TDatabaseType Kind) {
    // The server kind is set before a case files anything, because it decides how names are filed:
    // upper-cased for MS SQL Server here, under an owner for SQL Anywhere. Version and dialect are
    // set for every kind, though they only matter to the Firebird texts.
    O.SetDatabaseType(Kind);
    O.IBServerOptions.SQLServerVersion = st_Firebird_30;
    O.IBServerOptions.SQLDialect = 3;
  }
};

// --- procedures and functions ----------------------------------------------

struct RoutineCase {
  // Label of the case, printed with a failed check.
  const char* What;
  TDatabaseType Kind;
  // Builds the routine inside the given Db and returns a pointer to it. The collection owns the
  // object, so the pointer is good only as long as that Db.
  std::function<TPrcData*(Db&)> Make;
  const char* Create;
  const char* Alter;
  const char* Drop;
  // The replacement body by itself, without header or quoting; Stub below is the complete CREATE
  // statement around it.
  const char* Empty;
  const char* Stub;
};

// All texts are compared to the character, line ends and double blanks included. An ALTER text is
// expected for MySQL as well, even though the compare steps there use DROP and CREATE.
TEST(RoutineTexts, PerServerKind) {
  const RoutineCase cases[] = {
      {"Firebird selectable procedure", dbInterBase,
       [](Db& d) {
         // The boolean of Param marks a result: A lands in the parameter list and B under RETURNS.
         // The empty body keeps SUSPEND, by which Firebird recognises a procedure that can be
         // selected from; the one without parameters further down gets EXIT instead.
         auto p = d.B.Routine("ADD_ONE", "BEGIN B = A + 1; SUSPEND; END");
         d.B.Param(p.get(), "A", 1, false);
         d.B.Param(p.get(), "B", 1, true);
         return d.B.File(std::move(p));
       },
       "CREATE PROCEDURE ADD_ONE(A INTEGER)\r\n RETURNS(B INTEGER)\r\n AS\r\nBEGIN B = A + 1; SUSPEND; END",
       "ALTER PROCEDURE ADD_ONE(A INTEGER)\r\n RETURNS(B INTEGER)\r\n AS\r\nBEGIN B = A + 1; SUSPEND; END",
       "DROP PROCEDURE ADD_ONE", " BEGIN SUSPEND; END",
       "CREATE PROCEDURE ADD_ONE(A INTEGER)\r\n RETURNS(B INTEGER)\r\n AS\r\n BEGIN SUSPEND; END"},
      {"Firebird function", dbInterBase,
       [](Db& d) {
         auto p = d.B.Routine("TWICE", "BEGIN RETURN X * 2; END", true);
         d.B.Param(p.get(), "X", 1, false);
         // The nameless result is the function's return value. DETERMINISTIC is kept on that
         // field, not on the routine, and is written after its type.
         d.B.Param(p.get(), "", 1, true)->Deterministic = true;
         return d.B.File(std::move(p));
       },
       "CREATE FUNCTION TWICE(X INTEGER)\r\n RETURNS INTEGER DETERMINISTIC\r\n AS\r\nBEGIN RETURN X * 2; END",
       "ALTER FUNCTION TWICE(X INTEGER)\r\n RETURNS INTEGER DETERMINISTIC\r\n AS\r\nBEGIN RETURN X * 2; END",
       "DROP FUNCTION TWICE", " BEGIN RETURN NULL; END",
       "CREATE FUNCTION TWICE(X INTEGER)\r\n RETURNS INTEGER DETERMINISTIC\r\n AS\r\n BEGIN RETURN NULL; END"},
      {"Firebird executable procedure without parameters", dbInterBase,
       [](Db& d) { return d.B.File(d.B.Routine("NOP", "BEGIN EXIT; END")); },
       "CREATE PROCEDURE NOP AS\r\nBEGIN EXIT; END", "ALTER PROCEDURE NOP AS\r\nBEGIN EXIT; END", "DROP PROCEDURE NOP",
       " BEGIN EXIT; END", "CREATE PROCEDURE NOP AS\r\n BEGIN EXIT; END"},
      {"MySQL procedure: comment and characteristics, CONTAINS SQL never written", dbMySQL,
       [](Db& d) {
         auto p = d.B.Routine("p", "BEGIN SET b = a; END");
         // Direction 1 gives IN and 2 gives OUT. The result flag stays false for the OUT parameter
         // too, as it is still part of the one parameter list; 10 is the length of the VARCHAR.
         d.B.Param(p.get(), "a", 1, false, 1);
         d.B.Param(p.get(), "b", 14, false, 2, 10);
         // MySQL keeps the description inside the CREATE text. The apostrophe has to be escaped
         // there, so it's becomes it\'s between the quotes.
         p->Description = "it's";
         p->Characteristics = {mcContainsSQL, mcSecurityInvoker};
         return d.B.File(std::move(p));
       },
       "CREATE PROCEDURE `p`(IN `a` INTEGER,\r\nOUT `b` VARCHAR(10))\r\n     COMMENT 'it\\'s'\r\n     SQL SECURITY "
       "INVOKER\r\nBEGIN SET b = a; END",
       "ALTER PROCEDURE `p`(IN `a` INTEGER,\r\nOUT `b` VARCHAR(10))\r\n     COMMENT 'it\\'s'\r\n     SQL SECURITY "
       "INVOKER\r\nBEGIN SET b = a; END",
       "DROP PROCEDURE  IF EXISTS `p`", " BEGIN END",
       "CREATE PROCEDURE `p`(IN `a` INTEGER,\r\nOUT `b` VARCHAR(10))\r\n     COMMENT 'it\\'s'\r\n     SQL SECURITY "
       "INVOKER\r\n BEGIN END"},
      // A MySQL function stub has no AS and returns a value.
      {"MySQL function", dbMySQL,
       [](Db& d) {
         auto p = d.B.Routine("f", "BEGIN RETURN a; END", true);
         // The direction is given but not written: MySQL accepts IN and OUT in procedures only, so
         // the function's list reads `a` BIGINT. The nameless result below supplies RETURNS.
         d.B.Param(p.get(), "a", 2, false, 1);
         d.B.Param(p.get(), "", 2, true);
         p->Characteristics = {mcDeterministic};
         return d.B.File(std::move(p));
       },
       "CREATE FUNCTION `f`(`a` BIGINT)\r\nRETURNS BIGINT\r\n     DETERMINISTIC\r\nBEGIN RETURN a; END",
       "ALTER FUNCTION `f`(`a` BIGINT)\r\nRETURNS BIGINT\r\n     DETERMINISTIC\r\nBEGIN RETURN a; END",
       "DROP FUNCTION  IF EXISTS `f`", " BEGIN RETURN NULL; END",
       "CREATE FUNCTION `f`(`a` BIGINT)\r\nRETURNS BIGINT\r\n     DETERMINISTIC\r\n BEGIN RETURN NULL; END"},
      // The empty body is PL/pgSQL whatever the function's own language.
      {"PostgreSQL SQL function", dbPostgreSQL,
       [](Db& d) {
         auto p = d.B.Routine("add", " SELECT a + b ", true, "public");
         d.B.Param(p.get(), "a", 1, false, 1);
         d.B.Param(p.get(), "b", 1, false, 1);
         // The return type comes from this text and not from a result parameter. NullOnNullInput
         // is written as STRICT after the attributes, and the stub keeps both, so that only body
         // and language differ from the real function.
         p->ReturnTypeText = "integer";
         p->Language = "sql";
         p->FunctionAttributes = "IMMUTABLE";
         p->NullOnNullInput = true;
         return d.B.File(std::move(p));
       },
       "CREATE FUNCTION public.add(IN a integer,\r\nIN b integer)\r\nRETURNS integer\r\nAS $$ SELECT a + b $$\r\n"
       "LANGUAGE 'sql' IMMUTABLE STRICT",
       "CREATE OR REPLACE FUNCTION public.add(IN a integer,\r\nIN b integer)\r\nRETURNS integer\r\nAS $$ SELECT a + b "
       "$$\r\nLANGUAGE 'sql' IMMUTABLE STRICT",
       "DROP FUNCTION public.add(IN a integer,\r\nIN b integer)", " BEGIN RETURN NULL; END",
       "CREATE FUNCTION public.add(IN a integer,\r\nIN b integer)\r\nRETURNS integer\r\nAS $$ BEGIN RETURN NULL; "
       "END$$\r\nLANGUAGE 'plpgsql' IMMUTABLE STRICT"},
      // A body holding "$$" is quoted with a tag it does not contain; a
      // trigger function's empty body lets the row through.
      {"PostgreSQL trigger function", dbPostgreSQL,
       [](Db& d) {
         // The tag is chosen for each body separately. The real body contains $$ and is quoted
         // with $xds$, while the stub's body does not and goes back to $$.
         auto p = d.B.Routine("trg", " BEGIN RAISE NOTICE '$$'; RETURN NEW; END ", true, "public");
         p->ReturnTypeText = "trigger";
         p->Language = "plpgsql";
         return d.B.File(std::move(p));
       },
       "CREATE FUNCTION public.trg()\r\nRETURNS trigger\r\nAS $xds$ BEGIN RAISE NOTICE '$$'; RETURN NEW; END $xds$\r\n"
       "LANGUAGE 'plpgsql'",
       "CREATE OR REPLACE FUNCTION public.trg()\r\nRETURNS trigger\r\nAS $xds$ BEGIN RAISE NOTICE '$$'; RETURN NEW; "
       "END $xds$\r\nLANGUAGE 'plpgsql'",
       "DROP FUNCTION public.trg()", " BEGIN IF TG_OP = 'DELETE' THEN RETURN OLD; END IF; RETURN NEW; END",
       "CREATE FUNCTION public.trg()\r\nRETURNS trigger\r\nAS $$ BEGIN IF TG_OP = 'DELETE' THEN RETURN OLD; END IF; "
       "RETURN NEW; END$$\r\nLANGUAGE 'plpgsql'"},
      // Names of an MS SQL Server collection without case-sensitive
      // identifiers are filed upper-cased.
      {"MS SQL Server procedure", dbMSSQL,
       [](Db& d) {
         auto p = d.B.Routine("p", "AS begin select @a end", false, "dbo");
         // The header shows @A and the body still selects @a: only names that are filed change
         // case, the body text is passed on as it is.
         d.B.Param(p.get(), "@a", 1, false);
         return d.B.File(std::move(p));
       },
       "CREATE PROCEDURE DBO.P @A INTEGER\r\n AS begin select @a end",
       "ALTER PROCEDURE DBO.P @A INTEGER\r\n AS begin select @a end", "DROP PROCEDURE DBO.P", "begin Return 0 end",
       "CREATE PROCEDURE DBO.P @A INTEGER\r\n AS\r\nbegin Return 0 end"},
      {"MS SQL Server function returning a table", dbMSSQL,
       [](Db& d) {
         auto p = d.B.Routine("t", "AS RETURN (select 1 as x)", true, "dbo");
         d.B.Param(p.get(), "@n", 1, false);
         // A table function cannot use the procedure's empty body "begin Return 0 end"; it has to
         // return a query, here one row with the single column Result.
         p->TableResult = true;
         return d.B.File(std::move(p));
       },
       "CREATE FUNCTION DBO.T (@N INTEGER)\r\n RETURNS TABLE\r\n AS RETURN (select 1 as x)",
       "ALTER FUNCTION DBO.T (@N INTEGER)\r\n RETURNS TABLE\r\n AS RETURN (select 1 as x)", "DROP FUNCTION DBO.T",
       "Return (select 0 as Result)",
       "CREATE FUNCTION DBO.T (@N INTEGER)\r\n RETURNS TABLE\r\nas\r\nReturn (select 0 as Result)"},
      // The Oracle body holds the parameter list: the empty body keeps it.
      {"Oracle function", dbOracle,
       [](Db& d) {
         // The schema HR appears in the DROP text only; the CREATE text names a bare F. The empty
         // body is the part up to and including IS, followed by a block returning NULL, so callers
         // compiled against the signature still fit.
         return d.B.File(d.B.Routine("F", "(P IN NUMBER) RETURN NUMBER IS\r\nBEGIN RETURN P; END;", true, "HR"));
       },
       "CREATE OR REPLACE FUNCTION F\r\n(P IN NUMBER) RETURN NUMBER IS\r\nBEGIN RETURN P; END;",
       "CREATE OR REPLACE FUNCTION F\r\n(P IN NUMBER) RETURN NUMBER IS\r\nBEGIN RETURN P; END;", "DROP FUNCTION HR.F",
       "(P IN NUMBER) RETURN NUMBER IS BEGIN RETURN NULL; END;",
       "CREATE OR REPLACE FUNCTION F\r\n(P IN NUMBER) RETURN NUMBER IS BEGIN RETURN NULL; END;"},
      {"Oracle procedure with IS in a string and a comment", dbOracle,
       [](Db& d) {
         // The cut has to come after the AS that ends the header. Stopping at the IS in the
         // comment would break the parameter list, and going on to the one in the string would
         // keep half a declaration. The local variable S goes with the old body.
         return d.B.File(
             d.B.Routine("P", "(M IN VARCHAR2 /* IS */) AS\r\n  S VARCHAR2(2) := 'IS';\r\nBEGIN NULL; END;"));
       },
       "CREATE OR REPLACE PROCEDURE P\r\n(M IN VARCHAR2 /* IS */) AS\r\n  S VARCHAR2(2) := 'IS';\r\nBEGIN NULL; END;",
       "CREATE OR REPLACE PROCEDURE P\r\n(M IN VARCHAR2 /* IS */) AS\r\n  S VARCHAR2(2) := 'IS';\r\nBEGIN NULL; END;",
       "DROP PROCEDURE P", "(M IN VARCHAR2 /* IS */) AS BEGIN NULL; END;",
       "CREATE OR REPLACE PROCEDURE P\r\n(M IN VARCHAR2 /* IS */) AS BEGIN NULL; END;"},
      // Without an owner the SQL Anywhere texts name the default owner.
      {"SQL Anywhere procedure without owner", dbSybaseASA,
       [](Db& d) {
         auto p = d.B.Routine("p", " begin select a end");
         // Parameter a is written with In, and the result r turns into a Result clause because it
         // has a name. The nameless result of the function in the next case becomes RETURNS
         // instead.
         d.B.Param(p.get(), "a", 1, false, 1);
         d.B.Param(p.get(), "r", 1, true);
         return d.B.File(std::move(p));
       },
       "CREATE PROCEDURE DBA.p(In a INTEGER)\r\n Result(r INTEGER)\r\n begin select a end",
       "ALTER PROCEDURE DBA.p(In a INTEGER)\r\n Result(r INTEGER)\r\n begin select a end", "DROP PROCEDURE DBA.p",
       " begin Return end", "CREATE PROCEDURE DBA.p(In a INTEGER)\r\n Result(r INTEGER)\r\nas\r\n begin Return end"},
      {"SQL Anywhere function with a result", dbSybaseASA,
       [](Db& d) {
         auto p = d.B.Routine("f", " begin return 1 end", true);
         // The owner is set before the routine is filed, and each text then names app in place of
         // DBA.
         p->CreatorName = "app";
         d.B.Param(p.get(), "", 1, true);
         return d.B.File(std::move(p));
       },
       "CREATE FUNCTION app.f()\r\nRETURNS INTEGER begin return 1 end",
       "ALTER FUNCTION app.f()\r\nRETURNS INTEGER begin return 1 end", "DROP FUNCTION app.f", " begin Return end",
       "CREATE FUNCTION app.f()\r\nRETURNS INTEGER\r\nas\r\n begin Return end"},
      {"DB2 has no routine text", dbDB2, [](Db& d) { return d.B.File(d.B.Routine("P", "BEGIN END")); }, "", "",
       "DROP PROCEDURE P", " BEGIN EXIT; END", "CREATE PROCEDURE P AS\r\n BEGIN EXIT; END"},
  };
  for (const RoutineCase& c : cases) {
    // A fresh collection for each case: several cases use the same routine names, and nothing
    // filed by one may be found by the next.
    Db d(c.Kind);
    TPrcData* p = c.Make(d);
    EXPECT_EQ(p->GetCreateSQL(), c.Create) << c.What;
    EXPECT_EQ(p->GetAlterSQL(), c.Alter) << c.What;
    EXPECT_EQ(p->GetDropSQL(), c.Drop) << c.What;
    EXPECT_EQ(p->EmptyBodyText(), c.Empty) << c.What;
    // The stub is asked for last, on a routine whose own body is still in place. The checks do not
    // stop the loop, so one wrong text does not hide the others.
    EXPECT_EQ(p->EmptyCreateText(), c.Stub) << c.What;
  }
}

// One parameter list is written for three server versions. Everything the server is too old for is
// left out, and the rest keeps its order.
TEST(RoutineTexts, FirebirdParametersKeepTheirSetCollationNullabilityAndDefault) {
  // Whatever the compare options: the set and collation are the routine's
  // meaning. The server's order: set, NOT NULL, collation, default.
  struct Case {
    TIBSQLServerVersionType Version;
    const char* Params;
  } const cases[] = {
      {st_Firebird_30,
       "(A VARCHAR(10) CHARACTER SET WIN1252,\r\nB VARCHAR(10) CHARACTER SET UTF8 NOT NULL COLLATE UNICODE_CI = "
       "'x')\r\n RETURNS(R VARCHAR(20))\r\n"},
      // No collation before Firebird 2.1, no default on InterBase 7.
      {st_Firebird_20,
       "(A VARCHAR(10) CHARACTER SET WIN1252,\r\nB VARCHAR(10) CHARACTER SET UTF8 NOT NULL = 'x')\r\n "
       "RETURNS(R VARCHAR(20))\r\n"},
      {st_InterBase_75,
       "(A VARCHAR(10) CHARACTER SET WIN1252,\r\nB VARCHAR(10) CHARACTER SET UTF8 NOT NULL)\r\n "
       "RETURNS(R VARCHAR(20))\r\n"},
  };
  for (const Case& c : cases) {
    Db d(dbInterBase);
    d.O.IBServerOptions.SQLServerVersion = c.Version;
    // The database's own set is UTF8. B names no set but has a collation, and its text spells out
    // UTF8; R has neither and gets no CHARACTER SET at all.
    d.O.IBServerOptions.SetDBCharSet("UTF8");
    auto p = d.B.Routine("P", "BEGIN SUSPEND; END");
    d.B.Param(p.get(), "A", 14, false, 0, 10)->CharSet = "WIN1252";
    // Param returns the new parameter, which stays in the routine, so its fields can be filled in
    // after it has been added. This has to happen before the routine is moved into File.
    TFldData* b = d.B.Param(p.get(), "B", 14, false, 0, 10);
    b->Collation = "UNICODE_CI";
    b->Nullable = false;
    b->DefaultValue = "'x'";
    d.B.Param(p.get(), "R", 14, true, 0, 20);
    // The text covers input and output parameters together. The default is expected last and with
    // an equals sign, = 'x'.
    EXPECT_EQ(d.B.File(std::move(p))->ParamListText(true), c.Params) << c.Version;
  }
}

TEST(RoutineTexts, KeysTellOverloadsAndGroupsApart) {
  Db pg(dbPostgreSQL);
  // Type 1 is written as integer and 2 as bigint. Name, schema and body are the same, so the
  // parameter type is all that separates the two functions.
  for (std::uint8_t type : {1, 2}) {
    auto p = pg.B.Routine("f", " SELECT 1 ", true, "public");
    pg.B.Param(p.get(), "a", type, false, 1);
    pg.B.File(std::move(p));
  }
  // Two entries mean that the second function was filed beside the first and did not take its
  // place. A wrong count ends the test, since the lookups below would make no sense then.
  ASSERT_EQ(pg.O.Prc.Count(), 2);
  EXPECT_NE(pg.O.FindProcedure("public.f(integer)"), nullptr);
  EXPECT_NE(pg.O.FindProcedure("public.f(bigint)"), nullptr);
  EXPECT_EQ(pg.O.FindProcedure("public.f(bigint)")->GetCaption(), "public.f(bigint)");

  Db ms(dbMSSQL);
  auto p = ms.B.Routine("P", "AS begin end", false, "dbo");
  // Numbered procedures of MS SQL Server share one name. The number goes into the key after a
  // semicolon, so P;1 and P;2 can be filed side by side.
  p->ProcNumber = 2;
  EXPECT_EQ(ms.B.File(std::move(p))->GetKeyName(), "DBO.P;2");
}

// PL/pgSQL refuses a RETURN with a value where the function returns void, a set or its OUT
// parameters, and a trigger function has to return a row. The stub must be accepted by the server,
// so the return form decides the empty body.
TEST(RoutineTexts, PostgreSQLEmptyBodyFollowsWhatTheFunctionReturns) {
  struct Case {
    const char* Returns;
    bool Set;
    std::uint8_t OutParam;  // direction of the one parameter, 0 for none
    const char* Empty;
  };
  // The fourth case has no return type at all: its single OUT parameter makes the plain RETURN
  // necessary. The last is spelled TRIGGER in capitals to show that the type name is matched
  // regardless of case.
  const Case cases[] = {{"integer", false, 0, " BEGIN RETURN NULL; END"},
                        {"void", false, 0, " BEGIN RETURN; END"},
                        {"integer", true, 0, " BEGIN RETURN; END"},
                        {"", false, 2, " BEGIN RETURN; END"},
                        {"TRIGGER", false, 0, " BEGIN IF TG_OP = 'DELETE' THEN RETURN OLD; END IF; RETURN NEW; END"}};
  for (const Case& c : cases) {
    Db d(dbPostgreSQL);
    auto p = d.B.Routine("f", " SELECT 1 ", true, "public");
    p->ReturnTypeText = c.Returns;
    p->ReturnsSet = c.Set;
    if (c.OutParam != 0) d.B.Param(p.get(), "o", 1, false, c.OutParam);
    EXPECT_EQ(d.B.File(std::move(p))->EmptyBodyText(), c.Empty) << c.Returns;
  }
}

// The tags are tried in the order $$, $xds$, $xds1$, and the first that cannot close the body too
// soon is taken. It is not enough that the body lacks the tag; its last characters count as well.
TEST(RoutineTexts, DollarTagCannotEndTheBodyEarly) {
  EXPECT_EQ(PGDollarTag("select 1"), "$$");
  EXPECT_EQ(PGDollarTag("select '$$'"), "$xds$");
  // The closing quote would start inside the body.
  EXPECT_EQ(PGDollarTag("select 1 $"), "$xds$");
  // Both simpler tags occur in the text, so a number is added to the name.
  EXPECT_EQ(PGDollarTag("'$$' '$xds$'"), "$xds1$");
  // The body ends in $xds without holding $xds$. Closed with that tag it would read $xds$xds$, and
  // the server would find the end four characters early, at the body's own dollar sign.
  EXPECT_EQ(PGDollarTag("'$$' x $xds"), "$xds1$");
}

// A method of an Oracle object type has no CREATE statement of its own. The text is a line for the
// type's declaration, with the NOT FINAL directive in front of MEMBER.
TEST(RoutineTexts, OracleMemberRoutine) {
  Db d(dbOracle);
  TMemberPrcData m(&d.O);
  m.SetObjName("AREA");
  m.IsFunction = true;
  // The argument list is taken over as text, parentheses included; only the result is added as a
  // field, and AddParam's true makes it the RETURN type.
  m.ArgumentText = "(S NUMBER)";
  m.Directive.NotFinal = true;
  auto r = std::make_unique<TFldData>(&d.O);
  r->DataType = 11;
  m.AddParam(std::move(r), true);
  EXPECT_EQ(m.GetCreateSQL(), "   NOT FINAL MEMBER FUNCTION AREA(S NUMBER) RETURN NUMBER");
}

// --- triggers ----------------------------------------------------------------

struct TriggerCase {
  const char* What;
  TDatabaseType Kind;
  // Changes the prepared trigger TR on T into what the case needs; whatever it leaves alone keeps
  // the defaults set in the loop.
  std::function<void(TTrgData&)> Set;
  const char* Create;
  const char* Alter;
  const char* Drop;
  const char* Empty;
};

// There is no stub column here, as the loop derives that text itself. The ALTER texts fall into
// two groups: Oracle and MS SQL Server repeat the whole header, the others write the name and the
// body only.
TEST(TriggerTexts, PerServerKind) {
  const TriggerCase cases[] = {
      {"Firebird type 17", dbInterBase,
       [](TTrgData& t) {
         // Firebird packs timing and events into the type. 17 + 1 = 18 is binary 10 01 0: the
         // lowest bit 0 means BEFORE, and the pairs above it read 1 for INSERT, then 2 for UPDATE.
         t.TypeCode = 17;
         t.Position = 5;
       },
       "CREATE TRIGGER TR FOR T\r\nACTIVE BEFORE INSERT OR UPDATE POSITION 5 \r\nAS BEGIN X = 1; END",
       "ALTER TRIGGER TR\r\nAS BEGIN X = 1; END", "DROP TRIGGER TR",
       " AS Declare variable I integer;\r\nBEGIN I = 0; END"},
      {"Firebird type 114, inactive", dbInterBase,
       [](TTrgData& t) {
         // 114 + 1 = 115 is binary 11 10 01 1: the lowest bit 1 means AFTER, followed by the pairs
         // 1 INSERT, 2 UPDATE and 3 DELETE.
         t.TypeCode = 114;
         t.Active = false;
       },
       "CREATE TRIGGER TR FOR T\r\nINACTIVE AFTER INSERT OR UPDATE OR DELETE POSITION 0 \r\nAS BEGIN X = 1; END",
       "ALTER TRIGGER TR\r\nAS BEGIN X = 1; END", "DROP TRIGGER TR",
       " AS Declare variable I integer;\r\nBEGIN I = 0; END"},
      {"Firebird database trigger", dbInterBase,
       [](TTrgData& t) {
         // With DATABASE as its table the trigger has no FOR clause, and the event word takes the
         // place of timing and events.
         t.TableName = "DATABASE";
         t.TypeCode = 8192;
         t.DatabaseEvent = "CONNECT";
       },
       "CREATE TRIGGER TR\r\nACTIVE ON CONNECT\r\n POSITION 0 \r\nAS BEGIN X = 1; END",
       "ALTER TRIGGER TR\r\nAS BEGIN X = 1; END", "DROP TRIGGER TR",
       " AS Declare variable I integer;\r\nBEGIN I = 0; END"},
      // One event word: DELETE wins over INSERT.
      {"MySQL", dbMySQL,
       [](TTrgData& t) {
         t.Timing = 2;
         // Both events are set, and the text can hold only one because a MySQL trigger fires for a
         // single event.
         t.Events = teInsert | teDelete;
       },
       "CREATE TRIGGER TR AFTER DELETE ON T\r\n     FOR EACH ROW\r\nAS BEGIN X = 1; END",
       "ALTER TRIGGER TR\r\nAS BEGIN X = 1; END", "DROP TRIGGER TR", " BEGIN END"},
      // A PostgreSQL trigger calls its function: its body is never emptied.
      {"PostgreSQL", dbPostgreSQL,
       [](TTrgData& t) {
         // PostgreSQL trigger names are unique per table only, so the DROP text has to name the
         // table with its schema. The trigger has no schema of its own in any of the texts.
         t.SetSchemaName("public");
         t.Timing = 1;
         t.Events = teInsert | teUpdate;
         t.ForEachRow = true;
         t.Body = "EXECUTE FUNCTION f()";
       },
       "CREATE TRIGGER \"TR\"\r\n  BEFORE INSERT OR UPDATE\r\n  ON public.\"T\"\r\n  FOR EACH ROW\r\nEXECUTE FUNCTION "
       "f()",
       "ALTER TRIGGER \"TR\"\r\nEXECUTE FUNCTION f()", "DROP TRIGGER \"TR\" ON public.\"T\"", "EXECUTE FUNCTION f()"},
      {"PostgreSQL without events: nothing cut off", dbPostgreSQL,
       [](TTrgData& t) {
         // With no events the header is just AFTER and a blank. A writer that strips a trailing
         // separator without looking would eat into the timing word here.
         t.Timing = 2;
         t.Body = "EXECUTE FUNCTION f()";
       },
       "CREATE TRIGGER \"TR\"\r\n  AFTER \r\n  ON \"T\"\r\nEXECUTE FUNCTION f()",
       "ALTER TRIGGER \"TR\"\r\nEXECUTE FUNCTION f()", "DROP TRIGGER \"TR\" ON \"T\"", "EXECUTE FUNCTION f()"},
      // Oracle replaces a body with CREATE OR REPLACE; its empty body is PL/SQL.
      {"Oracle", dbOracle,
       [](TTrgData& t) {
         t.SetSchemaName("HR");
         t.Timing = 1;
         t.Events = teInsert | teUpdate;
         // The columns follow the complete event list once, as OF A, B. The ALTER text equals the
         // CREATE text because CREATE OR REPLACE needs the full header.
         t.UpdateColumns.Add("A");
         t.UpdateColumns.Add("B");
         t.NewAlias = "N";
         t.ForEachRow = true;
         t.WhenClause = "(N.A > 0)";
         t.Body = "BEGIN :N.B := 1; END;";
       },
       "CREATE OR REPLACE TRIGGER HR.TR\r\n  BEFORE INSERT OR UPDATE  OF A, B ON HR.T\r\n  REFERENCING NEW AS N\r\n  "
       "FOR "
       "EACH ROW\r\n  WHEN (N.A > 0)\r\nBEGIN :N.B := 1; END;",
       "CREATE OR REPLACE TRIGGER HR.TR\r\n  BEFORE INSERT OR UPDATE  OF A, B ON HR.T\r\n  REFERENCING NEW AS N\r\n  "
       "FOR "
       "EACH ROW\r\n  WHEN (N.A > 0)\r\nBEGIN :N.B := 1; END;",
       "DROP TRIGGER HR.TR", " BEGIN NULL; END;"},
      {"Oracle without events", dbOracle, [](TTrgData& t) { t.Timing = 2; },
       "CREATE OR REPLACE TRIGGER TR\r\n  AFTER  ON T\r\nAS BEGIN X = 1; END",
       "CREATE OR REPLACE TRIGGER TR\r\n  AFTER  ON T\r\nAS BEGIN X = 1; END", "DROP TRIGGER TR", " BEGIN NULL; END;"},
      {"MS SQL Server table trigger", dbMSSQL,
       [](TTrgData& t) {
         t.SetSchemaName("dbo");
         t.Timing = 2;
         t.Events = teInsert | teUpdate;
         t.NotForReplication = true;
         // This body has no AS of its own; the header ends in AS and the body starts on the next
         // line.
         t.Body = "begin select 1 end";
       },
       "CREATE TRIGGER DBO.TR ON DBO.T\r\n AFTER INSERT, UPDATE\r\n NOT FOR REPLICATION\r\n AS\r\nbegin select 1 end",
       "ALTER TRIGGER DBO.TR ON DBO.T\r\n AFTER INSERT, UPDATE\r\n NOT FOR REPLICATION\r\n AS\r\nbegin select 1 end",
       "DROP TRIGGER DBO.TR", " declare @i integer;\r\nbegin set @i = 0; end"},
      {"MS SQL Server database trigger", dbMSSQL,
       [](TTrgData& t) {
         // A database trigger belongs to no schema table: ON DATABASE stands in the header, and
         // the DROP text needs it too, since the server would otherwise look for a table trigger.
         t.TableName = "DATABASE";
         t.Timing = 4;
         t.DatabaseEvent = "CREATE_TABLE";
       },
       "CREATE TRIGGER TR ON DATABASE\r\n FOR CREATE_TABLE\r\n AS\r\nAS BEGIN X = 1; END",
       "ALTER TRIGGER TR ON DATABASE\r\n FOR CREATE_TABLE\r\n AS\r\nAS BEGIN X = 1; END", "DROP TRIGGER TR ON DATABASE",
       " declare @i integer;\r\nbegin set @i = 0; end"},
      {"MS SQL Server trigger without body: its stored text", dbMSSQL,
       [](TTrgData& t) {
         // Without a separate body the CREATE text is the stored text, unchanged down to its lower
         // case. ALTER and DROP are still built from the name and table fields.
         t.Body.clear();
         t.Text = "create trigger tr on t for insert as select 1";
       },
       "create trigger tr on t for insert as select 1", "ALTER TRIGGER TR ON T\r\n AS\r\n", "DROP TRIGGER TR",
       " declare @i integer;\r\nbegin set @i = 0; end"},
      // Trigger and table names are quoted like every other name.
      {"SQL Anywhere, BEFORE/AFTER form", dbSybaseASA,
       [](TTrgData& t) {
         // Only names that need it are quoted: the blanks in the trigger and table names call for
         // quotes, while app, qty and new_row do without. The DROP text goes through owner and
         // table to reach the trigger.
         t.SetObjName("my trigger");
         t.TableName = "my orders";
         t.CreatorName = "app";
         t.Timing = 2;
         t.Events = teInsert | teUpdate;
         t.UpdateColumns.Add("qty");
         t.Position = 2;
         t.NewAlias = "new_row";
         t.ForEachRow = true;
         t.Body = "begin end";
       },
       "CREATE TRIGGER \r\n\"my trigger\" AFTER INSERT, UPDATE OF qty ORDER 2 ON\r\napp.\"my orders\"\r\nREFERENCING "
       "NEW AS "
       "new_row\r\nFOR EACH ROW\r\nbegin end",
       "ALTER TRIGGER \"my trigger\"\r\nbegin end", "DROP TRIGGER app.\"my orders\".\"my trigger\"",
       " AS Declare variable I integer;\r\nBEGIN I = 0; END"},
      {"SQL Anywhere, ON table FOR events form", dbSybaseASA,
       [](TTrgData& t) {
         // This form has no BEFORE or AFTER, so Timing is not set. With no owner given, CREATE
         // writes the bare table name while DROP fills in DBA.
         t.SyntaxForm = 1;
         t.TableName = "my orders";
         t.Events = teInsert | teDelete;
         t.Body = "begin end";
       },
       "CREATE TRIGGER \r\nTR ON \"my orders\"\r\n  FOR INSERT, DELETE\r\n  AS\r\nbegin end",
       "ALTER TRIGGER TR\r\nbegin end", "DROP TRIGGER DBA.\"my orders\".TR",
       " AS Declare variable I integer;\r\nBEGIN I = 0; END"},
      {"DB2", dbDB2,
       [](TTrgData& t) {
         // For DB2 timing 1 is written as NO CASCADE BEFORE, and the column list belongs to the
         // UPDATE event directly. Db2Mode ends the header after FOR EACH ROW.
         t.Timing = 1;
         t.Events = teInsert | teUpdate;
         t.UpdateColumns.Add("A");
         t.NewAlias = "N";
         t.ForEachRow = true;
         t.Db2Mode = "DB2SQL";
         t.Body = "BEGIN ATOMIC END";
       },
       "CREATE TRIGGER TR\r\n  NO CASCADE BEFORE INSERT OR UPDATE OF A ON T\r\n  REFERENCING\r\n  NEW AS N\r\n  FOR "
       "EACH "
       "ROW MODE DB2SQL\r\nBEGIN ATOMIC END",
       "ALTER TRIGGER TR\r\nBEGIN ATOMIC END", "DROP TRIGGER TR",
       " AS Declare variable I integer;\r\nBEGIN I = 0; END"},
  };
  for (const TriggerCase& c : cases) {
    Db d(c.Kind);
    auto t = std::make_unique<TTrgData>(&d.O);
    t->SetObjName("TR");
    // The table name is assigned directly, not through SetTableName, so no table has to exist in
    // the collection for these texts.
    t->TableName = "T";
    t->Body = "AS BEGIN X = 1; END";
    // Runs after the defaults, so that a case can replace any of them, the name and the body
    // included.
    c.Set(*t);
    EXPECT_EQ(t->GetCreateSQL(), c.Create) << c.What;
    EXPECT_EQ(t->GetAlterSQL(), c.Alter) << c.What;
    EXPECT_EQ(t->GetDropSQL(), c.Drop) << c.What;
    EXPECT_EQ(t->EmptyBodyText(), c.Empty) << c.What;
    // The empty-body CREATE text is the CREATE text with the empty body.
    const std::string body = t->Body;
    // Borrows the trigger to build the expected stub: the body is replaced, the CREATE text taken
    // and the old body put back before EmptyCreateText is called. That call thus sees the trigger
    // as the case left it.
    t->Body = t->EmptyBodyText();
    const std::string expected = t->GetCreateSQL();
    t->Body = body;
    EXPECT_EQ(t->EmptyCreateText(), expected) << c.What;
  }
}

// SetTableName also looks the table up and stores it in TableObj. The key depends on the server,
// so the schema or owner has to be set on the trigger before the table name.
TEST(TriggerTexts, TheTableIsResolvedUnderItsKey) {
  Db pg(dbPostgreSQL);
  TTblData* table = pg.B.Table("t", "public");
  TViwData* view = pg.B.View("v", " SELECT 1", {}, "public");
  // These triggers are never added to the collection; a pointer to it is enough for the lookup.
  TTrgData t1(&pg.O), t2(&pg.O);
  t1.SetSchemaName("public");
  t1.SetTableName("t");
  t2.SetSchemaName("public");
  t2.SetTableName("v");
  EXPECT_EQ(t1.TableObj, table);
  // A trigger may sit on a view, so TableObj has to find views as well as tables.
  EXPECT_EQ(t2.TableObj, view);

  // SQL Anywhere files tables under owner "." name, "DBA" for no owner.
  Db asa(dbSybaseASA);
  auto owned = std::make_unique<TTblData>(&asa.O);
  owned->SetObjName("orders");
  // The owner is part of the key the table is filed under, and must therefore be set before
  // AddObj. The raw pointer is taken before the move, for the comparison at the end.
  owned->CreatorName = "app";
  TTblData* orders = owned.get();
  asa.O.AddObj(std::move(owned));
  TTblData* plain = asa.B.Table("items");
  TTrgData t3(&asa.O), t4(&asa.O);
  t3.CreatorName = "app";
  t3.SetTableName("orders");
  // Neither this trigger nor the table items names an owner. Both sides have to fill in the same
  // default, or the lookup would miss.
  t4.SetTableName("items");
  EXPECT_EQ(t3.TableObj, orders);
  EXPECT_EQ(t4.TableObj, plain);
}

// --- views -------------------------------------------------------------------

struct ViewCase {
  const char* What;
  TDatabaseType Kind;
  // Applied to a finished view V with the body "select A from T". There is no field for an ALTER
  // text, as a changed view is dropped and created.
  std::function<void(TViwData&)> Set;
  const char* Create;
  const char* Drop;
};

// Options that are off leave no trace in the header, so each case sets only what it wants to see
// written.
TEST(ViewTexts, PerServerKind) {
  const ViewCase cases[] = {
      {"Firebird without columns", dbInterBase, [](TViwData&) {}, "CREATE VIEW V\r\n AS \r\nselect A from T",
       "DROP VIEW V"},
      {"Firebird with columns", dbInterBase,
       [](TViwData& v) {
         // The name list goes into the header only when the view has columns; the case above has
         // none and gets no parentheses. Each field is created for the collection the view belongs
         // to, then handed over to the view.
         for (const char* c : {"A", "B"}) {
           auto f = std::make_unique<TFldData>(v.Objs);
           f->SetObjName(c);
           v.AddColumn(std::move(f));
         }
       },
       "CREATE VIEW V(\r\nA,\r\nB)\r\n AS \r\nselect A from T", "DROP VIEW V"},
      {"MS SQL Server options", dbMSSQL,
       [](TViwData& v) {
         v.SetSchemaName("dbo");
         // Options share one WITH clause, separated by commas; with ENCRYPTION in the next case
         // the clause looks the same, so the separator does not depend on which option comes
         // first.
         v.SchemaBinding = true;
         v.ViewMetadata = true;
       },
       "CREATE VIEW DBO.V\r\n  WITH SCHEMABINDING, VIEW_METADATA\r\n AS \r\nselect A from T", "DROP VIEW DBO.V"},
      {"MS SQL Server encrypted", dbMSSQL,
       [](TViwData& v) {
         v.WithEncryption = true;
         v.ViewMetadata = true;
       },
       "CREATE VIEW V\r\n  WITH ENCRYPTION, VIEW_METADATA\r\n AS \r\nselect A from T", "DROP VIEW V"},
      {"MS SQL Server without body: its stored text", dbMSSQL,
       [](TViwData& v) {
         // As with triggers, an empty body brings out the stored text as it is, while the DROP
         // text still comes from the name.
         v.Body.clear();
         v.Text = "create view v as select 1 as x";
       },
       "create view v as select 1 as x", "DROP VIEW V"},
      // The definer is kept but not written.
      {"MySQL", dbMySQL,
       [](TViwData& v) {
         v.Algorithm = "MERGE";
         v.SqlSecurity = "INVOKER";
         v.Definer = "`root`@`%`";
       },
       "CREATE ALGORITHM=MERGE SQL SECURITY INVOKER VIEW V\r\n AS \r\nselect A from T", "DROP VIEW V"},
      {"PostgreSQL", dbPostgreSQL, [](TViwData& v) { v.SetSchemaName("public"); },
       "CREATE VIEW public.\"V\"\r\n AS \r\nselect A from T", "DROP VIEW public.\"V\""},
      {"Oracle object view", dbOracle,
       [](TViwData& v) {
         v.SetSchemaName("HR");
         // The type name turns the view into an object view: OF EMP_T replaces a column list, and
         // the columns that identify a row follow in WITH OBJECT IDENTIFIER.
         v.ObjectTypeName = "EMP_T";
         v.ObjectIdColumns.Add("ID");
       },
       "CREATE OR REPLACE VIEW HR.V OF EMP_T\r\n   WITH OBJECT IDENTIFIER(ID)\r\n   AS \r\nselect A from T",
       "DROP VIEW HR.V"},
      {"DB2", dbDB2, [](TViwData& v) { v.SetSchemaName("S"); }, "CREATE VIEW S.V\r\n AS \r\nselect A from T",
       "DROP VIEW S.V"},
  };
  for (const ViewCase& c : cases) {
    Db d(c.Kind);
    // The view is already in the collection when Set changes its schema. That is enough for the
    // texts, which read the fields at the time of the call; nothing here looks the view up by its
    // key.
    TViwData* v = d.B.View("V", "select A from T");
    c.Set(*v);
    EXPECT_EQ(v->GetCreateSQL(), c.Create) << c.What;
    EXPECT_EQ(v->GetDropSQL(), c.Drop) << c.What;
  }
}

}  // namespace
}  // namespace xds
