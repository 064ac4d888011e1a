// InterBase client components: the database (attachment) and the
// transaction. A database path without a host opens through the embedded
// engine. Statements register with both, so that ending a transaction closes
// their cursors and closing the database frees their handles first.
#pragma once

#include <ibase.h>

#include <string>
#include <vector>

#include "platform/ibx/IBCharset.h"
#include "platform/ibx/IBError.h"
#include "platform/rtl/Component.h"
#include "platform/rtl/StringList.h"

namespace xds::ibx {

class TIBTransaction;

// What a statement object does when its database or transaction ends.
class TIBStatementClient {
 public:
  virtual ~TIBStatementClient() = default;
  // The transaction ends (commit or rollback): close any open cursor.
  virtual void TransactionEnding() = 0;
  // The database is being detached: free the statement handle.
  virtual void DatabaseClosing() = 0;
  // The database or transaction object is destroyed: forget it.
  virtual void DatabaseFreed(class TIBDatabase* Database) = 0;
  virtual void TransactionFreed(TIBTransaction* Transaction) = 0;
};

class TIBDatabase : public rtl::TComponent {
 public:
  explicit TIBDatabase(rtl::TComponent* AOwner = nullptr);
  // Closes the attachment (open transactions are rolled back).
  ~TIBDatabase() override;
  const char* ClassName() const override { return "TIBDatabase"; }

  // The attachment string: a file path (embedded), or host:path,
  // host/port:path and the other forms the client library knows.
  std::string DatabaseName;
  // Connection parameters, "name=value" a line: user_name, password,
  // sql_role_name, lc_ctype, num_buffers. For CreateDatabase: the clauses
  // of CREATE DATABASE, one a line (USER '...', PAGE_SIZE n ...).
  rtl::TStringList Params;
  // Dialect of the statements; after attaching it is lowered to the
  // database's dialect when that is lower.
  int SQLDialect = 3;
  // Kept for the callers; this layer never prompts.
  bool LoginPrompt = false;

  bool GetConnected() const { return FHandle != 0; }
  void SetConnected(bool Value) { Value ? Open() : Close(); }
  // Attaches. Throws EIBError with the server's text (the attachment stays
  // closed), or for an unknown parameter name.
  void Open();
  // Frees the statements' handles, rolls back open transactions, detaches.
  // Nothing when closed. A failure to detach is thrown after the handle is
  // dropped.
  void Close();
  // Runs CREATE DATABASE with the quoted DatabaseName and the clauses of
  // Params; the new database is attached afterwards. Throws EIBError.
  void CreateDatabase();

  isc_db_handle* Handle() { return &FHandle; }
  // The connection character set (lc_ctype, upper-cased; "NONE" without).
  const std::string& CharSet() const { return FCharSet; }
  // The dialect of the attached database (0 when closed).
  int DBSQLDialect() const { return FDBSQLDialect; }
  TCharsetConverter& Converter() { return FConverter; }
  // Text of the connection character set from and to UTF-8.
  std::string ToServer(std::string_view Utf8) { return FConverter.FromUtf8(FCharSet, Utf8); }
  std::string FromServer(std::string_view Bytes) { return FConverter.ToUtf8(FCharSet, Bytes); }

  // Registration of statements and transactions (by the components).
  void AddClient(TIBStatementClient* Client);
  void RemoveClient(TIBStatementClient* Client);
  void AddTransaction(TIBTransaction* Transaction);
  void RemoveTransaction(TIBTransaction* Transaction);

 private:
  void AfterAttach();
  isc_db_handle FHandle = 0;
  std::string FCharSet = "NONE";
  int FDBSQLDialect = 0;
  TCharsetConverter FConverter;
  std::vector<TIBStatementClient*> FClients;
  std::vector<TIBTransaction*> FTransactions;
};

class TIBTransaction : public rtl::TComponent {
 public:
  explicit TIBTransaction(rtl::TComponent* AOwner = nullptr);
  // Rolls back an open transaction.
  ~TIBTransaction() override;
  const char* ClassName() const override { return "TIBTransaction"; }

  TIBDatabase* GetDefaultDatabase() const { return FDatabase; }
  void SetDefaultDatabase(TIBDatabase* Value);
  // Transaction parameters, one a line: concurrency, consistency,
  // read_committed, rec_version, no_rec_version, wait, nowait, read, write.
  rtl::TStringList Params;

  bool InTransaction() const { return FHandle != 0; }
  bool GetActive() const { return InTransaction(); }
  void SetActive(bool Value);
  // Throws EIBError when already started, without a connected database, or
  // with the server's text.
  void StartTransaction();
  // End the transaction; cursors of registered statements are closed first.
  // Nothing when not started.
  void Commit();
  void Rollback();
  // Commits and keeps the transaction open.
  void CommitRetaining();

  isc_tr_handle* Handle() { return &FHandle; }
  void AddClient(TIBStatementClient* Client);
  void RemoveClient(TIBStatementClient* Client);
  // Called by the database when it goes away or detaches.
  void DatabaseClosing();
  void DatabaseFreed();

 protected:
  void Notification(rtl::TComponent* AComponent, rtl::TOperation Operation) override;

 private:
  void EndTransaction(bool Commit);
  TIBDatabase* FDatabase = nullptr;
  isc_tr_handle FHandle = 0;
  std::vector<TIBStatementClient*> FClients;
};

}  // namespace xds::ibx
