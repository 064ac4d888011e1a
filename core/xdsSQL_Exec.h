// TSQLExec: the concrete script executor. Renders the statement list as
// script text in the dialect of its server kind and runs it statement by
// statement on a connection component, with transactions, error counting,
// break on error, CONNECT / RECONNECT / CREATE DATABASE, descriptions, and
// DML whose ":h<offset>_<length>" parameters are read from a BLOB file.
//
// Core layer: the per-server executors (extract/) derive from it and add
// script parsing; the comparer makes one for itself when none is linked.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/connection/xdsDBEngine.h"
#include "core/xdsClasses.h"

namespace xds {

class TSQLExec : public TCustomSQLExec, public TServerOptionSet<TIBSQLExecOptions> {
 public:
  explicit TSQLExec(rtl::TComponent* AOwner = nullptr);
  // Frees the run's query and BLOB file; the statements go with the base.
  ~TSQLExec() override;
  const char* ClassName() const override { return "TSQLExec"; }

  // True when Name has the BLOB reference form: h or H, the offset as 8 to
  // 16 hexadecimal digits, "_", the length likewise (more than 8 digits for
  // values of 4 GiB and beyond), either letter case. Offset and Length get
  // the two numbers.
  static bool ParseBlobReference(const std::string& Name, std::uint64_t& Offset, std::uint64_t& Length);
  // The savepoint statements used around each DML statement; empty for
  // server kinds that run DML without savepoints.
  static std::string SavepointSQL(TDatabaseType Kind);
  static std::string RollbackToSavepointSQL(TDatabaseType Kind);
  static std::string ReleaseSavepointSQL(TDatabaseType Kind);

  // Settings: the connection and server option objects of TServerOptionSet.

  std::string BlobFileName;
  TGetParamValueEvent OnGetParamValue;

  TXDSCustomConnection* GetXDSConnection() const { return FXDSConnection; }
  // The statement being run (receives the error text); null between runs.
  TStatement* GetCurrentStatement() const { return FCurrentStatement; }
  // The query of the current run; null between runs.
  TXDSQuery* GetQuery() const { return FQuery.get(); }

  // --- operations added by this class ---
  virtual std::string QuoteName(const std::string& Name) const;
  // Not owned; the link is cleared when the connection is destroyed.
  virtual void SetXDSConnection(TXDSCustomConnection* Value);
  virtual bool UpdateDescription();
  // Fills the query's parameters: BLOB references from the open BLOB file,
  // every other parameter through GetParamValue. False (reported and
  // counted) when a BLOB value cannot be loaded; the statement is then not run.
  virtual bool LoadBlobParams();
  virtual bool ExecConnect();
  virtual bool ExecReconnect();
  virtual bool ExecCreateDatabase();
  virtual bool ExecDescription();
  virtual bool OpenBlobFile();
  // INSERT, UPDATE or DELETE inside the open transaction (one is started
  // when none is). Each statement runs inside its own savepoint where the
  // server kind has them, so a failure undoes only that statement.
  virtual bool ExecDML();
  // DDL or a body statement, committed on its own; DML still pending in the
  // transaction is committed before it.
  virtual bool ExecDDL();
  // Null, then OnGetParamValue (Self, Param).
  virtual void GetParamValue(db::TParam* Param);
  // Runs one statement by its kind; true on success or for kinds that do nothing.
  virtual bool ExecStatement(TStatement* Statement);

  // --- overrides ---
  // Clears the connection and server options, then the statements.
  void Clear() override;
  void Delete(int Index) override;
  // Both with the password values masked (those the text gives, and those
  // of the current statement, which a server may quote in its error text).
  void DoLogNextLine(const std::string& Text) override;
  // Stores the masked text as the current statement's ErrMsg, then the base.
  void DoErrorMessage(const std::string& Text) override;
  TStatement* AddComment(const std::string& Text) override;
  void AddReConnect() override;
  void Add_Commit() override;
  // Appends the rendered script to Lines (null: nothing). Block statements
  // (routines, triggers) stand between SET TERM ^ (InterBase/Firebird) or
  // DELIMITER // (MySQL) lines, so the text loads back statement by statement.
  void GetScript(rtl::TStringList* Lines, bool LineReNumber) override;
  void ExecuteStatement(TStatement* Statement) override;
  // Runs every enabled statement; false when any error was counted or the
  // stop flag ended the run. The connection's connected state is restored.
  bool ExecuteScript() override;

 protected:
  void Notification(rtl::TComponent* AComponent, rtl::TOperation Operation) override;

 private:
  // The connection, InterBase, MS SQL Server and MySQL settings into the connection (CONNECT, RECONNECT).
  void CopyOptionsToConnection();
  void ReportNoConnection();
  bool CheckQuery();
  void CloseBlobFile();
  // Runs one helper statement (savepoints) on the query; throws on failure.
  void RunHelperSQL(const std::string& SQL);
  // Commits the transaction when one is open; false (reported) on failure.
  bool CommitOpen();
  // Rolls the open transaction back; the DML statements it held that had
  // succeeded are reported as undone.
  void RollbackOpen();
  // Takes a statement that is being freed out of every list of the run.
  void ForgetStatement(const TStatement* Statement);
  std::string HideSecrets(const std::string& Text) const;
  // After an event: the connection, the current statement and the query the
  // statement runs on are still there; false (reported) otherwise.
  bool StillLinked();
  // Connects and reports a failure (with the connection's own error text).
  bool ConnectReported(const std::string& What);


  std::unique_ptr<TXDSQuery> FQuery;
  std::unique_ptr<rtl::TFileStream> FBlobFile;
  std::unique_ptr<rtl::TMemoryStream> FBlobBuffer;
  bool FBlobFileFailed = false;     // a SET BLOBFILE of this run could not open its file
  bool FSavepointsRefused = false;  // the server refused SAVEPOINT during this run
  TXDSCustomConnection* FXDSConnection = nullptr;
  TStatement* FCurrentStatement = nullptr;
  // DML statements run in the open transaction and not yet committed.
  std::vector<TStatement*> FPendingDML;
  // Rolled-back statements still to be reported, and the statement that was
  // current when the report began.
  std::vector<TStatement*> FUndone;
  TStatement* FHeldStatement = nullptr;
};

}  // namespace xds
