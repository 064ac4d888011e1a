// ADO components (see ADOConnection.h): the connection over ODBC with its
// login, transactions and schema rowsets.
#include "platform/ado/ADOConnection.h"

#include <algorithm>

#include "platform/ado/ADODataSet.h"
#include "platform/ado/OdbcUtil.h"
#include "platform/rtl/Text.h"

namespace xds::ado {

using namespace odbc;

// Manages one ODBC connection handle from login to disconnect, together with its transaction and
// the data sets that depend on it. Open stores the handle in FHdbc only after the login has
// succeeded, so a non-null handle means connected. Close runs the other way: the data sets release
// their statements, an open transaction is rolled back, then the handle is disconnected and freed.
// FInTransaction tells whether BeginTrans has turned auto-commit off, and FDbmsName steers the
// behavior that depends on the server.
TADOConnection::TADOConnection(rtl::TComponent* AOwner) : rtl::TComponent(AOwner) {}

TADOConnection::~TADOConnection() {
  // A destructor must not throw, so the error of a failed disconnect is dropped; Close has already
  // cleared FHdbc by then.
  try {
    Close();
  } catch (...) {
  }
  // Loops over a copy, because SetConnection(nullptr) calls Detach, which erases from FDataSets.
  for (TADODataSet* ds : std::vector<TADODataSet*>(FDataSets)) ds->SetConnection(nullptr);
}

void TADOConnection::Attach(TADODataSet* DataSet) {
  if (std::find(FDataSets.begin(), FDataSets.end(), DataSet) == FDataSets.end()) FDataSets.push_back(DataSet);
}

void TADOConnection::Detach(TADODataSet* DataSet) {
  FDataSets.erase(std::remove(FDataSets.begin(), FDataSets.end(), DataSet), FDataSets.end());
}

namespace {

SQLULEN OdbcIsolation(TIsolationLevel Level) {
  switch (Level) {
    case ilReadUncommitted:
    case ilChaos:
      return SQL_TXN_READ_UNCOMMITTED;
    case ilRepeatableRead:
      return SQL_TXN_REPEATABLE_READ;
    case ilSerializable:
      return SQL_TXN_SERIALIZABLE;
    default:
      // Both ilReadCommitted and ilUnspecified end here.
      return SQL_TXN_READ_COMMITTED;
  }
}

}  // namespace

void TADOConnection::Open() {
  if (FHdbc != nullptr) return;
  // Translation errors name keys only, never values.
  std::u16string conn = Wide(ToOdbcConnectionString(ConnectionString), "The connection string");
  SQLHDBC dbc = SQL_NULL_HDBC;
  Check(SQLAllocHandle(SQL_HANDLE_DBC, Environment(), &dbc), SQL_HANDLE_ENV, Environment(),
        "Allocating a connection");
  try {
    if (ConnectionTimeout > 0)
      SQLSetConnectAttr(dbc, SQL_ATTR_LOGIN_TIMEOUT,
                        reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(ConnectionTimeout)), 0);
    SQLSetConnectAttr(dbc, SQL_ATTR_CONNECTION_TIMEOUT, reinterpret_cast<SQLPOINTER>(0), 0);
    SQLSMALLINT outLen = 0;
    SQLRETURN rc = SQLDriverConnectW(dbc, nullptr, W(conn), static_cast<SQLSMALLINT>(conn.size()), nullptr, 0,
                                     &outLen, SQL_DRIVER_NOPROMPT);
    Check(rc, SQL_HANDLE_DBC, dbc, "Connecting");
    // Settings the driver does not take are not fatal: its defaults stay.
    SQLSetConnectAttr(dbc, SQL_ATTR_TXN_ISOLATION, reinterpret_cast<SQLPOINTER>(OdbcIsolation(IsolationLevel)), 0);
    SQLSetConnectAttr(dbc, SQL_ATTR_ACCESS_MODE,
                      reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(Mode == cmRead ? SQL_MODE_READ_ONLY
                                                                                        : SQL_MODE_READ_WRITE)),
                      0);
  } catch (...) {
    // FHdbc is still null at this point, so freeing the local handle is all the cleanup needed and
    // Open can be tried again.
    SQLFreeHandle(SQL_HANDLE_DBC, dbc);
    throw;
  }
  FHdbc = dbc;
  FInTransaction = false;
  SQLWCHAR name[128] = {};
  SQLSMALLINT len = 0;
  // The length comes back in bytes and may exceed the buffer when the name was cut; 127 units fit
  // beside the terminator. On failure FDbmsName stays empty, which turns the server-specific paths
  // off.
  if (Ok(SQLGetInfoW(dbc, SQL_DBMS_NAME, name, sizeof name, &len)))
    FDbmsName = Narrow(name, std::min<size_t>(static_cast<size_t>(len) / sizeof(SQLWCHAR), 127));
}

bool TADOConnection::PositionsInBlocks() const { return rtl::SameText(FDbmsName, "PostgreSQL"); }

bool TADOConnection::NarrowTextIsUtf8() {
  if (FNarrowUtf8 != 0 || FHdbc == nullptr) return FNarrowUtf8 > 0;
  // Counts as no until the probe proves otherwise, so a failure at a later step is remembered and
  // the probe is not repeated until Close resets the state.
  FNarrowUtf8 = -1;
  SQLHSTMT st = SQL_NULL_HSTMT;
  if (!Ok(SQLAllocHandle(SQL_HANDLE_STMT, FHdbc, &st))) return false;
  // Two UTF-16 units that take 2 + 3 = 5 bytes in UTF-8, the length and bytes compared below.
  std::u16string probe = u"\u00e9\u20ac";  // é€
  SQLLEN probeLen = static_cast<SQLLEN>(probe.size() * sizeof(char16_t));
  char got[16] = {};
  SQLLEN gotLen = 0;
  std::u16string sql = u"SELECT ?";
  if (Ok(SQLBindParameter(st, 1, SQL_PARAM_INPUT, SQL_C_WCHAR, SQL_WVARCHAR, probe.size(), 0, W(probe), probeLen,
                          &probeLen)) &&
      Ok(SQLExecDirectW(st, W(sql), static_cast<SQLINTEGER>(sql.size()))) && Ok(SQLFetch(st)) &&
      Ok(SQLGetData(st, 1, SQL_C_CHAR, got, sizeof got, &gotLen)) && gotLen == 5 &&
      std::string(got, 5) == "\xC3\xA9\xE2\x82\xAC")
    FNarrowUtf8 = 1;
  SQLFreeStmt(st, SQL_CLOSE);
  SQLFreeHandle(SQL_HANDLE_STMT, st);
  return FNarrowUtf8 > 0;
}

bool TADOConnection::ServerHasZeroDates() const {
  return rtl::PosText("MariaDB", FDbmsName) > 0 || rtl::PosText("MySQL", FDbmsName) > 0;
}

void TADOConnection::Close() {
  if (FHdbc == nullptr) return;
  // Statements have to be gone before the disconnect. The loop uses a copy so that changes to
  // FDataSets cannot disturb it.
  for (TADODataSet* ds : std::vector<TADODataSet*>(FDataSets)) ds->ConnectionClosing();
  SQLHDBC dbc = FHdbc;
  if (FInTransaction) {
    // The rollback comes before auto-commit is restored, since ODBC commits pending work when
    // auto-commit is switched on.
    SQLEndTran(SQL_HANDLE_DBC, dbc, SQL_ROLLBACK);
    SQLSetConnectAttr(dbc, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON), 0);
    FInTransaction = false;
  }
  // Marked closed before the disconnect, so the object is ready for another Open even when the
  // error below is thrown.
  FHdbc = nullptr;
  FDbmsName.clear();
  FNarrowUtf8 = 0;
  SQLRETURN rc = SQLDisconnect(dbc);
  std::string text;
  if (!Ok(rc)) text = DiagText(SQL_HANDLE_DBC, dbc);
  SQLFreeHandle(SQL_HANDLE_DBC, dbc);
  if (!Ok(rc)) throw EADOError(text.empty() ? "Disconnecting failed." : text);
}

int TADOConnection::BeginTrans() {
  if (FHdbc == nullptr) throw EADOError("Operation is not allowed when the connection is closed.");
  if (FInTransaction) throw EADOError("A transaction is already open on this connection.");
  Check(SQLSetConnectAttr(FHdbc, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0),
        SQL_HANDLE_DBC, FHdbc, "Starting a transaction");
  FInTransaction = true;
  return 1;
}

void TADOConnection::EndTrans(bool CommitIt) {
  if (FHdbc == nullptr || !FInTransaction) throw EADOError("No transaction is open on this connection.");
  // Cleared before the driver is asked, so the transaction counts as ended whether or not the call
  // succeeds.
  FInTransaction = false;
  SQLRETURN rc = SQLEndTran(SQL_HANDLE_DBC, FHdbc, CommitIt ? SQL_COMMIT : SQL_ROLLBACK);
  std::string state, text;
  int native = 0;
  // The diagnostics are read now because the next call on the handle replaces them.
  if (!Ok(rc)) text = DiagText(SQL_HANDLE_DBC, FHdbc, &state, &native);
  // Work left pending by a failed commit would be committed by switching auto-commit on, so it is
  // rolled back first.
  if (!Ok(rc)) SQLEndTran(SQL_HANDLE_DBC, FHdbc, SQL_ROLLBACK);
  SQLSetConnectAttr(FHdbc, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON), 0);
  if (!Ok(rc))
    throw EADOError(text.empty() ? std::string(CommitIt ? "Commit" : "Rollback") + " failed." : text, state, native);
}

void TADOConnection::EndFailedDriverTransaction() {
  if (FHdbc == nullptr || FInTransaction || !rtl::SameText(FDbmsName, "PostgreSQL")) return;
  // Through the driver, so that it knows the transaction has ended.
  SQLSetConnectAttr(FHdbc, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0);
  SQLEndTran(SQL_HANDLE_DBC, FHdbc, SQL_ROLLBACK);
  SQLSetConnectAttr(FHdbc, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON), 0);
}

void TADOConnection::CommitTrans() { EndTrans(true); }
void TADOConnection::RollbackTrans() { EndTrans(false); }

void TADOConnection::OpenSchema(TSchemaInfo Schema, TADODataSet& DataSet) {
  if (FHdbc == nullptr) throw EADOError("Operation is not allowed when the connection is closed.");
  // Closing an open data set resets FSchema to -1 (InternalClose), so the schema is assigned after
  // this step and before Open, which reads it.
  DataSet.Close();
  DataSet.SetConnection(this);
  DataSet.CursorLocation = clUseClient;
  DataSet.FSchema = Schema;
  DataSet.Open();
}

}  // namespace xds::ado
