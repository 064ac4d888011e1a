// The script executor without a server: rendering of the statement list in
// each dialect, the script-building operations, BLOB reference names, and
// the checks a run makes before it touches a database.
#include <gtest/gtest.h>

#include <vector>

#include "core/xdsSQL_Exec.h"
#include "tests/fixtures/TempDir.h"

namespace xds {
namespace {

// One statement of a script as a table row writes it. The defaults let most rows give only a text
// and a kind; Fill hands the other fields on to the executor.
struct St {
  const char* Text;
  TStatType Typ;
  TDbObject ObjType = dboUnknown;
  TDbOperation Operation = odbUnknown;
  bool Disabled = false;
};

// One script and the exact output expected for it. Lines is compared as a whole, so the empty
// strings count too: they are the blank lines GetScript puts after a terminator.
struct RenderCase {
  const char* Name;
  TDatabaseType Kind;
  bool GenerateCOMMIT;
  std::vector<St> Statements;
  std::vector<std::string> Lines;
};

// Copies the rendered script into a vector, which googletest can compare and print entry by entry.
// With renumber set, GetScript also writes each statement's Line, so x is changed by the call.
std::vector<std::string> Render(TSQLExec& x, bool renumber = false) {
  rtl::TStringList out;
  x.GetScript(&out, renumber);
  std::vector<std::string> r;
  for (int i = 0; i < out.Count(); ++i) r.push_back(out.Strings(i));
  return r;
}

// Builds the script through the same calls a program would use, so terminators are chosen by the
// executor and not by the table. Each statement except a comment gets the object name N. The
// ASSERT inside returns from Fill only: after a refused statement the calling test goes on with a
// shorter script.
void Fill(TSQLExec& x, const std::vector<St>& statements) {
  for (const St& s : statements) {
    TStatement* st = s.Typ == stComment ? x.AddComment(s.Text) : x.Add(s.Text, s.Typ, "N", s.ObjType, s.Operation);
    ASSERT_NE(st, nullptr);
    st->Disabled = s.Disabled;
  }
}

// Pins the output for each dialect, line by line. On InterBase a body needs another terminator
// because it holds semicolons itself, so SET TERM opens a block before the first body and closes
// it before the next statement that is no body. In the first case the four lines of P1 come out as
// four entries, then ^ and a blank line; the comment gets neither terminator nor blank line, and
// the second procedure reuses the open block. With GenerateCOMMIT the commit takes the terminator
// in force: COMMIT WORK ^ inside the block, COMMIT WORK; after the table, and none after the
// INSERT.
TEST(SQLExecRendering, GoldenTable) {
  const char* p1 = "CREATE PROCEDURE P1\r\nAS\r\nBEGIN\r\nEND";
  const RenderCase cases[] = {
      {"two procedures and a comment share one SET TERM pair",
       dbInterBase,
       false,
       {{p1, stProcedure}, {"/* between */", stComment}, {"CREATE PROCEDURE P2 AS BEGIN END", stProcedure}},
       {"SET TERM ^ ;", "", "CREATE PROCEDURE P1", "AS", "BEGIN", "END", "^", "", "/* between */",
        "CREATE PROCEDURE P2 AS BEGIN END", "^", "", "SET TERM ; ^", ""}},
      {"a table after a procedure closes the block",
       dbInterBase,
       false,
       {{"CREATE PROCEDURE P AS BEGIN END", stProcedure}, {"CREATE TABLE T (A INTEGER)", stStatement}},
       {"SET TERM ^ ;", "", "CREATE PROCEDURE P AS BEGIN END", "^", "", "SET TERM ; ^", "",
        "CREATE TABLE T (A INTEGER);", ""}},
      {"GenerateCOMMIT inside and outside a block",
       dbInterBase,
       true,
       {{"CREATE PROCEDURE P AS BEGIN END", stProcedure},
        {"CREATE TABLE T (A INTEGER)", stStatement},
        {"INSERT INTO T VALUES (1)", stInsert}},
       {"SET TERM ^ ;", "", "CREATE PROCEDURE P AS BEGIN END", "^", "", "COMMIT WORK ^", "SET TERM ; ^", "",
        "CREATE TABLE T (A INTEGER);", "", "COMMIT WORK;", "INSERT INTO T VALUES (1);", ""}},
      {"one-line and two-line views",
       dbInterBase,
       false,
       {{"CREATE VIEW V AS SELECT 1 FROM RDB$DATABASE", stStatement, dboView, odbCreate},
        {"CREATE VIEW W AS\r\nSELECT 1 FROM RDB$DATABASE", stStatement, dboView, odbCreate}},
       {"CREATE VIEW V AS SELECT 1 FROM RDB$DATABASE;", "", "CREATE VIEW W AS", "SELECT 1 FROM RDB$DATABASE", ";",
        ""}},
      {"MS SQL Server GO form; a description ends with a semicolon and its batch",
       dbMSSQL,
       false,
       {{"CREATE TABLE T (A INT)", stStatement},
        {"CREATE PROCEDURE P AS SELECT 1", stProcedure},
        {"EXEC sp_addextendedproperty 'x'", stDescription}},
       {"CREATE TABLE T (A INT)", "GO", "", "CREATE PROCEDURE P AS SELECT 1", "GO", "",
        "EXEC sp_addextendedproperty 'x';", "GO", ""}},
      {"the block closes before the comments that head a view, and before trailing comments",
       dbInterBase,
       false,
       {{"CREATE PROCEDURE P AS BEGIN END", stProcedure},
        {"/* Create view: V */", stComment},
        {"CREATE VIEW V AS SELECT 1 FROM RDB$DATABASE", stStatement, dboView, odbCreate},
        {"CREATE TRIGGER TR FOR T AS BEGIN END", stTrigger},
        {"/* the end */", stComment}},
       {"SET TERM ^ ;", "", "CREATE PROCEDURE P AS BEGIN END", "^", "", "SET TERM ; ^", "", "/* Create view: V */",
        "CREATE VIEW V AS SELECT 1 FROM RDB$DATABASE;", "", "SET TERM ^ ;", "", "CREATE TRIGGER TR FOR T AS BEGIN END",
        "^", "", "SET TERM ; ^", "", "/* the end */"}},
      {"a disabled statement is skipped and does not close the block",
       dbInterBase,
       false,
       {{"CREATE PROCEDURE P AS BEGIN END", stProcedure},
        {"CREATE TABLE T (A INTEGER)", stStatement, dboUnknown, odbUnknown, true},
        {"CREATE TRIGGER TR FOR T AS BEGIN END", stTrigger}},
       {"SET TERM ^ ;", "", "CREATE PROCEDURE P AS BEGIN END", "^", "", "CREATE TRIGGER TR FOR T AS BEGIN END",
        "^", "", "SET TERM ; ^", ""}},
      {"EXECUTE BLOCK runs inside a SET TERM block",
       dbInterBase,
       false,
       {{"EXECUTE BLOCK AS\r\nDECLARE X INTEGER;\r\nBEGIN\r\n  X = 1;\r\nEND", stExecuteBlock},
        {"COMMIT WORK;", st_Commit}},
       {"SET TERM ^ ;", "", "EXECUTE BLOCK AS", "DECLARE X INTEGER;", "BEGIN", "  X = 1;", "END", "^", "",
        "SET TERM ; ^", "", "COMMIT WORK;"}},
      {"Oracle bodies end with a slash",
       dbOracle,
       false,
       {{"CREATE PROCEDURE P AS\r\nBEGIN NULL; END;", stProcedure}, {"CREATE TABLE T (A INT)", stStatement}},
       {"CREATE PROCEDURE P AS", "BEGIN NULL; END;", "/", "", "CREATE TABLE T (A INT);", ""}},
      {"a package made by a plain statement sits in a SET TERM block",
       dbInterBase,
       false,
       {{"CREATE PACKAGE P AS BEGIN END", stStatement, dboPackage, odbCreate},
        {"CREATE TABLE T (A INTEGER)", stStatement}},
       {"SET TERM ^ ;", "", "CREATE PACKAGE P AS BEGIN END", "^", "", "SET TERM ; ^", "",
        "CREATE TABLE T (A INTEGER);", ""}},
      {"a terminator never lands in a closing line comment",
       dbInterBase,
       false,
       {{"CREATE TABLE T (A INTEGER) -- note", stStatement},
        {"INSERT INTO T VALUES ('a--b', 'l1\nl2')", stInsert},
        {"CREATE VIEW V AS SELECT 1 FROM RDB$DATABASE -- v", stStatement, dboView, odbCreate}},
       {"CREATE TABLE T (A INTEGER) -- note", ";", "", "INSERT INTO T VALUES ('a--b', 'l1\nl2');", "",
        "CREATE VIEW V AS SELECT 1 FROM RDB$DATABASE -- v", ";", ""}},
      {"MySQL # comments too",
       dbMySQL,
       false,
       {{"CREATE TABLE t (a INT) # note", stStatement}, {"SET @x = '#'", stSet}},
       {"CREATE TABLE t (a INT) # note", ";", "", "SET @x = '#';", ""}},
      {"MySQL routines and triggers stand between DELIMITER lines",
       dbMySQL,
       false,
       {{"DROP PROCEDURE IF EXISTS `p`", stProcedure},
        {"CREATE PROCEDURE `p`()\r\nBEGIN\r\n  SELECT 1;\r\nEND", stProcedure},
        {"/* between */", stComment},
        {"CREATE TRIGGER `tr` BEFORE INSERT ON `t` FOR EACH ROW SET NEW.a = 1", stTrigger},
        {"CREATE TABLE t (a INT)", stStatement}},
       {"DELIMITER //", "", "DROP PROCEDURE IF EXISTS `p`", "//", "", "CREATE PROCEDURE `p`()", "BEGIN",
        "  SELECT 1;", "END", "//", "", "/* between */",
        "CREATE TRIGGER `tr` BEFORE INSERT ON `t` FOR EACH ROW SET NEW.a = 1", "//", "", "DELIMITER ;", "",
        "CREATE TABLE t (a INT);", ""}},
      {"an ASE description ends its batch",
       dbSybaseASE,
       false,
       {{"exec sp_addextendedproperty 'x'", stDescription}, {"create view v as select 1", stStatement}},
       {"exec sp_addextendedproperty 'x';", "go", "", "create view v as select 1", "go", ""}},
      {"connect, blob file and DML terminators",
       dbInterBase,
       false,
       {{"CONNECT 'x.fdb' USER 'SYSDBA'", stConnect},
        {"SET BLOBFILE 'x.lob'", stSetBlobFile},
        {"UPDATE T SET B = :h00000000_00000004", stUpdate},
        {"RECONNECT", stReconnect}},
       {"CONNECT 'x.fdb' USER 'SYSDBA';", "", "SET BLOBFILE 'x.lob';", "",
        "UPDATE T SET B = :h00000000_00000004;", "", "RECONNECT;", ""}},
  };
  // SCOPED_TRACE adds the case's name to a failure, since every case fails at the same EXPECT
  // line.
  for (const RenderCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TSQLExec x;
    // The dialect comes before Fill because terminators are chosen while statements are added: set
    // afterwards, the statements would still carry those of the default type.
    x.DatabaseType = c.Kind;
    x.GetIBServerOptions()->GetIBCompareOptions()->GenerateCOMMIT = c.GenerateCOMMIT;
    Fill(x, c.Statements);
    EXPECT_EQ(Render(x), c.Lines);
  }
}

TEST(SQLExecRendering, LineRenumberingPointsAtEachStatementsFirstLine) {
  TSQLExec x;
  x.DatabaseType = dbInterBase;
  Fill(x, {{"CREATE TABLE T1 (A INTEGER)", stStatement},
           {"CREATE PROCEDURE P AS BEGIN END", stProcedure},
           {"CREATE TABLE T2 (A INTEGER)", stStatement}});
  std::vector<std::string> lines = Render(x, true);
  // An ASSERT and not an EXPECT, because the loop below indexes lines with the numbers it reads
  // back.
  ASSERT_EQ(lines.size(), 11u);
  const int expected[] = {0, 4, 9};
  for (int i = 0; i < 3; ++i) {
    int line = x.GetStatements(i)->Line;
    EXPECT_EQ(line, expected[i]);
    // rfind with position 0 is a prefix test. Equality would fail for the tables, whose rendered
    // line has the semicolon added to the statement's text.
    EXPECT_EQ(lines[static_cast<size_t>(line)].rfind(x.GetStatements(i)->Text.Strings(0), 0), 0u);
  }
  // Appends to what the list holds already.
  rtl::TStringList out;
  out.Add("-- header");
  // The header holds index 0, so the first statement moves from 0 to 1 and the count from 11 to
  // 12. Line therefore counts from the start of the list, not from the start of what this call
  // adds.
  x.GetScript(&out, true);
  EXPECT_EQ(x.GetStatements(0)->Line, 1);
  EXPECT_EQ(out.Count(), 12);
}

// Follows one executor through changes of dialect, so each step depends on the count left by the
// step before. Add_Commit writes its text for the dialect set at that moment: the first statement
// keeps its Sybase form, with go as a second line, after the type has become MySQL.
TEST(SQLExecBuilding, CommitCommentAndReconnectStatements) {
  TSQLExec x;
  x.DatabaseType = dbSybaseASA;
  x.Add_Commit();
  x.DatabaseType = dbMySQL;
  x.Add_Commit();
  TStatement* c = x.AddComment("/* note */");
  ASSERT_EQ(x.GetStatementsCount(), 3);
  EXPECT_EQ(x.GetStatements(0)->Text.Text(), "Commit Work\r\ngo\r\n");
  EXPECT_EQ(x.GetStatements(0)->ObjName, "Commit Work");
  EXPECT_EQ(x.GetStatements(1)->Text.Text(), "COMMIT WORK;\r\n");
  EXPECT_EQ(x.GetStatements(1)->Typ, st_Commit);
  EXPECT_EQ(x.GetStatements(1)->Operation, odbCommit);
  EXPECT_EQ(c->ObjName, "/*  */");
  EXPECT_EQ(c->Term, "");
  // Two commits and a comment change nothing in a database by themselves, so they leave the update
  // flag off.
  EXPECT_FALSE(x.IsUpdateScript);

  // RECONNECT only for InterBase; the CONNECT form names the user, never the password.
  x.AddReConnect();
  // The type is still dbMySQL here, so the call adds nothing and the count stays at 3.
  EXPECT_EQ(x.GetStatementsCount(), 3);
  x.DatabaseType = dbInterBase;
  x.AddReConnect();
  EXPECT_EQ(x.GetStatements(3)->Typ, stReconnect);
  // With RECONNECT switched off, AddReConnect falls back to a full CONNECT, which it can only
  // write when the connection options name a database.
  x.GetIBServerOptions()->GetIBCompareOptions()->UseRECONNECT = false;
  x.AddReConnect();
  EXPECT_EQ(x.GetStatementsCount(), 4);  // no database name: no CONNECT
  x.GetConnectionOptions()->DatabaseName = "/db/t.fdb";
  x.GetConnectionOptions()->UserName = "SYSDBA";
  x.GetConnectionOptions()->Password = "s3cret";
  x.AddReConnect();
  ASSERT_EQ(x.GetStatementsCount(), 5);
  EXPECT_EQ(x.GetStatements(4)->Typ, stConnect);
  EXPECT_EQ(x.GetStatements(4)->Text.Strings(0), "CONNECT '/db/t.fdb' USER 'SYSDBA'");

  // Clear empties the options too.
  x.Clear();
  EXPECT_EQ(x.GetStatementsCount(), 0);
  EXPECT_EQ(x.GetConnectionOptions()->Password, "");
  // The option was set to false above, so reading true shows that Clear puts the default back and
  // does not merely zero the options.
  EXPECT_TRUE(x.GetIBServerOptions()->GetIBCompareOptions()->UseRECONNECT);
}

// A reference is h in either case, a hexadecimal offset, an underscore and a hexadecimal length.
// Both parts are accepted with eight, nine and sixteen digits; sixteen is what a 64-bit number can
// hold, so seventeen offset digits are refused. Nine digits are needed from 4 GiB on: 100000000 in
// hexadecimal is 4294967296. The space after h is refused although the usual C number conversions
// would skip it.
TEST(SQLExecBlobReferences, RecognisedNames) {
  // For a refused name Offset and Length are only fillers and are not compared.
  struct Case {
    const char* Name;
    bool IsRef;
    std::uint64_t Offset, Length;
  };
  const Case cases[] = {
      {"h0000001A_00000003", true, 0x1A, 3},
      {"H0000001a_0000000F", true, 0x1A, 15},
      {"hFFFFFFFF_00000000", true, 0xFFFFFFFF, 0},
      {"h00000000_00000000", true, 0, 0},
      {"h0000001G_00000003", false, 0, 0},  // G is no hex digit
      {"h0000001A_0000000x", false, 0, 0},
      {"h0000001A-00000003", false, 0, 0},
      {"x0000001A_00000003", false, 0, 0},
      {"h0000001A_0000003", false, 0, 0},  // 17 characters
      {"h0000001A_000000030", true, 0x1A, 0x30},  // 9 length digits: beyond 4 GiB
      {"h100000000_00000004", true, 0x100000000ULL, 4},
      {"hFFFFFFFFFFFFFFFF_0000000000000001", true, 0xFFFFFFFFFFFFFFFFULL, 1},
      {"h00000000000000000_00000001", false, 0, 0},  // 17 offset digits
      {"h0000001A__0000003", false, 0, 0},
      {"h 000001A_00000003", false, 0, 0},
      {"", false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // No case expects 7, so an accepted name whose numbers were not written fails the comparison.
    std::uint64_t o = 7, l = 7;
    EXPECT_EQ(TSQLExec::ParseBlobReference(c.Name, o, l), c.IsRef);
    if (c.IsRef) {
      EXPECT_EQ(o, c.Offset);
      EXPECT_EQ(l, c.Length);
    }
  }
}

// Runs that end before any database work: the checks of links and files.
class SQLExecChecks : public ::testing::Test {
 protected:
  // The name Exec1 shows up in the error for a missing connection. The handlers collect texts in
  // order, which lets a test check how many were reported as well as what they say; without an
  // error handler the text would go to the message box.
  void SetUp() override {
    x.SetName("Exec1");
    x.OnErrorMessage = [this](TObject*, const std::string& t) { errors.push_back(t); };
    x.OnLogNextLine = [this](TObject*, const std::string& t) { log.push_back(t); };
  }
  TSQLExec x;
  std::vector<std::string> errors, log;
};

// An empty script counts as success and is only logged, even without a connection. The first
// statement makes the connection necessary: ExecuteScript and ExecuteStatement each report its
// absence once, while a null statement is passed over without a message.
TEST_F(SQLExecChecks, EmptyScriptAndMissingConnection) {
  EXPECT_TRUE(x.ExecuteScript());
  EXPECT_EQ(log, std::vector<std::string>{"Update script is empty."});
  x.Add("CREATE TABLE T (A INTEGER)", stStatement);
  EXPECT_FALSE(x.ExecuteScript());
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0], "TSQLExec(Exec1): Connection property not assigned.");
  EXPECT_EQ(x.Errors, 1);
  x.ExecuteStatement(x.GetStatements(0));
  EXPECT_EQ(errors.size(), 2u);
  x.ExecuteStatement(nullptr);
  EXPECT_EQ(errors.size(), 2u);
}

TEST_F(SQLExecChecks, ConnectionWithoutBackEndGivesNoQuery) {
  TXDSConnection c;  // no back end chosen: it makes no query
  x.SetXDSConnection(&c);
  x.Add("CREATE TABLE T (A INTEGER)", stStatement);
  EXPECT_FALSE(x.ExecuteScript());
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("made no query"), std::string::npos) << errors[0];
  // The failed run must not leave the connection marked as connected.
  EXPECT_FALSE(c.GetConnected());
}

// The text has to reach the handler and the statement's ErrMsg unchanged. Both are compared in
// full, so a statement caption put in front would fail the test.
TEST_F(SQLExecChecks, ErrorTextsAreTheirOwnWithoutTheStatementsCaption) {
  TXDSConnection c;  // never connected
  x.SetXDSConnection(&c);
  // A package connects first; the connection that cannot connect gives the error.
  TStatement* st = x.Add("CREATE PACKAGE P AS BEGIN END", stPackage, "P", dboPackage, odbCreate);
  EXPECT_FALSE(x.ExecStatement(st));
  EXPECT_EQ(errors, std::vector<std::string>{"Connect: not connected."});
  EXPECT_EQ(st->ErrMsg, "Connect: not connected.");
}

// The executor holds the connection without owning it. The inner scope destroys the connection
// first, and the executor must then read null, so that the run ends with the missing-connection
// error instead of following a dangling pointer.
TEST_F(SQLExecChecks, ConnectionFreedBeforeTheRunIsForgotten) {
  {
    TXDSConnection c;
    x.SetXDSConnection(&c);
    EXPECT_EQ(x.GetXDSConnection(), &c);
  }
  EXPECT_EQ(x.GetXDSConnection(), nullptr);
  x.Add("CREATE TABLE T (A INTEGER)", stStatement);
  EXPECT_FALSE(x.ExecuteScript());
  EXPECT_EQ(errors.size(), 1u);
}

// Walks one statement through three outcomes: no script folder to resolve the name, a file found
// next to the script, and a file that does not exist. Errors goes from 1 to 2 across the separate
// ExecStatement calls, so a single statement does not restart the count as ExecuteScript does.
TEST_F(SQLExecChecks, BlobFileNames) {
  test::TempDir dir;
  rtl::SaveTextFile(dir.File("data.lob"), "abc");
  TStatement* st = x.Add("SET BLOBFILE 'data.lob'", stSetBlobFile, "data.lob");
  // A bare name needs the script's folder.
  EXPECT_FALSE(x.ExecStatement(st));
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0], "ScriptFileName not specified (for BlobFile).");
  EXPECT_EQ(st->ErrMsg, errors[0]);
  // Relative to the script's folder.
  x.ScriptFileName = dir.File("script.sql");
  EXPECT_TRUE(x.ExecStatement(st));
  // After success BlobFileName holds the resolved path, not the bare name from the statement.
  EXPECT_EQ(x.BlobFileName, dir.File("data.lob"));
  // A missing file.
  st->ObjName = dir.File("missing.lob");
  // Only ObjName was changed and the text still names data.lob, so this failure shows that the
  // file name is taken from ObjName.
  EXPECT_FALSE(x.ExecStatement(st));
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_EQ(errors[1], "BlobFile not found: " + dir.File("missing.lob"));
  EXPECT_EQ(x.Errors, 2);
}

// The executor remembers the statement it ran last, and error messages are stored in it. Delete
// and Clear free statements, so both must reset that pointer. The four errors are the failed BLOB
// file, the later error, the missing connection and the one after Clear.
TEST_F(SQLExecChecks, ClearAndDeleteResetTheCurrentStatement) {
  TStatement* a = x.Add("SET BLOBFILE 'a.lob'", stSetBlobFile, "a.lob");
  x.Add("CREATE TABLE T (A INTEGER)", stStatement);
  x.ExecStatement(a);  // fails: no script folder
  EXPECT_EQ(x.GetCurrentStatement(), a);
  x.Delete(0);
  EXPECT_EQ(x.GetCurrentStatement(), nullptr);
  x.DoErrorMessage("later error");  // must not write into the freed statement
  // Delete moved the table statement from index 1 to 0, so it has to be fetched again.
  TStatement* b = x.GetStatements(0);
  x.ExecStatement(b);  // no connection: reported, b current
  EXPECT_EQ(x.GetCurrentStatement(), b);
  x.Clear();
  EXPECT_EQ(x.GetCurrentStatement(), nullptr);
  x.DoErrorMessage("after clear");
  EXPECT_EQ(errors.size(), 4u);
}

}  // namespace
}  // namespace xds
