// The table data comparer: a run's checks and connections, the pairing of
// the two sides' columns, the one-pass merge of two key-ordered results and
// the routing of each statement to the script file, the linked executor or
// the target database.
#include "extract/xdsTableDataComparer.h"

#include <filesystem>

#include "core/xdsMsg.h"
#include "core/xdsSQL_Exec.h"
#include "extract/xdsDataValues.h"
#include "platform/rtl/Hooks.h"

namespace xds {

namespace {

const char* const CRLF = "\r\n";

// Follows the /proc/self/exe link of Linux. If it cannot be read the result is empty, and a file
// name appended to it is relative to the current folder.
std::string ProgramFolder() {
  std::error_code ec;
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return std::string();
  return exe.parent_path().string() + "/";
}

// Nulls come first in an ascending order on these server kinds.
bool NaturalNullsFirst(TDatabaseType Kind) {
  return !(Kind == dbPostgreSQL || Kind == dbOracle || Kind == dbDB2);
}

// Kinds for which ProbeKeyOrder may write NULLS FIRST or NULLS LAST; the others get a CASE term in
// front of the key instead.
bool HasNullsClause(TDatabaseType Kind) {
  return Kind == dbInterBase || Kind == dbPostgreSQL || Kind == dbOracle || Kind == dbDB2;
}

// Character kinds whose order the server may take from a collation.
bool IsCollatedKind(db::TFieldType Kind) {
  switch (Kind) {
    case db::ftString: case db::ftFixedChar: case db::ftWideString: case db::ftFixedWideChar: case db::ftMemo:
    case db::ftWideMemo:
      return true;
    default:
      return false;
  }
}

// A name as it is written in statements: names in double quotes as given.
std::string NameText(const TCmpTableOptions& Side, const std::string& Name) {
  // For example "Id" with its quotes stays as it is, while a bare ID goes through the side's
  // QuoteFieldName. An empty name is returned unchanged and its first character is not read.
  return Name.empty() || Name[0] == '"' ? Name : Side.QuoteFieldName(Name);
}

// Accepts null, because an export has no target query.
void CloseAndClear(TXDSQuery* Q) {
  if (Q == nullptr) return;
  Q->Close();
  Q->GetSQL()->Clear();
}

}  // namespace

TTableDataComparer::TTableDataComparer(rtl::TComponent* AOwner)
    : rtl::TComponent(AOwner),
      FTableOptionsMaster(std::make_unique<TCmpTableOptions>(this)),
      FTableOptionsTarget(std::make_unique<TCmpTableOptions>(this)) {
  // Goes through the setter so that the companion name, Result.LOB in the same folder, is derived
  // as well.
  SetScriptFileName(ProgramFolder() + "Result.SQL");
}

// Closes the files first, then frees the queries; the explicit order does not depend on how the
// members are declared.
TTableDataComparer::~TTableDataComparer() {
  CloseFiles();
  FExecQuery.reset();
  FTargetQuery.reset();
  FMasterQuery.reset();
}

const rtl::TPropTable& TTableDataComparer::PublishedProperties() const {
  using C = TTableDataComparer;
  // Builds a property that reads and writes through the accessors, so loading UpdateImmediately
  // has the same side effect on the script options as calling its setter.
  auto boolRW = [](const char* name, bool def, bool (C::*get)() const, void (C::*set)(bool)) {
    return rtl::TPropInfo{name, rtl::pkBoolean, "Boolean", true, def,
                          [get](const rtl::TPersistent& o) { return rtl::TPropValue((static_cast<const C&>(o).*get)()); },
                          [set](rtl::TPersistent& o, const rtl::TPropValue& v) {
                            (static_cast<C&>(o).*set)(std::get<bool>(v));
                          }};
  };
  // ScriptFileName stands before BlobFileName on purpose of order: its setter overwrites the BLOB
  // name, so values applied in table order keep a BLOB name that was stored separately.
  static const rtl::TPropTable table(nullptr, {
      rtl::PropStrRW<C>("TableNameMaster", &C::GetTableNameMaster, &C::SetTableNameMaster),
      rtl::PropStrRW<C>("TableNameTarget", &C::GetTableNameTarget, &C::SetTableNameTarget),
      boolRW("UpdateImmediately", false, &C::GetUpdateImmediately, &C::SetUpdateImmediately),
      rtl::PropBool<C>("CompareBlobs", true, &C::CompareBlobs),
      rtl::PropBool<C>("IncludeBlobs", true, &C::IncludeBlobs),
      rtl::PropObj<C>("TableOptionsMaster", &C::GetTableOptionsMaster, "TCmpTableOptions"),
      rtl::PropObj<C>("TableOptionsTarget", &C::GetTableOptionsTarget, "TCmpTableOptions"),
      rtl::PropObj<C>("CustomKeyFields", &C::GetCustomKeyFields, "TStrings"),
      rtl::PropObj<C>("CustomDataFields", &C::GetCustomDataFields, "TStrings"),
      rtl::PropObj<C>("ExcludeDataFields", &C::GetExcludeDataFields, "TStrings"),
      rtl::TPropInfo{"AllowedOperations", rtl::pkSet, "TDataCompareOperations", true,
                     std::int64_t(TDataCompareOperations{dcopInsert, dcopUpdate, dcopDelete}.Mask()),
                     [](const rtl::TPersistent& o) {
                       return rtl::TPropValue(std::int64_t(static_cast<const C&>(o).AllowedOperations.Mask()));
                     },
                     [](rtl::TPersistent& o, const rtl::TPropValue& v) {
                       // The set travels as an integer mask, of which only the low eight bits are
                       // taken back.
                       static_cast<C&>(o).AllowedOperations =
                           TDataCompareOperations::FromMask(static_cast<std::uint8_t>(std::get<std::int64_t>(v)));
                     }},
      rtl::PropObj<C>("ScriptOptions", &C::GetScriptOptions, "TScriptOptions"),
      rtl::TPropInfo{"ScriptFileName", rtl::pkString, "string", false, std::string(),
                     [](const rtl::TPersistent& o) { return rtl::TPropValue(static_cast<const C&>(o).GetScriptFileName()); },
                     [](rtl::TPersistent& o, const rtl::TPropValue& v) {
                       static_cast<C&>(o).SetScriptFileName(std::get<std::string>(v));
                     }},
      rtl::TPropInfo{"BlobFileName", rtl::pkString, "string", false, std::string(),
                     [](const rtl::TPersistent& o) { return rtl::TPropValue(static_cast<const C&>(o).GetBlobFileName()); },
                     [](rtl::TPersistent& o, const rtl::TPropValue& v) {
                       static_cast<C&>(o).SetBlobFileName(std::get<std::string>(v));
                     }},
      rtl::PropBool<C>("TrimCharFields", false, &C::TrimCharFields),
      rtl::PropBool<C>("IgnoreComputedFields", true, &C::IgnoreComputedFields),
  });
  return table;
}

// The name is kept twice. The copy in the side's options is the working one, which
// PrepareAndCompare sets again at the start of each comparison.
void TTableDataComparer::SetTableNameMaster(const std::string& Value) {
  FTableNameMaster = Value;
  FTableOptionsMaster->TableName = Value;
}

void TTableDataComparer::SetTableNameTarget(const std::string& Value) {
  FTableNameTarget = Value;
  FTableOptionsTarget->TableName = Value;
}

// Also switches script generation to the opposite. To run statements and write a script at once,
// set GenerateScript in the script options after this call.
void TTableDataComparer::SetUpdateImmediately(bool Value) {
  FUpdateImmediately = Value;
  FScriptOptions->GenerateScript = !Value;
}

// The side's options hold their own pointer to the connection, so link and copy must change
// together, here and in Notification.
void TTableDataComparer::SetXDSConnectionMaster(TXDSCustomConnection* Value) {
  ReplaceLink(FConnectionMaster, Value);
  FTableOptionsMaster->Connection = Value;
}

void TTableDataComparer::SetXDSConnectionTarget(TXDSCustomConnection* Value) {
  ReplaceLink(FConnectionTarget, Value);
  FTableOptionsTarget->Connection = Value;
}

void TTableDataComparer::SetSQLExec(TCustomSQLExec* Value) { ReplaceLink(FSQLExec, Value); }

// Replaces any BLOB file name set before, so a different one has to be set after this call. For
// example "out/sync.sql" gives "out/sync.LOB".
void TTableDataComparer::SetScriptFileName(const std::string& Value) {
  FScriptFileName = Value;
  // No script, no companion file: an empty name must not become ".LOB".
  FBlobFileName = Value.empty() ? std::string() : rtl::ChangeFileExt(Value, ".LOB");
}

void TTableDataComparer::Notification(rtl::TComponent* AComponent, rtl::TOperation Operation) {
  if (Operation == rtl::opRemove) {
    // Separate tests rather than else branches, because one connection may serve both sides and
    // then both links must be cleared.
    if (AComponent == FConnectionMaster) {
      FConnectionMaster = nullptr;
      FTableOptionsMaster->Connection = nullptr;
    }
    if (AComponent == FConnectionTarget) {
      FConnectionTarget = nullptr;
      FTableOptionsTarget->Connection = nullptr;
    }
    if (AComponent == FSQLExec) FSQLExec = nullptr;
  }
  rtl::TComponent::Notification(AComponent, Operation);
}

// The smaller count, so an index below it is valid in both lists.
int TTableDataComparer::KeyFieldCount() const {
  return std::min(FTableOptionsMaster->EffectiveKeyFields.Count(), FTableOptionsTarget->EffectiveKeyFields.Count());
}

int TTableDataComparer::DataFieldCount() const {
  return std::min(FTableOptionsMaster->EffectiveDataFields.Count(), FTableOptionsTarget->EffectiveDataFields.Count());
}

// The target decides, since the statements are written for it. The master's kind is used in an
// export, and dbAbstract is returned without any connection.
TDatabaseType TTableDataComparer::GetDatabaseType() const {
  if (FConnectionTarget != nullptr) return FConnectionTarget->GetDatabaseType();
  if (FConnectionMaster != nullptr) return FConnectionMaster->GetDatabaseType();
  return dbAbstract;
}

// A handler takes over both texts completely. BindFields still expects the data columns first and
// in list order, and the key columns findable by name.
void TTableDataComparer::GetSelectSQL(rtl::TStringList* SQLM, rtl::TStringList* SQLT) {
  if (OnGetSelectSQL) {
    OnGetSelectSQL(this, SQLM, SQLT);
    return;
  }
  SQLM->SetText(FTableOptionsMaster->BuildSelectSQL());
  SQLT->SetText(FTableOptionsTarget->BuildSelectSQL());
}

void TTableDataComparer::DoLogNextLine(const std::string& Text) {
  if (OnLogNextLine) OnLogNextLine(this, Text);
  Messages.AddMessage(Text, mkInformation);
}

// Besides telling the user, this leaves an error in Messages, and PrepareAndCompare tests that
// list to decide whether to go on. The list gets the text without the "Error: " prefix.
void TTableDataComparer::DoErrorMessage(const std::string& Text) {
  ++ErrorCount;
  if (OnErrorMessage)
    OnErrorMessage(this, "Error: " + Text);
  else
    ShowMessageBox("Error: " + Text);
  Messages.AddMessage(Text, mkError);
}

// ---- a run ----

bool TTableDataComparer::RunChecks() {
  if (FConnectionMaster == nullptr) {
    DoErrorMessage("TTableDataComparer: Master connection not assigned...");
    return false;
  }
  // A target is optional: with neither a target table name nor a target connection the run is an
  // export of the master.
  if (!FTableNameTarget.empty() && FConnectionTarget == nullptr) {
    DoErrorMessage("TTableDataComparer: Target connection not assigned...");
    return false;
  }
  TCmpTableOptions& m = *FTableOptionsMaster;
  TCmpTableOptions& t = *FTableOptionsTarget;
  // Compares the lists as the user set them: three names against two fail, while two empty lists
  // pass.
  if (m.GetDataFields()->Count() != t.GetDataFields()->Count()) {
    DoErrorMessage(std::string("The number of data fields in Master and Target do not match.") + CRLF +
                   "Please correct: TableOptionsMaster.DataFields, TableOptionsTarget.DataFields properties.");
    return false;
  }
  if (m.GetKeyFields()->Count() != t.GetKeyFields()->Count()) {
    DoErrorMessage(std::string("The number of key fields in Master and Target do not match.") + CRLF +
                   "Please correct: TableOptionsMaster.KeyFields, TableOptionsTarget.KeyFields properties.");
    return false;
  }
  if (m.GetExcludeFields()->Count() != t.GetExcludeFields()->Count()) {
    DoErrorMessage(std::string("The number of exclude fields in Master and Target do not match.") + CRLF +
                   "Please correct: TableOptionsMaster.ExcludeFields, TableOptionsTarget.ExcludeFields properties.");
    return false;
  }
  return true;
}

// Also true when the connection was open already. The state is read again after opening, since a
// connection may stay closed without throwing.
bool TTableDataComparer::Connect(TXDSCustomConnection* Conn, const char* What) {
  if (!Conn->GetConnected()) {
    DoLogNextLine(std::string("Connecting to ") + What + "-database...: " + DatabaseCaption(Conn));
    Conn->SetConnected(true);
    if (!Conn->GetConnected()) {
      // The connection has reported its own failure; the run ends here.
      DoErrorMessage(std::string("Cannot connect to the ") + What + " database: " + DatabaseCaption(Conn));
      return false;
    }
    DoLogNextLine("Connecting: Successfull...");
  }
  return true;
}

// Closes only what the run itself opened; a connection that was open beforehand stays open.
void TTableDataComparer::Disconnect(TXDSCustomConnection* Conn, bool WasConnected, const char* What) {
  if (Conn == nullptr || WasConnected || !Conn->GetConnected()) return;
  Conn->SetConnected(false);
  DoLogNextLine(std::string("Disconnecting from ") + What + " database: Ok.");
}

// True means that the checks passed and the connections opened. Errors in the comparison itself do
// not change the result; they show in ErrorCount and Messages.
bool TTableDataComparer::CompareData() {
  InsertedCount = UpdatedCount = DeletedCount = EqualCount = 0;
  ErrorCount = 0;
  BlobsStopped = HasBlobFields = RowsDiffer = false;
  // Needed before anything else reports, because an error left from an earlier run would make
  // PrepareAndCompare skip the merge.
  Messages.Clear();
  FTableOptionsMaster->AllFields.Clear();
  FTableOptionsTarget->AllFields.Clear();
  // Done before the checks, so the linked executor is emptied even when the run is refused.
  if (FSQLExec != nullptr) FSQLExec->Clear();
  if (!RunChecks()) return false;

  // Both states are read before either side connects. If one connection serves both sides, reading
  // the second state later would find it open and Disconnect would leave it so.
  FTargetWasConnected = FConnectionTarget != nullptr && FConnectionTarget->GetConnected();
  FMasterWasConnected = FConnectionMaster->GetConnected();
  bool ok = true;
  try {
    if (FConnectionTarget != nullptr) {
      ok = Connect(FConnectionTarget, "target");
      if (ok) {
        // A null FTargetQuery marks an export in the rest of the run. Statements run on a query of
        // their own, so the open target select keeps its row.
        FTargetQuery.reset(FConnectionTarget->CreateQuery(nullptr));
        FExecQuery.reset(FConnectionTarget->CreateQuery(nullptr));
      }
    }
    if (ok) {
      ok = Connect(FConnectionMaster, "master");
      if (ok) FMasterQuery.reset(FConnectionMaster->CreateQuery(nullptr));
    }
  } catch (const std::exception& e) {
    DoErrorMessage(e.what());
    ok = false;
  }
  if (ok) PrepareAndCompare();
  // The queries are freed before their connections are closed.
  FExecQuery.reset();
  FTargetQuery.reset();
  FMasterQuery.reset();
  Disconnect(FConnectionTarget, FTargetWasConnected, "target");
  Disconnect(FConnectionMaster, FMasterWasConnected, "master");
  if (!ok) return false;
  if (ErrorCount > 0) DoLogNextLine("Errors: " + rtl::IntToStr(ErrorCount));
  return true;
}

// Runs before and after each comparison. The field references point into the queries, so they must
// not outlive the run.
void TTableDataComparer::ClearRunLists() {
  for (TCmpTableOptions* s : {FTableOptionsMaster.get(), FTableOptionsTarget.get()}) {
    s->EffectiveDataFields.Clear();
    s->EffectiveKeyFields.Clear();
    s->EffectiveExcludeFields.Clear();
    s->DataFieldRefs.clear();
    s->KeyFieldRefs.clear();
  }
}

void TTableDataComparer::PrepareAndCompare() {
  TXDSCustomConnection* src = FConnectionTarget != nullptr ? FConnectionTarget : FConnectionMaster;
  AssignServerOptions(*src);
  FIBBooleans = IBHasBooleanLiterals(*GetIBServerOptions());
  // A linked executor of another class still receives the statements, but no server options or
  // file names.
  if (auto* exec = dynamic_cast<TSQLExec*>(FSQLExec)) {
    exec->AssignServerOptions(*this);
    exec->ScriptFileName = FScriptFileName;
    exec->BlobFileName = FBlobFileName;
  }
  TCmpTableOptions& m = *FTableOptionsMaster;
  TCmpTableOptions& t = *FTableOptionsTarget;
  // Comes before the three events, as their handlers fill these lists.
  ClearRunLists();
  // The target's name must be restored here, since an export overwrites it with the master's
  // below.
  m.TableName = FTableNameMaster;
  t.TableName = FTableNameTarget;
  if (OnGetDataFields) OnGetDataFields(this, &m.EffectiveDataFields, &t.EffectiveDataFields);
  if (OnGetKeyFields) OnGetKeyFields(this, &m.EffectiveKeyFields, &t.EffectiveKeyFields);
  if (OnGetExcludeFields) OnGetExcludeFields(this, &m.EffectiveExcludeFields, &t.EffectiveExcludeFields);
  // One null order for the whole merge, taken from the target's kind. ProbeKeyOrder adapts a side
  // whose server sorts nulls the other way.
  NullsFirst = NaturalNullsFirst(GetDatabaseType());

  // The target is prepared first; if that fails, the master is not touched.
  bool prepared = t.PrepareFields(FTargetQuery.get()) && m.PrepareFields(FMasterQuery.get());
  if (prepared) {
    if (!FTargetQuery) {
      // Export: the master's table and columns.
      t.TableName = m.TableName;
      // The INSERT takes its column names from the target's lists, and the field counts are the
      // smaller of both sides, so empty target lists would write nothing.
      t.EffectiveDataFields.Assign(&m.EffectiveDataFields);
      t.EffectiveKeyFields.Assign(&m.EffectiveKeyFields);
    }
    prepared = PairColumns();
  }
  if (prepared) {
    try {
      ProbeKeyOrder(m, FMasterQuery.get());
      ProbeKeyOrder(t, FTargetQuery.get());
    } catch (const std::exception& e) {
      DoErrorMessage(e.what());
    }
    // The file is created only now, so a run that failed while preparing does not replace an
    // existing script.
    if (!Messages.HasErrors() && !FScriptFileName.empty() && FScriptOptions->GenerateScript) OpenScriptFile();
    // Tested again because a script file that cannot be opened has added an error since.
    if (!Messages.HasErrors()) {
      try {
        CompareRecords();
      } catch (const std::exception& e) {
        DoErrorMessage(e.what());
      }
    }
  }
  // Reached after failures too, so the queries, files and run lists are released on each path.
  CloseAndClear(FMasterQuery.get());
  CloseAndClear(FTargetQuery.get());
  CloseFiles();
  ClearRunLists();
}

// Values pair by column: lists read from a catalogue pair by name (letter
// case ignored), in the master's order; columns of one side only are
// reported and left out. Lists that the user gave pair by position.
bool TTableDataComparer::PairColumns() {
  TCmpTableOptions& m = *FTableOptionsMaster;
  TCmpTableOptions& t = *FTableOptionsTarget;
  auto pair = [&](rtl::TStringList& ml, rtl::TStringList& tl, bool byName, const char* what) {
    // By position, the surplus at the end of the longer list is dropped: with A, B, C against X, Y
    // the column C is reported and removed.
    if (!byName) {
      while (ml.Count() > tl.Count()) {
        DoLogNextLine(std::string("The ") + what + " column " + ml[ml.Count() - 1] + " of table " + m.TableName +
                      " has no counterpart in table " + t.TableName + ": left out.");
        ml.Delete(ml.Count() - 1);
      }
      while (tl.Count() > ml.Count()) {
        DoLogNextLine(std::string("The ") + what + " column " + tl[tl.Count() - 1] + " of table " + t.TableName +
                      " has no counterpart in table " + m.TableName + ": left out.");
        tl.Delete(tl.Count() - 1);
      }
      return;
    }
    rtl::TStringList nm, nt;
    // Marks target columns already taken, so none is paired twice. Example: master ID, NAME, AGE
    // and target name, id, city give ID with id and NAME with name; AGE and city are reported.
    std::vector<bool> used(static_cast<size_t>(tl.Count()), false);
    for (int i = 0; i < ml.Count(); ++i) {
      int found = -1;
      for (int j = 0; j < tl.Count() && found < 0; ++j)
        if (!used[static_cast<size_t>(j)] &&
            rtl::SameText(TCmpTableOptions::FieldLookupName(ml[i]), TCmpTableOptions::FieldLookupName(tl[j])))
          found = j;
      if (found < 0) {
        DoLogNextLine(std::string("The ") + what + " column " + ml[i] + " of table " + m.TableName +
                      " has no counterpart in table " + t.TableName + ": left out.");
        continue;
      }
      used[static_cast<size_t>(found)] = true;
      nm.Add(ml[i]);
      // Each side keeps its own spelling, which its own statements need.
      nt.Add(tl[found]);
    }
    for (int j = 0; j < tl.Count(); ++j)
      if (!used[static_cast<size_t>(j)])
        DoLogNextLine(std::string("The ") + what + " column " + tl[j] + " of table " + t.TableName +
                      " has no counterpart in table " + m.TableName + ": left out.");
    // From here on index i means the same column on both sides; binding, comparing and the SET
    // list depend on it.
    ml.Assign(&nm);
    tl.Assign(&nt);
  };
  // If just one side's list came from a catalogue, its order is not the user's, so names decide
  // for both.
  pair(m.EffectiveDataFields, t.EffectiveDataFields, m.DataFromCatalogue || t.DataFromCatalogue, "data");
  pair(m.EffectiveKeyFields, t.EffectiveKeyFields, m.KeysFromCatalogue || t.KeysFromCatalogue, "key");
  // Missing data columns end the run. Missing keys do not: CompareRow and BuildWhereClause then
  // work on the data columns.
  if (m.EffectiveDataFields.Count() == 0) {
    DoErrorMessage("There are no data-fields for comparison. Table: " + m.TableName +
                   " Database: " + DatabaseCaption(FConnectionMaster));
    return false;
  }
  return true;
}

// The ordering of each key column: the merge compares character values
// byte by byte (their UTF-8 text) and puts nulls first or last (NullsFirst),
// so each side's select asks its server for that order.
void TTableDataComparer::ProbeKeyOrder(TCmpTableOptions& Side, TXDSQuery* Query) {
  int n = Side.EffectiveKeyFields.Count();
  // One entry for each key column. An empty text, also after an early return, means that no
  // special ordering was worked out for that column.
  Side.KeyOrderTexts.assign(static_cast<size_t>(n), std::string());
  // A handler that writes the selects is responsible for their order as well.
  if (Query == nullptr || OnGetSelectSQL || n == 0) return;
  TDatabaseType kind = Side.DatabaseType();
  // True only when this side's server sorts nulls differently from the merge. With a PostgreSQL
  // target nulls go last, so a MySQL master needs a term and the target does not.
  bool nulls = NaturalNullsFirst(kind) != NullsFirst;
  bool collate = kind == dbPostgreSQL || kind == dbMySQL;
  std::vector<std::string> bytes =
      kind == dbInterBase ? Side.IBByteOrderTerms(Query) : std::vector<std::string>(static_cast<size_t>(n));
  bool cast = false;
  for (const std::string& b : bytes) cast = cast || !b.empty();
  if (!nulls && !collate && !cast) return;
  std::vector<bool> text(static_cast<size_t>(n), false);
  if (collate) {
    Query->Close();
    // The condition 1=0 returns no rows; the query serves only to learn the column types, because
    // a collation matters for character columns alone.
    Query->GetSQL()->SetText("select " + Side.JoinFieldNames(Side.EffectiveKeyFields) + " from " +
                             Side.QuotedTableName() + " where 1=0");
    Query->Open();
    for (int i = 0; i < n && i < Query->GetFields()->Count(); ++i)
      text[static_cast<size_t>(i)] = IsCollatedKind(Query->GetFields()->Fields(i)->DataType);
    CloseAndClear(Query);
  }
  // Example: a text key NAME, quoting aside, becomes NAME COLLATE "C" on PostgreSQL. On a MySQL
  // master with nulls last it becomes CASE WHEN NAME IS NULL THEN 1 ELSE 0 END, CAST(NAME AS
  // BINARY).
  for (int i = 0; i < n; ++i) {
    std::string e = NameText(Side, Side.EffectiveKeyFields[i]);
    if (!bytes[static_cast<size_t>(i)].empty()) e = bytes[static_cast<size_t>(i)];
    if (text[static_cast<size_t>(i)]) e = kind == dbPostgreSQL ? e + " COLLATE \"C\"" : "CAST(" + e + " AS BINARY)";
    // Added last: the NULLS clause has to follow the collation, and the CASE term has to sort
    // before the key itself.
    if (nulls) {
      if (HasNullsClause(kind))
        e += NullsFirst ? " NULLS FIRST" : " NULLS LAST";
      else
        e = "CASE WHEN " + NameText(Side, Side.EffectiveKeyFields[i]) + " IS NULL THEN " + (NullsFirst ? "0" : "1") +
            " ELSE " + (NullsFirst ? "1" : "0") + " END, " + e;
    }
    Side.KeyOrderTexts[static_cast<size_t>(i)] = e;
  }
}

// ---- the merge ----

void TTableDataComparer::FireProgress(bool Master, bool Target) {
  if (Master && OnProgressUpdateMaster)
    OnProgressUpdateMaster(this, static_cast<int>(MasterPosition), static_cast<int>(MasterRowTotal));
  if (Target && OnProgressUpdateTarget)
    OnProgressUpdateTarget(this, static_cast<int>(TargetPosition), static_cast<int>(TargetRowTotal));
}

// Called only when a progress handler is set. A side without a query or without a result row keeps
// its total of 1.
void TTableDataComparer::CountRows() {
  rtl::TStringList sqlM, sqlT;
  if (OnGetCountSQL) {
    OnGetCountSQL(this, &sqlM, &sqlT);
  } else {
    sqlM.SetText("Select count(*) from " + FTableOptionsMaster->QuotedTableName());
    sqlT.SetText("Select count(*) from " + FTableOptionsTarget->QuotedTableName());
  }
  auto count = [](TXDSQuery* q, const rtl::TStringList& sql, std::int64_t& total) {
    if (q == nullptr) return;
    q->GetSQL()->SetText(sql.Text());
    q->Open();
    if (!q->GetEof() && q->GetFields()->Count() > 0) total = q->GetFields()->Fields(0)->AsLargeInt();
    CloseAndClear(q);
  };
  count(FMasterQuery.get(), sqlM, MasterRowTotal);
  count(FTargetQuery.get(), sqlT, TargetRowTotal);
}

void TTableDataComparer::BindFields(TCmpTableOptions& Side, TXDSQuery* Query) {
  Side.DataFieldRefs.clear();
  Side.KeyFieldRefs.clear();
  if (Query == nullptr) return;
  // Data columns are bound by position and keys by name, as a key may appear anywhere in the
  // select. The limit protects against a select with fewer columns than the list.
  int n = std::min(DataFieldCount(), Query->GetFields()->Count());
  for (int i = 0; i < n; ++i) Side.DataFieldRefs.push_back(Query->GetFields()->Fields(i));
  for (int i = 0; i < KeyFieldCount(); ++i)
    Side.KeyFieldRefs.push_back(Query->FieldByName(TCmpTableOptions::FieldLookupName(Side.EffectiveKeyFields[i])));
}

void TTableDataComparer::OpenSelects() {
  rtl::TStringList sqlM, sqlT;
  GetSelectSQL(&sqlM, &sqlT);
  // Only texts built here are logged; a handler already knows its own.
  if (!OnGetSelectSQL) {
    if (FMasterQuery) DoLogNextLine("Select-SQL for master table:" + std::string(CRLF) + sqlM.Text());
    if (FTargetQuery) DoLogNextLine("Select-SQL for target table:" + std::string(CRLF) + sqlT.Text());
  }
  if (FMasterQuery) {
    FMasterQuery->GetSQL()->SetText(sqlM.Text());
    FMasterQuery->Open();
    // Positions count from 1 on the first row and stay 0 for an empty result.
    if (!FMasterQuery->GetEof()) MasterPosition = 1;
    // Only the master is looked at, since inserted and updated values come from there.
    // WritePrologue reads the flag, so it must run after this.
    for (int i = 0; i < FMasterQuery->GetFields()->Count() && IncludeBlobs; ++i)
      if (IsDataBlobKind(FMasterQuery->GetFields()->Fields(i)->DataType)) HasBlobFields = true;
    BindFields(*FTableOptionsMaster, FMasterQuery.get());
  }
  if (FTargetQuery) {
    FTargetQuery->GetSQL()->SetText(sqlT.Text());
    FTargetQuery->Open();
    if (!FTargetQuery->GetEof()) TargetPosition = 1;
    BindFields(*FTableOptionsTarget, FTargetQuery.get());
  }
}

void TTableDataComparer::CompareRecords() {
  // Totals start at 1, so progress handlers get a usable maximum before anything is counted.
  MasterRowTotal = TargetRowTotal = 1;
  MasterPosition = TargetPosition = 0;
  FireProgress(true, true);
  CloseAndClear(FMasterQuery.get());
  CloseAndClear(FTargetQuery.get());
  if (OnProgressUpdateMaster || OnProgressUpdateTarget) CountRows();
  // The order matters: opening finds out about BLOB columns, and the prologue must stand in the
  // script before the first row's statement.
  OpenSelects();
  WritePrologue();
  TXDSQuery* mq = FMasterQuery.get();
  TXDSQuery* tq = FTargetQuery.get();
  bool stopped = false;
  // Once set, the stop is remembered for the rest of the run and logged a single time.
  auto stop = [&stopped, this]() {
    if (!stopped && rtl::StopRequest().load()) {
      stopped = true;
      DoLogNextLine("Comparison stopped.");
    }
    return stopped;
  };
  // Merges two results sorted alike. Master keys 1, 2, 4 against target keys 2, 3, 4 give an
  // INSERT for 1, a data check for 2, a DELETE for 3 and a data check for 4. If the two orders
  // differed, rows present on both sides would be deleted and inserted again.
  for (;;) {
    FireProgress(true, true);
    if (mq == nullptr || mq->GetEof() || tq == nullptr || tq->GetEof() || stop()) break;
    int c = CompareRow();
    // The master's row sorts first, so the target has no such row. Only the master moves on; the
    // target row is still waiting for its partner.
    if (c < 0) {
      AddInsert();
      mq->Next();
      ++MasterPosition;
    } else if (c > 0) {
      // Must run before Next, as the WHERE clause is read from the current target row.
      AddDelete();
      tq->Next();
      ++TargetPosition;
    } else {
      // CompareRow has just set RowsDiffer for this pair. A differing row whose update is not
      // allowed enters none of the totals.
      if (RowsDiffer)
        AddUpdate();
      else
        ++EqualCount;
      mq->Next();
      tq->Next();
      ++MasterPosition;
      ++TargetPosition;
    }
    ProcessHostMessages();
  }
  // Rows left in the master have no counterpart. An export does all its work here, one INSERT for
  // each row. After a stop the loop must not run, hence the same test.
  while (mq != nullptr && !mq->GetEof() && !stop()) {
    FireProgress(true, false);
    AddInsert();
    mq->Next();
    ++MasterPosition;
  }
  // The mirror case: what remains in the target after the master has ended is deleted.
  while (tq != nullptr && !tq->GetEof() && !stop()) {
    FireProgress(false, true);
    AddDelete();
    tq->Next();
    ++TargetPosition;
  }
  FireProgress(true, true);
  CloseAndClear(mq);
  CloseAndClear(tq);
  // The references lead to fields of queries that are now closed.
  for (TCmpTableOptions* s : {FTableOptionsMaster.get(), FTableOptionsTarget.get()}) {
    s->DataFieldRefs.clear();
    s->KeyFieldRefs.clear();
  }
  // Also reached after a stop, so statements run up to then are committed. When both sides share a
  // connection, the first commit ends its transaction.
  for (TXDSCustomConnection* c : {FConnectionMaster, FConnectionTarget})
    if (c != nullptr && c->GetConnected() && c->InTransaction()) c->Commit();
  DoLogNextLine("Equal: " + rtl::IntToStr(EqualCount) + ", " + "Inserted: " + rtl::IntToStr(InsertedCount) + ", " +
                "Updated: " + rtl::IntToStr(UpdatedCount) + ", " + "Deleted: " + rtl::IntToStr(DeletedCount) + ", " +
                "All: " + rtl::IntToStr(EqualCount + InsertedCount + UpdatedCount + DeletedCount) + ".");
}

// A handler replaces the comparison entirely, and its sign steers the merge when the field is a
// key. Without one, BLOBs on the four kinds named below go to CompareBlobData.
int TTableDataComparer::CompareField(db::TField* M, db::TField* T) {
  if (OnCompareFields) return OnCompareFields(this, M, T);
  TDatabaseType k = GetDatabaseType();
  if ((k == dbSybaseASA || k == dbMSSQL || k == dbSybaseASE || k == dbParadox) && IsDataBlobKind(M->DataType))
    return CompareBlobData(M, T);
  return CompareFieldValues(*M, *T, TrimCharFields, NullsFirst);
}

int TTableDataComparer::CompareBlobData(db::TField* M, db::TField* T) { return CompareBlobValues(*M, *T); }

// Negative when the master's row comes first, positive when the target's does, 0 for the same key;
// RowsDiffer then tells whether the data differ.
int TTableDataComparer::CompareRow() {
  RowsDiffer = false;
  TCmpTableOptions& m = *FTableOptionsMaster;
  TCmpTableOptions& t = *FTableOptionsTarget;
  auto data = [&]() {
    for (size_t i = 0; i < m.DataFieldRefs.size() && i < t.DataFieldRefs.size(); ++i) {
      // With CompareBlobs off, a difference in a BLOB alone does not make the rows differ.
      if (!CompareBlobs && IsDataBlobKind(m.DataFieldRefs[i]->DataType)) continue;
      if (int c = CompareField(m.DataFieldRefs[i], t.DataFieldRefs[i])) return c;
    }
    return 0;
  };
  // Without a key the data take its place and RowsDiffer stays false. A changed row then shows up
  // as a DELETE and an INSERT, not as an UPDATE.
  if (m.KeyFieldRefs.empty()) return data();
  for (size_t i = 0; i < m.KeyFieldRefs.size() && i < t.KeyFieldRefs.size(); ++i) {
    if (!CompareBlobs && IsDataBlobKind(m.KeyFieldRefs[i]->DataType)) continue;
    if (int c = CompareField(m.KeyFieldRefs[i], t.KeyFieldRefs[i])) return c;
  }
  // Only whether the data differ counts here; the sign has no meaning once the keys match.
  RowsDiffer = data() != 0;
  return 0;
}

// Runs Body with fresh parameter bindings, so numbering starts at 1 for each row. Only conversion
// errors are handled per row; any other exception passes on to PrepareAndCompare and ends the
// merge.
template <class F>
void TTableDataComparer::ForRow(const char* What, F Body) {
  FBindings.clear();
  FParamCounter = 0;
  try {
    Body();
  } catch (const rtl::EConvertError& e) {
    // A value without an SQL form: this row's statement is left out.
    DoErrorMessage(std::string(What) + " left out: " + e.what());
  }
}

// Column names come from the target and values from the master, matched by PairColumns. A row
// whose value has no SQL form is not counted; one that a handler refuses is.
void TTableDataComparer::AddInsert() {
  if (!AllowedOperations.Contains(dcopInsert)) return;
  TCmpTableOptions& t = *FTableOptionsTarget;
  if (t.EffectiveDataFields.Count() == 0) return;
  ForRow("INSERT", [&] {
    std::string sql = "INSERT INTO " + t.QuotedTableName() + " (" + t.JoinFieldNames(t.EffectiveDataFields) + ")" +
                      CRLF + "VALUES(" + FTableOptionsMaster->RowValuesToSQL(FMasterQuery.get()) + ")";
    AddResultSQL(sql, stInsert, t.TableName, dboTable, odbInsert);
    ++InsertedCount;
  });
}

void TTableDataComparer::AddUpdate() {
  if (!AllowedOperations.Contains(dcopUpdate)) return;
  TCmpTableOptions& m = *FTableOptionsMaster;
  TCmpTableOptions& t = *FTableOptionsTarget;
  ForRow("UPDATE", [&] {
    std::string items;
    for (size_t i = 0; i < m.DataFieldRefs.size() && i < t.DataFieldRefs.size(); ++i) {
      // Only differing columns go into SET. They are compared again here, since CompareRow stops
      // at the first difference.
      if (CompareField(m.DataFieldRefs[i], t.DataFieldRefs[i]) == 0) continue;
      items += (items.empty() ? std::string(CRLF) : std::string(",") + CRLF) +
               NameText(t, t.EffectiveDataFields[static_cast<int>(i)]) + "=" + m.FieldToSQL(*m.DataFieldRefs[i]);
    }
    // The second comparison may find nothing, for instance when a handler answers differently;
    // then there is neither a statement nor a count.
    if (items.empty()) return;
    std::string sql = "UPDATE " + t.QuotedTableName() + " SET " + items + CRLF + "WHERE " + BuildWhereClause();
    AddResultSQL(sql, stUpdate, t.TableName, dboTable, odbUpdate);
    ++UpdatedCount;
  });
}

// Needs the target's current row only, so it also works after the master has run out.
void TTableDataComparer::AddDelete() {
  if (!AllowedOperations.Contains(dcopDelete)) return;
  TCmpTableOptions& t = *FTableOptionsTarget;
  ForRow("DELETE", [&] {
    AddResultSQL("DELETE FROM " + t.QuotedTableName() + " WHERE " + BuildWhereClause(), stDelete, t.TableName, dboTable,
                 odbDelete);
    ++DeletedCount;
  });
}

// Identifies the target's current row by its keys, or by all data columns but BLOBs when there is
// no key. A row with ID 5 and an empty CODE gives: ID = 5 and CODE is Null.
std::string TTableDataComparer::BuildWhereClause() {
  TCmpTableOptions& t = *FTableOptionsTarget;
  bool keys = !t.KeyFieldRefs.empty();
  const std::vector<db::TField*>& fields = keys ? t.KeyFieldRefs : t.DataFieldRefs;
  const rtl::TStringList& names = keys ? t.EffectiveKeyFields : t.EffectiveDataFields;
  std::string r;
  for (size_t i = 0; i < fields.size(); ++i) {
    // The index still runs over all fields, so names and values stay aligned when a BLOB is passed
    // over.
    if (IsDataBlobKind(fields[i]->DataType)) continue;
    if (!r.empty()) r += " and ";
    r += NameText(t, names[static_cast<int>(i)]);
    // In SQL a comparison with "= Null" matches no row, so nulls need their own form.
    r += fields[i]->IsNull() ? " is Null" : " = " + t.FieldToSQL(*fields[i]);
  }
  return r;
}

// Gives names such as M1 or K2: the letter tells the side, and the shared counter keeps names
// distinct within a row. Only a pointer to the field is stored, so the statement must run before
// the row moves on.
std::string TTableDataComparer::AddParamBinding(const db::TField& Field, const TCmpTableOptions& Side) {
  std::string name = (&Side == FTableOptionsMaster.get() ? "M" : "K") + std::to_string(++FParamCounter);
  FBindings.push_back({name, &Field});
  return ":" + name;
}

// Without a script the value becomes a parameter. With one it is appended to the BLOB file and the
// statement refers to it by offset and length, apart from the PostgreSQL case below.
std::string TTableDataComparer::BlobFieldToSQL(const db::TField& Field, TCmpTableOptions& Side) {
  // After a failure of the BLOB file the later values are written as Null, so the error is
  // reported once and not for each row.
  if (Field.IsNull() || BlobsStopped) return "Null";
  if (!FScriptOptions->GenerateScript) return AddParamBinding(Field, Side);
  // PostgreSQL takes a value from the BLOB file as bytes only (bytea): a
  // text BLOB is written as a string literal instead.
  if (GetDatabaseType() == dbPostgreSQL && Field.DataType != db::ftBlob && Field.DataType != db::ftGraphic)
    return QuoteLiteral(Field.AsBytes(), dbPostgreSQL);
  if (FBlobFileName.empty()) {
    DoErrorMessage("BlobFileName is not specified. Cann't save BLOBs.");
    BlobsStopped = true;
    return "Null";
  }
  std::uint64_t offset = 0, length = 0;
  if (!FBlobStream && !OpenBlobFile()) return "Null";
  try {
    std::string bytes = Field.AsBytes();
    // The offset is the size before writing: values of 10 and 5 bytes get offset 0 with length 10,
    // then offset 10 with length 5. FBlobSize must therefore grow by exactly what was written.
    offset = static_cast<std::uint64_t>(FBlobSize);
    length = bytes.size();
    if (length > 0) FBlobStream->WriteBuffer(bytes.data(), static_cast<std::int64_t>(length));
    FBlobSize += static_cast<std::int64_t>(length);
  } catch (const std::exception& e) {
    DoErrorMessage(e.what());
    BlobsStopped = true;
    FBlobStream.reset();
    return "Null";
  }
  TDatabaseType k = GetDatabaseType();
  // On these kinds an empty value becomes Null; on others it keeps a reference of length 0.
  if (length == 0 && (k == dbSybaseASA || k == dbMSSQL || k == dbSybaseASE || k == dbParadox)) return "Null";
  return FormatBlobRef(offset, length);
}

// ---- output ----

void TTableDataComparer::WritePrologue() {
  // Each line goes through AddResultSQL, so a handler may drop it, and none of them is run on the
  // target, as only row statements are.
  TDatabaseType k = GetDatabaseType();
  const TScriptOptions& o = *FScriptOptions;
  if (k == dbInterBase) {
    const TIBServerOptions& ib = *GetIBServerOptions();
    if (o.DBCharSet && !ib.SetNamesStatement().empty())
      AddResultSQL(ib.SetNamesStatement(), stCharSet, std::string(), dboUnknown, odbUnknown);
    if (o.SQLDialect && !ib.SetDialectStatement().empty())
      AddResultSQL(ib.SetDialectStatement(), stSet, std::string(), dboUnknown, odbUnknown);
    if (o.Connect) {
      // Names the database, the user and the role; never the password.
      std::string connect = ib.ConnectStatement(GetConnectionOptions());
      if (!connect.empty()) AddResultSQL(connect, stConnect, std::string(), dboUnknown, odbUnknown);
    }
  } else if (k == dbMySQL) {
    const TMySQLServerOptions& my = *GetMySQLServerOptions();
    if (o.DBCharSet && !my.CharSet.empty())
      AddResultSQL("SET CHARACTER SET " + my.CharSet, stCharSet, std::string(), dboUnknown, odbUnknown);
    if (o.DBCharSet && !my.Names.empty())
      AddResultSQL("SET NAMES " + my.Names, stSetNames, std::string(), dboUnknown, odbUnknown);
    if (o.Connect && !GetConnectionOptions()->DatabaseName.empty())
      AddResultSQL("USE " + GetConnectionOptions()->DatabaseName, stConnect, std::string(), dboUnknown, odbUnknown);
  } else if (k == dbMSSQL) {
    if (o.Connect && !GetConnectionOptions()->DatabaseName.empty())
      AddResultSQL("USE " + GetConnectionOptions()->DatabaseName, stConnect, std::string(), dboUnknown, odbUnknown);
  }
  if (HasBlobFields && !FBlobFileName.empty()) {
    // In the same folder the bare file name is written, so script and BLOB file can be moved
    // together: "out/a.sql" with "out/a.LOB" names "a.LOB". Otherwise the name is written as set.
    bool sameFolder = rtl::ExtractFilePath(FBlobFileName) == rtl::ExtractFilePath(FScriptFileName);
    std::string name = sameFolder ? rtl::ExtractFileName(FBlobFileName) : FBlobFileName;
    AddResultSQL("SET BLOBFILE " + rtl::QuotedStr(name), stSetBlobFile, FBlobFileName, dboUnknown, odbUnknown);
    // The file a script names exists even when no value goes into it (text
    // BLOBs for PostgreSQL are literals).
    if (FScriptOptions->GenerateScript && !FBlobStream) OpenBlobFile();
  }
}

// The single way out for all statements. The result tells only whether an immediate run succeeded;
// a refused statement also counts as true.
bool TTableDataComparer::AddResultSQL(const std::string& aSQL, TStatType aStatType, const std::string& aObjName,
                                      TDbObject aObjType, TDbOperation opType) {
  bool accept = true;
  if (OnAddResultSQL) OnAddResultSQL(this, accept, aSQL, aStatType, aObjName, aObjType, opType);
  if (!accept) return true;
  bool ok = true;
  // Restricted to row statements, so the prologue does not change the session of the open target
  // connection.
  if (FUpdateImmediately && (aStatType == stInsert || aStatType == stUpdate || aStatType == stDelete))
    ok = ExecuteImmediately(aSQL, aStatType);
  if (FScriptOptions->GenerateScript) {
    if (FSQLExec != nullptr) FSQLExec->Add(aSQL, aStatType, aObjName, aObjType, opType, std::string(), std::string());
    // The semicolon belongs to the file; executor and handler get the statement without it.
    if (FScriptStream) WriteScriptText(aSQL + ";" + CRLF);
  }
  return ok;
}

// Failures are reported and returned as false, not thrown, so the merge carries on with the next
// row.
bool TTableDataComparer::ExecuteImmediately(const std::string& SQL, TStatType Kind) {
  TXDSQuery* q = FExecQuery.get();
  if (q == nullptr) {
    DoErrorMessage("No target database to run the statement on: " + SQL);
    return false;
  }
  try {
    q->Close();
    // Must be on before the text is set, because that is when names such as :M1 are turned into
    // parameters.
    q->SetParamCheck(true);
    q->GetSQL()->SetText(SQL);
    db::TParams* params = q->GetParams();
    // A DELETE concerns a target row; the other statements take their values from the master.
    TXDSQuery* rowSource = Kind == stDelete ? FTargetQuery.get() : FMasterQuery.get();
    for (int i = 0; i < params->Count(); ++i) {
      db::TParam* p = params->Items(i);
      const db::TField* f = nullptr;
      // Bindings made for this row come first, then a column of the same name in the row source. A
      // parameter found in neither is set to null.
      for (const Binding& b : FBindings)
        if (rtl::SameText(b.Name, p->Name)) f = b.Field;
      if (f == nullptr && rowSource != nullptr) f = rowSource->FindField(p->Name);
      if (f == nullptr) {
        p->Clear();
      } else if (IsDataBlobKind(f->DataType)) {
        // Text BLOBs are passed as memo and all others as binary.
        p->SetAsBlob(f->AsBytes(), f->DataType == db::ftMemo || f->DataType == db::ftWideMemo ? db::ftMemo : db::ftBlob);
      } else {
        p->AssignField(*f);
      }
    }
    if (BeforeOpen) BeforeOpen(q);
    q->ExecSQL();
    CloseAndClear(q);
    return true;
  } catch (const std::exception& e) {
    CloseAndClear(q);
    DoErrorMessage(e.what());
    return false;
  }
}

// Called from the prologue or, failing that, by the first value that needs the file. A failure
// sets BlobsStopped, so opening is not tried again for each row.
bool TTableDataComparer::OpenBlobFile() {
  try {
    FBlobStream = std::make_unique<rtl::TFileStream>(FBlobFileName, rtl::fmCreate);
    // Offsets count from the start of the new, empty file.
    FBlobSize = 0;
    return true;
  } catch (const std::exception& e) {
    DoErrorMessage(e.what());
    BlobsStopped = true;
    FBlobStream.reset();
    return false;
  }
}

// The caller does not use the result; it sees a failure through the error left in Messages.
bool TTableDataComparer::OpenScriptFile() {
  try {
    FScriptStream = std::make_unique<rtl::TFileStream>(FScriptFileName, rtl::fmCreate);
    return true;
  } catch (const std::exception& e) {
    DoErrorMessage(e.what());
    return false;
  }
}

// Needs an open stream; AddResultSQL tests for it.
void TTableDataComparer::WriteScriptText(const std::string& Text) { FScriptStream->WriteString(Text); }

// Freeing the streams closes the files. Calling it again does no harm, and both the end of a
// comparison and the destructor do so.
void TTableDataComparer::CloseFiles() {
  FScriptStream.reset();
  FBlobStream.reset();
}

}  // namespace xds
