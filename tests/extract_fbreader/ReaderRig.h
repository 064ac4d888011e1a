// Test support for the live InterBase/Firebird reader: a structure, a
// connection to one embedded database and the reader between them, with
// every error, log line and stage event it reports recorded.
#pragma once

#include <string>
#include <vector>

#include "core/connection/xdsDB_IBX.h"
#include "extract/xdsIBDatabaseExtract.h"
#include "schema/xdsDBStructure.h"
#include "tests/schema_fb/FirebirdConverge.h"

namespace xds::test {

struct ReaderRig {
  TDBStructure Structure;
  TXDSConnection Conn;
  TIBDBExtract Reader;
  std::vector<std::string> Errors, Logs, ConnectionErrors;
  std::vector<std::string> Stages;  // "level|text|position|max"
  bool RecordStages = false;

  explicit ReaderRig(const std::string& Path, TIBSQLServerVersionType Version = st_Firebird_30) {
    Conn.SetDatabaseType(dbInterBase);
    Conn.SetConnectionType(cnIBX);
    TConnectionOptions o = FirebirdOptions(Path);
    Conn.SetConnectionOptions(&o);
    Conn.OnErrorMessage = [this](TObject*, const std::string& T) { ConnectionErrors.push_back(T); };
    Structure.SetDatabaseType(dbInterBase);
    Structure.GetIBServerOptions()->SQLServerVersion = Version;
    Reader.SetDBStructure(&Structure);
    Reader.SetXDSConnection(&Conn);
    Reader.OnErrorMessage = [this](TObject*, const std::string& T) { Errors.push_back(T); };
    Reader.OnLogNextLine = [this](TObject*, const std::string& T) { Logs.push_back(T); };
  }

  // Records the stage events from now on (the readers then count their rows).
  void WatchStages() {
    Reader.OnStageProgress = [this](TObject*, int Level, const std::string& Text, int Position, int Max) {
      Stages.push_back(std::to_string(Level) + "|" + Text + "|" + std::to_string(Position) + "|" + std::to_string(Max));
    };
  }

  bool Extract() { return Reader.ExtractDatabase(); }
  TObjs& O() { return *Structure.GetTObjs(); }

  static std::string Joined(const std::vector<std::string>& T) {
    std::string r;
    for (const std::string& s : T) r += s + "\n";
    return r;
  }
};

}  // namespace xds::test
