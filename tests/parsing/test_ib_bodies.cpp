// The InterBase/Firebird body parser: the links each kind of body makes, the
// errors it records with their object prefix and position, the built-in
// functions of each server version, the capture of bodies while a script is
// read, and local routines that stay local.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/fuzz/FuzzBodies.h"
#include "tests/parsing/IbScript.h"

namespace xds {
namespace {

using fuzz::TBodyKind;

// Parser and collection of tests/fuzz/FuzzBodies.h: table T (ID, A, B of
// domain D), view V (X), procedure P (R), function F, generator G,
// exception E, external function U, index IX, package PK.
struct Bodies {
  // Builds a fresh collection and parser for one server version. Tests that compare versions or
  // independent bodies make a new one each time, because messages and objects stay in it between
  // calls.
  explicit Bodies(TIBSQLServerVersionType Version = st_Firebird_30) {
    Objs.IBServerOptions.SQLServerVersion = Version;
    Objs.IBServerOptions.SQLDialect = 3;
    fuzz::FillBodyCollection(Objs);
    // The parser holds the address of this struct's own collection and the handler below captures
    // this, so a copied or moved Bodies would still refer to the first one.
    Parser.Objs = &Objs;
    Parser.OnErrorMessage = [this](TObject*, const std::string& Text) { Shown.push_back(Text); };
  }
  // Makes an object of the given fuzz::bk kind, parses its body and returns it so that its links
  // can be read. The name matters where messages are compared, since they begin with the object.
  // Messages of earlier calls on the same Bodies are kept.
  TDbObj* Parse(int Kind, const std::string& Text, const std::string& Name = "O") {
    TDbObj* o = fuzz::MakeBodyObject(Objs, Kind, Name, Text);
    Parser.ParseBody(o);
    return o;
  }
  // Keeps the order in which the parser recorded the errors, so index 0 is the first one; messages
  // of other kinds are left out.
  std::vector<std::string> Errors() const {
    std::vector<std::string> r;
    for (int i = 0; i < Parser.Messages.Count(); ++i)
      if (Parser.Messages[i]->Kind == mkError) r.push_back(Parser.Messages[i]->Text);
    return r;
  }
  // Declared before Parser, so it is destroyed after it: the parser's pointer to the collection
  // stays valid for the parser's whole life.
  TObjs Objs;
  TIbExParser Parser;
  std::vector<std::string> Shown;
};

// The objects a body uses, "T.A" for a column, sorted; a link made twice
// shows twice.
std::vector<std::string> Uses(const TDbObj* Obj) {
  // Links stand in the order in which the parser made them, which follows the text of the body.
  // Sorting them lets the tests compare plain lists.
  std::vector<std::string> r;
  for (int i = 0; i < Obj->UseOf.Count(); ++i) {
    const TDbObj* used = Obj->UseOfLink(i)->LinkedObj;
    const TDbObj* owner = used->GetOwnerObject();
    // A column has its table as owner and becomes "T.A", while table T has none and becomes "T". A
    // parameter also has an owner but is shown by its bare name.
    r.push_back(owner != nullptr && used->GetObjType() != dboParam ? owner->GetObjName() + "." + used->GetObjName()
                                                                    : used->GetObjName());
  }
  // Duplicates are kept on purpose: a second link to T.A would give "T.A" twice and fail the
  // comparison with a list that names it once.
  std::sort(r.begin(), r.end());
  return r;
}

using Links = std::vector<std::string>;

// Each row gives a body and the full list of what it links. The lists must be written in sorted
// order, because Uses sorts its result and the two are compared element by element.
TEST(IbBodies, EachReferenceLinksWhatItUses) {
  const struct {
    int Kind;
    const char* Body;
    Links Expected;
  } cases[] = {
      // Triggers: NEW./OLD. columns of the trigger's table, one link each.
      {fuzz::bkTrigger, "AS BEGIN NEW.A = NEW.B * 2; END", {"T.A", "T.B"}},
      {fuzz::bkTrigger, "AS BEGIN IF (OLD.ID <> NEW.ID) THEN NEW.A = OLD.A; END", {"T.A", "T.ID"}},
      {fuzz::bkTrigger, "AS BEGIN SELECT R FROM P WHERE R = NEW.ID INTO NEW.A; END", {"P", "T.A", "T.ID"}},
      // Local variables and parameters are never generators; a bare name is.
      {fuzz::bkProcedure, "DECLARE VARIABLE G INTEGER; BEGIN X = G; END", {}},
      {fuzz::bkProcedure, "BEGIN X = G; END", {"G"}},
      {fuzz::bkProcedure, "DECLARE G INTEGER = 0; BEGIN SELECT ID FROM T INTO :G; END", {"T", "T.ID"}},
      {fuzz::bkProcedure, "BEGIN X = GEN_ID(G, 1); Y = NEXT VALUE FOR G; END", {"G"}},
      {fuzz::bkProcedure, "BEGIN INSERT INTO T (ID) VALUES (NEXT VALUE FOR G); END", {"G", "T", "T.ID"}},
      {fuzz::bkProcedure, "BEGIN ALTER SEQUENCE G RESTART WITH 5; END", {"G"}},
      // Routines, exceptions, functions.
      {fuzz::bkProcedure, "BEGIN EXECUTE PROCEDURE P (1) RETURNING_VALUES :X; END", {"P"}},
      {fuzz::bkProcedure, "BEGIN EXECUTE PROCEDURE PK.Q (1); X = PK.F2(2); END", {"PK"}},
      {fuzz::bkProcedure, "BEGIN EXCEPTION E; WHEN EXCEPTION E DO X = 1; END", {"E"}},
      {fuzz::bkProcedure, "BEGIN X = U(1) + F(2); END", {"F", "U"}},
      {fuzz::bkProcedure, "BEGIN EXECUTE STATEMENT (:S) (:A, UPPER(:B)) INTO :R; END", {}},
      // Queries: sources, columns by alias and by the first source that has them.
      {fuzz::bkProcedure, "BEGIN SELECT T1.A, X FROM T T1 JOIN V ON T1.ID = V.X INTO :R, :S; END",
       {"T", "T.A", "T.ID", "V", "V.X"}},
      {fuzz::bkProcedure, "BEGIN SELECT * FROM T INTO :R; END", {"T"}},
      {fuzz::bkProcedure, "BEGIN FOR SELECT R FROM P (1) INTO :X DO SUSPEND; END", {"P"}},
      {fuzz::bkProcedure, "BEGIN SELECT Z FROM PK.Q INTO :X; END", {"PK"}},
      {fuzz::bkProcedure, "BEGIN SELECT COUNT(*) FROM T WHERE A IN (SELECT X FROM V) INTO :N; END",
       {"T", "T.A", "V", "V.X"}},
      {fuzz::bkProcedure, "BEGIN SELECT MAX(A) FROM T PLAN (T INDEX (IX)) INTO :N; END", {"IX", "T", "T.A"}},
      {fuzz::bkProcedure, "BEGIN SELECT RDB$RELATION_NAME FROM RDB$RELATIONS INTO :N; END", {}},
      {fuzz::bkProcedure,
       "DECLARE C CURSOR FOR (SELECT A FROM T); BEGIN OPEN C; FETCH C INTO :X; CLOSE C; END", {"T", "T.A"}},
      // Data changes: the target, its columns, the sources.
      {fuzz::bkProcedure, "BEGIN INSERT INTO T (A, B) VALUES (1, 2); END", {"T", "T.A", "T.B"}},
      {fuzz::bkProcedure, "BEGIN UPDATE T SET A = A + 1 WHERE ID = :X; END", {"T", "T.A", "T.ID"}},
      {fuzz::bkProcedure, "BEGIN DELETE FROM T WHERE B IS NULL; END", {"T", "T.B"}},
      {fuzz::bkProcedure, "BEGIN UPDATE OR INSERT INTO T (ID) VALUES (1) MATCHING (ID); END", {"T", "T.ID"}},
      {fuzz::bkProcedure, "BEGIN MERGE INTO T USING V ON T.ID = V.X WHEN MATCHED THEN UPDATE SET A = 1; END",
       {"T", "T.A", "V"}},
      // Types of locals: domains and TYPE OF COLUMN.
      {fuzz::bkProcedure, "DECLARE X D; DECLARE Y TYPE OF COLUMN T.A; BEGIN END", {"D", "T.A"}},
      {fuzz::bkProcedure, "BEGIN X = CAST(Y AS D); END", {"D"}},
      // The other kinds.
      // A view that uses a column of a table uses the domains of that table.
      {fuzz::bkView, "SELECT A, X FROM T, V", {"D", "T", "T.A", "V", "V.X"}},
      {fuzz::bkColumn, "(A + U(B))", {"T.A", "T.B", "U"}},
      {fuzz::bkCheck, "(A > 0 AND NEW.B IS NOT NULL)", {"T.A", "T.B"}},
      {fuzz::bkIndex, "(UPPER(A))", {"T.A"}},
      {fuzz::bkDomain, "(VALUE > 0)", {}},
      {fuzz::bkDomain, "(VALUE IN (SELECT ID FROM T))", {"T", "T.ID"}},
      {fuzz::bkDomain, "(U(VALUE) < 10 AND VALUE <> GEN_ID(G, 0))", {"G", "U"}},
      {fuzz::bkPackage, "BEGIN PROCEDURE Q AS BEGIN DELETE FROM T; END END", {"T"}},
  };
  // A new collection per row keeps the links, objects and messages of one body away from the next.
  for (const auto& c : cases) {
    Bodies b;
    const TDbObj* o = b.Parse(c.Kind, c.Body);
    EXPECT_EQ(Uses(o), c.Expected) << c.Body;
    // Checked along with the links because an error changes what is linked: after one, queries no
    // longer link their columns.
    EXPECT_EQ(b.Errors(), std::vector<std::string>()) << c.Body;
  }
}

// NEW is used twice in the one assignment, yet a single message is expected, and neither NEW.A nor
// NEW.B may turn into a link to a column of T.
TEST(IbBodies, NewAndOldOutsideATriggerAreAnErrorOnce) {
  Bodies b;
  const TDbObj* p = b.Parse(fuzz::bkProcedure, "BEGIN NEW.A = NEW.B * 2; END", "P1");
  EXPECT_EQ(b.Errors(), (std::vector<std::string>{"Procedure P1: NEW./OLD. context variable is not into trigger body."}));
  EXPECT_EQ(Uses(p), Links());
}

// THEN is no value, so the first statement fails. The SELECT after it would link T and T.A in a
// body without errors; here only T is left, because columns are not resolved once an error has
// been recorded.
TEST(IbBodies, AfterAnErrorQueriesLinkTheirSourcesButNoColumns) {
  Bodies b;
  const TDbObj* p = b.Parse(fuzz::bkProcedure, "BEGIN X = THEN; SELECT A FROM T INTO :X; END");
  EXPECT_EQ(b.Errors().size(), 1u);
  EXPECT_EQ(Uses(p), Links{"T"});
}

// Covers the first error of each body and the recovery after it: where a DELETE FROM T follows the
// broken statement, the link to T shows that the parser found its way back.
TEST(IbBodies, ErrorsCarryTheObjectAndThePositionAndTheParseGoesOn) {
  const struct {
    int Kind;
    const char* Name;
    const char* Body;
    const char* Error;
    // Both count from 1 within the body text, and the column is the one just after the offending
    // token. In "  X = THEN;" the word THEN fills columns 7 to 10, so the error is at 11; in "(A >
    // )" the closing parenthesis is at 6 and the error at 7.
    int Line, Column;
    Links Expected;  // what the rest of the body still links
  } cases[] = {
      {fuzz::bkProcedure, "P1", "BEGIN\n  X = THEN;\n  DELETE FROM T;\nEND",
       "Procedure P1: Invalid factor in expression (THEN)", 2, 11, {"T"}},
      {fuzz::bkTrigger, "TR1", "AS BEGIN FOR UPDATE T; DELETE FROM T; END", "Trigger TR1: Must be: SELECT / EXECUTE / WITH",
       1, 20, {"T"}},
      {fuzz::bkProcedure, "P1", "BEGIN IN AUTONOMOUS WORK DO DELETE FROM T; END",
       "Procedure P1: TRANSACTION expected, but WORK found.", 1, 25, {"T"}},
      {fuzz::bkProcedure, "P1", "BEGIN EXECUTE PROC P; DELETE FROM T; END",
       "Procedure P1: Must be: PROCEDURE / STATEMENT.", 1, 19, {"T"}},
      {fuzz::bkProcedure, "P1", "BEGIN SET X = 1; DELETE FROM T; END", "Procedure P1: Unknown SET-statement", 1, 12,
       {"T"}},
      {fuzz::bkView, "V1", "SELECT A FROM T WHERE A IS 5", "View V1: Must be: NULL/DISTINCT FROM.", 1, 29,
       {"D", "T", "T.A"}},
      {fuzz::bkView, "V1", "SELECT A FROM T PLAN (T = NATURAL)", "View V1: Invalid symbol in PLAN-expression: <=>", 1,
       26, {"D", "T", "T.A"}},
      {fuzz::bkColumn, "C1", "A > 0", "Field T/C1: Missing: <(> (<Ident>: A)", 1, 2, {}},
      {fuzz::bkCheck, "CK", "(A > )", "Check-constraint CK: Invalid factor in expression (<)>)", 1, 7, {"T.A"}},
      {fuzz::bkIndex, "IX2", "(DATEDIFF(CENTURY FROM A TO B))", "Index IX2: Invalid timestamp part in DATEDIFF function.",
       1, 18, {}},
      {fuzz::bkDomain, "D2", "(EXTRACT(ERA FROM VALUE) > 0)", "D2: Invalid <part> in EXTRACT(part FROM value) function.",
       1, 13, {}},
  };
  for (const auto& c : cases) {
    Bodies b;
    const TDbObj* o = b.Parse(c.Kind, c.Body, c.Name);
    // Has to stop the test here, since the lines below read element 0 of the errors and of the
    // messages.
    ASSERT_FALSE(b.Errors().empty()) << c.Body;
    // Only the first error is compared; a broken body may record more while the parser recovers.
    EXPECT_EQ(b.Errors()[0], c.Error) << c.Body;
    const TMsgData* m = b.Parser.Messages[0];
    EXPECT_EQ(m->Line, c.Line) << c.Body;
    EXPECT_EQ(m->Column, c.Column) << c.Body;
    EXPECT_EQ(m->Obj, o) << c.Body;  // no script name: the message carries the object
    EXPECT_EQ(Uses(o), c.Expected) << c.Body;
    // Only the first error reaches the event, with the position.
    ASSERT_EQ(b.Shown.size(), 1u) << c.Body;
    // A search with rfind from position 0 can match only at the start, so this tests for a prefix
    // and leaves the position text that follows open.
    EXPECT_EQ(b.Shown[0].rfind(c.Error, 0), 0u) << c.Body;
  }
}

TEST(IbBodies, ObjectsWithoutABodyGrammarSaySo) {
  Bodies b;
  // A generator has no body to parse. The message names its class, TGnrData, rather than the
  // object G.
  b.Parser.ParseBody(b.Objs.FindGenerator("G"));
  // A null object is accepted and recorded as an error with a text of its own, and the message of
  // the call before it is still there.
  b.Parser.ParseBody(nullptr);
  EXPECT_EQ(b.Errors(), (std::vector<std::string>{"Body parsing for DB-Obj: (TGnrData) not implemented.",
                                                  "Expression / body parsing not implemented."}));
}

TEST(IbBodies, AScriptReadAfterABodyStartsWithSemicolon) {
  Bodies b;
  b.Parse(fuzz::bkProcedure, "BEGIN DELETE FROM T; END");
  // Parsing a body leaves "^" as the terminator, so that the semicolons inside the body do not end
  // it. The script below needs ";" again: with "^" still in force, its two CREATE TABLE statements
  // would not be split.
  EXPECT_EQ(b.Parser.GetTerminator(), "^");
  rtl::TStringList lines;
  lines.Add("CREATE TABLE T2 (ID INTEGER);");
  lines.Add("CREATE TABLE T3 (ID INTEGER);");
  b.Parser.ParseScript(&lines, &b.Objs);
  EXPECT_EQ(b.Errors(), std::vector<std::string>());
  EXPECT_NE(b.Objs.FindTable("T2"), nullptr);
  EXPECT_NE(b.Objs.FindTable("T3"), nullptr);
}

// One row per text: '+' where the version reads it without an error, in the
// order of TIBSQLServerVersionType (IB4, IB5, IB6, FB1, Yaffil, FB1.5, IB7,
// IB7.5, FB2.0, FB2.1, FB2.5, FB3, FB4, IB2020).
TEST(IbBodies, BuiltInFunctionsFollowTheServerVersion) {
  // The character at index n of Versions belongs to the version with value n. "----+---+++++-"
  // therefore reads as Yaffil at index 4 and Firebird 2.0 to 4 at indexes 8 to 12.
  const struct {
    const char* Expression;
    const char* Versions;
  } cases[] = {
      {"COALESCE(A, B, 0) + NULLIF(A, 0) + IIF(A > 0, 1, 2)", "++++++++++++++"},
      {"SUBSTRING(A FROM 1 FOR 2)", "++++++++++++++"},
      {"TRIM(LEADING 'x' FROM A)", "----+---+++++-"},
      {"OVERLAY(A PLACING 'x' FROM 2 FOR 1)", "----+---+++++-"},
      {"POSITION('x' IN A) + POSITION('x', A, 2)", "----+---+++++-"},
      {"LEFT(A, 1) || RIGHT(A, 1)", "----++++++++++"},
      {"DATEADD(1 DAY TO A) - DATEADD(WEEK, 1, A)", "----+---+++++-"},
      {"DATEDIFF(DAY FROM A TO B) + DATEDIFF(WEEKDAY, A, B)", "----+---+++++-"},
      {"PAD(LEADING A FROM 1 FOR 2)", "----+---------"},
      {"EXTRACT(YEAR FROM A)", "++++++++++++++"},
      {"EXTRACT(WEEK FROM A) + EXTRACT(MILLISECOND FROM A)", "---------++++-"},
      {"EXTRACT(TIMEZONE_HOUR FROM A)", "------------+-"},
      {"ROW_NUMBER() OVER (PARTITION BY A ORDER BY B)", "-----------+++"},
      {"FIRST_DAY(OF MONTH FROM A)", "------------+-"},
      {"ENCRYPT(A USING AES MODE OFB KEY B IV C)", "------------+-"},
      {"RSA_SIGN(A KEY B HASH SHA256 SALT_LENGTH 8)", "------------+-"},
  };
  for (const auto& c : cases) {
    std::string got;
    // Runs over the enum by number, so its values must have no gaps and stand in the order of the
    // strings. A version added to the enum between the two ends needs a character in every row.
    for (int v = st_InterBase_4x; v <= st_InterBase_2020; ++v) {
      Bodies b(static_cast<TIBSQLServerVersionType>(v));
      b.Parse(fuzz::bkProcedure, std::string("BEGIN X = ") + c.Expression + "; DELETE FROM T; END");
      // One error anywhere in the body gives '-', so a row that joins two calls gets '+' only
      // where the version reads both. The WEEK and MILLISECOND row starts at index 9, Firebird
      // 2.1.
      got += b.Errors().empty() ? '+' : '-';
    }
    EXPECT_EQ(got, c.Versions) << c.Expression;
  }
}

TEST(IbBodies, GeneratorsLinkWhetherGenIdIsAKeywordOrAWord) {
  for (TIBSQLServerVersionType v : {st_InterBase_6x, st_Firebird_25, st_Firebird_30, st_Firebird_40}) {
    Bodies b(v);
    const TDbObj* t = b.Parse(fuzz::bkTrigger, "AS BEGIN IF (NEW.ID IS NULL) THEN NEW.ID = GEN_ID(G, 1); END");
    EXPECT_EQ(Uses(t), (Links{"G", "T.ID"})) << v;
    EXPECT_EQ(b.Errors(), std::vector<std::string>()) << v;
  }
}

// Separates length from depth: a long chain of UNIONs is read in full, while deep parentheses end
// in a recorded error instead of exhausting the stack.
TEST(IbBodies, LongUnionsReadAndDeepNestingIsOneErrorNotACrash) {
  Bodies b;
  std::string view = "SELECT A FROM T";
  for (int i = 0; i < 500; ++i) view += " UNION SELECT X FROM V";
  const TDbObj* v = b.Parse(fuzz::bkView, view);
  EXPECT_EQ(b.Errors(), std::vector<std::string>());
  // The 500 selects from V add one link each to V and V.X, not 500. D comes in through the table,
  // as a view that uses a column of T also uses the domains of T.
  EXPECT_EQ(Uses(v), (Links{"D", "T", "T.A", "V", "V.X"}));
  // The 3000 opening parentheses are far more than the parser's nesting limit, and the closing
  // ones balance them, so depth is the only thing wrong with the expression.
  const TDbObj* p =
      b.Parse(fuzz::bkProcedure, "BEGIN X = " + std::string(3000, '(') + "1" + std::string(3000, ')') + "; END", "P1");
  ASSERT_FALSE(b.Errors().empty());
  EXPECT_EQ(b.Errors()[0], "Procedure P1: Body nested too deeply.");
  EXPECT_EQ(Uses(p), Links());
  b.Parse(fuzz::bkView, "SELECT " + std::string(3000, '(') + "A" + std::string(3000, ')') + " FROM T", "V2");
  // The messages of the procedure above are still in the list, so the view's error is searched for
  // instead of being expected at a fixed index.
  const std::vector<std::string> errors = b.Errors();
  EXPECT_NE(std::find(errors.begin(), errors.end(), "View V2: Body nested too deeply."), errors.end());
}

// ---- Local routines ------------------------------------------------------------

TEST(IbBodies, LocalRoutinesStayLocalAndTheirLinksAreTheBodys) {
  // The body declares a local procedure P and a local function F, calls both and selects from P.
  // The collection has a P and an F too, and the local ones must win without touching them.
  Bodies b;
  TPrcData* p = b.Objs.FindProcedure("P");
  // Making the object for OUTER files it in the collection, which adds one procedure. A count
  // above this would mean that the local P had been filed as well.
  const int routines = b.Objs.Prc.Count() + 1;  // and OUTER
  // The sub-routines share names with P and F of the collection.
  const TDbObj* o = b.Parse(fuzz::bkProcedure,
                            "DECLARE PROCEDURE P (N NUMERIC(15, 2)) AS BEGIN INSERT INTO T (A) VALUES (:N); END\n"
                            "DECLARE FUNCTION F (N INTEGER) RETURNS DECIMAL(18, 4) AS BEGIN RETURN N; END\n"
                            "BEGIN EXECUTE PROCEDURE P (1); X = F(2); SELECT R FROM P INTO :X; END",
                            "OUTER");
  // Neither P nor F appears, since the calls reach the local routines. T and T.A come from the
  // INSERT inside the local P and are credited to OUTER.
  EXPECT_EQ(Uses(o), (Links{"T", "T.A"}));
  EXPECT_EQ(b.Errors(), std::vector<std::string>());
  EXPECT_EQ(b.Objs.Prc.Count(), routines);
  // The same object must still be found under the name. The local P has a parameter N and a body,
  // so if it had been written over this one, Body or InParams would no longer be empty below.
  EXPECT_EQ(b.Objs.FindProcedure("P"), p);
  EXPECT_TRUE(p->Body.empty());
  EXPECT_EQ(p->InParams.Count(), 0);
  EXPECT_EQ(p->OutParams.Count(), 1);
}

// R1 and R2 each declare a local R3, and R3 declares a local R1. Once the three are filed, parsing
// one of them meets a local name that also belongs to a filed procedure.
TEST(IbBodies, ParsingEveryRoutineOfACollectionLeavesItsListsAlone) {
  // As a reader does after filling the collection: every body in list order.
  Bodies b;
  for (const char* name : {"R1", "R2", "R3"})
    b.Parse(fuzz::bkProcedure,
            std::string("DECLARE PROCEDURE R") + (name[1] == '3' ? "1" : "3") +
                " AS BEGIN DELETE FROM T; END BEGIN EXECUTE PROCEDURE P; END",
            name);
  const int count = b.Objs.Prc.Count();
  std::vector<TDbObj*> before;
  // Keeps the addresses, so the comparison below notices an object that was replaced or moved in
  // the list even when the count is unchanged.
  for (int i = 0; i < count; ++i) before.push_back(static_cast<TDbObj*>(b.Objs.Prc.Objects(i)));
  // Reads the count anew on each turn, so the loop stays within the list even if a parse changes
  // its length; the check after it then reports the change.
  for (int i = 0; i < b.Objs.Prc.Count(); ++i) b.Parser.ParseBody(static_cast<TDbObj*>(b.Objs.Prc.Objects(i)));
  ASSERT_EQ(b.Objs.Prc.Count(), count);
  for (int i = 0; i < count; ++i) EXPECT_EQ(b.Objs.Prc.Objects(i), before[static_cast<std::size_t>(i)]);
  // R1 has now been parsed twice, yet P and T appear once each: parsing a body again does not add
  // its links a second time.
  EXPECT_EQ(Uses(b.Objs.FindProcedure("R1")), (Links{"P", "T"}));
  EXPECT_EQ(b.Errors(), std::vector<std::string>());
}

// U is the name of an external function of the collection and also of a function in this package.
// The call in SHOW must reach the package's own U, so no link to the external one is made.
TEST(IbBodies, PackageRoutinesCallEachOtherWithoutLinks) {
  Bodies b;
  auto* pkg = static_cast<TPkgData*>(b.Objs.FindPackage("PK"));
  pkg->PackageHeader = "BEGIN FUNCTION U (X INTEGER) RETURNS INTEGER; PROCEDURE SHOW (X D) RETURNS (Y INTEGER); END";
  pkg->SetBody(
      "BEGIN\n"
      "  FUNCTION U (X INTEGER) RETURNS INTEGER AS BEGIN RETURN X + 1; END\n"
      "  PROCEDURE SHOW (X D) RETURNS (Y INTEGER) AS BEGIN Y = U(X); SELECT A FROM T INTO :Y; SUSPEND; END\n"
      "END");
  b.Parser.ParseBody(pkg);
  // D comes from the type of SHOW's parameter X, T and T.A from its SELECT. The links of the
  // package's routines belong to the package object.
  EXPECT_EQ(Uses(pkg), (Links{"D", "T", "T.A"}));
  EXPECT_EQ(b.Errors(), std::vector<std::string>());
}

// ---- Capture while a script is read ------------------------------------------------

std::string OneLine(std::string S) {
  // Each turn replaces one CR LF with a space, so the search can start again from the beginning
  // and still comes to an end.
  for (std::size_t i; (i = S.find("\r\n")) != std::string::npos;) S.replace(i, 2, " ");
  return S;
}

// Sets up the state in which a script parser hands over to the capture of a body. Text holds one
// statement and what follows it, so the tests can see where the capture stops.
struct Capture {
  // The parser at the token before the body (the first AS), with Terminator.
  Capture(const std::string& Text, const std::string& Terminator) {
    fuzz::FillBodyCollection(Objs);
    Objs.IBServerOptions.SQLServerVersion = st_Firebird_30;
    Parser.Objs = &Objs;
    Parser.OnErrorMessage = [](TObject*, const std::string&) {};
    Parser.SetSource(Text);
    Parser.SetTerminator(Terminator);
    Parser.StatementStart = 1;
    // Reads the first token so that the loop has a kind to test. The loop stops on the AS itself,
    // not behind it, which leaves its position available to a capture that has to keep it; a text
    // without AS stops at the end.
    Parser.NextToken();
    while (Parser.TokenKind != ibAS && Parser.TokenKind != tkEOF) Parser.NextToken();
  }
  // What follows the captured body, up to the end of the text.
  std::string Rest() const { return rtl::Trim(Parser.SourceView(Parser.TokenStart, Parser.SourceLength())); }
  TObjs Objs;
  TIbExParser Parser;
};

// Checks the stored text, the token at which the parser stands afterwards, the terminator and the
// links together, because the script goes on from exactly that state.
TEST(IbBodies, CaptureStoresTheBodyAsWrittenAndEndsAtTheStatementsTerminator) {
  const struct {
    const char* Text;
    const char* Terminator;
    const char* Body;  // stored
    const char* Rest;  // from the terminator on
    Links Expected;
  } cases[] = {
      {"CREATE PROCEDURE Q AS\r\n  DECLARE X INTEGER;\r\nBEGIN\r\n  X = 1; -- one\r\n  DELETE FROM T;\r\nEND;\r\nNEXT;",
       ";", "DECLARE X INTEGER;\r\nBEGIN\r\n  X = 1; -- one\r\n  DELETE FROM T;\r\nEND", "; NEXT;", {"T"}},
      {"CREATE PROCEDURE Q AS BEGIN DELETE FROM T; END^ NEXT^", "^", "BEGIN DELETE FROM T; END", "^ NEXT^", {"T"}},
      {"CREATE PROCEDURE Q AS DECLARE FUNCTION S RETURNS INT AS BEGIN RETURN 1; END BEGIN X = S(); END; NEXT;",
       ";", "DECLARE FUNCTION S RETURNS INT AS BEGIN RETURN 1; END BEGIN X = S(); END", "; NEXT;", {}},
      // A broken body ends where the statement does, with an error, and the
      // next statement is left as it stands.
      {"CREATE PROCEDURE Q AS BEGIN IF X THEN DELETE FROM T; END; NEXT;", ";",
       "BEGIN IF X THEN DELETE FROM T; END", "; NEXT;", {}},
      {"CREATE PROCEDURE Q AS BEGIN DELETE FROM T; END END; NEXT;", ";", "BEGIN DELETE FROM T; END END", "; NEXT;",
       {"T"}},
      {"CREATE VIEW W AS SELECT A FROM T;\r\nNEXT;", ";", "SELECT A FROM T", "; NEXT;", {"D", "T", "T.A"}},
  };
  for (const auto& c : cases) {
    Capture s(c.Text, c.Terminator);
    // The kind of object is taken from the text of the row; the rows without the word VIEW are
    // procedures.
    const bool view = std::string(c.Text).find("VIEW") != std::string::npos;
    TDbObj* o = fuzz::MakeBodyObject(s.Objs, view ? fuzz::bkView : fuzz::bkProcedure, "Q", std::string());
    // With -1 the stored text begins after the AS, so "AS BEGIN DELETE FROM T; END^" is stored
    // from BEGIN on. Passing the position of the AS keeps it, as the trigger test does.
    s.Parser.CaptureBodyText(o, -1);
    EXPECT_EQ(o->Body, c.Body) << c.Text;
    // The capture stops on the terminator and does not consume it, even after a broken body.
    // Semicolons within the body do not count, although ";" is the terminator of most rows.
    EXPECT_EQ(s.Parser.TokenKind, tkTerminator) << c.Text;
    // The statement's own terminator must be in force again afterwards, or the next statement
    // would not be split where it ends.
    EXPECT_EQ(s.Parser.GetTerminator(), c.Terminator) << c.Text;
    EXPECT_EQ(OneLine(s.Rest()), c.Rest) << c.Text;
    // In the broken IF the DELETE belongs to the statement that failed, so T is not linked. With
    // the surplus END the DELETE was read before the error, and its link stays.
    EXPECT_EQ(Uses(o), c.Expected) << c.Text;
  }
}

TEST(IbBodies, ATriggerKeepsItsAsAndAPackageItsHeaderApart) {
  {
    Capture s("CREATE TRIGGER TQ FOR T BEFORE INSERT AS BEGIN NEW.A = 1; END^", "^");
    TDbObj* t = fuzz::MakeBodyObject(s.Objs, fuzz::bkTrigger, "TQ", std::string());
    // Passes the position of the AS at which the constructor stopped, so the stored trigger body
    // starts with it.
    s.Parser.CaptureBodyText(t, s.Parser.TokenStart);
    EXPECT_EQ(t->Body, "AS BEGIN NEW.A = 1; END");
    EXPECT_EQ(Uses(t), Links{"T.A"});
  }
  const char* header = "CREATE PACKAGE PQ AS BEGIN PROCEDURE S (X INTEGER); END;";
  const char* body = "CREATE PACKAGE BODY PQ AS BEGIN PROCEDURE S (X INTEGER) AS BEGIN DELETE FROM T; END END;";
  // Header and body are captured into objects made the same way and with the same call. The
  // statement decides where the text goes: CREATE PACKAGE fills PackageHeader, CREATE PACKAGE BODY
  // fills Body.
  Capture h(header, ";");
  auto* pkg = static_cast<TPkgData*>(fuzz::MakeBodyObject(h.Objs, fuzz::bkPackage, "PQ", std::string()));
  h.Parser.CaptureBodyText(pkg, -1);
  EXPECT_EQ(pkg->PackageHeader, "BEGIN PROCEDURE S (X INTEGER); END");
  EXPECT_EQ(pkg->Body, "");
  Capture d(body, ";");
  auto* pkg2 = static_cast<TPkgData*>(fuzz::MakeBodyObject(d.Objs, fuzz::bkPackage, "PQ", std::string()));
  d.Parser.CaptureBodyText(pkg2, -1);
  EXPECT_EQ(pkg2->Body, "BEGIN PROCEDURE S (X INTEGER) AS BEGIN DELETE FROM T; END END");
  EXPECT_EQ(pkg2->PackageHeader, "");
  // The DELETE stands in procedure S of the package, but the link is made on the package.
  EXPECT_EQ(Uses(pkg2), Links{"T"});
  EXPECT_EQ(d.Parser.TokenKind, tkTerminator);
}

// Here the expressions are parsed as part of a script, not through ParseBody, and their links must
// be in place once the script has been read.
TEST(IbBodies, ScriptExpressionsLinkAsTheyAreRead) {
  test::IbScript s;
  s.Parse(
      "CREATE TABLE T (A INTEGER, B INTEGER);\n"
      "ALTER TABLE T ADD C COMPUTED BY (A + B), ADD CONSTRAINT CK CHECK (A > B);\n"
      "CREATE INDEX IX ON T COMPUTED BY (UPPER(A));\n"
      "CREATE TABLE T2 (N INTEGER DEFAULT (1 + 2), C COMPUTED BY (N * 2));\n");
  EXPECT_EQ(s.Errors(), std::vector<std::string>());
  TTblData* t = s.Objs.FindTable("T");
  // A failed CREATE would leave no table, and the lines below use the pointer.
  ASSERT_NE(t, nullptr);
  const TDbObj* c = t->FindField("C");
  ASSERT_NE(c, nullptr);
  // The stored text starts at the parenthesis; the words COMPUTED BY, and CHECK for the constraint
  // below, are not part of it.
  EXPECT_EQ(c->Body, "(A + B)");
  EXPECT_EQ(Uses(c), (Links{"T.A", "T.B"}));
  EXPECT_EQ(s.Objs.FindConstraint("CK")->Body, "(A > B)");
  // Through a script the constraint and the index also link their table. The same kinds of
  // expression given to ParseBody alone link just the columns, and so does the computed column
  // above.
  EXPECT_EQ(Uses(s.Objs.FindConstraint("CK")), (Links{"T", "T.A", "T.B"}));
  EXPECT_EQ(s.Objs.FindIndex("IX")->Body, "(UPPER(A))");
  EXPECT_EQ(Uses(s.Objs.FindIndex("IX")), (Links{"T", "T.A"}));
  // The default is kept as written, "(1 + 2)", and not worked out to 3.
  EXPECT_EQ(s.Objs.FindTable("T2")->Field(0)->DefaultValue, "(1 + 2)");
  // Read with its table, before the table is filed.
  EXPECT_EQ(Uses(s.Objs.FindTable("T2")->Field(1)), Links{"T2.N"});
}

}  // namespace
}  // namespace xds
