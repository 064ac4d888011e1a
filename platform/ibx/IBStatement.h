// InterBase client components: one DSQL statement with its input
// and output descriptor areas (XSQLDA). It binds parameters by position,
// converts every Firebird 3 type to and from the data-set layer's values,
// and reads and writes BLOBs. TIBSQL and TIBQuery are built on it.
#pragma once

#include <ibase.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/db/Fields.h"
#include "platform/db/Params.h"
#include "platform/ibx/IBDatabase.h"

namespace xds::ibx {

class TIBStatement : public TIBStatementClient {
 public:
  TIBStatement();
  ~TIBStatement() override;
  TIBStatement(const TIBStatement&) = delete;
  TIBStatement& operator=(const TIBStatement&) = delete;

  TIBDatabase* Database() const { return FDatabase; }
  TIBTransaction* Transaction() const { return FTransaction; }
  // Changing either unprepares the statement.
  void SetDatabase(TIBDatabase* Value);
  void SetTransaction(TIBTransaction* Value);

  // Prepares the UTF-8 text (converted to the connection character set).
  // Starts the transaction when it is not active. Throws EIBError: without a
  // database or transaction, with a closed database, or with the server's
  // text.
  void Prepare(const std::string& SQL);
  bool Prepared() const { return FHandle != 0; }
  void Unprepare();
  // isc_info_sql_stmt_* of the prepared statement.
  int StatementType() const { return FStatementType; }
  int InputCount() const;
  int OutputCount() const;

  // Runs the prepared statement with Params bound by position (Params may be
  // null when the statement has no parameters). Afterwards a select has an
  // open cursor and a procedure call with outputs one pending row.
  void Execute(const db::TParams* Params);
  // Makes one field per output column (the list is cleared first).
  void MakeFields(db::TFields& Fields) const;
  // Reads the next row into Fields (made by MakeFields); false after the
  // last row, when the fields keep the values of the last row.
  bool Fetch(db::TFields& Fields);
  void CloseCursor();
  bool CursorOpen() const { return FCursorOpen || FPendingRow; }

  // Called before a cursor is closed because its transaction ends.
  std::function<void()> OnTransactionEnding;

  void TransactionEnding() override;
  void DatabaseClosing() override;
  void DatabaseFreed(TIBDatabase* Db) override;
  void TransactionFreed(TIBTransaction* Tr) override;

 private:
  struct VarInfo {
    short Type = 0;  // describe type without the null bit
    short Len = 0;
    short Scale = 0;
    short SubType = 0;
    std::vector<char> Data;
    std::string Bound;  // bytes of a bound text value
    short Ind = 0;
  };
  void CheckReady() const;
  void Describe();
  void AllocOutput();
  void BindParam(int Index, const db::TParam* Param);
  db::TValue ReadVar(int Index);
  std::string VarCharset(short SubTypeOrCharset) const;
  std::string ReadBlob(ISC_QUAD Id);
  ISC_QUAD WriteBlob(const std::string& Bytes);

  TIBDatabase* FDatabase = nullptr;
  TIBTransaction* FTransaction = nullptr;
  isc_stmt_handle FHandle = 0;
  std::string FText;  // the prepared text, as the server got it
  int FStatementType = 0;
  XSQLDA* FIn = nullptr;
  XSQLDA* FOut = nullptr;
  std::vector<VarInfo> FInVars;
  std::vector<VarInfo> FOutVars;
  bool FCursorOpen = false;
  bool FPendingRow = false;
};

}  // namespace xds::ibx
