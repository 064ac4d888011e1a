// ADO data sets: the result of a statement read over ODBC in blocks of rows,
// column description, and the conversion of the driver's values.
#include "platform/ado/ADODataSet.h"

#include <algorithm>
#include <cstring>

#include "platform/ado/OdbcUtil.h"
#include "platform/rtl/Text.h"

namespace xds::ado {

using namespace odbc;
using db::TValue;

// Runs a statement on the bound connection and turns its ODBC result into rows of TValue.
// InternalOpen allocates the statement and executes it or asks for the columns schema;
// DescribeColumns then maps the columns to fields and read kinds, PlanFetch chooses buffers and
// block size, and ReadRow delivers the rows. A client-side result is read completely into FRows
// and its statement freed, while a server-side one keeps the statement and reads forward, straight
// into the fields. FColumns and FFields run in parallel: one index serves both, and the ODBC
// column number is that index plus one.
static_assert(sizeof(SQLLEN) == sizeof(std::int64_t), "indicators are kept as 64-bit values");

namespace {

// How a column's value is fetched and converted, decided in DescribeColumns from its SQL type.
// Decimals, dates and times travel as the driver's text and go through TextValue; integers, bits,
// floats and timestamps are copied from fixed-size buffers.
enum ReadKind { rkText, rkInt, rkBit, rkFloat, rkReal, rkDecimal, rkDate, rkTime, rkTimestamp, rkBinary };

// Bytes of the block buffers of one result (all its bound columns).
const size_t kBlockBytes = 256 * 1024;
// Caps the blocks of short rows: a single integer column needs 16 bytes a row with its indicator,
// and 262144 / 16 = 16384 rows are cut to 1024.
const size_t kMaxBlockRows = 1024;
// Longer character and byte columns are read piece by piece, not bound.
const SQLULEN kMaxBoundSize = 2000;
// Room for the driver's text of a date, time, timestamp or decimal value.
const size_t kTextRoom = 64;

SQLHSTMT H(void* p) { return static_cast<SQLHSTMT>(p); }

// Exact decimal from the driver's text ("-12.340"); text when it does not fit.
TValue DecimalValue(std::string_view s) {
  size_t i = 0;
  bool neg = false;
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) neg = s[i++] == '-';
  std::int64_t v = 0;
  int digits = 0, scale = 0;
  bool point = false, any = false;
  for (; i < s.size(); ++i) {
    char c = s[i];
    if (c == '.' && !point) {
      point = true;
      continue;
    }
    // An exponent, a second point or another stray character keeps the whole value as text, so
    // nothing is rounded.
    if (c < '0' || c > '9') return TValue::Text(std::string(s));
    any = true;
    // Leading zeros do not count. Up to 18 counted digits fit a signed 64-bit integer: "-12.340"
    // gives v = 12340 and scale 3, stored as -12340 with that scale.
    if (digits > 0 || c != '0') ++digits;
    if (digits > 18) return TValue::Text(std::string(s));
    v = v * 10 + (c - '0');
    if (point) ++scale;
  }
  // Catches input without a digit, such as "-" or ".", and a long run of zeros after the point,
  // which raises the scale without raising digits.
  if (!any || scale > 18) return TValue::Text(std::string(s));
  return TValue::Scaled(neg ? -v : v, scale);
}

// UTF-8 of UTF-16 code units from the driver.
std::string FromWide(const char* Data, size_t Bytes) {
  return rtl::Utf16ToUtf8(std::u16string_view(reinterpret_cast<const char16_t*>(Data), Bytes / sizeof(SQLWCHAR)));
}

}  // namespace

// ---------------------------------------------------------------------------
// TADODataSet

TADODataSet::TADODataSet(rtl::TComponent* AOwner) : db::TDataSet(AOwner) {}

TADODataSet::~TADODataSet() {
  // An error of Close must not leave the destructor. The statement is freed afterwards in either
  // case, and Detach keeps the connection from calling a destroyed data set.
  try {
    Close();
  } catch (...) {
  }
  FreeStatement(FStmt);
  if (FConnection) FConnection->Detach(this);
}

void TADODataSet::SetConnection(TADOConnection* AConnection) {
  if (AConnection == FConnection) return;
  // Closed while the old connection is still bound, because the open statement belongs to that
  // connection's handle.
  Close();
  if (FConnection) FConnection->Detach(this);
  ReplaceLink(FConnection, AConnection);
  if (FConnection) FConnection->Attach(this);
}

void TADODataSet::Notification(rtl::TComponent* AComponent, rtl::TOperation Operation) {
  if (Operation == rtl::opRemove && AComponent == FConnection) {
    // The statement is released while the connection is still known; only then is the link cut, so
    // no later call goes through the removed component.
    ConnectionClosing();
    FConnection->Detach(this);
    FConnection = nullptr;
  }
  db::TDataSet::Notification(AComponent, Operation);
}

// Called by TADOConnection::Close ahead of the disconnect and by Notification. The statement is
// freed even when Close throws, because it cannot outlive the connection handle it was allocated
// on.
void TADODataSet::ConnectionClosing() {
  try {
    Close();
  } catch (...) {
  }
  FreeStatement(FStmt);
}

int TADODataSet::RecordCount() const {
  if (!GetActive()) return 0;
  // -1 stands for unknown: a forward-only result has no count before it has been read to its end.
  return FServerSide ? -1 : static_cast<int>(FRows.size());
}

void TADODataSet::CheckConnection() const {
  if (FConnection == nullptr) throw EADOError(std::string(ClassName()) + ": Missing Connection or ConnectionString");
  if (!FConnection->GetConnected()) throw EADOError("Operation is not allowed when the connection is closed.");
}

void* TADODataSet::AllocStatement() {
  CheckConnection();
  SQLHDBC dbc = static_cast<SQLHDBC>(FConnection->Handle());
  SQLHSTMT st = SQL_NULL_HSTMT;
  Check(SQLAllocHandle(SQL_HANDLE_STMT, dbc, &st), SQL_HANDLE_DBC, dbc, "Allocating a statement");
  // ODBC takes 0 as no limit, so a negative timeout becomes 0. The result is not checked, so a
  // driver that refuses the attribute still runs the statement.
  SQLSetStmtAttr(st, SQL_ATTR_QUERY_TIMEOUT,
                 reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(CommandTimeout > 0 ? CommandTimeout : 0)), 0);
  return st;
}

// Clears the caller's pointer through the reference, so a second call does nothing. Opening,
// closing and destroying rely on this and call it without testing first.
void TADODataSet::FreeStatement(void*& Hstmt) {
  if (Hstmt == nullptr) return;
  SQLFreeStmt(H(Hstmt), SQL_CLOSE);
  SQLFreeHandle(SQL_HANDLE_STMT, H(Hstmt));
  Hstmt = nullptr;
}

// Reached when a data set is opened without a schema, or rerun by InternalFirst, and has no
// command of its own to execute.
void TADODataSet::ExecuteCommand(void*) { throw EADOError(std::string(ClassName()) + ": No command to run"); }

void TADODataSet::DescribeColumns() {
  SQLHSTMT st = H(FStmt);
  SQLSMALLINT count = 0;
  Check(SQLNumResultCols(st, &count), SQL_HANDLE_STMT, st, "Describing the result");
  // A statement such as an UPDATE succeeds without result columns, but there is nothing to open as
  // a data set.
  if (count <= 0) throw EADOError(std::string(ClassName()) + ": CommandText does not return a result set");
  FColumns.clear();
  FFields.Clear();
  for (SQLUSMALLINT c = 1; c <= static_cast<SQLUSMALLINT>(count); ++c) {
    SQLWCHAR name[512];
    SQLSMALLINT nameLen = 0, type = 0, digits = 0, nullable = SQL_NULLABLE_UNKNOWN;
    SQLULEN size = 0;
    Check(SQLDescribeColW(st, c, name, static_cast<SQLSMALLINT>(sizeof name / sizeof name[0]), &nameLen, &type, &size,
                          &digits, &nullable),
          SQL_HANDLE_STMT, st, "Describing a column");
    // nameLen is the full length even when the name was cut: for a name of 600 units the 511 that
    // fit before the terminator are taken.
    size_t n = static_cast<size_t>(nameLen) < sizeof name / sizeof name[0] ? static_cast<size_t>(nameLen)
                                                                           : sizeof name / sizeof name[0] - 1;
    std::string fieldName = Narrow(name, n);
    // The catalog names of ODBC are changed to those that OpenSchema promises; the rest are
    // upper-cased, so callers find them whatever case the driver uses.
    if (FSchema == siColumns) {
      if (rtl::SameText(fieldName, "TABLE_CAT")) fieldName = "TABLE_CATALOG";
      else if (rtl::SameText(fieldName, "TABLE_SCHEM")) fieldName = "TABLE_SCHEMA";
      else if (rtl::SameText(fieldName, "COLUMN_DEF")) fieldName = "COLUMN_DEFAULT";
      else fieldName = rtl::UpperCase(fieldName);
    }
    // Stays SQL_FALSE when the driver cannot answer, and the column is then treated as signed.
    SQLLEN isUnsigned = SQL_FALSE;
    SQLColAttributeW(st, c, SQL_DESC_UNSIGNED, nullptr, 0, nullptr, &isUnsigned);

    Column col;
    col.SqlType = type;
    col.Size = size;
    db::TFieldType ft = db::ftString;
    switch (type) {
      case SQL_CHAR: ft = db::ftFixedChar; col.Kind = rkText; break;
      case SQL_VARCHAR: ft = db::ftString; col.Kind = rkText; break;
      case SQL_LONGVARCHAR: ft = db::ftMemo; col.Kind = rkText; break;
      case SQL_WCHAR: ft = db::ftFixedWideChar; col.Kind = rkText; break;
      case SQL_WVARCHAR: ft = db::ftWideString; col.Kind = rkText; break;
      case SQL_WLONGVARCHAR: ft = db::ftWideMemo; col.Kind = rkText; break;
      case SQL_GUID: ft = db::ftGuid; col.Kind = rkText; break;
      case SQL_TINYINT:
      case SQL_SMALLINT: ft = db::ftSmallint; col.Kind = rkInt; break;
      case SQL_INTEGER: ft = db::ftInteger; col.Kind = rkInt; break;
      case SQL_BIGINT:
        ft = db::ftLargeint;
        // An unsigned 64-bit value can reach 18446744073709551615, beyond the signed range. Read
        // as a decimal it stays exact: up to 18 digits as a number, longer ones as text.
        col.Kind = isUnsigned == SQL_TRUE ? rkDecimal : rkInt;
        break;
      case SQL_BIT: ft = db::ftBoolean; col.Kind = rkBit; break;
      case SQL_REAL: ft = db::ftFloat; col.Kind = rkReal; break;
      case SQL_FLOAT:
      case SQL_DOUBLE: ft = db::ftFloat; col.Kind = rkFloat; break;
      case SQL_DECIMAL:
      case SQL_NUMERIC: ft = size <= 18 ? db::ftBCD : db::ftFMTBcd; col.Kind = rkDecimal; break;
      case SQL_TYPE_DATE:
      case SQL_DATE: ft = db::ftDate; col.Kind = rkDate; break;
      case SQL_TYPE_TIME:
      case SQL_TIME: ft = db::ftTime; col.Kind = rkTime; break;
      case SQL_TYPE_TIMESTAMP:
      case SQL_TIMESTAMP: ft = db::ftDateTime; col.Kind = rkTimestamp; break;
      case SQL_BINARY: ft = db::ftBytes; col.Kind = rkBinary; break;
      case SQL_VARBINARY: ft = db::ftVarBytes; col.Kind = rkBinary; break;
      case SQL_LONGVARBINARY: ft = db::ftBlob; col.Kind = rkBinary; break;
      default: ft = db::ftString; col.Kind = rkText; break;
    }
    // A reported size may exceed the range of int; it is clamped so that the field size cannot
    // turn negative.
    int fsize = size > 0x7fffffff ? 0x7fffffff : static_cast<int>(size);
    auto field = std::make_unique<db::TField>(fieldName, ft,
                                              col.Kind == rkText || col.Kind == rkBinary ? fsize : 0);
    if (col.Kind == rkDecimal) {
      field->Precision = fsize;
      field->Scale = digits;
    }
    field->Required = nullable == SQL_NO_NULLS;
    field->FieldNo = c;
    FFields.Add(std::move(field));
    FColumns.push_back(std::move(col));
  }
}

// Chooses a C type and buffer width for each column, derives from them how many rows make a block,
// and binds the buffers. It needs the kinds and sizes set by DescribeColumns and must run before
// the first fetch.
void TADODataSet::PlanFetch() {
  SQLHSTMT st = H(FStmt);
  const bool narrow = FConnection->NarrowTextIsUtf8();
  bool readsInRow = false;
  size_t rowBytes = 0;
  for (Column& c : FColumns) {
    c.Bound = true;
    switch (c.Kind) {
      case rkInt: c.CType = SQL_C_SBIGINT; c.Width = sizeof(SQLBIGINT); break;
      case rkBit: c.CType = SQL_C_BIT; c.Width = 1; break;
      case rkFloat: c.CType = SQL_C_DOUBLE; c.Width = sizeof(double); break;
      case rkReal: c.CType = SQL_C_FLOAT; c.Width = sizeof(float); break;
      // Timestamps as the driver's structure (no text made and read back).
      // The MySQL driver gives a zero date's structure as null: such a null
      // is read again as text, which needs the row positioned (see below).
      // Dates and times as text, which keeps what the structures lose (time
      // fractions, negative and long times, PostgreSQL's infinity date).
      case rkTimestamp:
        c.CType = SQL_C_TYPE_TIMESTAMP;
        c.Width = sizeof(SQL_TIMESTAMP_STRUCT);
        if (FConnection->ServerHasZeroDates()) readsInRow = true;
        break;
      case rkDecimal:
      case rkDate:
      case rkTime: c.CType = SQL_C_CHAR; c.Width = kTextRoom; break;
      case rkText:
      case rkBinary: {
        // A size of 0 gives no length to build a buffer from, so such a column is read in pieces
        // like a long one.
        bool isLong = c.SqlType == SQL_LONGVARCHAR || c.SqlType == SQL_WLONGVARCHAR ||
                      c.SqlType == SQL_LONGVARBINARY || c.Size == 0 || c.Size > kMaxBoundSize;
        if (isLong) {
          c.Bound = false;
          readsInRow = true;
          c.CType = c.Kind == rkBinary ? SQL_C_BINARY : narrow ? SQL_C_CHAR : SQL_C_WCHAR;
          c.Width = 0;
        } else if (c.Kind == rkBinary) {
          c.CType = SQL_C_BINARY;
          c.Width = c.Size;
        } else if (narrow) {
          c.CType = SQL_C_CHAR;
          c.Width = c.Size * 4 + 1;  // UTF-8: up to four bytes a character
        } else {
          c.CType = SQL_C_WCHAR;
          c.Width = (c.Size * 2 + 1) * sizeof(SQLWCHAR);  // a character may take two code units
        }
        break;
      }
    }
    // The indicator counts as well. An integer and a 100-character column read as UTF-8 take (8 +
    // 8) + (401 + 8) = 425 bytes, so 262144 / 425 gives blocks of 616 rows.
    rowBytes += c.Width + sizeof(SQLLEN);
  }
  // Columns read piece by piece (or read again) need the row positioned in
  // its block; where the driver cannot do that, rows are fetched one at a
  // time.
  FRowsetSize = readsInRow && !FConnection->PositionsInBlocks()
                    ? 1
                    : std::clamp<size_t>(kBlockBytes / std::max<size_t>(rowBytes, 1), 1, kMaxBlockRows);
  Check(SQLSetStmtAttr(st, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(FRowsetSize)), 0),
        SQL_HANDLE_STMT, st, "Setting the block size");
  if (FRowsetSize > 1) {
    SQLULEN got = 0;
    // A driver may substitute another block size. The buffers below are sized by FRowsetSize, so
    // it has to match what the driver will really write.
    if (SQLGetStmtAttr(st, SQL_ATTR_ROW_ARRAY_SIZE, &got, 0, nullptr) == SQL_SUCCESS && got != FRowsetSize)
      FRowsetSize = got ? got : 1;
  }
  // The driver keeps this address and writes the row count there at each fetch, so the member must
  // stay in place as long as the statement is used.
  Check(SQLSetStmtAttr(st, SQL_ATTR_ROWS_FETCHED_PTR, &FRowsFetched, 0), SQL_HANDLE_STMT, st,
        "Setting the fetch count");
  for (size_t i = 0; i < FColumns.size(); ++i) {
    Column& c = FColumns[i];
    if (!c.Bound) continue;
    // SQLBindCol stores the addresses of both buffers, so neither they nor FColumns may be resized
    // while rows are still being fetched.
    c.Data.assign(c.Width * FRowsetSize, 0);
    c.Ind.assign(FRowsetSize, 0);
    Check(SQLBindCol(st, static_cast<SQLUSMALLINT>(i + 1), c.CType, c.Data.data(), static_cast<SQLLEN>(c.Width),
                     reinterpret_cast<SQLLEN*>(c.Ind.data())),
          SQL_HANDLE_STMT, st, "Binding a column");
  }
  // With nothing fetched yet, the first ReadRow compares 1 >= 0 and fetches a block.
  FRowsFetched = 0;
  FBlockRow = 0;
}

// Puts the next row into the values that Row points to, one per column in order. At the end it
// returns false before touching them, so the caller's last row survives. A successful call assigns
// each column, nulls included, so the same targets can be used again for the next row.
bool TADODataSet::ReadRow(TValue* const* Row) {
  SQLHSTMT st = H(FStmt);
  if (st == nullptr) return false;
  // FBlockRow is the index within the block: with three rows fetched it runs 0, 1, 2, and reaching
  // 3 starts the next fetch.
  if (++FBlockRow >= FRowsFetched) {
    FRowsFetched = 0;
    FBlockRow = 0;
    SQLRETURN rc = SQLFetch(st);
    if (rc == SQL_NO_DATA || (Ok(rc) && FRowsFetched == 0)) {
      SQLFreeStmt(st, SQL_CLOSE);  // the driver's copy of the result goes now
      // The cursor is closed now, so InternalNext and InternalLast check this flag instead of
      // fetching again.
      FDrained = true;
      return false;
    }
    // Truncation is seen value by value below; other warnings are not errors.
    Check(rc, SQL_HANDLE_STMT, st, "Fetching rows");
  }
  // A fetch of one row leaves the cursor on it. In a larger block the row is positioned at most
  // once, just before its first read through ReadPieces.
  bool positioned = FRowsetSize == 1;
  for (size_t i = 0; i < FColumns.size(); ++i) {
    Column& c = FColumns[i];
    TValue& v = *Row[i];
    if (!c.Bound) {
      if (!positioned) Position();
      positioned = true;
      ReadPieces(i, v);
      continue;
    }
    SQLLEN ind = c.Ind[FBlockRow];
    const char* p = c.Data.data() + c.Width * FBlockRow;
    if (ind == SQL_NULL_DATA) {
      if (c.Kind == rkTimestamp && FConnection->ServerHasZeroDates()) {
        if (!positioned) Position();
        positioned = true;
        ReadPieces(i, v);  // a zero date, or null
      } else {
        v = TValue();
      }
      continue;
    }
    switch (c.Kind) {
      case rkInt: {
        SQLBIGINT x;
        // Copied by bytes, because a slot in a character buffer is not typed storage for the
        // value; the other fixed-size kinds do the same.
        std::memcpy(&x, p, sizeof x);
        v = TValue::Integer(x);
        break;
      }
      case rkBit: v = TValue::Boolean(*p != 0); break;
      case rkFloat: {
        double x;
        std::memcpy(&x, p, sizeof x);
        v = TValue::Float(x);
        break;
      }
      case rkReal: {
        float x;
        std::memcpy(&x, p, sizeof x);
        v = TValue::Float(db::FloatOfSingle(x));
        break;
      }
      case rkTimestamp: {
        SQL_TIMESTAMP_STRUCT t;
        std::memcpy(&t, p, sizeof t);
        v = StampValue(i, t.year, t.month, t.day, t.hour, t.minute, t.second, t.fraction);
        break;
      }
      default: {
        // Text kinds: the bytes the driver wrote, when they fit.
        size_t room = c.CType == SQL_C_BINARY ? c.Width : c.Width - (c.CType == SQL_C_WCHAR ? sizeof(SQLWCHAR) : 1);
        // The indicator gives the full length even when the value was cut. A 64-byte text buffer
        // holds 63 characters and the terminator, so a text of 64 is already read again.
        if (ind == SQL_NO_TOTAL || static_cast<size_t>(ind) > room) {
          // Longer than the driver said: read the whole value again.
          if (!positioned) Position();
          positioned = true;
          ReadPieces(i, v);
          break;
        }
        size_t len = static_cast<size_t>(ind);
        if (c.Kind == rkBinary) v.AssignText(std::string_view(p, len), db::vkBytes);
        else if (c.Kind == rkText && c.CType == SQL_C_WCHAR) v.AssignText(FromWide(p, len));
        else if (c.Kind == rkText) v.AssignText(std::string_view(p, len));
        else v = TextValue(i, std::string_view(p, len));
        break;
      }
    }
  }
  return true;
}

void TADODataSet::Position() {
  SQLHSTMT st = H(FStmt);
  if (FRowsetSize == 1) return;
  if (!FConnection->PositionsInBlocks())
    throw EADOError(std::string(ClassName()) + ": the driver cannot read a value of a row inside a block");
  // SQLSetPos counts the rows of a block from 1, FBlockRow from 0.
  Check(SQLSetPos(st, static_cast<SQLSETPOSIROW>(FBlockRow + 1), SQL_POSITION, SQL_LOCK_NO_CHANGE), SQL_HANDLE_STMT, st,
        "Positioning in the block");
}

// Reads one value of the current row with as many SQLGetData calls as it takes; in a block,
// Position must have been called for the row. Text is converted only after all pieces are joined,
// since a surrogate pair can be split between two of them.
void TADODataSet::ReadPieces(size_t Index, TValue& Value) {
  SQLHSTMT st = H(FStmt);
  const Column& c = FColumns[Index];
  auto col = static_cast<SQLUSMALLINT>(Index + 1);
  const bool wide = c.CType == SQL_C_WCHAR;
  // Values are read piece by piece as bytes or text (in the driver's text
  // for dates, times, timestamps and decimals).
  SQLSMALLINT ctype = c.CType == SQL_C_BINARY ? SQL_C_BINARY : wide ? SQL_C_WCHAR : SQL_C_CHAR;
  const size_t term = ctype == SQL_C_BINARY ? 0 : wide ? sizeof(SQLWCHAR) : 1;
  std::string data;
  char buf[8192];
  bool null = false;
  for (;;) {
    SQLLEN ind = 0;
    SQLRETURN rc = SQLGetData(st, col, ctype, buf, sizeof buf, &ind);
    if (rc == SQL_NO_DATA) break;
    Check(rc, SQL_HANDLE_STMT, st, "Reading a column");
    if (ind == SQL_NULL_DATA) {
      null = true;
      break;
    }
    size_t room = sizeof buf - term;
    // The indicator tells how much was left before this call, not how much was written, so it is
    // capped by the buffer: a narrow text of 20000 bytes arrives as 8191 + 8191 + 3618.
    size_t n = (ind == SQL_NO_TOTAL || static_cast<size_t>(ind) > room) ? room : static_cast<size_t>(ind);
    if (wide) n -= n % sizeof(SQLWCHAR);
    data.append(buf, n);
    // Plain success marks the last piece; a cut one comes with SQL_SUCCESS_WITH_INFO and the loop
    // goes on.
    if (rc == SQL_SUCCESS) break;
  }
  if (null) {
    Value = TValue();
  } else if (c.Kind == rkBinary) {
    Value = TValue::Bytes(std::move(data));
  } else if (c.Kind == rkText) {
    Value = TValue::Text(wide ? FromWide(data.data(), data.size()) : std::move(data));
  } else {
    Value = TextValue(Index, wide ? FromWide(data.data(), data.size()) : data);
  }
}

// Combines the parts of a timestamp into microseconds. Parts out of range, or a fraction finer
// than a microsecond, go through TextValue as text instead. The time 01:02:03.5 adds 3723 *
// 1000000 + 500000 = 3723500000 to the start of its day.
TValue TADODataSet::StampValue(size_t Index, int Year, int Month, int Day, int Hour, int Minute, int Second,
                               unsigned long Nanos) {
  if (Month < 1 || Month > 12 || Day < 1 || Day > 31 || Hour > 23 || Minute > 59 || Second > 59 ||
      Nanos % 1000 != 0) {
    // MySQL zero dates (0000-00-00 00:00:00, 2024-00-15 ...): their text.
    std::string text = rtl::Format("%04d-%02d-%02d %02d:%02d:%02d", Year, Month, Day, Hour, Minute, Second);
    if (Nanos != 0) {
      // Nine digits without their trailing zeros: 120000000 becomes ".12". The loop below ends
      // because Nanos is not 0 here, so some digit is not zero.
      std::string f = rtl::Format("%09lu", Nanos);
      while (f.back() == '0') f.pop_back();
      text += "." + f;
    }
    return TextValue(Index, text);
  }
  // The PostgreSQL driver gives the year N BC as -N.
  int year = Year < 0 ? Year + 1 : Year;
  // The adjusted year counts through a year 0: 1 BC arrives as -1 and becomes 0, 44 BC arrives as
  // -44 and becomes -43.
  std::int64_t days = static_cast<std::int64_t>(db::EncodeDate(year, Month, Day));
  return TValue::FromMicros(db::vkDateTime, days * db::kMicrosPerDay +
                                                ((Hour * 60LL + Minute) * 60 + Second) * 1000000 +
                                                static_cast<std::int64_t>(Nanos / 1000));
}

// Converts the driver's text by the kind of the column. A decimal falls back to text inside
// DecimalValue; a date or time that cannot be parsed is kept as text or refused, depending on the
// server.
TValue TADODataSet::TextValue(size_t Index, std::string_view Text) {
  const Column& c = FColumns[Index];
  if (c.Kind == rkDecimal) return DecimalValue(rtl::Trim(Text));
  std::int64_t micros = 0;
  bool ok = c.Kind == rkDate   ? db::TextToDateMicros(Text, micros)
            : c.Kind == rkTime ? db::TextToTimeMicros(Text, micros)
                               : db::TextToDateTimeMicros(Text, micros);
  if (ok) return TValue::FromMicros(c.Kind == rkDate ? db::vkDate : c.Kind == rkTime ? db::vkTime : db::vkDateTime, micros);
  // MySQL zero dates (0000-00-00, 2024-00-15) are values of the server: kept
  // as its text. Anything else is a value the driver could not give.
  if (FConnection->ServerHasZeroDates()) return TValue::Text(std::string(Text));
  throw EADOError("Column '" + FFields[static_cast<int>(Index)]->FieldName + "': the driver gives \"" +
                  std::string(Text) + "\", which is no date or time value.");
}

void TADODataSet::ShowRow(const std::vector<TValue>& Row) {
  for (size_t i = 0; i < Row.size() && static_cast<int>(i) < FFields.Count(); ++i)
    FFields[static_cast<int>(i)]->SetValue(Row[i]);
}

// FFieldValues points at the fields' own values, so a server-side row lands in them without
// passing through FRows.
bool TADODataSet::ReadIntoFields() { return ReadRow(FFieldValues.data()); }

void TADODataSet::InternalOpen() {
  FreeStatement(FStmt);
  FRows.clear();
  FRecNo = 0;
  FMoved = false;
  FDrained = false;
  // A schema rowset is held in memory even when a server cursor is chosen.
  FServerSide = CursorLocation == clUseServer && FSchema < 0;
  FStmt = AllocStatement();
  try {
    if (FSchema == siColumns) {
      Check(SQLColumnsW(H(FStmt), nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0), SQL_HANDLE_STMT, H(FStmt),
            "Reading the columns schema");
    } else {
      ExecuteCommand(FStmt);
    }
    DescribeColumns();
    PlanFetch();
    if (FServerSide) {
      // Rows go straight into the fields, one at a time.
      FFieldValues.clear();
      // These pointers lead into the fields, so they hold only while FFields is unchanged;
      // InternalClose drops them.
      for (int i = 0; i < FFields.Count(); ++i) FFieldValues.push_back(&FFields[i]->MutableValue());
      if (!ReadIntoFields()) SetEof(true);
      return;
    }
    // One row serves as the target of all reads; FRows receives a copy of it after each.
    std::vector<TValue> row(FColumns.size());
    std::vector<TValue*> into;
    for (TValue& v : row) into.push_back(&v);
    while (ReadRow(into.data())) FRows.push_back(row);
  } catch (...) {
    // A failed open leaves neither a statement nor a partial set of rows behind.
    FreeStatement(FStmt);
    FRows.clear();
    throw;
  }
  // Only the first result set is used; closing the cursor discards the rest.
  FreeStatement(FStmt);
  if (FRows.empty())
    SetEof(true);
  else
    ShowRow(FRows[0]);
}

void TADODataSet::InternalClose() {
  FreeStatement(FStmt);
  FRows.clear();
  FFieldValues.clear();
  FColumns.clear();
  FRecNo = 0;
  // Returns to command mode, so a schema chosen by OpenSchema holds for one opening only.
  FSchema = -1;
}

void TADODataSet::InternalFirst() {
  if (!FServerSide) {
    FRecNo = 0;
    SetEof(FRows.empty());
    if (!FRows.empty()) ShowRow(FRows[0]);
    return;
  }
  // The first row is still in the fields, so the command need not run again.
  if (!FMoved) return;
  // A forward-only result starts again by running the command once more, on
  // the same statement (its columns stay bound).
  SQLFreeStmt(H(FStmt), SQL_CLOSE);
  FMoved = false;
  FDrained = false;
  FRowsFetched = 0;
  FBlockRow = 0;
  // The command runs in full again, so the rows may differ from those of the first run if the data
  // has changed.
  ExecuteCommand(FStmt);
  SetEof(!ReadIntoFields());
}

void TADODataSet::InternalNext() {
  if (!FServerSide) {
    if (FRecNo + 1 < static_cast<int>(FRows.size())) {
      ++FRecNo;
      ShowRow(FRows[static_cast<size_t>(FRecNo)]);
    } else {
      // One past the last row, so further calls stay at the end; the fields go on showing the last
      // row.
      FRecNo = static_cast<int>(FRows.size());
      SetEof(true);
    }
    return;
  }
  FMoved = true;
  // A drained result has its cursor closed, so the end is reported without another fetch.
  if (FStmt == nullptr || FDrained) {
    SetEof(true);
    return;
  }
  // After the last row the fields keep its values (Eof is then true).
  if (!ReadIntoFields()) SetEof(true);
}

void TADODataSet::InternalLast() {
  if (!FServerSide) {
    if (FRows.empty()) return;
    FRecNo = static_cast<int>(FRows.size()) - 1;
    // An earlier InternalNext may have set Eof; standing on the last row, the data set is not at
    // its end.
    SetEof(false);
    ShowRow(FRows.back());
    return;
  }
  // The last row can be found only by reading up to it. Each row replaces the one before in the
  // fields, and the read that finds the end leaves them alone. Eof is not set here; the next
  // InternalNext does so on seeing FDrained.
  if (FStmt == nullptr || GetEof()) return;
  while (!FDrained && ReadIntoFields()) FMoved = true;
}

}  // namespace xds::ado
