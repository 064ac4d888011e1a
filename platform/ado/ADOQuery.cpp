// ADO components (see ADODataSet.h): the ADO query, its statement text,
// parameters bound by name, and execution.
#include "platform/ado/ADODataSet.h"

#include "platform/ado/OdbcUtil.h"
#include "platform/rtl/Text.h"

namespace xds::ado {

using namespace odbc;
using db::TValue;

namespace {

SQLHSTMT H(void* p) { return static_cast<SQLHSTMT>(p); }

}  // namespace

TADOQuery::TADOQuery(rtl::TComponent* AOwner) : TADODataSet(AOwner) {
  // Each change of the text, line by line or as a whole, reaches SQLChanged through this callback,
  // so Parameters follows the text without a call from the user.
  FSQL.OnChange = [this] { SQLChanged(); };
}

void TADOQuery::SetParamCheck(bool Value) {
  if (Value == FParamCheck) return;
  FParamCheck = Value;
  // Switching checking on rebuilds the list from the present text. Switching it off neither closes
  // the query nor touches Parameters, which then bind by position.
  if (Value) SQLChanged();
}

void TADOQuery::SetParamDialect(db::TSQLDialect Value) {
  if (Value == FParamDialect) return;
  FParamDialect = Value;
  // With checking off this only closes the query, since SQLChanged returns before it scans.
  SQLChanged();
}

// Close comes first and runs even with checking off, so an open result never outlasts the text
// that produced it. The old parameters are copied before Clear, because AssignValues needs them to
// carry values over to the new list by name.
void TADOQuery::SQLChanged() {
  Close();
  if (!FParamCheck) return;
  std::vector<std::string> names;
  db::ScanSQLParams(FSQL.Text(), FParamDialect, &names);
  db::TParams old;
  old.Assign(&FParameters);
  FParameters.Clear();
  for (const auto& n : names) FParameters.CreateParam(n);
  FParameters.AssignValues(old);
}

namespace {

// Storage for one bound parameter. ODBC keeps the addresses given to SQLBindParameter and reads
// them only at execution, so a buffer must stay alive and in place until then. Ind holds the
// length in bytes or SQL_NULL_DATA.
struct ParamBuf {
  std::string Data;
  std::u16string Wide;
  SQLLEN Ind = 0;
  SQLBIGINT Int = 0;
  double Float = 0;
  unsigned char Bit = 0;
  SQL_DATE_STRUCT Date{};
  SQL_TIMESTAMP_STRUCT Stamp{};
};

// Gives a null its SQL type, as the value itself has none, and tells long from ordinary columns
// for text and bytes. Other values are bound by their own kind, whatever DataType says.
SQLSMALLINT SqlTypeOf(db::TFieldType Kind) {
  switch (Kind) {
    case db::ftSmallint:
    case db::ftWord:
    case db::ftInteger:
    case db::ftAutoInc: return SQL_INTEGER;
    case db::ftLargeint: return SQL_BIGINT;
    case db::ftBoolean: return SQL_BIT;
    case db::ftFloat:
    case db::ftCurrency: return SQL_DOUBLE;
    case db::ftBCD:
    case db::ftFMTBcd: return SQL_DECIMAL;
    case db::ftDate: return SQL_TYPE_DATE;
    case db::ftTime: return SQL_TYPE_TIME;
    case db::ftDateTime:
    case db::ftTimeStamp: return SQL_TYPE_TIMESTAMP;
    case db::ftBytes:
    case db::ftVarBytes: return SQL_VARBINARY;
    case db::ftBlob:
    case db::ftGraphic:
    case db::ftTypedBinary:
    case db::ftOraBlob: return SQL_LONGVARBINARY;
    case db::ftMemo:
    case db::ftFmtMemo:
    case db::ftWideMemo:
    case db::ftOraClob: return SQL_WLONGVARCHAR;
    default: return SQL_WVARCHAR;
  }
}

}  // namespace

// Counts the earlier references of the same name, ignoring case, then skips that many parameters
// of that name. With references a, b, a and parameters a, b, a, Index 2 gives occurrence 1, so the
// first a is passed over and the third parameter is returned. With a single a in the list, both
// references get it.
const db::TParam& TADOQuery::ParamForReference(const std::vector<std::string>& Names, size_t Index) const {
  const std::string& name = Names[Index];
  int occurrence = 0;
  for (size_t m = 0; m < Index; ++m)
    if (rtl::SameText(Names[m], name)) ++occurrence;
  const db::TParam* first = nullptr;
  for (int i = 0; i < FParameters.Count(); ++i) {
    const db::TParam* p = FParameters[i];
    if (!rtl::SameText(p->Name, name)) continue;
    if (first == nullptr) first = p;
    if (occurrence-- == 0) return *p;
  }
  // Reached when the caller has removed or renamed a parameter since the text was scanned.
  if (first == nullptr) throw EADOError("Parameter '" + name + "' not found");
  return *first;
}

void TADOQuery::BindAndExecute(void* Hstmt) {
  SQLHSTMT st = H(Hstmt);
  std::string text = FSQL.Text();
  std::vector<const db::TParam*> bound;
  if (FParamCheck) {
    std::vector<std::string> names;
    // The scan fills names in the order of the references, so bound[i] belongs to marker i + 1 of
    // the text it returns.
    text = db::ScanSQLParams(text, FParamDialect, &names);
    for (size_t m = 0; m < names.size(); ++m) bound.push_back(&ParamForReference(names, m));
  } else {
    for (int i = 0; i < FParameters.Count(); ++i) bound.push_back(FParameters[i]);
  }
  // Held by pointer because the vector reallocates as it grows, which would move the buffers away
  // from the addresses already bound.
  std::vector<std::unique_ptr<ParamBuf>> bufs;
  for (size_t i = 0; i < bound.size(); ++i) {
    const db::TParam& p = *bound[i];
    auto b = std::make_unique<ParamBuf>();
    auto no = static_cast<SQLUSMALLINT>(i + 1);
    const TValue& v = p.Value();
    SQLRETURN rc = SQL_SUCCESS;
    switch (v.Kind()) {
      case db::vkNull: {
        b->Ind = SQL_NULL_DATA;
        SQLSMALLINT t = SqlTypeOf(p.DataType);
        // Character data converts to the numeric, date and text types, so SQL_C_CHAR serves for
        // all but the binary ones. No data pointer is needed, as Ind alone marks the null.
        SQLSMALLINT c = t == SQL_VARBINARY || t == SQL_LONGVARBINARY ? SQL_C_BINARY : SQL_C_CHAR;
        rc = SQLBindParameter(st, no, SQL_PARAM_INPUT, c, t, 1, 0, nullptr, 0, &b->Ind);
        break;
      }
      case db::vkBoolean:
        b->Bit = v.AsBoolean() ? 1 : 0;
        rc = SQLBindParameter(st, no, SQL_PARAM_INPUT, SQL_C_BIT, SQL_BIT, 1, 0, &b->Bit, 0, nullptr);
        break;
      case db::vkInteger:
        b->Int = v.AsLargeInt();
        rc = SQLBindParameter(st, no, SQL_PARAM_INPUT, SQL_C_SBIGINT, SQL_BIGINT, 19, 0, &b->Int, 0, nullptr);
        break;
      case db::vkScaled: {
        b->Data = v.AsString();
        b->Ind = static_cast<SQLLEN>(b->Data.size());
        SQLULEN digits = b->Data.size();
        rc = SQLBindParameter(st, no, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_DECIMAL, digits,
                              static_cast<SQLSMALLINT>(v.Scale()), b->Data.data(), b->Ind, &b->Ind);
        break;
      }
      case db::vkFloat:
        b->Float = v.AsFloat();
        rc = SQLBindParameter(st, no, SQL_PARAM_INPUT, SQL_C_DOUBLE, SQL_DOUBLE, 15, 0, &b->Float, 0, nullptr);
        break;
      case db::vkDate:
      case db::vkTime:
      case db::vkDateTime: {
        // Exact values: date and timestamp structures (microseconds) for the
        // years 1 to 9999, text for times (which may be negative or past a
        // day) and for other years.
        std::int64_t micros = v.Micros(), days = micros / db::kMicrosPerDay, rest = micros % db::kMicrosPerDay;
        // Division truncates toward zero, so an instant before day 0 needs rounding down: -1
        // microsecond gives days 0 and rest -1, which becomes day -1 at 23:59:59.999999.
        if (rest < 0) {
          rest += db::kMicrosPerDay;
          --days;
        }
        int y = 0, m = 0, d = 0;
        if (v.Kind() != db::vkTime) db::DecodeDate(static_cast<double>(days), y, m, d);
        if (v.Kind() == db::vkTime || y < 1 || y > 9999) {
          b->Data = v.AsString();
          b->Ind = static_cast<SQLLEN>(b->Data.size());
          rc = SQLBindParameter(st, no, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, b->Data.size(), 0, b->Data.data(),
                                b->Ind, &b->Ind);
        } else if (v.Kind() == db::vkDate) {
          b->Date = {static_cast<SQLSMALLINT>(y), static_cast<SQLUSMALLINT>(m), static_cast<SQLUSMALLINT>(d)};
          rc = SQLBindParameter(st, no, SQL_PARAM_INPUT, SQL_C_TYPE_DATE, SQL_TYPE_DATE, 10, 0, &b->Date, 0, nullptr);
        } else {
          // A rest of 45296500000 gives secs 45296, that is 12:34:56. The fraction field counts
          // nanoseconds, so the remaining 500000 microseconds become 500000000.
          std::int64_t secs = rest / 1000000;
          b->Stamp = {static_cast<SQLSMALLINT>(y),           static_cast<SQLUSMALLINT>(m),
                      static_cast<SQLUSMALLINT>(d),           static_cast<SQLUSMALLINT>(secs / 3600),
                      static_cast<SQLUSMALLINT>(secs / 60 % 60), static_cast<SQLUSMALLINT>(secs % 60),
                      static_cast<SQLUINTEGER>(rest % 1000000) * 1000u};
          rc = SQLBindParameter(st, no, SQL_PARAM_INPUT, SQL_C_TYPE_TIMESTAMP, SQL_TYPE_TIMESTAMP, 26, 6, &b->Stamp, 0,
                                nullptr);
        }
        break;
      }
      case db::vkText: {
        b->Wide = Wide(v.AsBytes(), "The value of parameter '" + p.Name + "'");
        // The indicator counts bytes but the column size counts UTF-16 units: "abc" has Ind 6 and
        // size 3. An empty text is bound with size 1 and Ind 0, which keeps it distinct from a
        // null.
        b->Ind = static_cast<SQLLEN>(b->Wide.size() * sizeof(SQLWCHAR));
        SQLSMALLINT t = SqlTypeOf(p.DataType) == SQL_WLONGVARCHAR ? SQL_WLONGVARCHAR : SQL_WVARCHAR;
        SQLULEN chars = b->Wide.empty() ? 1 : b->Wide.size();
        rc = SQLBindParameter(st, no, SQL_PARAM_INPUT, SQL_C_WCHAR, t, chars, 0, b->Wide.data(), b->Ind, &b->Ind);
        break;
      }
      case db::vkBytes: {
        b->Data = v.AsBytes();
        b->Ind = static_cast<SQLLEN>(b->Data.size());
        SQLSMALLINT t = SqlTypeOf(p.DataType) == SQL_VARBINARY ? SQL_VARBINARY : SQL_LONGVARBINARY;
        SQLULEN size = b->Data.empty() ? 1 : b->Data.size();
        rc = SQLBindParameter(st, no, SQL_PARAM_INPUT, SQL_C_BINARY, t, size, 0, b->Data.data(), b->Ind, &b->Ind);
        break;
      }
    }
    Check(rc, SQL_HANDLE_STMT, st, "Binding a parameter");
    bufs.push_back(std::move(b));
  }
  std::u16string w = Wide(text, "The statement text");
  SQLRETURN rc = SQLExecDirectW(st, W(w), static_cast<SQLINTEGER>(w.size()));
  // SQL_NO_DATA is the normal answer to an UPDATE or DELETE that matched no row, so it is not an
  // error.
  if (!Ok(rc) && rc != SQL_NO_DATA) {
    try {
      Check(rc, SQL_HANDLE_STMT, st, "Running the statement");
    } catch (...) {
      // Called only after Check has read the diagnostics into the exception, so work on the
      // connection cannot replace the message.
      GetConnection()->EndFailedDriverTransaction();
      throw;
    }
  }
  // The statement handle outlives this call when a result is being opened, while bufs does not, so
  // the bindings into it are dropped here.
  SQLFreeStmt(st, SQL_RESET_PARAMS);
}

void TADOQuery::ExecuteCommand(void* Hstmt) { BindAndExecute(Hstmt); }

int TADOQuery::ExecSQL() {
  Close();
  void* st = AllocStatement();
  try {
    BindAndExecute(st);
    SQLLEN rows = -1;
    // Read before SQLMoreResults, which moves on to the next result's count. For a batch that
    // updates 3 rows and then deletes 5, the first count, 3, is returned. It is stored before the
    // loop, so RowsAffected has it even if a later part fails.
    SQLRowCount(H(st), &rows);
    FRowsAffected = static_cast<int>(rows);
    // Later results of the statement (and their errors) are read as well.
    for (;;) {
      SQLRETURN rc = SQLMoreResults(H(st));
      if (rc == SQL_NO_DATA) break;
      Check(rc, SQL_HANDLE_STMT, H(st), "Reading the next result");
    }
  } catch (...) {
    FreeStatement(st);
    throw;
  }
  FreeStatement(st);
  return FRowsAffected;
}

}  // namespace xds::ado
