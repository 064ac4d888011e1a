// ADO components, part 3: data sets over an ODBC statement. A data set reads
// the first result set of its command: whole into memory for the client-side
// cursor, row by row for the server-side one. TADOQuery runs SQL text with
// positional parameters made from its ":name" references.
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
  bool FetchRow(std::vector<db::TValue>& Row);
  void ShowRow(const std::vector<db::TValue>& Row);

  struct Column {
    short SqlType = 0;
    int Kind = 0;  // how the value is read
    int Scale = 0;
  };

  TADOConnection* FConnection = nullptr;
  void* FStmt = nullptr;  // open server-side statement
  std::vector<Column> FColumns;
  std::vector<std::vector<db::TValue>> FRows;  // client-side rows
  int FRecNo = 0;                              // client: index of the current row
  int FSchema = -1;  // TSchemaInfo of an OpenSchema call until the next close
  bool FServerSide = false;
  bool FMoved = false;  // server side: the cursor left the first row
};

// Finds ":name" references outside quoted text (' " `) and returns the text
// with each replaced by "?"; Names receives the names in order. A colon at the
// very start, directly after a letter, digit or underscore, or doubled ("::",
// kept as it is) starts none. A name runs up to a blank, a control character
// or one of ! " % & ' ( ) * + , - / ; < = > ? [ \ ] ^ ` | ~; a name in
// quotes (:"a b") is taken without them.
std::string ParseParamNames(std::string_view SQL, std::vector<std::string>* Names);

class TADOQuery : public TADODataSet {
 public:
  explicit TADOQuery(rtl::TComponent* AOwner = nullptr);
  const char* ClassName() const override { return "TADOQuery"; }

  // The statement text; every change closes the query and, while parameter
  // checking is on, rebuilds Parameters from its references (values of
  // parameters with the same name are kept).
  db::TSQLStrings& SQL() { return FSQL; }
  // Positional parameters: Parameters[i] binds the i-th reference.
  db::TParams& Parameters() { return FParameters; }
  bool GetParamCheck() const { return FParamCheck; }
  void SetParamCheck(bool Value);

  // Runs a statement without a result set; returns the rows it affected
  // (-1 when the driver does not say). Every result of the statement is read,
  // so a failing later part is reported too. Throws EADOError.
  int ExecSQL();
  int RowsAffected() const { return FRowsAffected; }

 protected:
  void ExecuteCommand(void* Hstmt) override;

 private:
  void SQLChanged();
  void BindAndExecute(void* Hstmt);
  db::TSQLStrings FSQL;
  db::TParams FParameters;
  bool FParamCheck = true;
  int FRowsAffected = -1;
};

}  // namespace xds::ado
