// The MySQL live reader: the checks, the reconnect, the fixed step order
// with its progress, and the steps: tables and views by SHOW FULL TABLES and
// their CREATE texts, routines from information_schema.ROUTINES and SHOW
// CREATE, triggers from SHOW TRIGGERS, and the parser's linking at the end.
#include "extract/xdsMySQLDatabaseExtract.h"

#include "core/xdsMsg.h"
#include "platform/rtl/Text.h"

namespace xds {

namespace {

// Starts the messages of the errors thrown while an extraction runs; ExtractDatabase hands them to
// DoErrorMessage.
const char* const Prefix = "TMySQLDBExtract.ExtractDatabase(): ";

// Closes the query and empties its text when the scope ends.
struct TQueryDone {
  // Not owned. The guard must end before the query does; in Rows it is a local, while the query is
  // a member.
  TXDSQuery& Q;
  // May run while an exception from Open or Next is unwinding. A second one leaving the destructor
  // would terminate the program, hence the catch-all.
  ~TQueryDone() {
    try {
      Q.Close();
      Q.GetSQL()->Clear();
    } catch (...) {
    }
  }
};

// A name as a backquoted identifier, backquotes inside doubled.
std::string Backquoted(const std::string& Name) { return DelimitName(Name, '`', '`'); }

// Trims at both ends, unifies the line breaks, then trims again. ExtractRoutines relies on the
// clean end, since it appends "$$" straight after the last character.
std::string CrLfTrimmed(const std::string& Text) { return rtl::Trim(rtl::NormalizeLineBreaks(rtl::Trim(Text))); }

}  // namespace

TMySQLDBExtract::TMySQLDBExtract(rtl::TComponent* AOwner) : TCustomExtract(AOwner) { DatabaseType = dbMySQL; }

// Frees the query before the parser; members left to themselves would go in reverse order of
// declaration, the parser first.
TMySQLDBExtract::~TMySQLDBExtract() {
  FQuery.reset();
  FParser.reset();
}

// The table is static, so it is built on the first call and shared by all instances; it holds
// member pointers, not values.
const rtl::TPropTable& TMySQLDBExtract::PublishedProperties() const {
  static const rtl::TPropTable table(nullptr, {rtl::PropBool("ShowFullLog", true, &TMySQLDBExtract::ShowFullLog)});
  return table;
}

// Assigning the same connection again changes nothing. Otherwise the notification from the old one
// is withdrawn before the link moves.
void TMySQLDBExtract::SetXDSConnection(TXDSCustomConnection* Value) {
  if (Value == FXDSConnection) return;
  if (FXDSConnection != nullptr) RemoveFreeNotification(FXDSConnection);
  ReplaceLink(FXDSConnection, Value);
}

// Keeps the link from dangling when the connection is destroyed elsewhere. ExtractDatabase tests
// the pointer again at its end for this reason.
void TMySQLDBExtract::Notification(rtl::TComponent* AComponent, rtl::TOperation Operation) {
  TCustomExtract::Notification(AComponent, Operation);
  if (Operation == rtl::opRemove && AComponent != nullptr && AComponent == FXDSConnection) {
    FQuery.reset();  // a query belongs to the connection that made it
    FXDSConnection = nullptr;
  }
}

// The base link is set first, because the parser is created with this extractor as its owner.
void TMySQLDBExtract::SetDBStructure(TCustomDBStructure* Structure) {
  TCustomExtract::SetDBStructure(Structure);
  if (Structure != nullptr)
    NewParser();
  else
    FParser.reset();
}

// The old parser goes with its messages. OnErrorMessage is copied here, so a handler assigned
// later reaches the parser only at the next call; ExtractDatabase makes one per run.
void TMySQLDBExtract::NewParser() {
  FParser.reset();
  FParser = std::make_unique<TMySQLParser>(this);
  FParser->OnErrorMessage = OnErrorMessage;
  FParser->ShowProgress = false;
}

void TMySQLDBExtract::Log(const std::string& Text) {
  if (OnLogNextLine) OnLogNextLine(this, Text);
}

// Null without a structure, or when its collection is not a TObjs. ExtractDatabase checks this
// once, and the steps then use the result unchecked.
TObjs* TMySQLDBExtract::Objs() const {
  TCustomDBStructure* s = GetDBStructure();
  return s != nullptr ? dynamic_cast<TObjs*>(s->GetObjs()) : nullptr;
}

// With case-insensitive identifiers "Orders" becomes "ORDERS"; otherwise, or without a collection,
// it stays as it is. Use the key for the model only: SHOW CREATE needs the server's own spelling.
std::string TMySQLDBExtract::KeyOf(const std::string& ServerName) const {
  const TObjs* o = Objs();
  if (o != nullptr && !o->MySQLServerOptions.GetMySQLCompareOptions()->CaseSensitiveIdentifiers)
    return rtl::UpperCase(ServerName);
  return ServerName;
}

void TMySQLDBExtract::Step(int Position) {
  FProgressPosition = Position;
  DoProgressUpdate(FProgressPosition, FProgressMax);
  ProcessHostMessages();
}

// The parameter is set after the text, since parameters come from the text. The rows are copied
// out completely, so callers may run further queries, such as SHOW CREATE, while looping over
// them.
std::vector<TMySQLDBExtract::TRow> TMySQLDBExtract::Rows(const std::string& Sql) {
  if (!FQuery) throw rtl::Exception(std::string(Prefix) + "no extraction is running.");
  TXDSQuery& q = *FQuery;
  q.Close();
  q.GetSQL()->SetText(Sql);
  if (Sql.find(":DB_NAME") != std::string::npos) q.ParamByName("DB_NAME")->SetAsString(FDatabaseName);
  // Stands before Open so that a failing Open also leaves the query closed and empty.
  TQueryDone done{q};
  q.Open();
  std::vector<TRow> rows;
  for (; !q.GetEof(); q.Next()) {
    TRow row;
    for (int i = 0; i < q.GetFields()->Count(); ++i) row.push_back(q.GetFields()->Fields(i)->AsString());
    rows.push_back(std::move(row));
  }
  return rows;
}

// Field counts from zero: 1 holds the text for tables and views, 2 for routines, whose second
// column is the SQL mode. A row of two columns with Field 2 throws, which ends the whole
// extraction.
std::string TMySQLDBExtract::CreateText(const char* Kind, const std::string& ServerName, int Field) {
  const std::vector<TRow> rows = Rows(std::string("SHOW CREATE ") + Kind + " " + Backquoted(ServerName));
  if (rows.empty() || static_cast<int>(rows[0].size()) <= Field)
    throw rtl::Exception(std::string(Prefix) + "SHOW CREATE " + Kind + " " + ServerName + " gave no text.");
  return rows[0][static_cast<std::size_t>(Field)];
}

// The object is consumed either way. A caller that keeps a raw pointer, as ExtractRoutines does,
// may use it only after true.
bool TMySQLDBExtract::AcceptAndAdd(std::unique_ptr<TDbObj> Obj) {
  if (!AcceptDbObj(Obj.get())) return false;
  return Objs()->AddObj(std::move(Obj), true);
}

// ---- ExtractDatabase ---------------------------------------------------------------

bool TMySQLDBExtract::ExtractDatabase() {
  TCustomExtract::ExtractDatabase();
  FProgressPosition = 0;
  DoProgressUpdate(0, FProgressMax);
  if (FXDSConnection == nullptr) {
    DoErrorMessage(std::string(ClassName()) + ".ExtractDatabase(): Connection property not assigned.");
    return false;
  }
  if (FXDSConnection->GetConnectionType() == cnAbstract) {
    DoErrorMessage(std::string(ClassName()) + ".ExtractDatabase(): ConnectionType in Connection not specified.");
    return false;
  }
  TCustomDBStructure* structure = GetDBStructure();
  TObjs* objs = Objs();
  if (structure == nullptr || objs == nullptr) {
    DoErrorMessage(std::string(ClassName()) + ".ExtractDatabase(): DBStructure not assigned.");
    return false;
  }
  // Clearing comes after the checks, so a missing link leaves the earlier contents of the
  // structure alone.
  structure->Clear();
  objs->SourceKind = skDatabase;
  structure->SetDatabaseType(dbMySQL);
  objs->ConnectionOptions.Assign(FXDSConnection->GetConnectionOptions());
  bool result = false;
  try {
    FQuery.reset(FXDSConnection->CreateQuery(this));
    if (!FQuery) throw rtl::Exception(std::string(Prefix) + "the connection makes no query.");
    ProcessHostMessages();
    // An open connection is closed first, so the options are written while it is down and the run
    // starts on a new session.
    FXDSConnection->SetConnected(false);
    FXDSConnection->GetIBServerOptions()->Assign(&objs->IBServerOptions);
    FXDSConnection->SetConnected(true);
    if (!FXDSConnection->GetConnected())
      throw rtl::Exception(std::string(Prefix) + "the connection could not be opened.");
    ProcessHostMessages();
    // A new parser for each run keeps messages of an earlier run out of this one.
    NewParser();
    // The stop flag skips what is left, the linking included.
    struct TPoint {
      // A null Run only moves the progress. Gate counts only when Gated is true, and Position 0
      // reports no step.
      void (TMySQLDBExtract::*Run)();
      TCmpObjType Gate;
      bool Gated;
      int Position;
    };
    const TPoint points[] = {
        {&TMySQLDBExtract::CopyConnectionOptions, coTable, false, 0},
        {&TMySQLDBExtract::ExtractTables, coTable, true, 2},
        {&TMySQLDBExtract::ExtractRoutines, coProcedure, true, 5},
        {&TMySQLDBExtract::ExtractTriggers, coTrigger, true, 6},
        // Indexes, keys and checks come out of the table texts.
        {nullptr, coIndex, true, 7},
        {nullptr, coPrimaryKey, true, 8},
        {nullptr, coUnique, true, 9},
        {nullptr, coForeignKey, true, 10},
        {nullptr, coCheck, true, 11},
        {&TMySQLDBExtract::LinkDependencies, coTable, false, 16},
    };
    for (const TPoint& p : points) {
      // Tested between the points, not inside the steps' own loops. A stop leaves the loop without
      // an error, so the run still returns true.
      if (StopRequested()) break;
      if (p.Run != nullptr && (!p.Gated || GetExtractObjects().Contains(p.Gate))) (this->*p.Run)();
      if (p.Position > 0) Step(p.Position);
    }
    // LinkDependencies has already taken over the messages. GetParser() stays null until the next
    // run or SetDBStructure.
    FParser.reset();
    Step(FProgressMax);
    result = true;
  } catch (const std::exception& e) {
    DoErrorMessage(e.what());
  } catch (...) {
    DoErrorMessage(std::string(Prefix) + "unknown failure.");
  }
  // A failed reader still hands over the parse errors met before it.
  if (!result && FParser) Messages.AppendMessages(&FParser->Messages);
  try {
    // The pointer may have become null during the run, as host messages are processed and
    // Notification clears it.
    if (FXDSConnection != nullptr) FXDSConnection->SetConnected(false);
  } catch (const std::exception& e) {
    // After an earlier failure the disconnect error is not reported on top; the first cause has
    // been told already.
    if (result) DoErrorMessage(e.what());
    result = false;
  }
  FQuery.reset();
  return result;
}

// ---- Steps ------------------------------------------------------------------------

void TMySQLDBExtract::CopyConnectionOptions() {
  // Repeats these five fields after the reconnect; the full Assign was made before it.
  TConnectionOptions& to = Objs()->ConnectionOptions;
  const TConnectionOptions* from = FXDSConnection->GetConnectionOptions();
  to.DatabaseName = from->DatabaseName;
  to.HostName = from->HostName;
  to.Port = from->Port;
  to.UserName = from->UserName;
  to.Password = from->Password;
  // The database the connection reads, whichever way its settings name it.
  const std::vector<TRow> rows = Rows("SELECT DATABASE()");
  // FDatabaseName feeds the DB_NAME parameter in ExtractRoutines. Without an answer from the
  // server the configured name is used.
  FDatabaseName = rows.empty() || rows[0].empty() ? std::string() : rows[0][0];
  if (FDatabaseName.empty()) FDatabaseName = from->DatabaseName;
}

void TMySQLDBExtract::ExtractTables() {
  Log("Extracting tables...");
  Step(1);
  // By the type the server gives: a view of any algorithm is a view; a
  // sequence is not read (the model has no MySQL form for it).
  for (const TRow& row : Rows("SHOW FULL TABLES")) {
    if (row.size() < 2) continue;
    const std::string& name = row[0];
    const std::string& type = row[1];
    std::unique_ptr<TDbObj> obj;
    if (type == "BASE TABLE") {
      obj = std::make_unique<TTblData>(Objs());
      Log("Table: " + name);
      obj->Text = CreateText("TABLE", name, 1);
    } else if (type == "VIEW") {
      obj = std::make_unique<TViwData>(Objs());
      Log("View: " + name);
      obj->Text = CreateText("VIEW", name, 1);
    } else {
      continue;
    }
    // Set before parsing and adding, but after CreateText, which needed the server's spelling.
    obj->SetObjName(KeyOf(name));
    FParser->ParseObject(obj.get());
    AcceptAndAdd(std::move(obj));
    ProcessHostMessages();
  }
}

void TMySQLDBExtract::ExtractRoutines() {
  TObjs* objs = Objs();
  // Stored routines and information_schema came with MySQL 5.0, so older servers are not asked.
  if (objs->MySQLServerOptions.SQLServerVersion <= st_MySQL_4x) return;
  Log("Extracting procedures...");
  // The pointers belong to the collection; only routines it accepted are listed.
  std::vector<std::pair<TPrcData*, std::string>> read;  // with the server's spelling
  for (const TRow& r : Rows("SELECT r.ROUTINE_NAME, r.ROUTINE_NAME, r.ROUTINE_TYPE, r.DATA_TYPE, r.ROUTINE_BODY,\n"
                            "r.ROUTINE_DEFINITION, r.SQL_DATA_ACCESS, r.ROUTINE_COMMENT,\n"
                            "r.SECURITY_TYPE, r.DEFINER, r.SQL_MODE\n"
                            "FROM information_schema.ROUTINES r\n"
                            "WHERE r.ROUTINE_SCHEMA=:DB_NAME\n"
                            "ORDER BY r.ROUTINE_NAME")) {
    auto p = std::make_unique<TPrcData>(objs);
    const std::string name = rtl::Trim(r[0]);
    p->SetObjName(KeyOf(name));
    p->IsFunction = rtl::Trim(r[2]) == "FUNCTION";
    // "MODIFIES SQL DATA" matches none of the three and includes nothing.
    const std::string access = rtl::Trim(r[6]);
    if (access == "READS SQL DATA") p->Characteristics.Include(mcReadsSQLData);
    if (access == "NO SQL") p->Characteristics.Include(mcNoSQL);
    if (access == "CONTAINS SQL") p->Characteristics.Include(mcContainsSQL);
    p->Description = rtl::Trim(r[7]);
    TPrcData* routine = p.get();
    if (AcceptAndAdd(std::move(p))) read.emplace_back(routine, name);
  }
  // A second pass, so that each body is parsed with all accepted routines already in the
  // collection.
  for (const auto& [routine, name] : read) {
    const std::string text = CrLfTrimmed(CreateText(routine->IsFunction ? "FUNCTION" : "PROCEDURE", name, 2));
    // The delimiter is switched because a body contains semicolons, which would otherwise end the
    // statement early.
    routine->Text = "DELIMITER $$\r\n" + text + "$$\r\nDELIMITER ;\r\n";
    Log("Parse proc(func): " + routine->GetObjName());
    FParser->ParseObject(routine);
    ProcessHostMessages();
  }
}

void TMySQLDBExtract::ExtractTriggers() {
  TObjs* objs = Objs();
  if (objs->MySQLServerOptions.SQLServerVersion <= st_MySQL_4x) return;
  Log("Extracting triggers...");
  // The columns used are trigger, event, table, statement and timing, at 0 to 4.
  for (const TRow& r : Rows("SHOW TRIGGERS")) {
    if (r.size() < 5) continue;
    auto t = std::make_unique<TTrgData>(objs);
    t->SetObjName(KeyOf(rtl::Trim(r[0])));
    const std::string event = rtl::Trim(r[1]);
    if (event == "INSERT") t->Events |= teInsert;
    if (event == "UPDATE") t->Events |= teUpdate;
    if (event == "DELETE") t->Events |= teDelete;
    t->SetTableName(KeyOf(rtl::Trim(r[2])));
    // The server gives the body alone, without a CREATE TRIGGER head; name, table, event and
    // timing are therefore set from the columns.
    t->Body = CrLfTrimmed(r[3]);
    const std::string timing = rtl::Trim(r[4]);
    if (timing == "BEFORE") t->Timing = 1;
    if (timing == "AFTER") t->Timing = 2;
    Log("Parse trigger: " + t->GetObjName());
    FParser->ParseObject(t.get());
    AcceptAndAdd(std::move(t));
    ProcessHostMessages();
  }
}

void TMySQLDBExtract::LinkDependencies() {
  Log("Linking dependencies...");
  // Must follow all reading steps, since it links objects to each other. The messages are taken
  // afterwards so that those of the linking are included.
  FParser->AfterParse();
  Messages.AppendMessages(&FParser->Messages);
}

}  // namespace xds
