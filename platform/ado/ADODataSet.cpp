// ADO data sets: statement execution, parameter binding, column description
// and row reading over ODBC.
#include "platform/ado/ADODataSet.h"

#include <cstring>

#include "platform/ado/OdbcUtil.h"
#include "platform/rtl/Text.h"

namespace xds::ado {

using namespace odbc;
using db::TValue;

namespace {

enum ReadKind { rkText, rkInt, rkBit, rkFloat, rkDecimal, rkDate, rkTime, rkTimestamp, rkBinary };

SQLHSTMT H(void* p) { return static_cast<SQLHSTMT>(p); }

// Exact decimal from the driver's text ("-12.340"); text when it does not fit.
TValue DecimalValue(const std::string& s) {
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
    if (c < '0' || c > '9') return TValue::Text(s);
    any = true;
    if (digits > 0 || c != '0') ++digits;
    if (digits > 18) return TValue::Text(s);
    v = v * 10 + (c - '0');
    if (point) ++scale;
  }
  if (!any || scale > 18) return TValue::Text(s);
  return TValue::Scaled(neg ? -v : v, scale);
}

// Reads a character or binary column in chunks; false for null.
bool GetLong(SQLHSTMT st, SQLUSMALLINT col, bool wide, std::string& out) {
  out.clear();
  std::u16string wtext;
  char buf[8192];
  for (;;) {
    SQLLEN ind = 0;
    SQLRETURN rc = SQLGetData(st, col, wide ? SQL_C_WCHAR : SQL_C_BINARY, buf, sizeof buf, &ind);
    if (rc == SQL_NO_DATA) break;
    Check(rc, SQL_HANDLE_STMT, st, "Reading a column");
    if (ind == SQL_NULL_DATA) return false;
    size_t room = wide ? sizeof buf - sizeof(SQLWCHAR) : sizeof buf;
    size_t n = (ind == SQL_NO_TOTAL || static_cast<size_t>(ind) > room) ? room : static_cast<size_t>(ind);
    if (wide)
      wtext.append(reinterpret_cast<const char16_t*>(buf), n / sizeof(SQLWCHAR));
    else
      out.append(buf, n);
    if (rc == SQL_SUCCESS) break;
  }
  if (wide) out = rtl::Utf16ToUtf8(wtext);
  return true;
}

}  // namespace

// ---------------------------------------------------------------------------
// TADODataSet

TADODataSet::TADODataSet(rtl::TComponent* AOwner) : db::TDataSet(AOwner) {}

TADODataSet::~TADODataSet() {
  try {
    Close();
  } catch (...) {
  }
  FreeStatement(FStmt);
  if (FConnection) FConnection->Detach(this);
}

void TADODataSet::SetConnection(TADOConnection* AConnection) {
  if (AConnection == FConnection) return;
  Close();
  if (FConnection) FConnection->Detach(this);
  ReplaceLink(FConnection, AConnection);
  if (FConnection) FConnection->Attach(this);
}

void TADODataSet::Notification(rtl::TComponent* AComponent, rtl::TOperation Operation) {
  if (Operation == rtl::opRemove && AComponent == FConnection) {
    ConnectionClosing();
    FConnection->Detach(this);
    FConnection = nullptr;
  }
  db::TDataSet::Notification(AComponent, Operation);
}

void TADODataSet::ConnectionClosing() {
  try {
    Close();
  } catch (...) {
  }
  FreeStatement(FStmt);
}

int TADODataSet::RecordCount() const {
  if (!GetActive()) return 0;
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
  SQLSetStmtAttr(st, SQL_ATTR_QUERY_TIMEOUT,
                 reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(CommandTimeout > 0 ? CommandTimeout : 0)), 0);
  return st;
}

void TADODataSet::FreeStatement(void*& Hstmt) {
  if (Hstmt == nullptr) return;
  SQLFreeStmt(H(Hstmt), SQL_CLOSE);
  SQLFreeHandle(SQL_HANDLE_STMT, H(Hstmt));
  Hstmt = nullptr;
}

void TADODataSet::ExecuteCommand(void*) { throw EADOError(std::string(ClassName()) + ": No command to run"); }

void TADODataSet::DescribeColumns() {
  SQLHSTMT st = H(FStmt);
  SQLSMALLINT count = 0;
  Check(SQLNumResultCols(st, &count), SQL_HANDLE_STMT, st, "Describing the result");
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
    size_t n = static_cast<size_t>(nameLen) < sizeof name / sizeof name[0] ? static_cast<size_t>(nameLen)
                                                                           : sizeof name / sizeof name[0] - 1;
    std::string fieldName = Narrow(name, n);
    if (FSchema == siColumns) {
      if (rtl::SameText(fieldName, "TABLE_CAT")) fieldName = "TABLE_CATALOG";
      else if (rtl::SameText(fieldName, "TABLE_SCHEM")) fieldName = "TABLE_SCHEMA";
      else if (rtl::SameText(fieldName, "COLUMN_DEF")) fieldName = "COLUMN_DEFAULT";
      else fieldName = rtl::UpperCase(fieldName);
    }
    SQLLEN isUnsigned = SQL_FALSE;
    SQLColAttributeW(st, c, SQL_DESC_UNSIGNED, nullptr, 0, nullptr, &isUnsigned);

    Column col;
    col.SqlType = type;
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
        col.Kind = isUnsigned == SQL_TRUE ? rkDecimal : rkInt;
        break;
      case SQL_BIT: ft = db::ftBoolean; col.Kind = rkBit; break;
      case SQL_REAL:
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
    FColumns.push_back(col);
  }
}

bool TADODataSet::FetchRow(std::vector<TValue>& Row) {
  SQLHSTMT st = H(FStmt);
  SQLRETURN rc = SQLFetch(st);
  if (rc == SQL_NO_DATA) return false;
  Check(rc, SQL_HANDLE_STMT, st, "Fetching a row");
  Row.assign(FColumns.size(), TValue());
  for (size_t i = 0; i < FColumns.size(); ++i) {
    auto col = static_cast<SQLUSMALLINT>(i + 1);
    SQLLEN ind = 0;
    switch (FColumns[i].Kind) {
      case rkInt: {
        SQLBIGINT v = 0;
        Check(SQLGetData(st, col, SQL_C_SBIGINT, &v, sizeof v, &ind), SQL_HANDLE_STMT, st, "Reading a column");
        if (ind != SQL_NULL_DATA) Row[i] = TValue::Integer(v);
        break;
      }
      case rkBit: {
        unsigned char v = 0;
        Check(SQLGetData(st, col, SQL_C_BIT, &v, sizeof v, &ind), SQL_HANDLE_STMT, st, "Reading a column");
        if (ind != SQL_NULL_DATA) Row[i] = TValue::Boolean(v != 0);
        break;
      }
      case rkFloat: {
        double v = 0;
        Check(SQLGetData(st, col, SQL_C_DOUBLE, &v, sizeof v, &ind), SQL_HANDLE_STMT, st, "Reading a column");
        if (ind != SQL_NULL_DATA) Row[i] = TValue::Float(v);
        break;
      }
      case rkDecimal: {
        char buf[128];
        Check(SQLGetData(st, col, SQL_C_CHAR, buf, sizeof buf, &ind), SQL_HANDLE_STMT, st, "Reading a column");
        if (ind != SQL_NULL_DATA) Row[i] = DecimalValue(rtl::Trim(std::string(buf, strnlen(buf, sizeof buf))));
        break;
      }
      case rkDate: {
        SQL_DATE_STRUCT d{};
        Check(SQLGetData(st, col, SQL_C_TYPE_DATE, &d, sizeof d, &ind), SQL_HANDLE_STMT, st, "Reading a column");
        if (ind != SQL_NULL_DATA) Row[i] = TValue::Date(db::EncodeDate(d.year, d.month, d.day));
        break;
      }
      case rkTime: {
        SQL_TIME_STRUCT t{};
        Check(SQLGetData(st, col, SQL_C_TYPE_TIME, &t, sizeof t, &ind), SQL_HANDLE_STMT, st, "Reading a column");
        if (ind != SQL_NULL_DATA) Row[i] = TValue::Time(db::EncodeTime(t.hour, t.minute, t.second));
        break;
      }
      case rkTimestamp: {
        SQL_TIMESTAMP_STRUCT t{};
        Check(SQLGetData(st, col, SQL_C_TYPE_TIMESTAMP, &t, sizeof t, &ind), SQL_HANDLE_STMT, st,
              "Reading a column");
        if (ind != SQL_NULL_DATA)
          Row[i] = TValue::DateTime(db::EncodeDate(t.year, t.month, t.day) +
                                    db::EncodeTime(t.hour, t.minute, t.second,
                                                   static_cast<int>((t.fraction + 50000) / 100000 % 10000)));
        break;
      }
      case rkBinary:
      case rkText: {
        std::string data;
        bool text = FColumns[i].Kind == rkText;
        if (GetLong(st, col, text, data)) Row[i] = text ? TValue::Text(std::move(data)) : TValue::Bytes(std::move(data));
        break;
      }
    }
  }
  return true;
}

void TADODataSet::ShowRow(const std::vector<TValue>& Row) {
  for (size_t i = 0; i < Row.size() && static_cast<int>(i) < FFields.Count(); ++i)
    FFields[static_cast<int>(i)]->SetValue(Row[i]);
}

void TADODataSet::InternalOpen() {
  FreeStatement(FStmt);
  FRows.clear();
  FRecNo = 0;
  FMoved = false;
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
    std::vector<TValue> row;
    if (FServerSide) {
      if (FetchRow(row))
        ShowRow(row);
      else
        SetEof(true);
      return;
    }
    while (FetchRow(row)) FRows.push_back(std::move(row));
  } catch (...) {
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
  FColumns.clear();
  FRecNo = 0;
  FSchema = -1;
}

void TADODataSet::InternalFirst() {
  if (!FServerSide) {
    FRecNo = 0;
    SetEof(FRows.empty());
    if (!FRows.empty()) ShowRow(FRows[0]);
    return;
  }
  if (!FMoved) return;
  // A forward-only result starts again by running the command once more.
  FreeStatement(FStmt);
  FStmt = AllocStatement();
  FMoved = false;
  ExecuteCommand(FStmt);
  std::vector<TValue> row;
  if (FetchRow(row)) {
    SetEof(false);
    ShowRow(row);
  } else {
    SetEof(true);
  }
}

void TADODataSet::InternalNext() {
  if (!FServerSide) {
    if (FRecNo + 1 < static_cast<int>(FRows.size())) {
      ++FRecNo;
      ShowRow(FRows[static_cast<size_t>(FRecNo)]);
    } else {
      FRecNo = static_cast<int>(FRows.size());
      SetEof(true);
    }
    return;
  }
  if (FStmt == nullptr) {
    SetEof(true);
    return;
  }
  FMoved = true;
  std::vector<TValue> row;
  if (FetchRow(row))
    ShowRow(row);
  else
    SetEof(true);
}

void TADODataSet::InternalLast() {
  if (!FServerSide) {
    if (FRows.empty()) return;
    FRecNo = static_cast<int>(FRows.size()) - 1;
    SetEof(false);
    ShowRow(FRows.back());
    return;
  }
  if (FStmt == nullptr || GetEof()) return;
  std::vector<TValue> row;
  while (FetchRow(row)) {
    FMoved = true;
    ShowRow(row);
  }
}

// ---------------------------------------------------------------------------
// TADOQuery

TADOQuery::TADOQuery(rtl::TComponent* AOwner) : TADODataSet(AOwner) {
  FSQL.OnChange = [this] { SQLChanged(); };
}

void TADOQuery::SetParamCheck(bool Value) {
  if (Value == FParamCheck) return;
  FParamCheck = Value;
  if (Value) SQLChanged();
}

void TADOQuery::SetParamDialect(db::TSQLDialect Value) {
  if (Value == FParamDialect) return;
  FParamDialect = Value;
  SQLChanged();
}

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

struct ParamBuf {
  std::string Data;
  std::u16string Wide;
  SQLLEN Ind = 0;
  SQLBIGINT Int = 0;
  double Float = 0;
  unsigned char Bit = 0;
  SQL_DATE_STRUCT Date{};
  SQL_TIME_STRUCT Time{};
  SQL_TIMESTAMP_STRUCT Stamp{};
};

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
  if (first == nullptr) throw EADOError("Parameter '" + name + "' not found");
  return *first;
}

void TADOQuery::BindAndExecute(void* Hstmt) {
  SQLHSTMT st = H(Hstmt);
  std::string text = FSQL.Text();
  std::vector<const db::TParam*> bound;
  if (FParamCheck) {
    std::vector<std::string> names;
    text = db::ScanSQLParams(text, FParamDialect, &names);
    for (size_t m = 0; m < names.size(); ++m) bound.push_back(&ParamForReference(names, m));
  } else {
    for (int i = 0; i < FParameters.Count(); ++i) bound.push_back(FParameters[i]);
  }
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
      case db::vkDate: {
        int y, m, d;
        db::DecodeDate(v.AsDateTime(), y, m, d);
        b->Date = {static_cast<SQLSMALLINT>(y), static_cast<SQLUSMALLINT>(m), static_cast<SQLUSMALLINT>(d)};
        rc = SQLBindParameter(st, no, SQL_PARAM_INPUT, SQL_C_TYPE_DATE, SQL_TYPE_DATE, 10, 0, &b->Date, 0, nullptr);
        break;
      }
      case db::vkTime: {
        int h, mi, s, f;
        db::DecodeTime(v.AsDateTime(), h, mi, s, f);
        b->Time = {static_cast<SQLUSMALLINT>(h), static_cast<SQLUSMALLINT>(mi), static_cast<SQLUSMALLINT>(s)};
        rc = SQLBindParameter(st, no, SQL_PARAM_INPUT, SQL_C_TYPE_TIME, SQL_TYPE_TIME, 8, 0, &b->Time, 0, nullptr);
        break;
      }
      case db::vkDateTime: {
        int y, m, d, h, mi, s, f;
        db::DecodeDate(v.AsDateTime(), y, m, d);
        db::DecodeTime(v.AsDateTime(), h, mi, s, f);
        b->Stamp = {static_cast<SQLSMALLINT>(y), static_cast<SQLUSMALLINT>(m), static_cast<SQLUSMALLINT>(d),
                    static_cast<SQLUSMALLINT>(h), static_cast<SQLUSMALLINT>(mi), static_cast<SQLUSMALLINT>(s),
                    static_cast<SQLUINTEGER>(f) * 100000u};
        rc = SQLBindParameter(st, no, SQL_PARAM_INPUT, SQL_C_TYPE_TIMESTAMP, SQL_TYPE_TIMESTAMP, 24, 4, &b->Stamp,
                              0, nullptr);
        break;
      }
      case db::vkText: {
        b->Wide = Wide(v.AsBytes(), "The value of parameter '" + p.Name + "'");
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
  Check(rc, SQL_HANDLE_STMT, st, "Running the statement");
  SQLFreeStmt(st, SQL_RESET_PARAMS);
}

void TADOQuery::ExecuteCommand(void* Hstmt) { BindAndExecute(Hstmt); }

int TADOQuery::ExecSQL() {
  Close();
  void* st = AllocStatement();
  try {
    BindAndExecute(st);
    SQLLEN rows = -1;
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
