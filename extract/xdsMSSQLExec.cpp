// The MS SQL Server executor: connect before a run, CREATE DATABASE as an
// ordinary statement; script loading waits for the MS SQL Server parser.
#include "extract/xdsMSSQLExec.h"

#include "extract/xdsExecSupport.h"

namespace xds {

TMSSQLExec::TMSSQLExec(rtl::TComponent* AOwner) : TSQLExec(AOwner) { DatabaseType = dbMSSQL; }

void TMSSQLExec::ParseScript(rtl::TStringList* /*Lines*/) {
  exec_support::ReportNoScriptParser(*this, "MS SQL Server");
}

bool TMSSQLExec::ExecuteScript() {
  if (!exec_support::ConnectLinked(*this, "Connect")) return false;
  return TSQLExec::ExecuteScript();
}

bool TMSSQLExec::ExecCreateDatabase() {
  TXDSCustomConnection* c = GetXDSConnection();
  if (c == nullptr) {
    DoErrorMessage(std::string(ClassName()) + "(" + GetName() + "): Connection property not assigned.");
    return false;
  }
  if (!exec_support::ConnectLinked(*this, "Connect")) return false;
  try {
    if (c->InTransaction()) c->Commit();
  } catch (const std::exception& e) {
    DoErrorMessage(e.what());
    return false;
  }
  return ExecDDL();
}

}  // namespace xds
