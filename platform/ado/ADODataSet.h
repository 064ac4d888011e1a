// ADO components: data sets over an ODBC statement. A data set reads
// the first result set of its command in blocks of rows (columns bound to
// buffers; long values piece by piece): whole into memory for the
// client-side cursor, block by block for the server-side (forward-only)
// one, which holds one block however long the result (a driver may keep a
// copy of its own). TADOQuery runs SQL text with parameters bound by the
// names of its ":name" references.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ado/ADOConnection.h"
#include "platform/db/DB.h"

namespace xds::ado {

class TADODataSet : public db::TDataSet {
 public:
  explicit TADODataSet(rtl::TComponent* AOwner = nullptr);
  ~TADODataSet() override;
  const char* ClassName() const override { return "TADODataSet"; }

  TADOConnection* GetConnection() const { return FConnection; }
  // Closes the data set and binds it to AConnection (null unbinds). The
  // link is cleared when that connection is destroyed.
  void SetConnection(TADOConnection* AConnection);

  TCursorLocation CursorLocation = clUseClient;
  int CommandTimeout = 30;  // seconds; 0 = no limit

  // Rows of an open client-side result; -1 for a server-side one.
  int RecordCount() const;

  // First/Last work on both cursors: a server-side result is run again for
  // First when it has moved, and read to its end for Last.
  //
  // Values: dates, times and timestamps exactly as the driver gives them
  // (microseconds, BC years, PostgreSQL's 24:00:00, MySQL's negative and
  // long times); a MySQL zero date (0000-00-00) as its text; another value
  // the driver gives no date for is an EADOError naming the column. REAL
  // columns read as their shortest single-precision text (0.1, not
  // 0.10000000149011612).

 protected:
  void Notification(rtl::TComponent* AComponent, rtl::TOperation Operation) override;
  void InternalOpen() override;
  void InternalClose() override;
  void InternalFirst() override;
  void InternalNext() override;
  void InternalLast() override;

  // Runs the command on the statement handle; InternalOpen then reads its
  // first result set. Throws EADOError on failure (the base has no command).
  virtual void ExecuteCommand(void* Hstmt);

  // A new statement handle on the bound connection, with the command time-out.
  void* AllocStatement();
  static void FreeStatement(void*& Hstmt);
  void CheckConnection() const;

 private:
  friend class TADOConnection;
  void ConnectionClosing();
  void DescribeColumns();
  // Binds the columns that have a bounded size to block buffers and sets
  // the number of rows a fetch brings.
  void PlanFetch();
  // The next row of the result into Row[0..columns) (fetching the next
  // block when the current one is used up); false, nothing written, after
  // the last row.
  bool ReadRow(db::TValue* const* Row);
  // Server side: the next row straight into the fields' values.
  bool ReadIntoFields();
  // Positions the driver on the current row of the block (for SQLGetData).
  void Position();
  // Reads column Index of the current row with SQLGetData, piece by piece.
  void ReadPieces(size_t Index, db::TValue& Value);
  // A date, time, timestamp or decimal value from the driver's text.
  db::TValue TextValue(size_t Index, std::string_view Text);
  // A timestamp value from the parts of the driver's structure.
  db::TValue StampValue(size_t Index, int Year, int Month, int Day, int Hour, int Minute, int Second,
                        unsigned long Nanos);
  void ShowRow(const std::vector<db::TValue>& Row);

  struct Column {
    short SqlType = 0;
    unsigned long Size = 0;  // the driver's column size
    int Kind = 0;            // how the value is read
    bool Bound = false;      // read from the block buffers (else piece by piece)
    short CType = 0;         // the C type it is read as
    size_t Width = 0;        // bytes of one row's value in Data
    std::vector<char> Data;
    std::vector<std::int64_t> Ind;  // length or null indicator of each row
  };

  TADOConnection* FConnection = nullptr;
  void* FStmt = nullptr;  // open server-side statement
  std::vector<Column> FColumns;
  std::vector<std::vector<db::TValue>> FRows;  // client-side rows
  std::vector<db::TValue*> FFieldValues;       // server side: the fields' values
  size_t FRowsetSize = 1;                      // rows a fetch brings
  unsigned long FRowsFetched = 0;              // rows the last fetch brought
  size_t FBlockRow = 0;                        // the current row in the block
  int FRecNo = 0;                              // client: index of the current row
  int FSchema = -1;  // TSchemaInfo of an OpenSchema call until the next close
  bool FServerSide = false;
  bool FMoved = false;    // server side: the cursor left the first row
  bool FDrained = false;  // server side: the last row has been read
};

class TADOQuery : public TADODataSet {
 public:
  explicit TADOQuery(rtl::TComponent* AOwner = nullptr);
  const char* ClassName() const override { return "TADOQuery"; }

  // The statement text; every change closes the query and, while parameter
  // checking is on, rebuilds Parameters from its references with
  // db::ScanSQLParams (values of parameters with the same name are kept).
  db::TSQLStrings& SQL() { return FSQL; }
  // One parameter per reference, in order. While checking is on, each
  // reference is bound by name: the k-th reference named N takes the k-th
  // parameter named N (the first one when there are fewer). While it is off
  // the text is sent as it is and Parameters bind its "?" markers in order.
  db::TParams& Parameters() { return FParameters; }
  bool GetParamCheck() const { return FParamCheck; }
  void SetParamCheck(bool Value);
  // The literal and comment rules the references are found by (standard by
  // default); a change rescans the text.
  db::TSQLDialect GetParamDialect() const { return FParamDialect; }
  void SetParamDialect(db::TSQLDialect Value);

  // Runs a statement without a result set; returns the rows it affected
  // (-1 when the driver does not say). Every result of the statement is read,
  // so a failing later part is reported too. Throws EADOError.
  int ExecSQL();
  int RowsAffected() const { return FRowsAffected; }

 protected:
  void ExecuteCommand(void* Hstmt) override;

 private:
  void SQLChanged();
  // The parameter that reference Index of the scanned Names binds.
  const db::TParam& ParamForReference(const std::vector<std::string>& Names, size_t Index) const;
  void BindAndExecute(void* Hstmt);
  db::TSQLStrings FSQL;
  db::TParams FParameters;
  bool FParamCheck = true;
  db::TSQLDialect FParamDialect = db::sdStandard;
  int FRowsAffected = -1;
};

}  // namespace xds::ado
