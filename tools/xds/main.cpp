// xds: the command-line host of the library. It names the databases of a
// command, links the library's components for them (readers, comparer,
// executors, table data comparer) and reports to standard error; the
// engine's work is all the library's.
#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/rtl/Hooks.h"
#include "tools/xds/Commands.h"

namespace {

const char* const kUsage =
    "Usage: xds COMMAND [OPTIONS] ARGUMENTS\n"
    "\n"
    "Commands:\n"
    "  compare MASTER TARGET   write the update script that turns TARGET into MASTER (--apply runs it)\n"
    "  create SOURCE           write the creation script of a database or script\n"
    "  exec DATABASE SCRIPT    run a script on a database\n"
    "  data MASTER [TARGET]    write (or --apply) the statements that give TARGET's table MASTER's rows\n"
    "\n"
    "A database is a Firebird file (.fdb, .gdb) or odbc:KIND:CONNECTION-STRING (KIND mysql or pgsql);\n"
    "a script is a .sql file. 'xds COMMAND --help' describes each command and its options.\n"
    "Exit status: 0 nothing to change (or done), 1 statements written or applied, 2 an error.\n";

void OnInterrupt(int) { xds::rtl::StopRequest().store(true); }

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty()) {
    std::fputs(kUsage, stderr);
    return xds::host::kExitError;
  }
  if (args[0] == "-h" || args[0] == "--help" || args[0] == "help") {
    std::fputs(kUsage, stdout);
    return xds::host::kExitSame;
  }
  // Ctrl-C asks the running operation to stop between its steps.
  std::signal(SIGINT, OnInterrupt);
  const std::string command = args[0];
  args.erase(args.begin());
  int status = xds::host::kExitError;
  if (command == "compare")
    status = xds::host::RunCompare(args);
  else if (command == "create")
    status = xds::host::RunCreate(args);
  else if (command == "exec")
    status = xds::host::RunExec(args);
  else if (command == "data")
    status = xds::host::RunData(args);
  else {
    std::fprintf(stderr, "xds: unknown command '%s'\n\n%s", command.c_str(), kUsage);
    return xds::host::kExitError;
  }
  if (xds::rtl::StopRequest().load()) {
    std::fputs("xds: interrupted\n", stderr);
    return xds::host::kExitError;
  }
  return status;
}
