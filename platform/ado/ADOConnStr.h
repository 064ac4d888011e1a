// ADO components: connection strings. Splits "key=value;" strings
// (OLE DB and ODBC forms), masks their passwords for logs, and turns an OLE DB
// provider string into the ODBC form of a driver installed here.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/db/DBTypes.h"

namespace xds::ado {

// Failure of an ADO component: a driver error (text of its diagnostic
// records), a connection string that cannot be used, or a wrong call.
class EADOError : public db::EDatabaseError {
 public:
  explicit EADOError(const std::string& Msg, std::string ASQLState = std::string(), int ANativeError = 0)
      : db::EDatabaseError(Msg), SQLState(std::move(ASQLState)), NativeError(ANativeError) {}
  std::string SQLState;  // of the first diagnostic record, empty when none
  int NativeError = 0;
};

// One "key=value" part. Key is trimmed; Value is unquoted ({...} with "}}",
// "..." or '...' with the quote doubled) and trimmed when it was not quoted.
struct TConnStrPart {
  std::string Key;
  std::string Value;
};

// The parts in order. Empty parts (";;") are skipped; a part without "=" has
// an empty value. Throws EADOError "Malformed connection string: ..." (the
// message names the key, never a value) for an unterminated brace or quote.
std::vector<TConnStrPart> ParseConnectionString(std::string_view S);

// True for the keys that carry a password in the drivers' strings:
// Password and PWD in any letter case.
bool IsPasswordKey(std::string_view Key);

// The string with the value of every password part (see IsPasswordKey),
// braces or quotes included, replaced by Mask; everything else unchanged. A
// value that is never closed is masked up to the end of the string.
std::string MaskConnectionString(std::string_view S, std::string_view Mask = "*******");

// The ODBC form of S for SQLDriverConnect. A string without a Provider part
// is returned unchanged. "Provider=PostgreSQL" becomes
// "DRIVER={PostgreSQL Unicode};" with Data Source as SERVER, Location as
// DATABASE, User ID as UID and Password as PWD and other parts kept, each
// read back by that driver exactly: the password always brace-quoted; a
// host, database or user holding ";", starting with "{" or with outer
// blanks in the driver's libpq option string instead
// (pqopt={dbname='a;b'}); other values as OdbcValue. Any other provider
// throws EADOError "Provider \"<name>\" has no ODBC driver here.".
std::string ToOdbcConnectionString(std::string_view S);

// Brace-quoted ODBC value: "{" V "}" with each "}" doubled.
std::string OdbcQuote(std::string_view V);
// V as an ODBC value: as it is when it can be read back so (no ";", no
// brace at its start, no "}" and no blank at either end), else OdbcQuote.
std::string OdbcValue(std::string_view V);

}  // namespace xds::ado
