// The subcommands of the host program. Each takes the words after its name
// and returns the exit status: 0 nothing to change (or done), 1 statements
// written (and applied without an error), 2 any error.
#pragma once

#include <string>
#include <vector>

namespace xds::host {

inline constexpr int kExitSame = 0;
inline constexpr int kExitChanges = 1;
inline constexpr int kExitError = 2;

int RunCompare(const std::vector<std::string>& Args);
int RunCreate(const std::vector<std::string>& Args);
int RunExec(const std::vector<std::string>& Args);
int RunData(const std::vector<std::string>& Args);

}  // namespace xds::host
