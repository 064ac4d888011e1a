// Test support of the host program tests: runs build/.../tools/xds as a
// process with extra environment variables and collects its exit status,
// standard output and standard error; reads rows of an embedded Firebird
// database between two runs.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/connection/xdsDBEngine.h"
#include "tests/extract/DataRig.h"

extern char** environ;

namespace xds::test {

struct HostResult {
  int Status = -1;  // the exit status; -1 when the process did not exit normally
  std::string Out, Err;
};

// Runs the host program with Args. Env adds to (or replaces in) the
// environment of this process; an empty value removes the variable. The
// child gets the leak suppressions of the Firebird libraries, as the test
// executables do.
inline HostResult RunHost(const std::vector<std::string>& Args, const std::map<std::string, std::string>& Env = {},
                          const std::string& Stdin = std::string()) {
  std::map<std::string, std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    std::string s(*e);
    const size_t eq = s.find('=');
    if (eq != std::string::npos) env[s.substr(0, eq)] = s.substr(eq + 1);
  }
  env["LSAN_OPTIONS"] = "suppressions='" XDS_LSAN_SUPPRESSIONS "':print_suppressions=0";
  for (const auto& [k, v] : Env) {
    if (v.empty())
      env.erase(k);
    else
      env[k] = v;
  }
  std::vector<std::string> envText;
  for (const auto& [k, v] : env) envText.push_back(k + "=" + v);
  std::vector<char*> envp;
  for (std::string& s : envText) envp.push_back(s.data());
  envp.push_back(nullptr);
  std::vector<std::string> argText = {XDS_HOST_PROGRAM};
  argText.insert(argText.end(), Args.begin(), Args.end());
  std::vector<char*> argv;
  for (std::string& s : argText) argv.push_back(s.data());
  argv.push_back(nullptr);

  int in[2], out[2], err[2];
  HostResult r;
  if (::pipe(in) != 0 || ::pipe(out) != 0 || ::pipe(err) != 0) return r;
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_adddup2(&fa, in[0], 0);
  posix_spawn_file_actions_adddup2(&fa, out[1], 1);
  posix_spawn_file_actions_adddup2(&fa, err[1], 2);
  for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) posix_spawn_file_actions_addclose(&fa, fd);
  pid_t pid = 0;
  // A session of its own: no controlling terminal, so a password prompt
  // fails at once instead of waiting for a user.
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID);
  const int spawned = posix_spawn(&pid, argv[0], &fa, &attr, argv.data(), envp.data());
  posix_spawnattr_destroy(&attr);
  posix_spawn_file_actions_destroy(&fa);
  ::close(in[0]);
  ::close(out[1]);
  ::close(err[1]);
  if (spawned != 0) {
    for (int fd : {in[1], out[0], err[0]}) ::close(fd);
    r.Err = "spawn failed";
    return r;
  }
  if (!Stdin.empty()) {
    ssize_t n = ::write(in[1], Stdin.data(), Stdin.size());
    (void)n;
  }
  ::close(in[1]);
  pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
  std::string* sinks[2] = {&r.Out, &r.Err};
  int open = 2;
  while (open > 0) {
    if (::poll(fds, 2, -1) < 0) break;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      char buf[65536];
      const ssize_t n = ::read(fds[i].fd, buf, sizeof buf);
      if (n > 0) {
        sinks[i]->append(buf, static_cast<size_t>(n));
      } else {
        ::close(fds[i].fd);
        fds[i].fd = -1;
        --open;
      }
    }
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (WIFEXITED(status)) r.Status = WEXITSTATUS(status);
  return r;
}

// The result as a failure message shows it.
inline std::string Joined(const HostResult& R) {
  return "status " + std::to_string(R.Status) + "\n--- stdout\n" + R.Out + "--- stderr\n" + R.Err;
}

inline bool Has(const std::string& Text, const std::string& Part) { return Text.find(Part) != std::string::npos; }

// The rows of a query on a Firebird database file, read on a connection of
// this process that is closed again (no host process may hold the file).
inline Rows FirebirdRows(const std::string& Path, const std::string& Sql) {
  TXDSConnection c;
  c.SetDatabaseType(dbInterBase);
  c.SetConnectionType(cnIBX);
  c.GetConnectionOptions()->DatabaseName = Path;
  c.GetConnectionOptions()->UserName = "SYSDBA";
  c.GetConnectionOptions()->Protocol = ptLocal;
  c.SetConnected(true);
  if (!c.GetConnected()) return {{"<not connected: " + Path + ">"}};
  Db d{&c};
  Rows r = d.Read(Sql);
  c.SetConnected(false);
  return r;
}

// The first value of each row.
inline std::vector<std::string> FirebirdColumn(const std::string& Path, const std::string& Sql) {
  std::vector<std::string> r;
  for (const auto& row : FirebirdRows(Path, Sql)) r.push_back(row[0]);
  return r;
}

}  // namespace xds::test
