// ADO components, internal (see OdbcUtil.h): the ODBC environment, text
// conversion for the wide calls and diagnostic texts.
#include "platform/ado/OdbcUtil.h"

#include "platform/rtl/Text.h"

namespace xds::ado::odbc {

namespace {

// Gives ODBC callers one shared environment handle, text conversion at the driver boundary, and
// errors built from diagnostic records. Check hands a failed call's handle to DiagText, which
// reads the records one by one and passes their text through Narrow, and the result becomes an
// EADOError. The records belong to the latest call on a handle, so Check must run before that
// handle is used again.
struct Env {
  SQLHENV Handle = SQL_NULL_HENV;
  Env() {
    if (!Ok(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &Handle))) {
      Handle = SQL_NULL_HENV;
      return;
    }
    // ODBC wants the version set before a connection handle is allocated from this environment.
    SQLSetEnvAttr(Handle, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
  }
  ~Env() {
    if (Handle != SQL_NULL_HENV) SQLFreeHandle(SQL_HANDLE_ENV, Handle);
  }
};

}  // namespace

SQLHENV Environment() {
  // Built once, on first use; a failed allocation is remembered, so later calls throw again
  // without retrying.
  static Env env;
  if (env.Handle == SQL_NULL_HENV) throw EADOError("The ODBC environment cannot be allocated.");
  return env.Handle;
}

std::u16string Wide(std::string_view Utf8, std::string_view What) {
  size_t bad = 0;
  if (!rtl::IsValidUtf8(Utf8, &bad))
    throw EADOError(std::string(What) + " is not valid UTF-8 (byte " + std::to_string(bad) + ").");
  return rtl::Utf8ToUtf16(Utf8);
}

std::string Narrow(const SQLWCHAR* Text, size_t Length) {
  return rtl::Utf16ToUtf8(std::u16string_view(reinterpret_cast<const char16_t*>(Text), Length));
}

std::string DiagText(SQLSMALLINT HandleType, SQLHANDLE Handle, std::string* SQLState, int* NativeError) {
  std::string text;
  for (SQLSMALLINT i = 1;; ++i) {
    SQLWCHAR state[6] = {};
    SQLINTEGER native = 0;
    SQLWCHAR msg[2048];
    SQLSMALLINT len = 0;
    SQLRETURN rc = SQLGetDiagRecW(HandleType, Handle, i, state, &native, msg,
                                  static_cast<SQLSMALLINT>(sizeof msg / sizeof msg[0]), &len);
    if (!Ok(rc)) break;
    size_t n = static_cast<size_t>(len);
    // For a truncated message len is the full length, so the count is cut to the 2047 units before
    // the terminator.
    if (n >= sizeof msg / sizeof msg[0]) n = sizeof msg / sizeof msg[0] - 1;
    if (i == 1) {
      if (SQLState) *SQLState = Narrow(state, 5);
      if (NativeError) *NativeError = static_cast<int>(native);
    }
    if (!text.empty()) text += "\r\n";
    text += Narrow(msg, n);
  }
  return text;
}

void Check(SQLRETURN rc, SQLSMALLINT HandleType, SQLHANDLE Handle, const char* What) {
  // SQL_NO_DATA passes as well, so a caller that cares must test rc itself.
  if (Ok(rc) || rc == SQL_NO_DATA) return;
  std::string state;
  int native = 0;
  std::string text = rc == SQL_INVALID_HANDLE ? std::string() : DiagText(HandleType, Handle, &state, &native);
  if (text.empty()) text = std::string(What) + " failed.";
  throw EADOError(text, state, native);
}

}  // namespace xds::ado::odbc
