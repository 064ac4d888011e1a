// The frame of the live Firebird reader on embedded Firebird 3: the probe's
// flags, the step order with its gates and progress, the stop flag, and the
// failures that end an extraction (a missing file, a refused connection, a
// failing catalogue query) with false and nothing compared.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/xdsSQL_Exec.h"
#include "schema/xdsSchemaDiff.h"
#include "tests/extract_fbreader/ReaderRig.h"
#include "tests/extract_fbreader/RecordedConnection.h"
#include "tests/fixtures/Firebird.h"

namespace xds {
namespace {

using Texts = std::vector<std::string>;
using test::ReaderRig;

// Sets the stop flag for one scope and clears it at its end.
struct StopGuard {
  // The flag outlives a single reader, so one left raised would stop the extractions of later
  // tests. The destructor lowers it however the scope is left.
  ~StopGuard() { StopRequested() = false; }
};

bool Has(const Texts& T, const std::string& S) { return std::find(T.begin(), T.end(), S) != T.end(); }

// SetUp builds a new database for each test, so a test may add objects of its own without
// disturbing the counts another one expects.
class ReaderFrame : public ::testing::Test {
 protected:
  void SetUp() override {
    Db = Dir.CreateDatabase("frame.fdb");
    // Unquoted names are stored in upper case, which is why the tests look up T1 for t1. The
    // primary key gives T1 a constraint, and IX_T2 gives T2 an index that must vanish with its
    // table.
    test::FirebirdDir::Execute(
        Db, {"create table t1 (id integer not null primary key, name varchar(10))", "create table t2 (id integer)",
             "create view v1 as select id from t1", "create generator g1", "create exception e1 'boom'",
             "create index ix_t2 on t2 (id)", "create role r1"});
  }
  test::FirebirdDir Dir;
  std::string Db;
};

TEST_F(ReaderFrame, TheProbeFindsEveryFeatureOfFirebird3) {
  ReaderRig rig(Db);
  ASSERT_TRUE(rig.Extract()) << ReaderRig::Joined(rig.Errors);
  const TIBDBExtract& r = rig.Reader;
  const bool flags[] = {r.HasRoles,
                        r.HasFieldPrecision,
                        r.HasArgumentPrecision,
                        r.HasGeneratorDescription,
                        r.HasRoleDescription,
                        r.HasRoleSystemFlag,
                        r.HasRelationType,
                        r.HasUpdateRule,
                        r.HasDeleteRule,
                        r.HasParameterMechanism,
                        r.HasParameterDefault,
                        r.HasParameterCollation,
                        r.HasParameterNullFlag,
                        r.HasIdentityGenerator,
                        r.HasIdentityType,
                        r.HasParameterRelation,
                        r.HasGeneratorIncrement,
                        r.HasFunctionSource,
                        r.HasArgumentName,
                        r.HasArgumentDescription,
                        r.HasPackages,
                        r.HasProcedurePackageName,
                        r.HasBaseCollation};
  // The index in the message counts from 0 in the order of the array, so "flag 20" is HasPackages.
  // A flag inserted in the middle shifts the numbers after it.
  for (size_t i = 0; i < sizeof flags / sizeof flags[0]; ++i) EXPECT_TRUE(flags[i]) << "flag " << i;
  // What the connection adopted is copied into the collection.
  EXPECT_EQ(rig.O().IBServerOptions.GetDBCharSet(), "UTF8");
  // The rig sets neither the dialect nor the structure version, so both values must come from the
  // opened database. 12 is the major on-disk structure version of Firebird 3.
  EXPECT_EQ(rig.O().IBServerOptions.SQLDialect, 3);
  EXPECT_EQ(rig.O().IBServerOptions.GetIBDatabaseOptions()->ODSMajorVersion, 12);
  EXPECT_EQ(rig.O().SourceKind, skDatabase);
  // The reader opened the connection itself and closes it again when it is done.
  EXPECT_FALSE(rig.Conn.GetConnected());
  // The version line comes before every other log line. The version in it is the one ReaderRig put
  // into the structure's options.
  EXPECT_EQ(rig.Logs.front(), "Server Version (user defined): FireBird 3.0");
}

TEST_F(ReaderFrame, StagesComeInStepOrderAndEachGateRunsOnlyItsReaders) {
  // There are seventeen captions against a maximum of 16. Each is announced in every run, also
  // when the gate keeps that step's reader from running.
  const Texts captions = {"Collations",   "Functions", "Domains", "Tables",     "Views",         "Generators",
                          "Procedures",   "Triggers",  "Indexes", "Exceptions", "Unique's",      "Primary keys",
                          "Foreign keys", "Checks",    "Roles",   "Grants",     "Parsing bodies"};
  // These log lines appear whatever kinds are asked for. Linking has a log line but no stage
  // caption of its own.
  const Texts always = {"Extracting collations...", "Parsing bodies...", "Linking dependencies..."};
  // One kind to ask for alone, and what the log must then show besides the lines that always come.
  struct Gate {
    TCmpObjType Kind;
    const char* Log;  // the one reader's log line; empty when the kind gates nothing
  };
  const Gate gates[] = {
      {coFunction, "Extracting functions..."},
      {coDomain, "Extracting domains..."},
      {coTable, "Extracting tables..."},
      {coView, "Extracting views..."},
      {coGenerator, "Extracting generators..."},
      {coProcedure, "Extracting procedures..."},
      {coTrigger, "Extracting triggers..."},
      {coIndex, "Extracting indices..."},
      {coException, "Extracting exceptions..."},
      {coUnique, "Extracting unique constraints..."},
      {coPrimaryKey, "Extracting primary keys..."},
      {coForeignKey, "Extracting foreign keys..."},
      {coCheck, "Extracting check constraints..."},
      {coRole, "Extracting roles..."},
      {coGrant, "Extracting grants..."},
      {coPackage, ""},
      {coRoleGrant, ""},
      {coDescription, ""},
  };
  for (const Gate& g : gates) {
    ReaderRig rig(Db);
    rig.WatchStages();
    // With the full log on, lines for single objects such as "---T1" come in between. Switched
    // off, the log holds step lines that can be compared as a whole list.
    rig.Reader.ShowFullLog = false;
    std::vector<int> progress;
    rig.Reader.OnProgressUpdate = [&](TObject*, int Value, int Max) {
      EXPECT_EQ(Max, 16);
      progress.push_back(Value);
    };
    // With just one kind in the set, a reader that runs under the wrong gate shows up as an extra
    // or a missing log line.
    rig.Reader.ExtractObjects = TCmpObjSetType{g.Kind};
    ASSERT_TRUE(rig.Extract()) << ReaderRig::Joined(rig.Errors);
    Texts level0, logs;
    // Stage events of deeper levels are recorded as well. The prefix "0|" picks out those of the
    // steps themselves.
    for (const std::string& s : rig.Stages)
      if (s.rfind("0|", 0) == 0) level0.push_back(s);
    Texts expected = {"0|Starting|0|16"};
    // A step's position is the number of steps before it: Tables, at index 3, gives
    // "0|Tables|3|16", and Parsing bodies, at index 16, gives "0|Parsing bodies|16|16".
    for (size_t i = 0; i < captions.size(); ++i)
      expected.push_back("0|" + captions[i] + "|" + std::to_string(std::min<size_t>(i, 16)) + "|16");
    expected.push_back("0|Finished|16|16");
    EXPECT_EQ(level0, expected) << g.Kind;
    // The version line is left out because it depends on the server version and not on the gate.
    for (const std::string& l : rig.Logs)
      if (l.rfind("Server Version", 0) != 0) logs.push_back(l);
    // The gated reader's line must stand between the collations and the parsing of bodies. For
    // coTable the whole log is collations, tables, parsing, linking.
    Texts want = {always[0]};
    if (*g.Log) want.push_back(g.Log);
    want.push_back(always[1]);
    want.push_back(always[2]);
    EXPECT_EQ(logs, want) << g.Kind;
    // The position never passes the maximum, also after the seventeenth step.
    const std::vector<int> steps = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 16, 16};
    // Nineteen values are expected: 0 to 16 once each, then 16 two more times. The exact list also
    // catches a skipped, repeated or backward step.
    EXPECT_EQ(progress, steps) << g.Kind;
  }
}

TEST_F(ReaderFrame, AnEmptySetReadsOnlyTheCollationsAndTheProbe) {
  ReaderRig rig(Db);
  // This set is empty on purpose and asks for no kind at all, unlike a reader whose set is left at
  // its default.
  rig.Reader.ExtractObjects = TCmpObjSetType{};
  ASSERT_TRUE(rig.Extract());
  // Counts cannot be negative, so a sum of zero means that each of these lists is empty.
  EXPECT_EQ(rig.O().Tbl.Count() + rig.O().Viw.Count() + rig.O().Gnr.Count() + rig.O().Exc.Count() +
                rig.O().Idx.Count() + rig.O().Ctr.Count() + rig.O().Rol.Count(),
            0);
  EXPECT_TRUE(rig.Reader.HasRoles);  // the probe ran
}

TEST_F(ReaderFrame, TheStopFlagEndsTheExtractionAfterTheCurrentStepOrObject) {
  StopGuard guard;
  {
    // Set while the views step starts: views are read, nothing after them.
    ReaderRig rig(Db);
    rig.WatchStages();
    // The start value is one that progress does not report, so the 16 checked below proves that
    // the handler was called.
    int last = -1;
    // Stages holds the bare text here, not the "level|text|position|max" form, so Has can find a
    // caption by comparing whole strings.
    rig.Reader.OnStageProgress = [&](TObject*, int Level, const std::string& Text, int, int) {
      rig.Stages.push_back(Text);
      if (Level == 0 && Text == "Views") StopRequested() = true;
    };
    rig.Reader.OnProgressUpdate = [&](TObject*, int Value, int) { last = Value; };
    // A stop is not a failure: the extraction still returns true, with what it has read so far
    // left in the collection.
    EXPECT_TRUE(rig.Extract());
    // The guard lowers the flag only at the end of the test, so it must be lowered here or the
    // next block's extraction would start already stopped.
    StopRequested() = false;
    EXPECT_EQ(rig.O().Tbl.Count(), 2);
    EXPECT_EQ(rig.O().Viw.Count(), 1);
    EXPECT_EQ(rig.O().Gnr.Count(), 0);
    EXPECT_FALSE(Has(rig.Stages, "Generators"));
    // A stopped run sends no "Finished" stage, yet its progress still jumps to the maximum and its
    // connection is closed.
    EXPECT_FALSE(Has(rig.Stages, "Finished"));
    EXPECT_EQ(last, 16);
    EXPECT_FALSE(rig.Conn.GetConnected());
  }
  {
    // Set after the first table's row: the loop ends after that table.
    ReaderRig rig(Db);
    // The line "---T1" is logged for the table T1 while the tables are being read, so the flag
    // goes up in the middle of a step. T2 must then be absent, although its step had begun.
    rig.Reader.OnLogNextLine = [&](TObject*, const std::string& Text) {
      if (Text == "---T1") StopRequested() = true;
    };
    EXPECT_TRUE(rig.Extract());
    StopRequested() = false;
    ASSERT_EQ(rig.O().Tbl.Count(), 1);
    EXPECT_EQ(rig.O().Tbl.Strings(0), "T1");
    EXPECT_EQ(rig.O().Viw.Count(), 0);
  }
}

TEST_F(ReaderFrame, MasksAcceptEventsAndToolObjectsFilterWhatIsRead) {
  // The extra objects go into this test's own database, before any reader connects to it.
  test::FirebirdDir::Execute(Db, {"create table IBE$LOG (id integer)", "create generator IBE$GEN"});
  {
    // The tools' objects are left out by default, read when asked for.
    ReaderRig rig(Db);
    ASSERT_TRUE(rig.Extract());
    EXPECT_EQ(rig.O().FindTable("IBE$LOG"), nullptr);
    EXPECT_EQ(rig.O().FindGenerator("IBE$GEN"), nullptr);
    ReaderRig all(Db);
    // The option belongs to the structure's compare options, not to the reader, and must be set
    // before Extract.
    all.Structure.GetIBServerOptions()->GetIBCompareOptions()->IgnoreIBEObjects = false;
    ASSERT_TRUE(all.Extract());
    EXPECT_NE(all.O().FindTable("IBE$LOG"), nullptr);
    EXPECT_NE(all.O().FindGenerator("IBE$GEN"), nullptr);
  }
  {
    // An excluded table takes its index along; the accept event decides last.
    ReaderRig rig(Db);
    // The % stands for any run of characters, including none, so T2 itself matches. IX_T2 does not
    // begin with T2 and can only disappear because its table was left out.
    rig.Reader.ExcludeObjsNames.Add("T2%");
    // Accept comes in by reference, and the handler changes it for G1 alone. T1 and E1 keep the
    // reader's own decision and must still be found.
    rig.Reader.OnAcceptObj = [](TObject*, const std::string& Name, TDbObject, bool& Accept) {
      if (Name == "G1") Accept = false;
    };
    ASSERT_TRUE(rig.Extract());
    EXPECT_EQ(rig.O().FindTable("T2"), nullptr);
    EXPECT_EQ(rig.O().FindIndex("IX_T2"), nullptr);
    EXPECT_NE(rig.O().FindTable("T1"), nullptr);
    EXPECT_EQ(rig.O().FindGenerator("G1"), nullptr);
    EXPECT_NE(rig.O().FindException("E1"), nullptr);
  }
}

TEST_F(ReaderFrame, TwoExtractionsInARowStartFromAnEmptyCollection) {
  ReaderRig rig(Db);
  ASSERT_TRUE(rig.Extract());
  // The same reader fills the same structure twice. If the second run added to the lists instead
  // of clearing them first, the two tables would become four.
  const int tables = rig.O().Tbl.Count(), keys = rig.O().Ctr.Count();
  ASSERT_TRUE(rig.Extract());
  EXPECT_EQ(rig.O().Tbl.Count(), tables);
  EXPECT_EQ(rig.O().Ctr.Count(), keys);
}

TEST_F(ReaderFrame, MissingLinksAreReportedBeforeAnythingChanges) {
  // Each case leaves out exactly one link, so its message can come from that check alone.
  struct Case {
    bool Connection, Type, Structure;
    const char* Message;
  };
  const Case cases[] = {
      {false, true, true, "TIBDBExtract.ExtractDatabase(): Connection property not assigned."},
      {true, false, true, "TIBDBExtract.ExtractDatabase(): ConnectionType in Connection not specified."},
      {true, true, false, "TIBDBExtract.ExtractDatabase(): DBStructure not assigned."},
  };
  for (const Case& c : cases) {
    TXDSConnection conn;
    conn.SetDatabaseType(dbInterBase);
    // Without this call the connection exists but has no connection type, which is a case of its
    // own with its own message.
    if (c.Type) conn.SetConnectionType(cnIBX);
    TDBStructure structure;
    TIBDBExtract reader;
    Texts errors;
    reader.OnErrorMessage = [&](TObject*, const std::string& T) { errors.push_back(T); };
    if (c.Connection) reader.SetXDSConnection(&conn);
    if (c.Structure) reader.SetDBStructure(&structure);
    EXPECT_FALSE(reader.ExtractDatabase());
    // Comparing the whole list demands exactly one report, so a missing link must not lead to
    // further errors.
    EXPECT_EQ(errors, Texts{c.Message});
    EXPECT_TRUE(reader.GetMessages()->HasErrors());
  }
}

// The comparer compares nothing when a side cannot be read.
void ExpectNothingCompared(const std::string& BadPath, const std::string& GoodPath, TConnectionOptions* BadOptions,
                           const std::string& ErrorPiece) {
  // The readable database is the master and the unreadable one the target, so one side can be read
  // before the other fails. No statement may come out of that.
  TSchemaDiff diff;
  TDBStructure master, target;
  TXDSConnection mconn, tconn;
  TIBDBExtract mx, tx;
  TSQLExec exec;
  Texts errors;
  for (auto [conn, path, x, s] : {std::tuple{&mconn, GoodPath, &mx, &master}, {&tconn, BadPath, &tx, &target}}) {
    conn->SetDatabaseType(dbInterBase);
    conn->SetConnectionType(cnIBX);
    TConnectionOptions o = test::FirebirdOptions(path);
    // Just the target takes BadOptions. With null it uses the normal options for BadPath, so
    // either the path or the options can be what fails.
    conn->SetConnectionOptions(conn == &tconn && BadOptions != nullptr ? BadOptions : &o);
    // The prefix marks what reaches the connection's own handler, so that the loop at the end can
    // tell it from the reader's and the comparer's reports.
    conn->OnErrorMessage = [&](TObject*, const std::string& T) { errors.push_back("connection: " + T); };
    s->SetDatabaseType(dbInterBase);
    s->GetIBServerOptions()->SQLServerVersion = st_Firebird_30;
    x->SetXDSConnection(conn);
    x->OnErrorMessage = [&](TObject*, const std::string& T) { errors.push_back(T); };
  }
  diff.SetDBStructureMaster(&master);
  diff.SetDBStructureTarget(&target);
  diff.SetExtractorMaster(&mx);
  diff.SetExtractorTarget(&tx);
  diff.SetSQLExec(&exec);
  diff.OnErrorMessage = [&](TObject*, const std::string& T) { errors.push_back(T); };
  diff.ExtractAndCompareDatabases();
  EXPECT_EQ(exec.GetStatementsCount(), 0);
  // This has to be an ASSERT, because front() on an empty list is undefined. The first error must
  // name the cause; later ones may say something else.
  ASSERT_FALSE(errors.empty());
  EXPECT_NE(errors.front().find(ErrorPiece), std::string::npos) << ReaderRig::Joined(errors);
  // The connection's reports became the reader's error.
  for (const std::string& e : errors) EXPECT_NE(e.rfind("connection: ", 0), 0u) << e;
  EXPECT_FALSE(tconn.GetConnected());
}

TEST_F(ReaderFrame, AMissingDatabaseFileFailsWithTheServersTextAndNothingIsCompared) {
  // The name lies in the test's directory, but no database is created under it.
  const std::string missing = Dir.File("missing.fdb");
  {
    ReaderRig rig(missing);
    EXPECT_FALSE(rig.Extract());
    // A failed connection gives one error, not one from the connection and another from the
    // reader. The connection's own handler stays silent, and the text arrives through the reader.
    ASSERT_EQ(rig.Errors.size(), 1u) << ReaderRig::Joined(rig.Errors);
    EXPECT_NE(rig.Errors[0].find("missing.fdb"), std::string::npos) << rig.Errors[0];
    EXPECT_TRUE(rig.ConnectionErrors.empty());
    EXPECT_EQ(rig.O().Tbl.Count(), 0);
  }
  ExpectNothingCompared(missing, Db, nullptr, "missing.fdb");
}

TEST_F(ReaderFrame, ARefusedConnectionFailsAndNothingIsCompared) {
  // Nothing listens on the port: the server's "connection refused".
  TConnectionOptions o = test::FirebirdOptions(Db);
  // Both sides name the same existing file, so the failure can come only from these options. They
  // send the target through TCP to a local port instead of the embedded engine.
  o.HostName = "127.0.0.1";
  o.Port = 1;
  o.Protocol = ptTCP;
  o.Password = "masterkey";
  ExpectNothingCompared(Db, Db, &o, "127.0.0.1");
}

// A body parser that records what it is given.
class TRecordingParser : public TIBBodyParser {
 public:
  // The error is there before any body arrives, so the test can see that the parser's messages
  // alone make an extraction fail. Calls is held by reference and must outlive the parser.
  explicit TRecordingParser(Texts& Calls) : FCalls(Calls) { FMessages.AddMessage("parser note", mkError); }
  void ParseBody(TDbObj* Obj) override {
    // An object without a name of its own, such as the unnamed check constraint of T3, is recorded
    // under its system name.
    std::string n = Obj->GetObjName().empty() ? Obj->SysName : Obj->GetObjName();
    // A column name is unique only within its table, so the table goes in front: the computed
    // column B of T3 becomes "T3.B".
    if (auto* f = dynamic_cast<TFldData*>(Obj)) n = f->TableName + "." + n;
    FCalls.push_back(std::string(Obj->ClassName()) + " " + n);
  }
  // The marker shows in the recorded list that this call comes once, after the last body.
  void AfterParse() override { FCalls.push_back("after"); }
  const TMsgManager* GetMessages() const override { return &FMessages; }

 private:
  Texts& FCalls;
  TMsgManager FMessages;
};

TEST_F(ReaderFrame, EveryStoredBodyGoesToTheBodyParserInKindOrder) {
  test::FirebirdDir::Execute(
      Db, {"create domain d1 as integer check (value > 0)",
           "create table t3 (a integer, b computed by (a + 1), c integer check (c > 0))",
           "create procedure p1 as begin end", "create function f1 returns integer as begin return 1; end",
           "create trigger tr1 for t2 before insert as begin end", "create index ix_expr on t3 computed by (a * 2)"});
  Texts calls;
  TIBDBExtract* seen = nullptr;
  // The setter returns the factory it replaces. The new one captures this test's locals by
  // reference, so the old one is put back right after Extract, before any check, and no later
  // reader can reach them.
  TIBBodyParserFactory old = SetIBBodyParserFactory([&](TIBDBExtract& X) {
    seen = &X;
    return std::make_unique<TRecordingParser>(calls);
  });
  ReaderRig rig(Db);
  const bool ok = rig.Extract();
  SetIBBodyParserFactory(old);
  EXPECT_FALSE(ok);  // the parser's error makes the extraction fail
  EXPECT_EQ(seen, &rig.Reader);
  // The server picks the name of the unnamed check, so the expected name is taken from the
  // collection that was read. The check of D1 belongs to the domain and is not among these
  // constraints.
  std::string check;
  for (int i = 0; i < rig.O().Ctr.Count(); ++i)
    if (auto* c = static_cast<TCtrData*>(rig.O().Ctr.Objects(i)); c->ConstraintType == ctCheck) check = c->SysName;
  // A stored function arrives as TPrcData, here F1 before P1. IX_T2 is handed over too although it
  // has no expression, while plain columns such as T3.A are not.
  EXPECT_EQ(calls, (Texts{"TDmnData D1", "TPrcData F1", "TPrcData P1", "TTrgData TR1", "TViwData V1",
                          "TIdxData IX_EXPR", "TIdxData IX_T2", "TFldData T3.B", "TCtrData " + check, "after"}));
  EXPECT_EQ(rig.Errors, Texts{});  // the parser reports its own errors as it meets them
  EXPECT_TRUE(rig.Reader.GetMessages()->HasErrors());
  // Both closing steps still log their lines, although the parser has held an error since it was
  // made.
  const Texts tail(rig.Logs.end() - 2, rig.Logs.end());
  EXPECT_EQ(tail, (Texts{"Parsing bodies...", "Linking dependencies..."}));
}

TEST(ReaderRecorded, AFailingCatalogueQueryEndsTheExtractionWithFalse) {
  // Every reader but collations lets its error end the extraction; the
  // collations and functions readers report theirs and go on, and the
  // extraction still fails, so no comparison sees a partly read database.
  for (const char* failing :
       {"rdb$collations c", "rdb$Functions", "RDB$fields F", "rdb$relations ", "rdb$generators"}) {
    // No answers are recorded, so the other queries return no rows and the reader gets as far as
    // the failing one. FailOn is matched as a piece of the text, and its letter case and blanks
    // count.
    test::TRecordedConnection conn;
    conn.FailOn = failing;
    TDBStructure structure;
    structure.SetDatabaseType(dbInterBase);
    TIBDBExtract reader;
    reader.SetDBStructure(&structure);
    reader.SetXDSConnection(&conn);
    Texts errors;
    reader.OnErrorMessage = [&](TObject*, const std::string& T) { errors.push_back(T); };
    EXPECT_FALSE(reader.ExtractDatabase()) << failing;
    ASSERT_FALSE(errors.empty()) << failing;
    EXPECT_NE(ReaderRig::Joined(errors).find(std::string("recorded failure of: ") + failing), std::string::npos);
    EXPECT_TRUE(reader.GetMessages()->HasErrors());
    // The connection must be closed after a failed query too, not just after a complete run.
    EXPECT_FALSE(conn.GetConnected());
  }
}

TEST(ReaderRecorded, AConnectionThatCannotOpenReportsTheConnectionsText) {
  test::TRecordedConnection conn;
  // The recorded connection reports its text and returns without an exception, staying closed. The
  // reader therefore has to notice the failure from the report or the state.
  conn.Refuse = true;
  Texts connectionErrors;
  conn.OnErrorMessage = [&](TObject*, const std::string& T) { connectionErrors.push_back(T); };
  TDBStructure structure;
  TIBDBExtract reader;
  reader.SetDBStructure(&structure);
  reader.SetXDSConnection(&conn);
  Texts errors;
  reader.OnErrorMessage = [&](TObject*, const std::string& T) { errors.push_back(T); };
  EXPECT_FALSE(reader.ExtractDatabase());
  EXPECT_EQ(errors, Texts{"connection refused by the recorded server"});
  // While the reader connects, the report goes to the reader alone, so a caller who listens to
  // both gets the text once.
  EXPECT_TRUE(connectionErrors.empty());
  EXPECT_TRUE(conn.Sent.empty());  // no query was sent to a closed database
}

TEST(ReaderRecorded, TheProbesFirstRowGivesTheCharacterSetOnlyWhenNoneIsKnown) {
  for (bool preset : {false, true}) {
    test::TRecordedConnection conn;
    // The empty parameter name means that the query is matched by its text alone. VAL1 carries a
    // trailing blank, which must not appear in the character set read back below.
    conn.Answers.push_back({"cast(1 as integer) Typ", "", "", {"TYP", "VAL1", "VAL2"}, {{"1", "WIN1252 ", "WIN1252"}}});
    TDBStructure structure;
    structure.SetDatabaseType(dbInterBase);
    if (preset) structure.GetIBServerOptions()->SetDBCharSet("ISO8859_1");
    TIBDBExtract reader;
    reader.SetDBStructure(&structure);
    reader.SetXDSConnection(&conn);
    ASSERT_TRUE(reader.ExtractDatabase());
    // The reader's own connection settings came from the structure; the
    // recorded connection adopts nothing, so a preset set stays.
    EXPECT_EQ(structure.GetIBServerOptions()->GetDBCharSet(), preset ? "ISO8859_1" : "WIN1252");
    // The recorded answer holds no row beyond the one with the character set, so the probe finds
    // no feature and these flags stay false.
    EXPECT_FALSE(reader.HasRoles);
    EXPECT_FALSE(reader.HasPackages);
  }
}

}  // namespace
}  // namespace xds
