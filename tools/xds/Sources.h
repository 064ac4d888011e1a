// The database and source arguments of the host program: a Firebird
// database file (.fdb, .gdb; opened embedded), a script file (.sql, in the
// dialect the command line names) or an ODBC connection
// (odbc:KIND:CONNECTION-STRING), and what the library offers for each: the
// connection component, the reader that fills a structure, the script
// executor. Where the library has no part for a kind, the text says so.
#pragma once

#include <memory>
#include <string>

#include "core/connection/xdsDBEngine.h"
#include "core/xdsClasses.h"
#include "core/xdsSQL_Exec.h"

namespace xds::host {

enum class SourceKind { FirebirdFile, Script, Odbc };

struct Source {
  SourceKind Kind = SourceKind::Script;
  std::string Path;              // the file of a Firebird database or a script
  TDatabaseType DbType = dbInterBase;
  std::string ConnectionString;  // ODBC, as given
  // The argument as messages show it: the path, or "odbc:KIND:" with the
  // connection string's password masked.
  std::string Display() const;
  bool Live() const { return Kind != SourceKind::Script; }
};

// Names of server kinds on the command line: firebird (interbase), mysql
// (mariadb), pgsql (postgresql), mssql, asa, oracle. False for another name.
bool ParseKindName(const std::string& Name, TDatabaseType& Kind);
std::string KindDisplayName(TDatabaseType Kind);

// InterBase/Firebird versions on the command line: fb1, fb15, fb20, fb21,
// fb25, fb30, fb40, ib4, ib5, ib6, ib7, ib75, ib2020, yaffil.
bool ParseVersionName(const std::string& Name, TIBSQLServerVersionType& Version);
std::string VersionNames();

// Classifies a database or source argument; ScriptKind is the dialect of a
// script file. False with Error set when the argument names none of them.
bool ParseSource(const std::string& Arg, TDatabaseType ScriptKind, Source& Out, std::string& Error);

// Where a password comes from: the ODBC connection string's own PWD or
// PASSWORD part, else the environment variable of the side (EnvName, e.g.
// XDS_TARGET_PASSWORD), else XDS_PASSWORD, else a prompt on the terminal
// when Prompt is set, else none. False with Error set when a prompt was
// asked for and no terminal can be read.
bool ResolvePassword(const Source& S, const char* EnvName, const std::string& Label, bool Prompt,
                     std::string& Password, std::string& Error);

// The connection component for a live source: the back end of its kind,
// the database (file or connection string, the password added as a PWD
// part when the string has none), user (Firebird) and password.
void ConfigureConnection(TXDSConnection& C, const Source& S, const std::string& User, const std::string& Password);

// The reader that fills a structure from the source (linked to Connection
// for a live source). Null with Error set when the library has none.
std::unique_ptr<TCustomExtract> MakeExtractor(const Source& S, TXDSCustomConnection* Connection,
                                              std::string& Error);

// The script executor of a server kind: the per-server executor where the
// library has one, else the core executor of that kind.
std::unique_ptr<TSQLExec> MakeExecutor(TDatabaseType Kind);

// Firebird engine set-up before the first database is opened: the engine's
// folder when the environment names none, and a lock folder of the user's
// own when the engine's shared one cannot be written.
void PrepareFirebirdEnvironment();

}  // namespace xds::host
