// InterBase client components (see IBQuery.h): TIBSQL and TIBQuery over the
// DSQL statement.
#include "platform/ibx/IBQuery.h"

namespace xds::ibx {

// Both front ends drive one TIBStatement each: prepare if needed, execute, build the fields from
// the output columns, then fetch row by row until a failed fetch sets Eof. Changing the SQL text
// closes the cursor and drops the prepared handle, so the next run prepares the new text. When the
// transaction ends, reading ends as well: TIBSQL sets its Eof flag and TIBQuery closes itself.
TIBSQL::TIBSQL(rtl::TComponent* AOwner) : rtl::TComponent(AOwner) {
  SQL.OnChange = [this] {
    Close();
    FStmt.Unprepare();
  };
  FStmt.OnTransactionEnding = [this] { FEof = true; };
}

void TIBSQL::Prepare() { FStmt.Prepare(SQL.Text()); }

void TIBSQL::ExecQuery() {
  Close();
  if (!FStmt.Prepared()) Prepare();
  FStmt.Execute(&Params);
  if (FStmt.OutputCount() > 0) {
    FStmt.MakeFields(Fields);
    FEof = !FStmt.Fetch(Fields);
  } else {
    Fields.Clear();
    FEof = true;
  }
}

void TIBSQL::Next() {
  if (FEof) return;
  FEof = !FStmt.Fetch(Fields);
}

void TIBSQL::Close() {
  FStmt.CloseCursor();
  FEof = true;
}

TIBQuery::TIBQuery(rtl::TComponent* AOwner) : db::TDataSet(AOwner) {
  FSQL.OnChange = [this] { SQLChanged(); };
  FStmt.OnTransactionEnding = [this] {
    // The server closes the cursor with the transaction.
    if (GetActive()) Close();
  };
}

void TIBQuery::SetDatabase(TIBDatabase* Value) {
  if (Value == GetDatabase()) return;
  Close();
  FStmt.SetDatabase(Value);
}

void TIBQuery::SetTransaction(TIBTransaction* Value) {
  if (Value == GetTransaction()) return;
  Close();
  FStmt.SetTransaction(Value);
}

void TIBQuery::SQLChanged() {
  Close();
  FStmt.Unprepare();
}

void TIBQuery::Prepare() { FStmt.Prepare(StatementText()); }

void TIBQuery::PrepareIfNeeded() {
  if (!FStmt.Prepared()) Prepare();
}

void TIBQuery::Unprepare() {
  Close();
  FStmt.Unprepare();
}

void TIBQuery::ExecSQL() {
  Close();
  PrepareIfNeeded();
  FStmt.Execute(&FParams);
  FStmt.CloseCursor();
}

void TIBQuery::InternalOpen() {
  PrepareIfNeeded();
  // OutputCount is known once the statement is prepared, so a statement without result columns is
  // refused here before it runs and changes data.
  if (FStmt.OutputCount() == 0) throw EIBError(std::string(ClassName()) + ": the statement returns no result set");
  FStmt.Execute(&FParams);
  FStmt.MakeFields(FFields);
  FRowNo = 0;
  if (FStmt.Fetch(FFields)) FRowNo = 1;
  else SetEof(true);
}

void TIBQuery::InternalClose() {
  FStmt.CloseCursor();
  FRowNo = 0;
}

void TIBQuery::InternalNext() {
  if (FStmt.Fetch(FFields)) ++FRowNo;
  else SetEof(true);
}

void TIBQuery::InternalLast() {
  while (!GetEof()) InternalNext();
}

void TIBQuery::First() {
  CheckActive();
  // The cursor cannot move back, so any position but the first row costs a new execution with the
  // current parameter values. An empty result leaves FRowNo at 0 and is therefore run again too.
  if (FRowNo == 1 && !GetEof()) return;
  FStmt.CloseCursor();
  FStmt.Execute(&FParams);
  FRowNo = 0;
  SetEof(false);
  if (FStmt.Fetch(FFields)) FRowNo = 1;
  else SetEof(true);
}

}  // namespace xds::ibx
