// InterBase client components over libfbclient: the error class and
// the reading of the client library's status vector into its text.
#pragma once

#include <ibase.h>

#include <string>
#include <string_view>

#include "platform/db/DBTypes.h"

namespace xds::ibx {

// A failure reported by the client library or by these components. The text
// is that of the server (every line of the status vector, joined by CR LF).
class EIBError : public db::EDatabaseError {
 public:
  EIBError(const std::string& Msg, int SQLCode = 0, ISC_STATUS IBErrorCode = 0)
      : db::EDatabaseError(Msg), FSQLCode(SQLCode), FIBErrorCode(IBErrorCode) {}
  int SQLCode() const { return FSQLCode; }
  ISC_STATUS IBErrorCode() const { return FIBErrorCode; }

 private:
  int FSQLCode;
  ISC_STATUS FIBErrorCode;
};

// The text of a status vector. Statement is the text the failed call was
// given, when there was one: a line and column the server reports outside it
// (it does for an unterminated literal) are left out of the text, keeping the
// message itself ("Unexpected end of command", "Token unknown").
std::string StatusText(const ISC_STATUS* Status, std::string_view Statement = {});
// Throws EIBError with the status text when the vector reports an error.
void CheckStatus(const ISC_STATUS* Status, std::string_view Statement = {});

}  // namespace xds::ibx
