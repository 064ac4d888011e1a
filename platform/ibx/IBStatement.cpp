// One DSQL statement: descriptor areas, parameter binding, value conversion
// and BLOB reading and writing.
#include "platform/ibx/IBStatement.h"

#include <cstdlib>
#include <cstring>

#include "platform/rtl/Text.h"

namespace xds::ibx {

namespace {

// A statement is prepared into a server handle, described into two XSQLDA areas, executed with
// bound parameters and fetched row by row. The areas hold only pointers; the data sits in FInVars
// and FOutVars, which must keep their addresses while the areas are in use. Execute leaves either
// an open cursor or one pending row, and Fetch consumes both the same way. The database and the
// transaction keep this object as a client and call it back when they end or are freed, so that
// handles and cursor state are dropped in time.
const std::int64_t kMjdOfDay0 = 15018;  // 1899-12-30 as a Modified Julian Day
// Firebird counts time in units of 0.1 ms: 24 * 60 * 60 * 10000 = 864000000 per day.
const double kTicksPerDay = 864000000.0;

// The described type, length, scale and sub-type of a variable (the type
// without its null bit).
template <class TVar>
void DescribeVar(const XSQLVAR& V, TVar& Info) {
  Info.Type = static_cast<short>(V.sqltype & ~1);
  Info.Len = V.sqllen;
  Info.Scale = V.sqlscale;
  Info.SubType = V.sqlsubtype;
}

// At least one slot is allocated, and calloc leaves sqld at 0 and the pointers null. sqln is the
// capacity and sqld the count the server reports. The caller owns the area and must release it
// with std::free, not delete.
XSQLDA* NewSqlda(int n) {
  if (n < 1) n = 1;
  auto* d = static_cast<XSQLDA*>(std::calloc(1, XSQLDA_LENGTH(n)));
  if (d == nullptr) throw std::bad_alloc();
  d->version = SQLDA_VERSION1;
  d->sqln = static_cast<short>(n);
  return d;
}

// memcpy reads the value whatever its alignment in the byte buffer, where a cast pointer would be
// undefined behaviour.
template <class T>
T Load(const char* p) {
  T v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

// The resize may move the buffer, so callers set sqldata only after storing.
template <class T>
void Store(std::vector<char>& buf, T v) {
  buf.resize(sizeof v);
  std::memcpy(buf.data(), &v, sizeof v);
}

// Removes the blank padding of a CHAR value beyond its length in characters.
void TrimPadding(std::string& s, int Chars) {
  // Counts the UTF-8 characters by skipping continuation bytes (10xxxxxx). With four bytes per
  // character, a CHAR(3) holding "é" arrives as 12 bytes: two for the letter and ten blanks, so 11
  // characters. Eight blanks go and three characters stay.
  int count = 0;
  for (unsigned char c : s)
    if ((c & 0xC0) != 0x80) ++count;
  while (count > Chars && !s.empty() && s.back() == ' ') {
    s.pop_back();
    --count;
  }
}

bool IsTextType(short t) { return t == SQL_TEXT || t == SQL_VARYING; }

}  // namespace

TIBStatement::TIBStatement() = default;

TIBStatement::~TIBStatement() {
  // An exception must not leave a destructor, so errors of the clean-up are dropped. Leaving both
  // client lists afterwards keeps the database and the transaction from calling a dead object.
  try {
    Unprepare();
  } catch (...) {
  }
  if (FDatabase) FDatabase->RemoveClient(this);
  if (FTransaction) FTransaction->RemoveClient(this);
  std::free(FIn);
  std::free(FOut);
}

void TIBStatement::SetDatabase(TIBDatabase* Value) {
  if (Value == FDatabase) return;
  // Runs before the pointer changes, because the handle has to be freed while FDatabase is still
  // the connection it belongs to.
  Unprepare();
  if (FDatabase) FDatabase->RemoveClient(this);
  FDatabase = Value;
  if (FDatabase) FDatabase->AddClient(this);
}

void TIBStatement::SetTransaction(TIBTransaction* Value) {
  if (Value == FTransaction) return;
  Unprepare();
  if (FTransaction) FTransaction->RemoveClient(this);
  FTransaction = Value;
  if (FTransaction) FTransaction->AddClient(this);
}

void TIBStatement::CheckReady() const {
  if (FDatabase == nullptr) throw EIBError("Database not assigned");
  if (FTransaction == nullptr) throw EIBError("Transaction not assigned");
  if (!FDatabase->GetConnected()) throw EIBError("Database not connected");
}

int TIBStatement::InputCount() const { return FIn ? FIn->sqld : 0; }
int TIBStatement::OutputCount() const { return FOut ? FOut->sqld : 0; }

void TIBStatement::Prepare(const std::string& SQL) {
  CheckReady();
  Unprepare();
  // The server prepares within a transaction, so one has to be active before its handle is passed
  // on.
  if (!FTransaction->InTransaction()) FTransaction->StartTransaction();
  FText = FDatabase->ToServer(SQL);
  const std::string& text = FText;
  ISC_STATUS_ARRAY status;
  isc_stmt_handle h = 0;
  if (isc_dsql_allocate_statement(status, FDatabase->Handle(), &h)) CheckStatus(status);
  FHandle = h;
  std::free(FOut);
  // Sixteen columns is a first guess that often saves a second describe; Describe enlarges the
  // area when it is too small.
  FOut = NewSqlda(16);
  // The length 0 tells the client library that the text ends at its null byte.
  if (isc_dsql_prepare(status, FTransaction->Handle(), &FHandle, 0, text.c_str(),
                       static_cast<unsigned short>(FDatabase->SQLDialect), FOut)) {
    // A second status vector keeps the prepare error intact while the handle is dropped. FHandle
    // is zeroed before CheckStatus throws, so Prepared() stays false after a failure.
    ISC_STATUS_ARRAY s2;
    isc_dsql_free_statement(s2, &FHandle, DSQL_drop);
    FHandle = 0;
    CheckStatus(status, text);
  }
  // A statement that could not be described must not count as prepared, since its variables would
  // have no buffers.
  try {
    Describe();
  } catch (...) {
    Unprepare();
    throw;
  }
}

void TIBStatement::Describe() {
  ISC_STATUS_ARRAY status;
  char items[] = {isc_info_sql_stmt_type};
  char buf[16];
  FStatementType = 0;
  if (isc_dsql_sql_info(status, &FHandle, sizeof items, items, sizeof buf, buf)) CheckStatus(status);
  if (buf[0] == isc_info_sql_stmt_type) {
    // The reply is one item byte, a two-byte length and then the value, least significant byte
    // first, hence the offsets 1 and 3.
    short len = static_cast<short>(isc_vax_integer(buf + 1, 2));
    FStatementType = static_cast<int>(isc_vax_integer(buf + 3, len));
  }
  // When the area is too small, sqld still gives the full count. With 20 columns, 20 > 16 leads to
  // a new area of 20 and a second describe. The count is copied first because it lives in the
  // block being freed.
  if (FOut->sqld > FOut->sqln) {
    int n = FOut->sqld;
    std::free(FOut);
    FOut = NewSqlda(n);
    if (isc_dsql_describe(status, &FHandle, SQLDA_VERSION1, FOut)) CheckStatus(status);
  }
  std::free(FIn);
  FIn = NewSqlda(16);
  if (isc_dsql_describe_bind(status, &FHandle, SQLDA_VERSION1, FIn)) CheckStatus(status);
  if (FIn->sqld > FIn->sqln) {
    int n = FIn->sqld;
    std::free(FIn);
    FIn = NewSqlda(n);
    if (isc_dsql_describe_bind(status, &FHandle, SQLDA_VERSION1, FIn)) CheckStatus(status);
  }
  // BindParam overwrites the types in FIn on each run, so the described ones are kept here as the
  // starting point for the next run.
  FInVars.assign(static_cast<size_t>(FIn->sqld), VarInfo());
  for (int i = 0; i < FIn->sqld; ++i) {
    DescribeVar(FIn->sqlvar[i], FInVars[static_cast<size_t>(i)]);
  }
  AllocOutput();
}

void TIBStatement::AllocOutput() {
  // Sized once before addresses are taken: sqldata and sqlind point into these elements, and a
  // later resize would leave FOut with dangling pointers.
  FOutVars.assign(static_cast<size_t>(FOut->sqld), VarInfo());
  for (int i = 0; i < FOut->sqld; ++i) {
    XSQLVAR& v = FOut->sqlvar[i];
    VarInfo& vi = FOutVars[static_cast<size_t>(i)];
    DescribeVar(v, vi);
    // A VARCHAR value starts with a two-byte length, so one with sqllen 10 needs 12 bytes. Smaller
    // buffers are rounded up to 8, which also holds any numeric value or BLOB id.
    size_t size = static_cast<size_t>(v.sqllen) + (vi.Type == SQL_VARYING ? 2 : 0);
    vi.Data.assign(size < 8 ? 8 : size, 0);
    v.sqldata = vi.Data.data();
    v.sqlind = &vi.Ind;
    v.sqltype = static_cast<short>(vi.Type | 1);
  }
}

void TIBStatement::Unprepare() {
  // Comes first because closing the cursor needs the handle that is given up below.
  CloseCursor();
  if (FHandle != 0) {
    ISC_STATUS_ARRAY status;
    isc_stmt_handle h = FHandle;
    FHandle = 0;
    // A detached database has freed the handle already.
    if (FDatabase && FDatabase->GetConnected()) isc_dsql_free_statement(status, &h, DSQL_drop);
  }
  FStatementType = 0;
  FText.clear();
  FInVars.clear();
  FOutVars.clear();
  // The areas stay allocated for the next Prepare or the destructor; a zero sqld makes InputCount
  // and OutputCount report nothing.
  if (FIn) FIn->sqld = 0;
  if (FOut) FOut->sqld = 0;
}

std::string TIBStatement::VarCharset(short CharsetId) const {
  // The low byte is the character set and the high byte the collation: 0x0104 gives id 4. Binary
  // columns come first, as even a connection character set must not convert them. After that the
  // connection's set wins, because the server delivers text in it; with NONE, the column's own set
  // decides.
  if ((CharsetId & 0xFF) == 1) return "OCTETS";  // never transliterated
  if (FDatabase && FDatabase->CharSet() != "NONE") return FDatabase->CharSet();
  std::string name = CharsetNameOfId(CharsetId & 0xFF);
  // An id this layer does not know is refused by the converter, by its number.
  return name.empty() ? "id " + rtl::IntToStr(CharsetId & 0xFF) : name;
}

void TIBStatement::Execute(const db::TParams* Params) {
  CheckReady();
  if (!Prepared()) throw EIBError("Statement not prepared");
  CloseCursor();
  if (!FTransaction->InTransaction()) FTransaction->StartTransaction();
  int n = InputCount();
  int given = Params ? Params->Count() : 0;
  // Too few parameters are refused before any is bound; surplus ones are ignored.
  if (given < n)
    throw EIBError("The statement has " + rtl::IntToStr(n) + " parameters, " + rtl::IntToStr(given) + " given");
  for (int i = 0; i < n; ++i) BindParam(i, Params->Items(i));
  ISC_STATUS_ARRAY status;
  XSQLDA* in = n > 0 ? FIn : nullptr;
  // A procedure call returns its single row with the execution itself, straight into FOut and
  // without a cursor. FPendingRow remembers that row until the first Fetch. Firebird reports
  // INSERT ... RETURNING as this statement type too.
  bool isProc = FStatementType == isc_info_sql_stmt_exec_procedure && OutputCount() > 0;
  if (isProc) {
    if (isc_dsql_execute2(status, FTransaction->Handle(), &FHandle, SQLDA_VERSION1, in, FOut))
      CheckStatus(status, FText);
    FPendingRow = true;
  } else {
    if (isc_dsql_execute(status, FTransaction->Handle(), &FHandle, SQLDA_VERSION1, in)) CheckStatus(status, FText);
    // Only a select leaves a cursor to fetch from and to close; for other statements Fetch returns
    // false at once.
    FCursorOpen = OutputCount() > 0 && (FStatementType == isc_info_sql_stmt_select ||
                                        FStatementType == isc_info_sql_stmt_select_for_upd);
  }
}

void TIBStatement::BindParam(int Index, const db::TParam* P) {
  XSQLVAR& v = FIn->sqlvar[Index];
  VarInfo& vi = FInVars[static_cast<size_t>(Index)];
  const db::TValue& val = P->Value();
  // Start from the described type; the value may change it (the engine
  // converts between types).
  v.sqltype = static_cast<short>(vi.Type | 1);
  v.sqllen = vi.Len;
  v.sqlscale = vi.Scale;
  v.sqlsubtype = vi.SubType;
  v.sqlind = &vi.Ind;
  if (val.IsNull()) {
    vi.Data.assign(static_cast<size_t>(vi.Len) + 8, 0);
    v.sqldata = vi.Data.data();
    // A negative indicator marks the null. The zeroed buffer only gives sqldata a valid address.
    vi.Ind = -1;
    return;
  }
  vi.Ind = 0;
  // Sends text with its actual length as SQL_TEXT and lets the server convert it to the target
  // type. The bytes move into vi.Bound because sqldata must stay valid until the execute call,
  // after this lambda's argument is gone.
  auto setText = [&](std::string bytes, short subtype) {
    // sqllen is a signed short, so 32767 is the largest length it can carry.
    if (bytes.size() > 32767) throw EIBError("Parameter " + P->Name + ": value too long for a text parameter");
    vi.Bound = std::move(bytes);
    if (vi.Bound.empty()) vi.Bound.reserve(1);
    v.sqltype = SQL_TEXT | 1;
    v.sqllen = static_cast<short>(vi.Bound.size());
    v.sqlscale = 0;
    v.sqlsubtype = subtype;
    v.sqldata = vi.Bound.data();
  };
  // For text targets this carries the character set id; for other targets 0 stands for no
  // character set.
  short textSub = IsTextType(vi.Type) ? vi.SubType : 0;
  auto textFor = [&](const std::string& utf8) {
    return IsTextType(vi.Type) ? FDatabase->Converter().FromUtf8(VarCharset(vi.SubType), utf8) : utf8;
  };
  // The content is written to the server first and the parameter carries only the eight-byte BLOB
  // id. For a text BLOB (sub-type 1) the character set id is in the scale, not in the sub-type.
  if (vi.Type == SQL_BLOB) {
    std::string bytes;
    if (val.Kind() == db::vkBytes) bytes = val.AsBytes();
    else if (vi.SubType == 1) bytes = FDatabase->Converter().FromUtf8(VarCharset(vi.Scale), val.AsString());
    else bytes = val.AsString();
    Store(vi.Data, WriteBlob(bytes));
    v.sqldata = vi.Data.data();
    return;
  }
  switch (val.Kind()) {
    case db::vkBoolean:
      if (vi.Type == SQL_BOOLEAN) {
        Store<FB_BOOLEAN>(vi.Data, val.AsBoolean() ? FB_TRUE : FB_FALSE);
        v.sqltype = SQL_BOOLEAN | 1;
        v.sqllen = 1;
      } else if (IsTextType(vi.Type)) {
        setText(val.AsBoolean() ? "True" : "False", textSub);
        return;
      } else {
        Store<ISC_INT64>(vi.Data, val.AsBoolean() ? 1 : 0);
        v.sqltype = SQL_INT64 | 1;
        v.sqllen = 8;
        v.sqlscale = 0;
      }
      break;
    case db::vkInteger:
    case db::vkScaled:
      if (IsTextType(vi.Type)) {
        setText(val.AsString(), textSub);
        return;
      }
      Store<ISC_INT64>(vi.Data, val.Kind() == db::vkInteger ? val.AsLargeInt() : val.ScaledValue());
      v.sqltype = SQL_INT64 | 1;
      v.sqllen = 8;
      // The scale changes sign: 12.34 held as 1234 with scale 2 goes out as 1234 with sqlscale -2,
      // and the server rescales it to the column.
      v.sqlscale = static_cast<short>(val.Kind() == db::vkScaled ? -val.Scale() : 0);
      break;
    case db::vkFloat:
      if (IsTextType(vi.Type)) {
        setText(val.AsString(), textSub);
        return;
      }
      Store<double>(vi.Data, val.AsFloat());
      v.sqltype = SQL_DOUBLE | 1;
      v.sqllen = 8;
      v.sqlscale = 0;
      break;
    case db::vkDate:
    case db::vkTime:
    case db::vkDateTime: {
      std::int64_t days, ticks;
      db::SplitDateTime(val.AsDateTime(), days, ticks);
      if (vi.Type == SQL_TYPE_DATE) {
        // Day numbers count from 1899-12-30 and the server's from the Modified Julian Day origin:
        // 2000-01-01 is 36526 + 15018 = 51544.
        Store<ISC_DATE>(vi.Data, static_cast<ISC_DATE>(days + kMjdOfDay0));
        v.sqllen = sizeof(ISC_DATE);
      } else if (vi.Type == SQL_TYPE_TIME) {
        Store<ISC_TIME>(vi.Data, static_cast<ISC_TIME>(ticks));
        v.sqllen = sizeof(ISC_TIME);
      } else if (vi.Type == SQL_TIMESTAMP) {
        ISC_TIMESTAMP ts;
        ts.timestamp_date = static_cast<ISC_DATE>(days + kMjdOfDay0);
        ts.timestamp_time = static_cast<ISC_TIME>(ticks);
        Store(vi.Data, ts);
        v.sqllen = sizeof ts;
      } else {
        setText(val.AsString(), textSub);
        return;
      }
      break;
    }
    case db::vkText:
      setText(textFor(val.AsString()), textSub);
      return;
    case db::vkBytes:
      // For a target that is not text, sub-type 1 marks the bytes as OCTETS, so they are not
      // converted between character sets.
      setText(val.AsBytes(), IsTextType(vi.Type) ? vi.SubType : static_cast<short>(1));
      return;
    case db::vkNull:
      break;
  }
  // Set last, since storing the value may have moved the buffer. The text and BLOB branches set
  // their own pointer and return earlier.
  v.sqldata = vi.Data.data();
}

// Creates the BLOB in the current transaction and returns its id. Empty input gives a BLOB without
// segments, which is not the same as null.
ISC_QUAD TIBStatement::WriteBlob(const std::string& Bytes) {
  ISC_STATUS_ARRAY status;
  isc_blob_handle bh = 0;
  ISC_QUAD id{};
  if (isc_create_blob2(status, FDatabase->Handle(), FTransaction->Handle(), &bh, &id, 0, nullptr)) CheckStatus(status);
  size_t pos = 0;
  while (pos < Bytes.size()) {
    size_t n = Bytes.size() - pos;
    // A segment length is an unsigned short, so long values are split: 70000 bytes go as 32000,
    // 32000 and 6000.
    if (n > 32000) n = 32000;
    if (isc_put_segment(status, &bh, static_cast<unsigned short>(n), Bytes.data() + pos)) {
      // Cancelling discards the half-written BLOB; the separate status vector keeps the first
      // error for CheckStatus.
      ISC_STATUS_ARRAY s2;
      isc_cancel_blob(s2, &bh);
      CheckStatus(status);
    }
    pos += n;
  }
  if (isc_close_blob(status, &bh)) CheckStatus(status);
  return id;
}

std::string TIBStatement::ReadBlob(ISC_QUAD Id) {
  ISC_STATUS_ARRAY status;
  isc_blob_handle bh = 0;
  if (isc_open_blob2(status, FDatabase->Handle(), FTransaction->Handle(), &bh, &Id, 0, nullptr)) CheckStatus(status);
  std::string out;
  char buf[32768];
  for (;;) {
    unsigned short got = 0;
    ISC_STATUS r = isc_get_segment(status, &bh, &got, sizeof buf, buf);
    // isc_segment means that the segment was longer than the buffer and its rest follows with the
    // next call. Both results deliver valid bytes, so segment boundaries vanish in the joined
    // text.
    if (r == 0 || r == isc_segment) {
      out.append(buf, got);
      continue;
    }
    if (r == isc_segstr_eof) break;
    ISC_STATUS_ARRAY s2;
    isc_close_blob(s2, &bh);
    CheckStatus(status);
  }
  if (isc_close_blob(status, &bh)) CheckStatus(status);
  return out;
}

void TIBStatement::MakeFields(db::TFields& Fields) const {
  Fields.Clear();
  for (int i = 0; i < OutputCount(); ++i) {
    const XSQLVAR& v = FOut->sqlvar[i];
    const VarInfo& vi = FOutVars[static_cast<size_t>(i)];
    std::string name(v.aliasname, static_cast<size_t>(v.aliasname_length));
    // An unnamed alias falls back to the column's own name; an expression may have neither.
    if (name.empty()) name.assign(v.sqlname, static_cast<size_t>(v.sqlname_length));
    name = FDatabase->FromServer(name);
    db::TFieldType kind = db::ftUnknown;
    int size = 0;
    std::string cs = IsTextType(vi.Type) ? VarCharset(vi.SubType) : std::string();
    switch (vi.Type) {
      case SQL_TEXT:
      case SQL_VARYING:
        if (cs == "OCTETS") {
          kind = vi.Type == SQL_TEXT ? db::ftBytes : db::ftVarBytes;
          size = vi.Len;
        } else {
          kind = vi.Type == SQL_TEXT ? db::ftFixedChar : db::ftString;
          // sqllen counts bytes and the field size characters: 40 bytes at four per character give
          // 10.
          size = vi.Len / CharsetBytesPerChar(cs);
        }
        break;
      case SQL_SHORT: kind = vi.Scale < 0 ? db::ftBCD : db::ftSmallint; break;
      case SQL_LONG: kind = vi.Scale < 0 ? db::ftBCD : db::ftInteger; break;
      // BCD fields stop at four decimals, so a scale of -6 becomes ftFMTBcd and -2 ftBCD. Scale 0
      // stays a plain integer.
      case SQL_INT64: kind = vi.Scale < 0 ? (vi.Scale < -4 ? db::ftFMTBcd : db::ftBCD) : db::ftLargeint; break;
      case SQL_FLOAT: case SQL_DOUBLE: case SQL_D_FLOAT: kind = db::ftFloat; break;
      case SQL_TYPE_DATE: kind = db::ftDate; break;
      case SQL_TYPE_TIME: kind = db::ftTime; break;
      case SQL_TIMESTAMP: kind = db::ftDateTime; break;
      case SQL_BOOLEAN: kind = db::ftBoolean; break;
      case SQL_BLOB: kind = vi.SubType == 1 ? db::ftMemo : db::ftBlob; break;
      case SQL_ARRAY: kind = db::ftArray; break;
      default: kind = db::ftUnknown; break;
    }
    auto f = std::make_unique<db::TField>(name, kind, size);
    if (vi.Scale < 0 && (vi.Type == SQL_SHORT || vi.Type == SQL_LONG || vi.Type == SQL_INT64)) {
      f->Scale = -vi.Scale;
      // The precision follows the storage size, not the declaration: a NUMERIC(5,2) stored as
      // SQL_LONG gets 9.
      f->Precision = vi.Type == SQL_SHORT ? 4 : vi.Type == SQL_LONG ? 9 : 18;
    }
    f->Required = (v.sqltype & 1) == 0;
    Fields.Add(std::move(f));
  }
}

db::TValue TIBStatement::ReadVar(int Index) {
  const VarInfo& vi = FOutVars[static_cast<size_t>(Index)];
  // The indicator is tested first, because the buffer may still hold the bytes of an earlier row.
  if (vi.Ind < 0) return db::TValue();
  const char* d = vi.Data.data();
  switch (vi.Type) {
    case SQL_TEXT:
    case SQL_VARYING: {
      std::string cs = VarCharset(vi.SubType);
      // CHAR fills its whole described length, while VARCHAR uses the length in its first two
      // bytes. The unsigned cast keeps lengths above 32767 from turning negative.
      std::string bytes = vi.Type == SQL_TEXT
                              ? std::string(d, static_cast<size_t>(vi.Len))
                              : std::string(d + 2, static_cast<size_t>(static_cast<unsigned short>(Load<short>(d))));
      if (cs == "OCTETS") return db::TValue::Bytes(std::move(bytes));
      std::string text = FDatabase->Converter().ToUtf8(cs, bytes);
      int bpc = CharsetBytesPerChar(cs);
      // The server pads CHAR to its full byte length, which is too many blanks when a character
      // may take several bytes. Single-byte sets already have the right count.
      if (vi.Type == SQL_TEXT && bpc > 1) TrimPadding(text, vi.Len / bpc);
      return db::TValue::Text(std::move(text));
    }
    case SQL_SHORT: return db::TValue::Scaled(Load<short>(d), -vi.Scale);
    case SQL_LONG: return db::TValue::Scaled(Load<ISC_LONG>(d), -vi.Scale);
    case SQL_INT64: return db::TValue::Scaled(Load<ISC_INT64>(d), -vi.Scale);
    case SQL_FLOAT: return db::TValue::Float(static_cast<double>(Load<float>(d)));
    case SQL_DOUBLE:
    case SQL_D_FLOAT: return db::TValue::Float(Load<double>(d));
    case SQL_TYPE_DATE: return db::TValue::Date(static_cast<double>(Load<ISC_DATE>(d) - kMjdOfDay0));
    case SQL_TYPE_TIME: return db::TValue::Time(static_cast<double>(Load<ISC_TIME>(d)) / kTicksPerDay);
    case SQL_TIMESTAMP: {
      auto ts = Load<ISC_TIMESTAMP>(d);
      // Whole days plus the fraction of a day: date 51544 with time 432000000 gives 36526 + 0.5,
      // noon on 2000-01-01.
      return db::TValue::DateTime(static_cast<double>(ts.timestamp_date - kMjdOfDay0) +
                                  static_cast<double>(ts.timestamp_time) / kTicksPerDay);
    }
    case SQL_BOOLEAN: return db::TValue::Boolean(Load<FB_BOOLEAN>(d) != 0);
    case SQL_BLOB: {
      // The row holds only the id, so each BLOB column costs further server calls for every row
      // fetched.
      std::string bytes = ReadBlob(Load<ISC_QUAD>(d));
      if (vi.SubType == 1) return db::TValue::Text(FDatabase->Converter().ToUtf8(VarCharset(vi.Scale), bytes));
      return db::TValue::Bytes(std::move(bytes));
    }
    default: return db::TValue();
  }
}

bool TIBStatement::Fetch(db::TFields& Fields) {
  // The execution has already filled FOut, so this row is only converted; the next call finds no
  // cursor and returns false.
  if (FPendingRow) {
    FPendingRow = false;
  } else {
    if (!FCursorOpen) return false;
    ISC_STATUS_ARRAY status;
    ISC_STATUS r = isc_dsql_fetch(status, &FHandle, SQLDA_VERSION1, FOut);
    // 100 is the client library's code for no more rows. The fields are not touched, so they keep
    // the last row.
    if (r == 100) {
      CloseCursor();
      return false;
    }
    if (r != 0) {
      // CloseCursor uses a status vector of its own, so the fetch error is still there for
      // CheckStatus to throw.
      CloseCursor();
      CheckStatus(status);
    }
  }
  int n = OutputCount() < Fields.Count() ? OutputCount() : Fields.Count();
  for (int i = 0; i < n; ++i) Fields[i]->SetValue(ReadVar(i));
  return true;
}

void TIBStatement::CloseCursor() {
  FPendingRow = false;
  if (!FCursorOpen) return;
  // Cleared before the server call, so a repeated close does nothing. DSQL_close ends only the
  // cursor; the statement stays prepared and can be executed again. A failure of the call is
  // ignored.
  FCursorOpen = false;
  if (FHandle != 0 && FDatabase && FDatabase->GetConnected()) {
    ISC_STATUS_ARRAY status;
    isc_dsql_free_statement(status, &FHandle, DSQL_close);
  }
}

void TIBStatement::TransactionEnding() {
  // The handler runs while the cursor still counts as open and may close it itself; the close
  // below then finds nothing to do. Without an open cursor or pending row, no one is told.
  if (CursorOpen() && OnTransactionEnding) OnTransactionEnding();
  CloseCursor();
}

void TIBStatement::DatabaseClosing() {
  if (CursorOpen() && OnTransactionEnding) OnTransactionEnding();
  // A statement handle does not outlive its connection, so the text must be prepared again after a
  // reconnect.
  Unprepare();
}

void TIBStatement::DatabaseFreed(TIBDatabase* Db) {
  if (Db != FDatabase) return;
  // The handle is forgotten without a server call. With FDatabase null, later clean-up skips both
  // the server and the client list of the freed object.
  FHandle = 0;
  FCursorOpen = false;
  FPendingRow = false;
  FDatabase = nullptr;
}

void TIBStatement::TransactionFreed(TIBTransaction* Tr) {
  if (Tr != FTransaction) return;
  // Closing goes through the statement handle and the database, so it does not need the
  // transaction that is going away.
  CloseCursor();
  FTransaction = nullptr;
}

}  // namespace xds::ibx
