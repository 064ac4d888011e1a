// The database and source arguments of the host program (see Sources.h):
// Firebird files, script files and ODBC connections, with their readers.
#include "tools/xds/Sources.h"

#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "core/connection/xdsDB_ADO.h"
#include "extract/xdsIBDatabaseExtract.h"
#include "extract/xdsIBSQLExec.h"
#include "extract/xdsIBScriptExtract.h"
#include "extract/xdsMySQLDatabaseExtract.h"
#include "extract/xdsMySQLScriptExtract.h"
#include "extract/xdsMSSQLExec.h"
#include "extract/xdsMySQLExec.h"
#include "platform/rtl/Text.h"

namespace xds::host {

namespace {

// One row per accepted spelling, so several names can map to one kind: "mysql" and "mariadb" both
// give dbMySQL. ParseKindName compares without regard to case, and another alias needs only
// another row.
struct KindName {
  const char* Name;
  TDatabaseType Kind;
};
const KindName kKinds[] = {
    {"firebird", dbInterBase}, {"interbase", dbInterBase}, {"mysql", dbMySQL},    {"mariadb", dbMySQL},
    {"pgsql", dbPostgreSQL},   {"postgresql", dbPostgreSQL}, {"mssql", dbMSSQL},  {"asa", dbSybaseASA},
    {"oracle", dbOracle},
};

struct VersionName {
  const char* Name;
  TIBSQLServerVersionType Version;
};
// VersionNames prints this table in the order of its rows, so a reordering changes the text users
// see as well as the lookup.
const VersionName kVersions[] = {
    {"ib4", st_InterBase_4x},   {"ib5", st_InterBase_5x},   {"ib6", st_InterBase_6x},     {"fb1", st_FireBird_1x},
    {"yaffil", st_Yaffil_1x},   {"fb15", st_FireBird_15},   {"ib7", st_InterBase_7x},     {"ib75", st_InterBase_75},
    {"fb20", st_Firebird_20},   {"fb21", st_Firebird_21},   {"fb25", st_Firebird_25},     {"fb30", st_Firebird_30},
    {"fb40", st_Firebird_40},   {"ib2020", st_InterBase_2020},
};

// The parts of an ODBC connection string, "key=value" separated by ";"
// outside braces: true when one of them is PWD or PASSWORD.
bool HasPasswordPart(const std::string& CS) {
  // Each pass starts with i at the beginning of a part. For "DSN=a;PWD=b" the first pass reads the
  // key DSN and moves i to 6, and the second reads PWD and returns true.
  size_t i = 0;
  while (i < CS.size()) {
    size_t eq = CS.find('=', i);
    size_t semi = CS.find(';', i);
    if (eq == std::string::npos) break;
    // A part without "=" has its ";" before the next "=". It is skipped whole, otherwise its text
    // would be glued to the front of the following key and hide a PWD there.
    if (semi != std::string::npos && semi < eq) {
      i = semi + 1;
      continue;
    }
    // Trimming and upper-casing let " pwd =" match as well as "PWD=".
    const std::string key = rtl::UpperCase(rtl::Trim(CS.substr(i, eq - i)));
    if (key == "PWD" || key == "PASSWORD") return true;
    size_t j = eq + 1;
    while (j < CS.size() && CS[j] == ' ') ++j;
    // Inside braces ";" and "=" are plain characters. In "DSN={a;PWD=b};UID=c" the PWD belongs to
    // the value of DSN and must not count as a password part.
    if (j < CS.size() && CS[j] == '{') {
      // A braced value ends at a "}" that is not doubled.
      for (++j; j < CS.size(); ++j) {
        if (CS[j] == '}') {
          if (j + 1 < CS.size() && CS[j + 1] == '}')
            ++j;
          else
            break;
        }
      }
    }
    // The search resumes at the closing brace, or at the value's start when it has none. A brace
    // that is never closed leaves j at the end of the string, so nothing is found and the scan
    // stops.
    semi = CS.find(';', j);
    if (semi == std::string::npos) break;
    i = semi + 1;
  }
  return false;
}

std::string WithPassword(std::string CS, const std::string& Password) {
  // A password already in the connection string wins over the one passed in, and an empty password
  // adds no part at all.
  if (Password.empty() || HasPasswordPart(CS)) return CS;
  if (!CS.empty() && CS.back() != ';') CS += ';';
  // The braces keep a ";" in the password from ending the part, and a "}" is doubled so that it
  // does not close the value: "DSN=a" with p}q becomes "DSN=a;PWD={p}}q}".
  return CS + "PWD={" + rtl::StringReplace(Password, "}", "}}", rtl::rfReplaceAll) + "}";
}

bool PromptTerminal(const std::string& Label, std::string& Password) {
  // Opening the controlling terminal directly keeps the prompt working when standard input or
  // output is redirected.
  std::FILE* tty = std::fopen("/dev/tty", "r+");
  if (tty == nullptr) return false;
  const int fd = ::fileno(tty);
  termios saved{};
  const bool haveTerm = ::tcgetattr(fd, &saved) == 0;
  // Echo is turned off only if the current settings could be read, because they are needed to
  // restore the terminal afterwards. Without them the prompt still runs, with echo as it was.
  if (haveTerm) {
    termios quiet = saved;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    ::tcsetattr(fd, TCSAFLUSH, &quiet);
  }
  std::fprintf(tty, "Password for %s: ", Label.c_str());
  // The prompt has no newline, so it could stay in the buffer while the read waits. The flush is
  // also required between writing and reading on one stream.
  std::fflush(tty);
  std::string line;
  for (int c = std::fgetc(tty); c != EOF && c != '\n'; c = std::fgetc(tty)) line += static_cast<char>(c);
  if (!line.empty() && line.back() == '\r') line.pop_back();
  if (haveTerm) ::tcsetattr(fd, TCSAFLUSH, &saved);
  // The user's Enter was not echoed, so the line break is written here.
  std::fputc('\n', tty);
  std::fclose(tty);
  Password = line;
  return true;
}

}  // namespace

bool ParseKindName(const std::string& Name, TDatabaseType& Kind) {
  for (const KindName& k : kKinds)
    if (rtl::SameText(Name, k.Name)) {
      Kind = k.Kind;
      return true;
    }
  return false;
}

std::string KindDisplayName(TDatabaseType Kind) {
  switch (Kind) {
    case dbInterBase: return "Firebird";
    case dbMySQL: return "MySQL";
    case dbPostgreSQL: return "PostgreSQL";
    case dbMSSQL: return "MS SQL Server";
    case dbSybaseASA: return "SQL Anywhere";
    case dbOracle: return "Oracle";
    default: return "server kind " + std::to_string(static_cast<int>(Kind));
  }
}

bool ParseVersionName(const std::string& Name, TIBSQLServerVersionType& Version) {
  for (const VersionName& v : kVersions)
    if (rtl::SameText(Name, v.Name)) {
      Version = v.Version;
      return true;
    }
  return false;
}

std::string VersionNames() {
  std::string r;
  for (const VersionName& v : kVersions) r += (r.empty() ? "" : ", ") + std::string(v.Name);
  return r;
}

std::string Source::Display() const {
  if (Kind != SourceKind::Odbc) return Path;
  // Two names suffice because ParseSource accepts no other kind for an ODBC source.
  std::string kind = DbType == dbMySQL ? "mysql" : "pgsql";
  return "odbc:" + kind + ":" + MaskADOConnectionString(ConnectionString);
}

bool ParseSource(const std::string& Arg, TDatabaseType ScriptKind, Source& Out, std::string& Error) {
  Out = Source();
  // The prefix is tested before the extension, so a connection string that happens to end in
  // ".fdb" or ".sql" is still taken as ODBC.
  if (rtl::StartsText("odbc:", Arg)) {
    const std::string rest = Arg.substr(5);
    // Only the first colon after the prefix separates, so the connection string may hold colons
    // itself: "odbc:mysql:SERVER=h:1" gives the kind mysql and "SERVER=h:1".
    const size_t colon = rest.find(':');
    TDatabaseType kind = dbAbstract;
    if (colon == std::string::npos || !ParseKindName(rest.substr(0, colon), kind) ||
        (kind != dbMySQL && kind != dbPostgreSQL)) {
      Error = "an ODBC database is written odbc:KIND:CONNECTION-STRING with KIND mysql or pgsql";
      return false;
    }
    Out.Kind = SourceKind::Odbc;
    Out.DbType = kind;
    Out.ConnectionString = rest.substr(colon + 1);
    if (rtl::Trim(Out.ConnectionString).empty()) {
      Error = "the ODBC connection string is empty";
      return false;
    }
    return true;
  }
  // The extension alone decides, in any case of letters. The file is not opened here, so a missing
  // one is not noticed at this point.
  const std::string ext = rtl::LowerCase(rtl::ExtractFileExt(Arg));
  if (ext == ".fdb" || ext == ".gdb") {
    Out.Kind = SourceKind::FirebirdFile;
    Out.DbType = dbInterBase;
    Out.Path = Arg;
    return true;
  }
  if (ext == ".sql") {
    Out.Kind = SourceKind::Script;
    Out.DbType = ScriptKind;
    Out.Path = Arg;
    return true;
  }
  Error = "'" + Arg +
          "' is neither a Firebird database (.fdb, .gdb), a script (.sql) nor an ODBC connection "
          "(odbc:KIND:CONNECTION-STRING)";
  return false;
}

bool ResolvePassword(const Source& S, const char* EnvName, const std::string& Label, bool Prompt,
                     std::string& Password, std::string& Error) {
  Password.clear();
  if (S.Kind == SourceKind::Script) return true;
  // Password stays empty here, and WithPassword then leaves the connection string as it was given.
  if (S.Kind == SourceKind::Odbc && HasPasswordPart(S.ConnectionString)) return true;
  for (const char* name : {EnvName, "XDS_PASSWORD"}) {
    if (name == nullptr) continue;
    // A variable that is set but empty counts as an answer: it yields an empty password and
    // prevents both the next lookup and the prompt.
    if (const char* v = std::getenv(name)) {
      Password = v;
      return true;
    }
  }
  // Having no password is not an error, so the caller gets true with an empty Password.
  if (!Prompt) return true;
  if (!PromptTerminal(Label, Password)) {
    Error = "no terminal to ask for the password of " + Label;
    return false;
  }
  return true;
}

void ConfigureConnection(TXDSConnection& C, const Source& S, const std::string& User, const std::string& Password) {
  C.SetDatabaseType(S.DbType);
  TConnectionOptions& o = *C.GetConnectionOptions();
  o.Clear();
  if (S.Kind == SourceKind::FirebirdFile) {
    C.SetConnectionType(cnIBX);
    o.DatabaseName = S.Path;
    o.UserName = User;
    o.Password = Password;
    o.Protocol = ptLocal;
  } else {
    C.SetConnectionType(cnADO);
    // User is not read on this branch, so an ODBC user name has to be part of the connection
    // string. A script source would also land here, which is why callers must pass a live one.
    o.ConnectionString = WithPassword(S.ConnectionString, Password);
    o.Password = Password;
  }
}

std::unique_ptr<TCustomExtract> MakeExtractor(const Source& S, TXDSCustomConnection* Connection,
                                              std::string& Error) {
  switch (S.Kind) {
    case SourceKind::FirebirdFile: {
      auto x = std::make_unique<TIBDBExtract>();
      x->SetXDSConnection(Connection);
      return x;
    }
    case SourceKind::Script: {
      std::unique_ptr<TCustomScriptExtract> x;
      if (S.DbType == dbInterBase)
        x = std::make_unique<TIBScriptExtract>();
      else if (S.DbType == dbMySQL)
        x = std::make_unique<TMySQLScriptExtract>();
      // A null x marks a dialect without a parser. Connection plays no part for scripts, which are
      // read from the file named by Path.
      if (!x) {
        Error = "reading " + KindDisplayName(S.DbType) + " scripts is not available: the library has no " +
                KindDisplayName(S.DbType) + " script parser yet";
        return nullptr;
      }
      x->SetScriptFileName(S.Path);
      return x;
    }
    case SourceKind::Odbc: {
      if (S.DbType == dbMySQL) {
        auto x = std::make_unique<TMySQLDBExtract>();
        x->SetXDSConnection(Connection);
        return x;
      }
      // ParseSource accepts pgsql, so such a source gets this far and is turned down here with a
      // message.
      Error = "reading a live " + KindDisplayName(S.DbType) + " database is not available: the library has no " +
              KindDisplayName(S.DbType) + " reader";
      return nullptr;
    }
  }
  return nullptr;
}

std::unique_ptr<TSQLExec> MakeExecutor(TDatabaseType Kind) {
  std::unique_ptr<TSQLExec> e;
  switch (Kind) {
    case dbInterBase: e = std::make_unique<TIBSQLExec>(); break;
    case dbMySQL: e = std::make_unique<TMySQLExec>(); break;
    case dbMSSQL: e = std::make_unique<TMSSQLExec>(); break;
    default:
      e = std::make_unique<TSQLExec>();
      // The base executor serves every kind without a case above, so it has to be told which one
      // it stands for.
      e->DatabaseType = Kind;
      break;
  }
  return e;
}

void PrepareFirebirdEnvironment() {
  const char* root = "/usr/lib/x86_64-linux-gnu/firebird/3.0";
  std::error_code ec;
  // An existing FIREBIRD setting is kept, and the folder is used only if the engine plugin is
  // really there. The error_code overload makes a failed check count as false instead of throwing.
  if (std::getenv("FIREBIRD") == nullptr && std::filesystem::exists(std::string(root) + "/plugins/libEngine12.so", ec))
    ::setenv("FIREBIRD", root, 1);
  // The engine keeps its lock files in /tmp/firebird unless told otherwise.
  // Where this user cannot write there, a folder of the user's own takes
  // its place (the same for every run of this user).
  const char* shared = "/tmp/firebird";
  // Creating files in a folder takes both write and search permission, hence the two flags. If the
  // shared folder does not exist yet, nothing is changed.
  if (std::getenv("FIREBIRD_LOCK") == nullptr && std::filesystem::exists(shared, ec) &&
      ::access(shared, W_OK | X_OK) != 0) {
    const std::string own = "/tmp/firebird-" + std::to_string(::getuid());
    ::mkdir(own.c_str(), 0700);
    ::setenv("FIREBIRD_LOCK", own.c_str(), 1);
    // The temporary folder moves only together with the lock folder, and a value the user has set
    // is kept.
    if (std::getenv("FIREBIRD_TMP") == nullptr) ::setenv("FIREBIRD_TMP", own.c_str(), 1);
  }
}

}  // namespace xds::host
