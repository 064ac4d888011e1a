// The frame of the InterBase/Firebird reader: the checks, the reconnect with
// the structure's settings, the capability probe, the step loop with its
// gates and progress, the body parsing at the end, and the text routines the
// readers share.
#include "extract/xdsIBDatabaseExtract.h"

#include <array>
#include <vector>

#include "core/connection/xdsConnectionErrors.h"
#include "core/xdsMsg.h"
#include "extract/xdsIBExtractRows.h"
#include "parsing/xdsIBExParser.h"

namespace xds {

using namespace ibread;

namespace {

// Runs one extraction of an InterBase/Firebird catalog into the linked structure. ExtractDatabase
// checks the links, clears the structure, reconnects with the collection's server options and
// calls ExtractKinds, which probes for optional catalog columns and then works through the step
// table. Shared hands out the one query FQuery, which ExtractDatabase creates and releases.
// ParseBodies stands last because it walks the lists filled before it. Exceptions inside the run
// become an error message and a false result. The text routines at the end hold no state.
TIBBodyParserFactory& BodyParserFactory() {
  static TIBBodyParserFactory f;
  return f;
}

// The InterBase/Firebird body parser on the extractor's collection, with the
// collection's server options and the extractor's error and log handlers,
// without progress lines.
class TIbExBodyParser : public TIBBodyParser {
 public:
  // The handlers are copied when the parser is made, so a later change on the extractor does not
  // reach it. ParseBodies makes a new parser for each run and so picks up the current ones.
  explicit TIbExBodyParser(TIBDBExtract& X) : FParser(&X) {
    if (FParser.Objs != nullptr) FParser.ServerOptions.Assign(&FParser.Objs->IBServerOptions);
    FParser.OnErrorMessage = X.OnErrorMessage;
    FParser.OnLogNextLine = X.OnLogNextLine;
    FParser.ShowProgress = false;
  }
  void ParseBody(TDbObj* Obj) override { FParser.ParseBody(Obj); }
  void AfterParse() override { FParser.AfterParse(); }
  // Points into FParser, so the list is valid only while this object lives; ParseBodies appends it
  // to the extractor's messages before the parser goes.
  const TMsgManager* GetMessages() const override { return &FParser.Messages; }

 private:
  TIbExParser FParser;
};

// One row of the probe: the column (or, with an empty column, the relation)
// whose presence sets the flag.
struct TProbeRow {
  // Ties a result row to its flag, so the server may return the rows in any order. The number must
  // be unique and not 1, which marks the character set row.
  int Row;
  const char* Relation;
  const char* Column;
  bool TIBDBExtract::*Flag;
};

// In the order the sub-selects stand in the probe's text.
const TProbeRow ProbeRows[] = {
    {2, "RDB$FIELDS", "RDB$FIELD_PRECISION", &TIBDBExtract::HasFieldPrecision},
    {6, "RDB$RELATIONS", "RDB$RELATION_TYPE", &TIBDBExtract::HasRelationType},
    {7, "RDB$GENERATORS", "RDB$DESCRIPTION", &TIBDBExtract::HasGeneratorDescription},
    {8, "RDB$ROLES", "RDB$DESCRIPTION", &TIBDBExtract::HasRoleDescription},
    {9, "RDB$ROLES", "RDB$SYSTEM_FLAG", &TIBDBExtract::HasRoleSystemFlag},
    {10, "RDB$ROLES", "", &TIBDBExtract::HasRoles},
    {11, "RDB$REF_CONSTRAINTS", "RDB$UPDATE_RULE", &TIBDBExtract::HasUpdateRule},
    {12, "RDB$REF_CONSTRAINTS", "RDB$DELETE_RULE", &TIBDBExtract::HasDeleteRule},
    {14, "RDB$PROCEDURE_PARAMETERS", "RDB$PARAMETER_MECHANISM", &TIBDBExtract::HasParameterMechanism},
    {15, "RDB$PROCEDURE_PARAMETERS", "RDB$DEFAULT_SOURCE", &TIBDBExtract::HasParameterDefault},
    {16, "RDB$PROCEDURE_PARAMETERS", "RDB$COLLATION_ID", &TIBDBExtract::HasParameterCollation},
    {13, "RDB$FUNCTION_ARGUMENTS", "RDB$FIELD_PRECISION", &TIBDBExtract::HasArgumentPrecision},
    {17, "RDB$RELATION_FIELDS", "RDB$GENERATOR_NAME", &TIBDBExtract::HasIdentityGenerator},
    {18, "RDB$RELATION_FIELDS", "RDB$IDENTITY_TYPE", &TIBDBExtract::HasIdentityType},
    {19, "RDB$PROCEDURE_PARAMETERS", "RDB$RELATION_NAME", &TIBDBExtract::HasParameterRelation},
    {20, "RDB$GENERATORS", "RDB$GENERATOR_INCREMENT", &TIBDBExtract::HasGeneratorIncrement},
    {21, "RDB$PROCEDURE_PARAMETERS", "RDB$NULL_FLAG", &TIBDBExtract::HasParameterNullFlag},
    {22, "RDB$FUNCTIONS", "RDB$FUNCTION_SOURCE", &TIBDBExtract::HasFunctionSource},
    {23, "RDB$FUNCTION_ARGUMENTS", "RDB$ARGUMENT_NAME", &TIBDBExtract::HasArgumentName},
    {24, "RDB$FUNCTION_ARGUMENTS", "RDB$DESCRIPTION", &TIBDBExtract::HasArgumentDescription},
    {25, "RDB$PACKAGES", "", &TIBDBExtract::HasPackages},
    {26, "RDB$PROCEDURES", "RDB$PACKAGE_NAME", &TIBDBExtract::HasProcedurePackageName},
    {27, "RDB$COLLATIONS", "RDB$BASE_COLLATION_NAME", &TIBDBExtract::HasBaseCollation},
};

using TReader = void (TIBDBExtract::*)();

// One step of the fixed order: its caption, its gate (none: always run) and
// its readers in order.
struct TStep {
  const char* Caption;
  std::optional<TCmpObjType> Gate;
  // The gate covers the whole list: without coProcedure the packages are not read either.
  std::vector<TReader> Readers;
};

const std::vector<TStep>& Steps() {
  using E = TIBDBExtract;
  static const std::vector<TStep> steps = {
      {"Collations", std::nullopt, {&E::ExtractCollations}},
      {"Functions", coFunction, {&E::ExtractFunctions}},
      {"Domains", coDomain, {&E::ExtractDomains}},
      {"Tables", coTable, {&E::ExtractTables}},
      {"Views", coView, {&E::ExtractViews}},
      {"Generators", coGenerator, {&E::ExtractGenerators}},
      {"Procedures", coProcedure, {&E::ExtractProcedures, &E::ExtractPackages}},
      {"Triggers", coTrigger, {&E::ExtractTriggers}},
      {"Indexes", coIndex, {&E::ExtractIndexes}},
      {"Exceptions", coException, {&E::ExtractExceptions}},
      {"Unique's", coUnique, {&E::ExtractUniqueConstraints}},
      {"Primary keys", coPrimaryKey, {&E::ExtractPrimaryKeys}},
      {"Foreign keys", coForeignKey, {&E::ExtractForeignKeys}},
      {"Checks", coCheck, {&E::ExtractCheckConstraints}},
      {"Roles", coRole, {&E::ExtractRoles}},
      {"Grants", coGrant, {&E::ExtractGrants}},
      {"Parsing bodies", std::nullopt, {&E::ParseBodies}},
  };
  return steps;
}

const char* const Prefix = "TIBDBExtract.ExtractDatabase(): ";

}  // namespace

// Returns the former factory so that the caller can put it back. An empty factory makes
// ParseBodies use the built-in parser.
TIBBodyParserFactory SetIBBodyParserFactory(TIBBodyParserFactory Factory) {
  TIBBodyParserFactory old = std::move(BodyParserFactory());
  BodyParserFactory() = std::move(Factory);
  return old;
}

// ---------------------------------------------------------------------------
// Component

TIBDBExtract::TIBDBExtract(rtl::TComponent* AOwner) : TCustomExtract(AOwner) { DatabaseType = dbInterBase; }

TIBDBExtract::~TIBDBExtract() { FQuery.reset(); }

const rtl::TPropTable& TIBDBExtract::PublishedProperties() const {
  static const rtl::TPropTable table(nullptr, {rtl::PropBool("ShowFullLog", true, &TIBDBExtract::ShowFullLog)});
  return table;
}

// Setting the same connection again changes nothing. The old connection's notification is removed
// first, while the field still points to it.
void TIBDBExtract::SetXDSConnection(TXDSCustomConnection* Value) {
  if (Value == FXDSConnection) return;
  if (FXDSConnection != nullptr) RemoveFreeNotification(FXDSConnection);
  ReplaceLink(FXDSConnection, Value);
}

// Handles a connection that is destroyed while linked. The link becomes null even in the middle of
// a run, which is why ExtractDatabase tests it again before disconnecting.
void TIBDBExtract::Notification(rtl::TComponent* AComponent, rtl::TOperation Operation) {
  TCustomExtract::Notification(AComponent, Operation);
  if (Operation == rtl::opRemove && AComponent != nullptr && AComponent == FXDSConnection) {
    FQuery.reset();  // a query belongs to the connection that made it
    FXDSConnection = nullptr;
  }
}

void TIBDBExtract::Log(const std::string& Text) {
  if (OnLogNextLine) OnLogNextLine(this, Text);
}

// Null without a structure, or when its collection is not a TObjs. ExtractDatabase rules both out
// before the run, so the methods it calls use the result unchecked.
TObjs* TIBDBExtract::Objs() const {
  TCustomDBStructure* s = GetDBStructure();
  return s != nullptr ? dynamic_cast<TObjs*>(s->GetObjs()) : nullptr;
}

// Throws instead of returning null, so FQuery is set once the assignment in ExtractDatabase is
// done. The caller owns the query.
std::unique_ptr<TXDSQuery> TIBDBExtract::NewQuery() const {
  std::unique_ptr<TXDSQuery> q(FXDSConnection != nullptr ? FXDSConnection->CreateQuery(nullptr) : nullptr);
  if (!q) throw rtl::Exception(std::string(Prefix) + "the connection makes no query.");
  return q;
}

// Each call closes the one shared query and empties its text, which ends a result set still being
// read through an earlier reference. Code that needs a second query inside a loop must take its
// own from NewQuery.
TXDSQuery& TIBDBExtract::Shared() const {
  if (!FQuery) throw rtl::Exception(std::string(Prefix) + "no extraction is running.");
  FQuery->Close();
  FQuery->GetSQL()->Clear();
  return *FQuery;
}

bool TIBDBExtract::IgnoreIBEObjects() const {
  TObjs* o = Objs();
  return o != nullptr && o->IBServerOptions.GetIBCompareOptions()->IgnoreIBEObjects;
}

bool TIBDBExtract::Stopped() { return StopRequested().load(); }

// Takes ownership: an object that the filter refuses is destroyed on return. The log line comes
// first because Obj is empty after the move, so refused objects are logged too. True means that
// the collection's AddObj accepted it.
bool TIBDBExtract::AcceptAndAdd(std::unique_ptr<TDbObj> Obj, TDbObject Kind, const std::string& Name) {
  if (ShowFullLog) Log("---" + Obj->GetObjName());
  bool filed = false;
  if (AcceptObj(Name, Kind)) filed = Objs()->AddObj(std::move(Obj), true);
  ProcessHostMessages();
  return filed;
}

// Without a progress handler no query is run and the result is 0, so 0 does not prove that there
// are no rows. It uses the shared query and must be called before a reader opens its own.
int TIBDBExtract::CountRows(const std::string& Caption, std::initializer_list<const char*> CountLines) {
  if (!OnStageProgress) return 0;
  TXDSQuery& q = Shared();
  TQueryDone done(q);
  db::TSQLStrings& s = *q.GetSQL();
  s.BeginUpdate();
  for (const char* l : CountLines)
    if (*l != 0) s.Add(l);
  s.EndUpdate();
  q.Open();
  const int count = q.GetEof() ? 0 : q.GetFields()->Fields(0)->AsInteger();
  DoStageProgress(1, Caption, 0, count);
  return count;
}

void TIBDBExtract::RowDone(const std::string& Name, int Number, int Count) {
  if (OnStageProgress) DoStageProgress(1, Name, Number, Count);
}

// The position is held at the maximum: there are seventeen steps against a maximum of 16, so the
// last one reports 16 of 16 again.
void TIBDBExtract::Advance() {
  if (FProgressPosition < FProgressMax) ++FProgressPosition;
  DoProgressUpdate(FProgressPosition, FProgressMax);
}

// ---------------------------------------------------------------------------
// Extraction

bool TIBDBExtract::ExtractDatabase() {
  bool result = TCustomExtract::ExtractDatabase();
  FProgressMax = 16;
  FProgressPosition = 0;
  DoProgressUpdate(0, FProgressMax);
  DoStageProgress(0, "Starting", 0, FProgressMax);

  if (FXDSConnection == nullptr) {
    DoErrorMessage(std::string(Prefix) + "Connection property not assigned.");
    return result;
  }
  if (FXDSConnection->GetConnectionType() == cnAbstract) {
    DoErrorMessage(std::string(Prefix) + "ConnectionType in Connection not specified.");
    return result;
  }
  TObjs* objs = Objs();
  if (GetDBStructure() == nullptr || objs == nullptr) {
    DoErrorMessage(std::string(Prefix) + "DBStructure not assigned.");
    return result;
  }

  // Clearing waits for the checks above, so a missing connection or connection type does not empty
  // the structure here.
  GetDBStructure()->Clear();
  objs->SourceKind = skDatabase;
  GetDBStructure()->SetDatabaseType(DatabaseType);
  objs->ConnectionOptions.Assign(FXDSConnection->GetConnectionOptions());
  result = true;
  try {
    FQuery = NewQuery();
    ProcessHostMessages();
    // Closed first so that the collection's server options are in place before the connection
    // opens again; an already open connection would otherwise carry on with its earlier settings.
    FXDSConnection->SetConnected(false);
    FXDSConnection->SetIBServerOptions(&objs->IBServerOptions);
    {
      // A connection that cannot be opened fails the extraction with the
      // connection's own reports; a later query would only say that the
      // database is closed.
      ConnectionErrorCapture capture(FXDSConnection);
      // A failed open need not throw, so the state is asked for afterwards. The captured reports
      // then travel in the exception to DoErrorMessage below.
      FXDSConnection->SetConnected(true);
      if (!FXDSConnection->GetConnected()) {
        std::string why = capture.Text();
        if (why.empty()) why = std::string(Prefix) + "the database could not be opened.";
        throw rtl::Exception(why);
      }
      capture.Forward();
    }
    Log("Server Version (user defined): " + IBVersionName(objs->IBServerOptions.SQLServerVersion));
    CopyConnectionOptions();
    ProcessHostMessages();
    ExtractKinds();
    // ExtractKinds also returns normally after a stop request, so a stopped run reaches the
    // maximum here too, and result stays true unless an error was reported.
    FProgressPosition = FProgressMax;
    DoProgressUpdate(FProgressPosition, FProgressMax);
  } catch (const std::exception& e) {
    DoErrorMessage(e.what());
    result = false;
  } catch (...) {
    DoErrorMessage(std::string(Prefix) + "unknown error.");
    result = false;
  }
  // A reader that reported an error (the collations reader goes on after
  // one) leaves a database that must not be compared as if it were whole.
  if (GetMessages()->HasErrors()) result = false;
  // The query goes before its connection is closed, and from here on Shared throws. The connection
  // ends closed even if it was open before the call.
  FQuery.reset();
  if (FXDSConnection != nullptr) FXDSConnection->SetConnected(false);
  return result;
}

// Brings back what the connection holds once it is open, replacing the options copied before the
// reconnect. The server version is not copied, so the user's choice in the collection stays.
void TIBDBExtract::CopyConnectionOptions() {
  TObjs* objs = Objs();
  objs->ConnectionOptions.Assign(FXDSConnection->GetConnectionOptions());
  TIBEngineOptions& ib = *FXDSConnection->GetIBServerOptions();
  objs->IBServerOptions.SetIBDatabaseOptions(ib.GetIBDatabaseOptions());
  objs->IBServerOptions.SetDBCharSet(ib.GetDBCharSet());
  objs->IBServerOptions.SQLDialect = ib.SQLDialect;
}

void TIBDBExtract::ExtractKinds() {
  ProbeCatalogFeatures();
  ProcessHostMessages();
  if (Stopped()) return;
  const std::vector<TStep>& steps = Steps();
  for (size_t i = 0; i < steps.size(); ++i) {
    const TStep& step = steps[i];
    DoStageProgress(0, step.Caption, FProgressPosition, FProgressMax);
    if (!step.Gate || ExtractObjects.Contains(*step.Gate))
      for (TReader r : step.Readers) (this->*r)();
    Advance();
    // A stop is honoured between steps only. After the last step it is not asked for, so a run
    // that got this far still reports "Finished".
    if (i + 1 < steps.size() && Stopped()) return;
  }
  DoStageProgress(0, "Finished", FProgressPosition, FProgressMax);
}

// Joins one select per probe row into a single union, so one round trip answers them all. A column
// or relation that does not exist gives no row instead of an error. The casts give all parts the
// same column types, as a union needs. Row 1 carries the default character set and its collation.
std::string TIBDBExtract::ProbeSQL() const {
  std::string r =
      "select cast(1 as integer) Typ, cast(d.rdb$character_set_name as varchar(64)) Val1, "
      "cast(c.rdb$default_collate_name as varchar(64)) Val2  from rdb$database d left join rdb$character_sets c "
      "ON (d.rdb$character_set_name = c.rdb$character_set_name)";
  for (const TProbeRow& p : ProbeRows) {
    const std::string n = rtl::IntToStr(p.Row);
    r += "\r\nunion\r\n";
    if (*p.Column == 0)
      r += "select cast(" + n +
           " as integer) Typ, cast(rdb$relation_name as varchar(64)) Val1, "
           "cast(' ' as varchar(64)) Val2 from rdb$relations where rdb$relation_name = '" +
           p.Relation + "'";
    else
      r += "select cast(" + n +
           " as integer) Typ, cast(rdb$relation_name as varchar(64)) Val1, "
           "cast(rdb$field_name as varchar(64)) Val2 from rdb$relation_fields where rdb$relation_name = '" +
           p.Relation + "' and rdb$field_name = '" + p.Column + "'";
  }
  return r;
}

// All flags are cleared first, so that nothing found on an earlier server remains; a flag is set
// only by a row that came back.
void TIBDBExtract::ProbeCatalogFeatures() {
  for (const TProbeRow& p : ProbeRows) this->*p.Flag = false;
  TXDSQuery& q = Shared();
  TQueryDone done(q);
  q.GetSQL()->SetText(ProbeSQL());
  q.Open();
  TObjs* objs = Objs();
  for (; !q.GetEof(); q.Next()) {
    const int row = q.GetFields()->Fields(0)->AsInteger();
    if (row == 1) {
      // The database's own character set is only a fallback for when the options name none.
      // Catalog names are padded with blanks, hence the trim.
      if (objs->IBServerOptions.GetDBCharSet().empty())
        objs->IBServerOptions.SetDBCharSet(rtl::Trim(q.GetFields()->Fields(1)->AsString()));
      continue;
    }
    for (const TProbeRow& p : ProbeRows)
      if (p.Row == row) this->*p.Flag = true;
  }
}

// ---------------------------------------------------------------------------
// Bodies

void TIBDBExtract::ParseBodies() {
  Log("Parsing bodies...");
  TObjs* objs = Objs();
  std::unique_ptr<TIBBodyParser> parser =
      BodyParserFactory() ? BodyParserFactory()(*this) : std::make_unique<TIbExBodyParser>(*this);
  // A factory may return no parser; the bodies then stay unparsed while both log lines still
  // appear.
  if (parser) {
    // Objects in these lists go to the parser whether or not they have a body. Table fields and
    // check constraints below are passed only when their body is not empty.
    for (rtl::TStringList* list : {&objs->Dmn, &objs->Prc, &objs->Trg, &objs->Viw, &objs->Idx})
      for (int i = 0; i < list->Count(); ++i) parser->ParseBody(static_cast<TDbObj*>(list->Objects(i)));
    for (int i = 0; i < objs->Tbl.Count(); ++i) {
      auto* t = static_cast<TTblData*>(objs->Tbl.Objects(i));
      for (int f = 0; f < t->Fields.Count(); ++f)
        if (!t->Field(f)->Body.empty()) parser->ParseBody(t->Field(f));
    }
    for (int i = 0; i < objs->Ctr.Count(); ++i) {
      auto* c = static_cast<TCtrData*>(objs->Ctr.Objects(i));
      if (c->ConstraintType == ctCheck && !c->Body.empty()) parser->ParseBody(c);
    }
  }
  Log("Linking dependencies...");
  if (parser) {
    // Runs once, after the last body. The parser's messages then join the extractor's own, where
    // ExtractDatabase looks for errors before it returns.
    parser->AfterParse();
    GetMessages()->AppendMessages(parser->GetMessages());
  }
}

// ---------------------------------------------------------------------------
// Text routines

std::string StripSQLComments(std::string_view Text, bool StripLineComments) {
  std::string r;
  r.reserve(Text.size());
  size_t i = 0;
  const size_t n = Text.size();
  while (i < n && Text[i] != '\0') {
    const char c = Text[i];
    if (c == '\'' || c == '"') {
      size_t j = i + 1;
      while (j < n) {
        if (Text[j] == c) {
          // A doubled quote belongs to the literal, so 'it''s' is copied whole. An unclosed
          // literal runs to the end of the text.
          if (j + 1 < n && Text[j + 1] == c) {
            j += 2;
            continue;
          }
          ++j;
          break;
        }
        ++j;
      }
      if (j > n) j = n;
      r.append(Text.substr(i, j - i));
      i = j;
    } else if (c == '/' && i + 1 < n && Text[i + 1] == '*') {
      const size_t e = Text.find("*/", i + 2);
      i = e == std::string_view::npos ? n : e + 2;
    } else if (StripLineComments && c == '-' && i + 1 < n && Text[i + 1] == '-') {
      // The line break itself is kept, so words on either side of the comment stay apart.
      size_t e = i + 2;
      while (e < n && Text[e] != '\r' && Text[e] != '\n') ++e;
      i = e;
    } else {
      r += c;
      ++i;
    }
  }
  return r;
}

std::string NormalizeDefaultSource(std::string_view Text) {
  std::string s = rtl::Trim(StripSQLComments(Text, false));
  if (!s.empty()) {
    if (rtl::UpperCase(s.substr(0, 8)) == "DEFAULT ")
      s.erase(0, 8);
    else if (s[0] == '=')
      s.erase(0, 1);
  }
  return rtl::Trim(s);
}

// The code is the index into the table: 0 gives dboTable, 5 dboProcedure and 18 dboPackage. Codes
// 16 and 17 and those outside 0 to 18 give dboUnknown.
TDbObject IBObjectTypeToDbObject(std::int32_t Code) {
  static const std::array<TDbObject, 19> kinds = {dboTable,     dboView,      dboTrigger,   dboComputed, dboValidation,
                                                  dboProcedure, dboExprIndex, dboException, dboUser,     dboField,
                                                  dboIndex,     dboCount,     dboUserGroup, dboRole,     dboGenerator,
                                                  dboFunction,  dboUnknown,   dboUnknown,   dboPackage};
  return Code >= 0 && Code < static_cast<std::int32_t>(kinds.size()) ? kinds[static_cast<size_t>(Code)] : dboUnknown;
}

}  // namespace xds
