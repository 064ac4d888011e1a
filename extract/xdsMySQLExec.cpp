// The MySQL executor: connect before a run; script loading waits for the
// MySQL parser.
#include "extract/xdsMySQLExec.h"

#include "extract/xdsExecSupport.h"

namespace xds {

TMySQLExec::TMySQLExec(rtl::TComponent* AOwner) : TSQLExec(AOwner) { DatabaseType = dbMySQL; }

void TMySQLExec::ParseScript(rtl::TStringList* /*Lines*/) { exec_support::ReportNoScriptParser(*this, "MySQL"); }

bool TMySQLExec::ExecuteScript() {
  if (!exec_support::ConnectLinked(*this, "Connect")) return false;
  return TSQLExec::ExecuteScript();
}

}  // namespace xds
