// ADO components, internal: the process-wide ODBC environment, UTF-16
// conversion for the wide ODBC calls, and errors from diagnostic records.
// Included by the component sources only.
#pragma once

#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>

#include <string>
#include <string_view>

#include "platform/ado/ADOConnStr.h"

namespace xds::ado::odbc {

static_assert(sizeof(SQLWCHAR) == sizeof(char16_t), "the driver manager must use 2-byte SQLWCHAR");

// The environment handle (ODBC 3), made on first use.
SQLHENV Environment();

// UTF-16 for the driver; throws EADOError "<What> is not valid UTF-8 (byte
// <offset>)." for ill-formed input, which is never sent.
std::u16string Wide(std::string_view Utf8, std::string_view What);
std::string Narrow(const SQLWCHAR* Text, size_t Length);
inline SQLWCHAR* W(std::u16string& S) { return reinterpret_cast<SQLWCHAR*>(S.data()); }

// Text of the handle's diagnostic records, one line each; empty when none.
std::string DiagText(SQLSMALLINT HandleType, SQLHANDLE Handle, std::string* SQLState = nullptr,
                     int* NativeError = nullptr);

inline bool Ok(SQLRETURN rc) { return rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO; }

// Throws EADOError with the diagnostic text (or What, when the driver left
// no record) unless rc is a success.
void Check(SQLRETURN rc, SQLSMALLINT HandleType, SQLHANDLE Handle, const char* What);

}  // namespace xds::ado::odbc
