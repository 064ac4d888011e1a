// InterBase client components (see IBDatabase.h): the attachment and
// transaction components over the client library.
#include "platform/ibx/IBDatabase.h"

#include <algorithm>
#include <cstring>

#include "platform/rtl/Text.h"

namespace xds::ibx {

namespace {

// Attaches to databases through the client library and runs transactions on them; a zero handle
// means closed or not started. Open packs Params into a binary parameter buffer, CreateDatabase
// joins them into an SQL statement, and both finish in AfterAttach, which settles the dialect.
// Statements and transactions register here as plain pointers. Close notifies statements first,
// then transactions, and detaches last, because both still need the attachment for their own
// cleanup. Notification loops walk a copy of the list, so a callee may unregister itself
// meanwhile.
void AddDpbString(std::string& dpb, char tag, const std::string& value) {
  if (value.size() > 255) throw EIBError("Database parameter value too long");
  dpb += tag;
  dpb += static_cast<char>(value.size());
  dpb += value;
}

// Writes the number low byte first behind a length byte of 4, whatever the machine's byte order:
// 2048 (0x800) becomes 4, 0, 8, 0, 0.
void AddDpbInt(std::string& dpb, char tag, std::uint32_t value) {
  dpb += tag;
  dpb += static_cast<char>(4);
  for (int i = 0; i < 4; ++i) dpb += static_cast<char>((value >> (8 * i)) & 0xFF);
}

template <class T>
void RemoveFrom(std::vector<T*>& v, T* x) {
  // std::remove only moves the kept pointers forward; erase then cuts off the tail. A pointer that
  // is not in the list changes nothing.
  v.erase(std::remove(v.begin(), v.end(), x), v.end());
}

}  // namespace

TIBDatabase::TIBDatabase(rtl::TComponent* AOwner) : rtl::TComponent(AOwner) {}

TIBDatabase::~TIBDatabase() {
  // Close can throw when the detach fails, and an exception must not leave a destructor.
  try {
    Close();
  } catch (...) {
  }
  // Runs even when the database was already closed, since registered objects still hold a pointer
  // to it.
  for (auto* c : std::vector<TIBStatementClient*>(FClients)) c->DatabaseFreed(this);
  for (auto* t : std::vector<TIBTransaction*>(FTransactions)) t->DatabaseFreed();
}

void TIBDatabase::Open() {
  if (GetConnected()) return;
  std::string dpb(1, static_cast<char>(isc_dpb_version1));
  std::string charset;
  for (int i = 0; i < Params.Count(); ++i) {
    std::string line = rtl::Trim(Params[i]);
    if (line.empty()) continue;
    std::string name = rtl::LowerCase(rtl::Trim(Params.Names(i)));
    std::string value = Params.ValueFromIndex(i);
    // A line without an equals sign serves as the name in full, so a stray word foo is reported as
    // the unknown parameter foo.
    if (line.find('=') == std::string::npos) name = rtl::LowerCase(line);
    if (name == "user_name") {
      AddDpbString(dpb, isc_dpb_user_name, value);
    } else if (name == "password") {
      AddDpbString(dpb, isc_dpb_password, value);
    } else if (name == "sql_role_name") {
      AddDpbString(dpb, isc_dpb_sql_role_name, value);
    } else if (name == "lc_ctype") {
      charset = rtl::UpperCase(rtl::Trim(value));
      AddDpbString(dpb, isc_dpb_lc_ctype, charset);
    } else if (name == "num_buffers") {
      std::int32_t n;
      // Negative numbers are refused before the cast, which would turn -1 into 4294967295 buffers.
      if (!rtl::TryStrToInt(rtl::Trim(value), n) || n < 0) throw EIBError("Invalid value of num_buffers: " + value);
      AddDpbInt(dpb, isc_dpb_num_buffers, static_cast<std::uint32_t>(n));
    } else {
      // The value is left out: it may be a secret.
      throw EIBError("Unknown database parameter: " + name);
    }
  }
  ISC_STATUS_ARRAY status;
  // The attachment goes into a local handle first, so a failed call leaves the object closed.
  isc_db_handle h = 0;
  if (isc_attach_database(status, 0, DatabaseName.c_str(), &h, static_cast<short>(dpb.size()), dpb.data())) {
    CheckStatus(status);
  }
  FHandle = h;
  FCharSet = charset.empty() ? "NONE" : charset;
  AfterAttach();
}

// Expects FHandle to be set already. Asks the server for the database's dialect and lowers
// SQLDialect to it where needed.
void TIBDatabase::AfterAttach() {
  FDBSQLDialect = 0;
  ISC_STATUS_ARRAY status;
  char items[] = {isc_info_db_sql_dialect, isc_info_end};
  char buf[64];
  if (isc_database_info(status, &FHandle, sizeof items, items, sizeof buf, buf) == 0 &&
      buf[0] == isc_info_db_sql_dialect) {
    // The reply is the item byte, a two-byte length with the low byte first, then the value: after
    // the item byte, 1, 0, 3 means one byte holding dialect 3.
    short len = static_cast<short>(isc_vax_integer(buf + 1, 2));
    FDBSQLDialect = static_cast<int>(isc_vax_integer(buf + 3, len));
  }
  if (FDBSQLDialect == 0) FDBSQLDialect = 1;  // older servers answer nothing for dialect-1 databases
  // A requested dialect 3 on a dialect 1 database becomes 1; a requested 1 on a dialect 3 database
  // stays 1. Close does not restore the earlier value.
  if (SQLDialect > FDBSQLDialect) SQLDialect = FDBSQLDialect;
}

void TIBDatabase::Close() {
  if (!GetConnected()) return;
  for (auto* c : std::vector<TIBStatementClient*>(FClients)) c->DatabaseClosing();
  for (auto* t : std::vector<TIBTransaction*>(FTransactions)) t->DatabaseClosing();
  ISC_STATUS_ARRAY status;
  isc_db_handle h = FHandle;
  // The handle is dropped before the call, so the object counts as closed even when the detach
  // fails and CheckStatus throws.
  FHandle = 0;
  FDBSQLDialect = 0;
  if (isc_detach_database(status, &h)) CheckStatus(status);
}

void TIBDatabase::CreateDatabase() {
  if (GetConnected()) throw EIBError("Database already connected");
  std::string sql = "CREATE DATABASE " + rtl::QuotedStr(DatabaseName);
  for (int i = 0; i < Params.Count(); ++i) {
    std::string p = rtl::Trim(Params[i]);
    if (!p.empty()) sql += " " + p;
  }
  ISC_STATUS_ARRAY status;
  isc_db_handle h = 0;
  // Both handles start at zero because no attachment exists yet; the statement itself creates one
  // and returns it in h.
  isc_tr_handle tr = 0;
  if (isc_dsql_execute_immediate(status, &h, &tr, 0, sql.c_str(), static_cast<unsigned short>(SQLDialect), nullptr))
    CheckStatus(status, sql);
  FHandle = h;
  // No connection character set is passed on this path, so text of this attachment crosses
  // unconverted.
  FCharSet = "NONE";
  AfterAttach();
}

void TIBDatabase::AddClient(TIBStatementClient* Client) {
  // A second registration is ignored, so each client is notified once.
  if (std::find(FClients.begin(), FClients.end(), Client) == FClients.end()) FClients.push_back(Client);
}
void TIBDatabase::RemoveClient(TIBStatementClient* Client) { RemoveFrom(FClients, Client); }
void TIBDatabase::AddTransaction(TIBTransaction* Transaction) {
  if (std::find(FTransactions.begin(), FTransactions.end(), Transaction) == FTransactions.end())
    FTransactions.push_back(Transaction);
}
void TIBDatabase::RemoveTransaction(TIBTransaction* Transaction) { RemoveFrom(FTransactions, Transaction); }

TIBTransaction::TIBTransaction(rtl::TComponent* AOwner) : rtl::TComponent(AOwner) {}

TIBTransaction::~TIBTransaction() {
  try {
    if (InTransaction()) Rollback();
  } catch (...) {
  }
  for (auto* c : std::vector<TIBStatementClient*>(FClients)) c->TransactionFreed(this);
  // FDatabase is already null when the database was destroyed first, because DatabaseFreed cleared
  // it.
  if (FDatabase) FDatabase->RemoveTransaction(this);
}

void TIBTransaction::SetDefaultDatabase(TIBDatabase* Value) {
  if (Value == FDatabase) return;
  // An active handle belongs to the attachment it was started on, so switching is refused until
  // the transaction ends.
  if (InTransaction()) throw EIBError("Cannot change the database of an active transaction");
  if (FDatabase) FDatabase->RemoveTransaction(this);
  FDatabase = Value;
  if (FDatabase) FDatabase->AddTransaction(this);
}

void TIBTransaction::Notification(rtl::TComponent* AComponent, rtl::TOperation Operation) {
  rtl::TComponent::Notification(AComponent, Operation);
}

// Setting false commits the work; discarding it takes an explicit Rollback.
void TIBTransaction::SetActive(bool Value) {
  if (Value && !InTransaction()) StartTransaction();
  else if (!Value && InTransaction()) Commit();
}

void TIBTransaction::StartTransaction() {
  if (InTransaction()) throw EIBError("Transaction is already active");
  if (FDatabase == nullptr) throw EIBError("Transaction has no database");
  if (!FDatabase->GetConnected()) throw EIBError("Database not connected");
  // The buffer opens with its version byte, followed by one byte per option in the order of
  // Params. With empty Params only the version is sent and the server's defaults apply.
  std::string tpb(1, static_cast<char>(isc_tpb_version3));
  for (int i = 0; i < Params.Count(); ++i) {
    std::string p = rtl::LowerCase(rtl::Trim(Params[i]));
    if (p.empty()) continue;
    if (p == "concurrency") tpb += static_cast<char>(isc_tpb_concurrency);
    else if (p == "consistency") tpb += static_cast<char>(isc_tpb_consistency);
    else if (p == "read_committed") tpb += static_cast<char>(isc_tpb_read_committed);
    else if (p == "rec_version") tpb += static_cast<char>(isc_tpb_rec_version);
    else if (p == "no_rec_version") tpb += static_cast<char>(isc_tpb_no_rec_version);
    else if (p == "wait") tpb += static_cast<char>(isc_tpb_wait);
    else if (p == "nowait") tpb += static_cast<char>(isc_tpb_nowait);
    else if (p == "read") tpb += static_cast<char>(isc_tpb_read);
    else if (p == "write") tpb += static_cast<char>(isc_tpb_write);
    else throw EIBError("Unknown transaction parameter: " + p);
  }
  ISC_STATUS_ARRAY status;
  isc_tr_handle h = 0;
  if (isc_start_transaction(status, &h, 1, FDatabase->Handle(), static_cast<unsigned short>(tpb.size()), tpb.data()))
    CheckStatus(status);
  FHandle = h;
}

void TIBTransaction::EndTransaction(bool DoCommit) {
  if (!InTransaction()) return;
  // Cursors are closed while the transaction handle is still valid, before either call below.
  for (auto* c : std::vector<TIBStatementClient*>(FClients)) c->TransactionEnding();
  ISC_STATUS_ARRAY status;
  if (DoCommit) {
    if (isc_commit_transaction(status, &FHandle)) CheckStatus(status);  // handle stays: the caller may roll back
  } else {
    ISC_STATUS r = isc_rollback_transaction(status, &FHandle);
    // Unlike a failed commit, a failed rollback still drops the handle, so the object is inactive
    // before the error is thrown.
    FHandle = 0;
    if (r) CheckStatus(status);
  }
  FHandle = 0;
}

void TIBTransaction::Commit() { EndTransaction(true); }
void TIBTransaction::Rollback() { EndTransaction(false); }

// The clients get no TransactionEnding here: the transaction context lives on, so their open
// cursors stay usable.
void TIBTransaction::CommitRetaining() {
  if (!InTransaction()) return;
  ISC_STATUS_ARRAY status;
  if (isc_commit_retaining(status, &FHandle)) CheckStatus(status);
}

void TIBTransaction::AddClient(TIBStatementClient* Client) {
  if (std::find(FClients.begin(), FClients.end(), Client) == FClients.end()) FClients.push_back(Client);
}
void TIBTransaction::RemoveClient(TIBStatementClient* Client) { RemoveFrom(FClients, Client); }

// Swallows errors so that the database can go on to its other transactions and detach.
void TIBTransaction::DatabaseClosing() {
  if (!InTransaction()) return;
  try {
    Rollback();
  } catch (...) {
    // Needed when a client's TransactionEnding throws, since EndTransaction then stops before it
    // clears the handle.
    FHandle = 0;
  }
}

// Only forgets the handle and the pointer, without calling the server; the null pointer also keeps
// the destructor from unregistering at a destroyed database.
void TIBTransaction::DatabaseFreed() {
  FHandle = 0;
  FDatabase = nullptr;
}

}  // namespace xds::ibx
