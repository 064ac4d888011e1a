// ADO components: the connection over an ODBC connection handle.
// It opens with the translated connection string (ADOConnStr.h), keeps the
// transaction state (auto-commit off while one is open) and serves the data
// sets bound to it (ADODataSet.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/ado/ADOConnStr.h"
#include "platform/rtl/Component.h"

namespace xds::ado {

class TADODataSet;

enum TCursorLocation : std::uint8_t { clUseServer = 2, clUseClient = 3 };
static_assert(clUseClient == 3);

enum TIsolationLevel : std::int32_t {
  ilUnspecified = -1,
  ilChaos = 0x10,
  ilReadUncommitted = 0x100,
  ilReadCommitted = 0x1000,
  ilRepeatableRead = 0x10000,
  ilSerializable = 0x100000,
};
static_assert(ilSerializable == 0x100000);

enum TConnectMode : std::uint8_t { cmUnknown = 0, cmRead = 1, cmWrite = 2, cmReadWrite = 3 };
static_assert(cmReadWrite == 3);

// Schema rowsets that OpenSchema can open.
enum TSchemaInfo : std::uint8_t { siColumns = 4 };
static_assert(siColumns == 4);

class TADOConnection : public rtl::TComponent {
 public:
  explicit TADOConnection(rtl::TComponent* AOwner = nullptr);
  // Closes the connection (an open transaction is rolled back) and unbinds
  // every data set that uses it.
  ~TADOConnection() override;
  const char* ClassName() const override { return "TADOConnection"; }

  // Either an ODBC string (passed to the driver unchanged) or an OLE DB
  // provider string (translated, see ToOdbcConnectionString). Read at Open.
  std::string ConnectionString;
  // Kept for the callers that set it; the driver is never asked to prompt.
  bool LoginPrompt = true;
  // Cursor location chosen for this connection; each data set has its own.
  TCursorLocation CursorLocation = clUseClient;
  TIsolationLevel IsolationLevel = ilReadCommitted;
  TConnectMode Mode = cmUnknown;
  int CommandTimeout = 30;     // seconds; 0 = no limit (statements of the data sets)
  int ConnectionTimeout = 15;  // seconds for the login; 0 = the driver's default

  // Connects. Throws EADOError with the driver's text (never the password)
  // when the string cannot be used or the driver refuses; the connection then
  // stays closed. Nothing when already connected.
  void Open();
  // Closes every bound data set, rolls an open transaction back and
  // disconnects. Nothing when closed.
  void Close();
  bool GetConnected() const { return FHdbc != nullptr; }
  void SetConnected(bool Value) { Value ? Open() : Close(); }

  // Starts a transaction (auto-commit off); returns the level (1). Throws
  // EADOError when closed or when a transaction is already open.
  int BeginTrans();
  // Commit or roll back the open transaction, auto-commit on again. Throw
  // EADOError when no transaction is open or the driver fails (the
  // transaction then counts as ended).
  void CommitTrans();
  void RollbackTrans();
  bool InTransaction() const { return FInTransaction; }
  // After a failed statement outside a transaction of the caller: rolls back
  // a transaction the driver opened for itself (the PostgreSQL driver's
  // cursors run inside one, which a failure would leave aborted).
  void EndFailedDriverTransaction();

  // Opens the schema rowset into DataSet (closed first; rows read into
  // memory). siColumns lists the columns of every table the driver shows,
  // with the columns TABLE_CATALOG, TABLE_SCHEMA, TABLE_NAME, COLUMN_NAME,
  // DATA_TYPE, TYPE_NAME, COLUMN_SIZE, ... ORDINAL_POSITION, IS_NULLABLE of
  // the driver's column list. Throws EADOError when closed or on failure.
  void OpenSchema(TSchemaInfo Schema, TADODataSet& DataSet);

  // The ODBC connection handle (null when closed), for the data sets.
  void* Handle() const { return FHdbc; }
  // The server product as the driver names it ("PostgreSQL", "MariaDB",
  // "MySQL"); empty when closed.
  const std::string& DbmsName() const { return FDbmsName; }
  // MariaDB or MySQL: the server has zero dates (0000-00-00).
  bool ServerHasZeroDates() const;
  // True when the driver's narrow (SQL_C_CHAR) text is UTF-8 on this
  // connection, found out once per connection by reading back a non-ASCII
  // parameter; the data sets then read text without the wide conversion.
  bool NarrowTextIsUtf8();
  // True when SQLSetPos positions reads inside a block of fetched rows (the
  // PostgreSQL driver); elsewhere rows with long values are fetched singly.
  bool PositionsInBlocks() const;

 private:
  friend class TADODataSet;
  void Attach(TADODataSet* DataSet);
  void Detach(TADODataSet* DataSet);
  void EndTrans(bool CommitIt);
  void* FHdbc = nullptr;
  bool FInTransaction = false;
  std::string FDbmsName;
  int FNarrowUtf8 = 0;  // 1 yes, -1 no, 0 not yet known
  std::vector<TADODataSet*> FDataSets;
};

}  // namespace xds::ado
