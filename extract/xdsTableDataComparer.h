// TTableDataComparer: synchronises the rows of one table. Reads a master
// table and a target table, both ordered by key, merges the two results in
// one forward pass and produces an INSERT for each master row the target
// lacks, an UPDATE for each pair whose data differs and a DELETE for each
// target row the master lacks. Statements go to a script file (with a BLOB
// file beside it), to a linked script executor, or straight to the target.
// Without a target connection and table it exports the master table as
// INSERT statements.
//
// Extraction layer: uses the connection facade (core/connection), the
// statement list and executor (core), TCmpTableOptions and xdsDataValues.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/connection/xdsDBEngine.h"
#include "core/xdsClasses.h"
#include "core/xdsDBOptions.h"
#include "core/xdsMsgMngr.h"
#include "extract/xdsCmpTableOptions.h"
#include "platform/rtl/Rtl.h"

namespace xds {

enum TDataCompareOperation : std::uint8_t { dcopInsert = 0, dcopUpdate = 1, dcopDelete = 2 };
static_assert(dcopDelete == 2);
using TDataCompareOperations = rtl::Set<TDataCompareOperation, std::uint8_t>;

using TCompareFieldsEvent = std::function<int(TObject* Sender, db::TField* FieldM, db::TField* FieldT)>;
using TGetFieldsEvent = std::function<void(TObject* Sender, rtl::TStringList* FieldsM, rtl::TStringList* FieldsT)>;
using TGetSQLEvent = std::function<void(TObject* Sender, rtl::TStringList* SQLM, rtl::TStringList* SQLT)>;
using TGetDataValueEvent = std::function<void(TObject* Sender, db::TField* Field, std::string& aValue)>;
using TAddResultSQLEvent =
    std::function<void(TObject* Sender, bool& Accept, const std::string& aSQL, TStatType aStatType,
                       const std::string& aObjName, TDbObject aObjType, TDbOperation opType)>;

class TTableDataComparer : public rtl::TComponent, public TServerOptionSet<TIBTableDataComparerOptions> {
 public:
  explicit TTableDataComparer(rtl::TComponent* AOwner = nullptr);
  ~TTableDataComparer() override;
  const char* ClassName() const override { return "TTableDataComparer"; }
  const rtl::TPropTable& PublishedProperties() const override;

  // One run: checks, connect (target, then master), prepare, merge,
  // disconnect what the run connected. False when a check or a connection
  // failed (nothing written); true otherwise, also when errors were counted
  // during the merge (ErrorCount, Messages).
  bool CompareData();

  // --- published properties ---
  const std::string& GetTableNameMaster() const { return FTableNameMaster; }
  void SetTableNameMaster(const std::string& Value);
  const std::string& GetTableNameTarget() const { return FTableNameTarget; }
  void SetTableNameTarget(const std::string& Value);
  bool GetUpdateImmediately() const { return FUpdateImmediately; }
  // Also sets ScriptOptions.GenerateScript to the opposite value.
  void SetUpdateImmediately(bool Value);
  bool CompareBlobs = true;
  bool IncludeBlobs = true;
  bool TrimCharFields = false;
  bool IgnoreComputedFields = true;
  TDataCompareOperations AllowedOperations{dcopInsert, dcopUpdate, dcopDelete};

  // Links with free-notification; not owned.
  TXDSCustomConnection* GetXDSConnectionMaster() const { return FConnectionMaster; }
  void SetXDSConnectionMaster(TXDSCustomConnection* Value);
  TXDSCustomConnection* GetXDSConnectionTarget() const { return FConnectionTarget; }
  void SetXDSConnectionTarget(TXDSCustomConnection* Value);
  TCustomSQLExec* GetSQLExec() const { return FSQLExec; }
  void SetSQLExec(TCustomSQLExec* Value);

  // Owned; the writers copy.
  TCmpTableOptions* GetTableOptionsMaster() const { return FTableOptionsMaster.get(); }
  TCmpTableOptions* GetTableOptionsTarget() const { return FTableOptionsTarget.get(); }
  void SetTableOptionsMaster(const TCmpTableOptions* Value) { FTableOptionsMaster->Assign(Value); }
  void SetTableOptionsTarget(const TCmpTableOptions* Value) { FTableOptionsTarget->Assign(Value); }
  rtl::TStringList* GetCustomKeyFields() const { return FCustomKeyFields.get(); }
  rtl::TStringList* GetCustomDataFields() const { return FCustomDataFields.get(); }
  rtl::TStringList* GetExcludeDataFields() const { return FExcludeDataFields.get(); }
  void SetCustomKeyFields(const rtl::TStringList* Value) { FCustomKeyFields->Assign(Value); }
  void SetCustomDataFields(const rtl::TStringList* Value) { FCustomDataFields->Assign(Value); }
  void SetExcludeDataFields(const rtl::TStringList* Value) { FExcludeDataFields->Assign(Value); }
  TScriptOptions* GetScriptOptions() const { return FScriptOptions.get(); }
  void SetScriptOptions(const TScriptOptions* Value) { FScriptOptions->Assign(Value); }

  const std::string& GetScriptFileName() const { return FScriptFileName; }
  // Also sets BlobFileName to the same name with the extension ".LOB".
  void SetScriptFileName(const std::string& Value);
  const std::string& GetBlobFileName() const { return FBlobFileName; }
  void SetBlobFileName(const std::string& Value) { FBlobFileName = Value; }

  // --- events ---
  TLogNextLineEvent OnLogNextLine;
  TErrorMessageEvent OnErrorMessage;
  TProgressUpdateEvent OnProgressUpdateMaster, OnProgressUpdateTarget;
  TCompareFieldsEvent OnCompareFields;
  TGetFieldsEvent OnGetKeyFields, OnGetDataFields, OnGetExcludeFields;
  TGetSQLEvent OnGetSelectSQL, OnGetCountSQL;
  TGetDataValueEvent OnGetDataValue;
  TAddResultSQLEvent OnAddResultSQL;
  db::TDataSetNotifyEvent BeforeOpen;

  // --- results of the last run ---
  TMsgManager Messages;
  std::int64_t InsertedCount = 0, UpdatedCount = 0, DeletedCount = 0, EqualCount = 0;
  std::int32_t ErrorCount = 0;
  std::int64_t MasterRowTotal = 1, TargetRowTotal = 1, MasterPosition = 0, TargetPosition = 0;

  // --- operations the table options and tests use ---
  // The smaller of the two sides' effective key (data) counts.
  int KeyFieldCount() const;
  int DataFieldCount() const;
  // The select texts: OnGetSelectSQL when assigned, else each side's
  // BuildSelectSQL.
  void GetSelectSQL(rtl::TStringList* SQLM, rtl::TStringList* SQLT);
  // The target connection's server kind, else the master's, else dbAbstract.
  TDatabaseType GetDatabaseType() const;
  void DoLogNextLine(const std::string& Text);
  // Counts the error, fires OnErrorMessage with "Error: " + Text (the host
  // message box without a handler) and records it in Messages.
  void DoErrorMessage(const std::string& Text);
  // Routes one statement to the outputs (see the class comment); false when
  // it was run on the target and failed.
  bool AddResultSQL(const std::string& aSQL, TStatType aStatType, const std::string& aObjName, TDbObject aObjType,
                    TDbOperation opType);
  // Order of the current master row against the current target row; sets
  // RowsDiffer when the keys are equal and the data differs.
  int CompareRow();
  int CompareField(db::TField* M, db::TField* T);
  int CompareBlobData(db::TField* M, db::TField* T);
  // The text of a BLOB value: a reference into the BLOB file (written on
  // first use), a parameter in immediate mode, or "Null".
  std::string BlobFieldToSQL(const db::TField& Field, TCmpTableOptions& Side);
  bool RowsDiffer = false;
  bool BlobsStopped = false;
  bool HasBlobFields = false;
  // Nulls of key columns sort first in the merge (the target server's
  // natural order; see the select texts).
  bool NullsFirst = false;

  // Immediate mode: the parameter that FieldToSQL wrote for a value, and the
  // field it is filled from when the statement runs.
  std::string AddParamBinding(const db::TField& Field, const TCmpTableOptions& Side);

 protected:
  void Notification(rtl::TComponent* AComponent, rtl::TOperation Operation) override;

 private:
  friend class TCmpTableOptions;
  struct Binding {
    std::string Name;
    const db::TField* Field;
  };

  bool RunChecks();
  // Opens a connection that is not open; false (reported) when it stays closed.
  bool Connect(TXDSCustomConnection* Conn, const char* What);
  void Disconnect(TXDSCustomConnection* Conn, bool WasConnected, const char* What);
  void PrepareAndCompare();
  // Empties both sides' effective lists and field bindings.
  void ClearRunLists();
  bool PairColumns();
  void ProbeKeyOrder(TCmpTableOptions& Side, TXDSQuery* Query);
  void CompareRecords();
  void CountRows();
  void OpenSelects();
  void BindFields(TCmpTableOptions& Side, TXDSQuery* Query);
  void WritePrologue();
  void AddInsert();
  void AddUpdate();
  void AddDelete();
  // Runs Body for one row; a value that cannot be written is reported and
  // the row is skipped.
  template <class F>
  void ForRow(const char* What, F Body);
  std::string BuildWhereClause();
  bool ExecuteImmediately(const std::string& SQL, TStatType Kind);
  void FireProgress(bool Master, bool Target);
  bool OpenScriptFile();
  // Creates the BLOB file anew; false (reported, BLOBs stopped) on failure.
  bool OpenBlobFile();
  void CloseFiles();
  void WriteScriptText(const std::string& Text);

  std::string FTableNameMaster, FTableNameTarget;
  bool FUpdateImmediately = false;
  TXDSCustomConnection* FConnectionMaster = nullptr;
  TXDSCustomConnection* FConnectionTarget = nullptr;
  TCustomSQLExec* FSQLExec = nullptr;
  std::unique_ptr<TCmpTableOptions> FTableOptionsMaster, FTableOptionsTarget;
  std::unique_ptr<rtl::TStringList> FCustomKeyFields = std::make_unique<rtl::TStringList>();
  std::unique_ptr<rtl::TStringList> FCustomDataFields = std::make_unique<rtl::TStringList>();
  std::unique_ptr<rtl::TStringList> FExcludeDataFields = std::make_unique<rtl::TStringList>();
  std::unique_ptr<TScriptOptions> FScriptOptions = std::make_unique<TScriptOptions>();
  std::string FScriptFileName, FBlobFileName;

  std::unique_ptr<TXDSQuery> FMasterQuery, FTargetQuery, FExecQuery;
  std::unique_ptr<rtl::TFileStream> FScriptStream, FBlobStream;
  std::int64_t FBlobSize = 0;
  bool FMasterWasConnected = false, FTargetWasConnected = false;
  bool FIBBooleans = false;
  std::vector<Binding> FBindings;
  int FParamCounter = 0;
};

}  // namespace xds
