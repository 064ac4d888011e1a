// Packages (see xdsPkgData.h): header and body texts per server kind; the
// compare steps are in xdsComp_Pkg.
#include "schema/xdsPkgData.h"

namespace xds {

namespace {
const char* const CRLF = "\r\n";
}  // namespace

// Firebird refuses CREATE OR REPLACE: its packages are written with CREATE OR
// ALTER (the header, which keeps the grants on the package) and RECREATE (the
// body), whatever the server version; only Firebird 3 and later have them.
std::string TPkgData::HeaderText() const {
  const std::string name = QuoteName(GetObjName());
  if (GetDatabaseType() == dbInterBase)
    return "CREATE OR ALTER PACKAGE " + name + CRLF + "    AS" + CRLF + PackageHeader;
  return "CREATE OR REPLACE PACKAGE " + name + CRLF + PackageHeader;
}

std::string TPkgData::BodyText() const {
  if (Body.empty()) return std::string();
  const std::string name = QuoteName(GetObjName());
  if (GetDatabaseType() == dbInterBase)
    return "RECREATE PACKAGE BODY " + name + CRLF + "    AS" + CRLF + Body;
  return "CREATE OR REPLACE PACKAGE BODY " + name + CRLF + Body;
}

std::string TPkgData::DropBodyText() const { return "DROP PACKAGE BODY " + QuoteName(GetObjName()); }

std::string TPkgData::GetCreateSQL() const {
  std::string r = HeaderText();
  if (!Body.empty())
    r += std::string(CRLF) + (GetDatabaseType() == dbInterBase ? "^" : "/") + CRLF + CRLF + BodyText();
  return r;
}

std::string TPkgData::GetDropSQL() const { return "DROP PACKAGE " + QuoteName(GetObjName()); }

}  // namespace xds
