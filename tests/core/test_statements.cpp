// Statements and the statement list: adding with terminators and the veto
// event, captions, descriptions, loading scripts, error counting.
#include <gtest/gtest.h>

#include "core/xdsClasses.h"
#include "platform/rtl/Hooks.h"
#include "tests/fixtures/TempDir.h"

namespace xds {
namespace {

// Records the lines handed to the parser.
class TRecordingExec : public TCustomSQLExec {
 public:
  // Stands in for real parsing: it keeps a copy of the joined text and adds no statements. The
  // counter tells a load that never reached the parser from one that passed on an empty script.
  void ParseScript(rtl::TStringList* Lines) override { Parsed = Lines->Text(); ++ParseCalls; }
  std::string Parsed;
  int ParseCalls = 0;
};

// An empty statement gives null and leaves the list unchanged, so callers have to check the result
// of Add. An empty comment is kept, with no text lines and no terminator.
TEST(Statements, EmptyTextIsRefusedExceptForComments) {
  TCustomSQLExec x;
  EXPECT_EQ(x.Add("", stStatement), nullptr);
  EXPECT_EQ(x.GetStatementsCount(), 0);
  TStatement* c = x.Add("", stComment);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->Text.Count(), 0);
  EXPECT_EQ(c->Term, "");
  EXPECT_EQ(c->Owner, &x);
  EXPECT_FALSE(x.IsUpdateScript);
}

// The last argument of Add overrides the terminator, even for a comment; left empty, it means the
// default of the current dialect. The final CR LF of the text ends its second line and starts no
// third one, hence a Len of 2.
TEST(Statements, TerminatorsAndFields) {
  TCustomSQLExec x;
  x.DatabaseType = dbMSSQL;
  TStatement* s = x.Add("CREATE TABLE T (\r\n  A INT)\r\n", stStatement, "T", dboTable, odbCreate, "", "");
  ASSERT_NE(s, nullptr);
  // The terminator begins with a line break because GO has to stand on a line of its own.
  EXPECT_EQ(s->Term, "\r\nGO\r\n");
  EXPECT_EQ(s->Len, 2);
  EXPECT_EQ(s->Text.Strings(1), "  A INT)");
  EXPECT_EQ(s->Typ, stStatement);
  EXPECT_EQ(s->ObjType, dboTable);
  EXPECT_EQ(s->Operation, odbCreate);
  EXPECT_EQ(x.Add("x", stComment, "", dboUnknown, odbComment, "", "--")->Term, "--");
  EXPECT_EQ(x.Add("x", stStatement, "", dboUnknown, odbUnknown, "", "!")->Term, "!");
  x.DatabaseType = dbInterBase;
  EXPECT_EQ(x.Add("x", stStatement)->Term, StatementTerminator(dbInterBase));
  EXPECT_TRUE(x.IsUpdateScript);
  // Three more statements were added since, and the pointer from the first Add still finds its
  // statement at index 0.
  EXPECT_EQ(x.IndexOf(s), 0);
}

// Connecting, comments, commits and SET leave the flag off; statements that change structure or
// data turn it on.
TEST(Statements, UpdateScriptFlagOnlyForUpdateKinds) {
  TCustomSQLExec x;
  x.Add("CONNECT 'db'", stConnect);
  x.Add("-- c", stComment);
  x.Add("COMMIT WORK;", st_Commit);
  x.Add("SET TERM", stSet);
  EXPECT_FALSE(x.IsUpdateScript);
  for (TStatType t : {stStatement, stProcedure, stTrigger, stDescription, stInsert, stUpdate, stDelete}) {
    // A fresh executor for each kind, because a flag set by one kind would hide a failure of the
    // next.
    TCustomSQLExec y;
    y.Add("x", t);
    EXPECT_TRUE(y.IsUpdateScript) << t;
  }
  x.Add("x", stInsert);
  x.Clear();
  EXPECT_FALSE(x.IsUpdateScript);
  EXPECT_EQ(x.GetStatementsCount(), 0);
}

// Add asks OnStatementCreate for the object first and OnStatementAdd for consent afterwards, so
// the handler makes two statements although neither is kept. The refused calls return null and
// leave both the list and the update flag untouched.
TEST(Statements, VetoFreesTheStatementAlsoOneSuppliedByTheHandler) {
  TCustomSQLExec x;
  int created = 0;
  // S is passed by reference, so the assignment replaces whatever it held, and ownership goes to
  // Add with it.
  x.OnStatementCreate = [&](TObject*, std::unique_ptr<TStatement>& S) {
    S = std::make_unique<TStatement>();
    ++created;
  };
  x.OnStatementAdd = [](TStatement*, bool& Accept) { Accept = false; };
  EXPECT_EQ(x.Add("x", stStatement), nullptr);
  EXPECT_EQ(x.Add("y", stInsert), nullptr);
  EXPECT_EQ(created, 2);
  EXPECT_EQ(x.GetStatementsCount(), 0);
  EXPECT_FALSE(x.IsUpdateScript);
  x.OnStatementAdd = nullptr;
  TStatement* s = x.Add("z", stStatement);
  ASSERT_NE(s, nullptr);
  // The create handler is still active and sets no owner, so Add must fill in Owner on a supplied
  // statement too.
  EXPECT_EQ(s->Owner, &x);
}

// A caption is the object name, a colon and a word for the operation; an operation without a word,
// here odbSet, leaves the bare name.
TEST(Statements, Captions) {
  TStatement s;
  s.ObjName = "T";
  struct {
    TDbOperation Op;
    const char* Caption;
  } cases[] = {{odbCreate, "T: create"},        {odbAlter, "T: alter"},
               {odbDrop, "T: drop"},            {odbEmpty, "T: empty body"},
               {odbRestore, "T: restore body"}, {odbEmptyCreate, "T: create empty"},
               {odbEmptyDrop, "T: empty before drop"}, {odbDescription, "T: description"},
               {odbInsert, "T: insert"},        {odbUpdate, "T: update"},
               {odbDelete, "T: delete"},        {odbSet, "T"}};
  for (auto& c : cases) {
    s.Operation = c.Op;
    EXPECT_EQ(s.GetCaption(), c.Caption);
  }
  s.ObjType = dboField;
  s.OwnName = "TBL";
  s.ObjName = "COL";
  s.Operation = odbDrop;
  // A field shows its table first and itself in brackets, and its drop reads as alter, since
  // dropping a column alters the table.
  EXPECT_EQ(s.GetCaption(), "TBL (COL): alter");
  TStatement e;
  EXPECT_EQ(e.GetCaption(), "");
  e.Text.Add("COMMIT WORK;");
  // With no object name the caption falls back to the first line of text, or to nothing when there
  // is no text either.
  EXPECT_EQ(e.GetCaption(), "COMMIT WORK;");
}

TEST(Statements, DeleteSelectAll) {
  TCustomSQLExec x;
  x.Add("a", stStatement);
  x.Add("b", stStatement);
  x.SelectAll(true);
  EXPECT_TRUE(x.GetStatements(1)->Select);
  x.Delete(0);
  ASSERT_EQ(x.GetStatementsCount(), 1);
  // The statement behind the deleted one moves up, so indexes kept from before a Delete no longer
  // fit.
  EXPECT_EQ(x.GetStatements(0)->Text.Strings(0), "b");
}

// Without a handler the text goes to the message box; with one it goes there alone, which is why
// box still holds the first text after the second error. Both ways raise Errors, and a run of the
// empty script sets it back to 0.
TEST(Statements, ErrorsAreCountedWithOrWithoutHandler) {
  std::string box;
  auto old = rtl::SetMessageBoxHook([&](const std::string& T) { box = T; });
  TCustomSQLExec x;
  x.DoErrorMessage("first");
  EXPECT_EQ(box, "first");
  std::string got;
  x.OnErrorMessage = [&](TObject* S, const std::string& T) {
    EXPECT_EQ(S, &x);
    got = T;
  };
  x.DoErrorMessage("second");
  EXPECT_EQ(got, "second");
  EXPECT_EQ(box, "first");
  EXPECT_EQ(x.Errors, 2);
  EXPECT_TRUE(x.ExecuteScript());
  EXPECT_EQ(x.Errors, 0);
  // The hook is global and its lambda refers to the local box, so it has to be replaced before the
  // test returns.
  rtl::SetMessageBoxHook(old);
}

// A failed load reports the error, does not call the parser and leaves ScriptFileName empty. A
// successful one hands over the lines and records the name.
TEST(Statements, LoadingScripts) {
  test::TempDir dir;
  TRecordingExec x;
  std::string err;
  x.OnErrorMessage = [&](TObject*, const std::string& T) { err = T; };
  x.LoadFromFile(dir.File("missing.sql"));
  EXPECT_EQ(err, "File not found: " + dir.File("missing.sql"));
  EXPECT_EQ(x.ParseCalls, 0);
  EXPECT_EQ(x.ScriptFileName, "");
  EXPECT_EQ(x.Errors, 1);
  // A file written on Linux arrives with CR LF, its byte-order mark dropped.
  rtl::SaveTextFile(dir.File("a.sql"), "\xEF\xBB\xBF" "SELECT 1;\nSELECT 2;\n");
  x.LoadFromFile(dir.File("a.sql"));
  EXPECT_EQ(x.Parsed, "SELECT 1;\r\nSELECT 2;\r\n");
  EXPECT_EQ(x.ScriptFileName, dir.File("a.sql"));
  // The load event supplies the lines instead.
  x.OnLoadScript = [](TObject*, const std::string& Name, rtl::TStringList* L, bool&) { L->Add("-- " + Name); };
  // No file of this name was made: the handler alone supplies the line, and the name is still
  // recorded as the script's.
  x.LoadFromFile("virtual.sql");
  EXPECT_EQ(x.Parsed, "-- virtual.sql\r\n");
  EXPECT_EQ(x.ScriptFileName, "virtual.sql");
}

// A column with a fixed table name and an owner the test can set. Owner is a plain pointer that
// the object does not free; in the test below the table is declared before the column and so
// outlives it.
class TDescObj : public TDbObj {
 public:
  explicit TDescObj(TCustomObjs* O) : TDbObj(O) { FObjType = dboField; }
  std::string GetTableName() const override { return "T"; }
  TDbObj* GetOwnerObject() const override { return Owner; }
  TDbObj* Owner = nullptr;
};

// The SQL text comes from a routine registered globally, while the names and the description are
// copied from the object. The table object has no name here, so the T in OwnName can only come
// from GetTableName.
TEST(Statements, DescriptionStatementCarriesOwnerAndDescription) {
  SetDescriptionSQLRoutine([](const TDbObj& O) { return "COMMENT ON " + O.GetObjName(); });
  TCustomObjs objs;
  TDbObj table(&objs);
  table.SetObjType(dboTable);
  TDescObj col(&objs);
  col.SetObjName("C");
  col.Owner = &table;
  col.Description = "the column";
  TCustomSQLExec x;
  TStatement* s = x.AddDescription(&col);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->Typ, stDescription);
  EXPECT_EQ(s->Operation, odbDescription);
  EXPECT_EQ(s->OwnName, "T");
  EXPECT_EQ(s->Description, "the column");
  // Without a routine AddDescription returns null and adds nothing, so the count stays at 1. The
  // reset also keeps the lambda from serving later tests.
  SetDescriptionSQLRoutine(nullptr);
  EXPECT_EQ(x.AddDescription(&col), nullptr);
  EXPECT_EQ(x.GetStatementsCount(), 1);
}

}  // namespace
}  // namespace xds

namespace xds {
namespace {

// Line breaks inside a literal or quoted name are the literal's bytes; the
// others are line structure, stored as lines and sent as CR LF.
TEST(Statements, LineBreaksInsideLiteralsKeepTheirBytes) {
  struct Case {
    const char* What;
    TDatabaseType Kind;
    std::string Text;
    std::vector<std::string> Lines;
  };
  const Case cases[] = {
      {"LF, CR and CR LF inside a literal", dbInterBase, "INSERT INTO T VALUES ('l1\nl2', 'a\rb\r\nc')\nSELECT 1",
       {"INSERT INTO T VALUES ('l1\nl2', 'a\rb\r\nc')", "SELECT 1"}},
      {"doubled quotes stay inside", dbPostgreSQL, "SELECT 'it''s\nhere'\rFROM t", {"SELECT 'it''s\nhere'", "FROM t"}},
      {"quoted names too", dbInterBase, "SELECT \"A\nB\"\r\nFROM T", {"SELECT \"A\nB\"", "FROM T"}},
      {"an apostrophe in a line comment opens nothing", dbInterBase, "-- don't\nSELECT 'x\ny'\n",
       {"-- don't", "SELECT 'x\ny'"}},
      {"nor in a block comment", dbMSSQL, "/* it's\n */ SELECT 'a\nb'", {"/* it's", " */ SELECT 'a\nb'"}},
      {"Transact-SQL comments nest", dbMSSQL, "/* a /* b */ it's\n */ SELECT 'a\nb'",
       {"/* a /* b */ it's", " */ SELECT 'a\nb'"}},
      {"MySQL backslash escapes and # comments", dbMySQL, "# don't\nSELECT 'it\\'s\nx', \"q\\\"\n\"\nFROM t",
       {"# don't", "SELECT 'it\\'s\nx', \"q\\\"\n\"", "FROM t"}},
      {"a backslash is no escape elsewhere", dbPostgreSQL, "SELECT 'a\\'\nFROM t", {"SELECT 'a\\'", "FROM t"}},
      {"PostgreSQL dollar quotes and E strings", dbPostgreSQL,
       "CREATE FUNCTION f() RETURNS text AS $body$\nSELECT 'x';\n$body$ LANGUAGE sql\nSELECT E'it\\'s\n'",
       {"CREATE FUNCTION f() RETURNS text AS $body$\nSELECT 'x';\n$body$ LANGUAGE sql", "SELECT E'it\\'s\n'"}},
      {"bracketed names", dbMSSQL, "SELECT [o'brien]\nFROM t WHERE a = 'p\nq'", {"SELECT [o'brien]", "FROM t WHERE a = 'p\nq'"}},
      {"alternative quoting", dbInterBase, "SELECT q'{it's\n}' FROM RDB$DATABASE\nX", {"SELECT q'{it's\n}' FROM RDB$DATABASE", "X"}},
      {"blank lines are lines", dbInterBase, "A\n\nB\r\n", {"A", "", "B"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    TCustomSQLExec x;
    // Add does the splitting, so the dialect must be known before the text is handed over.
    x.DatabaseType = c.Kind;
    TStatement* s = x.Add(c.Text, stInsert);
    ASSERT_NE(s, nullptr);
    std::vector<std::string> lines;
    for (int i = 0; i < s->Text.Count(); ++i) lines.push_back(s->Text.Strings(i));
    EXPECT_EQ(lines, c.Lines);
    // Len counts stored lines, not breaks: the first case holds five line breaks in some form but
    // has a Len of 2.
    EXPECT_EQ(s->Len, static_cast<int>(c.Lines.size()));
  }
}

// Statements without a name show their first line: never a password in it.
TEST(Statements, CaptionsMaskPasswords) {
  const std::string secret = "Vq7tR2w";  // in no other text of this test
  struct Case {
    TDatabaseType Kind;
    std::string Text;
    std::string Caption;
  };
  // The mask is seven asterisks whatever the length: the password with a doubled quote is longer
  // and still shows seven, so the caption does not give its length away. Quotes and an N prefix
  // stay, and the text after the password is kept. Masking goes by position in the statement, not
  // by the word alone: a column called PASSWORD, the word inside a literal and the placeholder in
  // angle brackets stay as written.
  const Case cases[] = {
      {dbInterBase, "CONNECT 'db.fdb' USER 'SYSDBA' PASSWORD '" + secret + "'",
       "CONNECT 'db.fdb' USER 'SYSDBA' PASSWORD '*******'"},
      {dbInterBase, "CREATE USER BOB PASSWORD '" + secret + "'\r\nFIRSTNAME 'Bob'", "CREATE USER BOB PASSWORD '*******'"},
      {dbInterBase, "alter user bob password '" + secret + "''s'", "alter user bob password '*******'"},
      {dbMySQL, "CREATE USER 'bob'@'%' IDENTIFIED BY '" + secret + "'", "CREATE USER 'bob'@'%' IDENTIFIED BY '*******'"},
      {dbMySQL, "ALTER USER bob IDENTIFIED WITH mysql_native_password BY \"" + secret + "\"",
       "ALTER USER bob IDENTIFIED WITH mysql_native_password BY \"*******\""},
      {dbMySQL, "SET PASSWORD FOR bob = PASSWORD('" + secret + "')", "SET PASSWORD FOR bob = PASSWORD('*******')"},
      {dbMySQL, "GRANT ALL ON *.* TO bob IDENTIFIED BY PASSWORD '" + secret + "'",
       "GRANT ALL ON *.* TO bob IDENTIFIED BY PASSWORD '*******'"},
      {dbPostgreSQL, "ALTER ROLE bob WITH ENCRYPTED PASSWORD '" + secret + "'",
       "ALTER ROLE bob WITH ENCRYPTED PASSWORD '*******'"},
      {dbMSSQL, "CREATE LOGIN bob WITH PASSWORD = '" + secret + "', CHECK_POLICY = OFF",
       "CREATE LOGIN bob WITH PASSWORD = '*******', CHECK_POLICY = OFF"},
      {dbOracle, "CREATE USER bob IDENTIFIED BY " + secret, "CREATE USER bob IDENTIFIED BY *******"},
      // The system procedures that make logins and application roles.
      {dbMSSQL, "exec sp_addapprole N'APP', N'" + secret + "'", "exec sp_addapprole N'APP', N'*******'"},
      {dbMSSQL, "exec sp_addlogin @loginame = N'BOB', @passwd = N'" + secret + "'",
       "exec sp_addlogin @loginame = N'BOB', @passwd = N'*******'"},
      {dbSybaseASE, "    exec sp_addlogin BOB, '" + secret + "'", "    exec sp_addlogin BOB, '*******'"},
      {dbMSSQL, "exec sp_addlogin @loginame = N'BOB', @passwd = <password>",
       "exec sp_addlogin @loginame = N'BOB', @passwd = <password>"},
      // A statement the server refuses still hides it.
      {dbMySQL, "ALTER USER bob IDENTIFIED BY BY '" + secret + "'", "ALTER USER bob IDENTIFIED BY BY '*******'"},
      // Not a password: left as it is.
      {dbInterBase, "SELECT PASSWORD FROM USERS", "SELECT PASSWORD FROM USERS"},
      {dbInterBase, "INSERT INTO T VALUES ('PASSWORD ''x''')", "INSERT INTO T VALUES ('PASSWORD ''x''')"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Text);
    TCustomSQLExec x;
    x.DatabaseType = c.Kind;
    TStatement* s = x.Add(c.Text, stStatement);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->GetCaption(), c.Caption);
    // Checked apart from the exact caption, so a password copied into an expected text by mistake
    // would still fail.
    EXPECT_EQ(s->GetCaption().find(secret), std::string::npos);
  }
}

}  // namespace
}  // namespace xds
