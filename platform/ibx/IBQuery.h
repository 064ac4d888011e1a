// InterBase client components: TIBSQL (a statement with a forward
// cursor, no data-set protocol) and TIBQuery (a forward-only data set with
// named parameters bound by position). Both run on a TIBDatabase and a
// TIBTransaction and start the transaction when it is not active.
#pragma once

#include <memory>

#include "platform/db/DataSet.h"
#include "platform/db/Params.h"
#include "platform/db/SQLStrings.h"
#include "platform/ibx/IBStatement.h"

namespace xds::ibx {

class TIBSQL : public rtl::TComponent {
 public:
  explicit TIBSQL(rtl::TComponent* AOwner = nullptr);
  const char* ClassName() const override { return "TIBSQL"; }

  TIBDatabase* GetDatabase() const { return FStmt.Database(); }
  void SetDatabase(TIBDatabase* Value) { FStmt.SetDatabase(Value); }
  TIBTransaction* GetTransaction() const { return FStmt.Transaction(); }
  void SetTransaction(TIBTransaction* Value) { FStmt.SetTransaction(Value); }

  // The statement text, sent as it is ("?" for parameters).
  db::TSQLStrings SQL;
  // Parameters by position; the caller makes them.
  db::TParams Params;
  db::TFields Fields;

  void Prepare();
  // Runs the statement; a select stands on its first row afterwards.
  // Throws EIBError.
  void ExecQuery();
  void Next();
  bool GetEof() const { return FEof; }
  void Close();
  db::TField* FieldByName(std::string_view Name) const { return Fields.FieldByName(Name); }

 private:
  TIBStatement FStmt;
  bool FEof = true;
};

class TIBQuery : public db::TDataSet {
 public:
  explicit TIBQuery(rtl::TComponent* AOwner = nullptr);
  const char* ClassName() const override { return "TIBQuery"; }

  TIBDatabase* GetDatabase() const { return FStmt.Database(); }
  // Closes the query first.
  void SetDatabase(TIBDatabase* Value);
  TIBTransaction* GetTransaction() const { return FStmt.Transaction(); }
  void SetTransaction(TIBTransaction* Value);

  db::TSQLStrings* GetSQL() { return &FSQL; }
  db::TParams* GetParams() { return &FParams; }
  db::TParam* ParamByName(std::string_view Name) { return FParams.ParamByName(Name); }
  bool GetParamCheck() const { return FParamCheck; }
  void SetParamCheck(bool Value) { FParamCheck = Value; }
  // Kept for the callers: the cursor is always forward-only.
  bool Unidirectional = false;

  // Prepares the statement text (StatementText). Throws EIBError.
  void Prepare();
  bool Prepared() const { return FStmt.Prepared(); }
  void Unprepare();
  // Runs a statement that returns no rows (closing the query first); a
  // select run this way has its cursor closed at once. Throws EIBError.
  void ExecSQL();
  // Forward-only: First on a query moved past its first row runs the
  // statement again; Last reads to the end (Eof is then true and the fields
  // hold the last row).
  void First() override;

 protected:
  // Called after every change of the SQL text: closes and unprepares.
  // Subclasses that derive parameters from the text call it first.
  virtual void SQLChanged();
  // The text sent to the server; the base sends the SQL lines unchanged.
  virtual std::string StatementText() { return FSQL.Text(); }

  void InternalOpen() override;
  void InternalClose() override;
  void InternalNext() override;
  void InternalLast() override;

  db::TSQLStrings FSQL;
  db::TParams FParams;
  bool FParamCheck = true;

 private:
  void PrepareIfNeeded();
  TIBStatement FStmt;
  int FRowNo = 0;
};

}  // namespace xds::ibx
