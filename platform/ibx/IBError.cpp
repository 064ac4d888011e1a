// Status-vector texts of the client library.
#include "platform/ibx/IBError.h"

namespace xds::ibx {

std::string StatusText(const ISC_STATUS* Status) {
  std::string r;
  const ISC_STATUS* p = Status;
  char buf[1024];
  while (fb_interpret(buf, sizeof buf, &p) > 0) {
    if (!r.empty()) r += "\r\n";
    r += buf;
  }
  return r;
}

void CheckStatus(const ISC_STATUS* Status) {
  if (Status[0] == 1 && Status[1] != 0) {
    ISC_STATUS code = Status[1];
    int sqlcode = static_cast<int>(isc_sqlcode(Status));
    throw EIBError(StatusText(Status), sqlcode, code);
  }
}

}  // namespace xds::ibx
