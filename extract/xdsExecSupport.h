// What the per-server executors share: connecting a linked connection with
// its failure reported as the executor's own error, and the report of a
// script kind that cannot be loaded yet.
//
// Extraction layer, internal to the executors (xdsIBSQLExec, xdsMySQLExec,
// xdsMSSQLExec).
#pragma once

#include <string>
#include <utility>

#include "core/xdsSQL_Exec.h"

namespace xds::exec_support {

// Collects the connection's error reports while it lives.
class ErrorsDuring {
 public:
  explicit ErrorsDuring(TXDSCustomConnection* C) : FConnection(C), FSaved(std::move(C->OnErrorMessage)) {
    C->OnErrorMessage = [this](TObject*, const std::string& T) { FText += (FText.empty() ? "" : "\r\n") + T; };
  }
  ~ErrorsDuring() { FConnection->OnErrorMessage = std::move(FSaved); }
  ErrorsDuring(const ErrorsDuring&) = delete;
  ErrorsDuring& operator=(const ErrorsDuring&) = delete;
  const std::string& Text() const { return FText; }

 private:
  TXDSCustomConnection* FConnection;
  TErrorMessageEvent FSaved;
  std::string FText;
};

// Connects or disconnects C; the failure's text (the connection's reports,
// else What and a line of its own), empty when C ends as asked.
inline std::string SwitchConnection(TXDSCustomConnection* C, bool Connected, const std::string& What) {
  ErrorsDuring errors(C);
  C->SetConnected(Connected);
  if (C->GetConnected() == Connected) return std::string();
  return errors.Text().empty() ? What + (Connected ? ": not connected." : ": still connected.") : errors.Text();
}

// Connects Exec's connection when it is not connected. False, reported
// through the executor (with the connection's text), when it stays closed.
inline bool ConnectLinked(TSQLExec& Exec, const char* What) {
  TXDSCustomConnection* c = Exec.GetXDSConnection();
  if (c == nullptr || c->GetConnected()) return true;
  const std::string failure = SwitchConnection(c, true, What);
  if (failure.empty()) return true;
  Exec.DoErrorMessage(failure);
  return false;
}

// Empties the statement list (each statement through Delete, so the run's
// lists forget it) and the message list before a load.
inline void ClearForLoad(TSQLExec& Exec) {
  while (Exec.GetStatementsCount() > 0) Exec.Delete(Exec.GetStatementsCount() - 1);
  Exec.IsUpdateScript = false;
  Exec.Messages.Clear();
}

// The parser of a load reports through the executor: errors through its
// error path, log lines through its log (which masks passwords), progress
// to its handler, statements to its HandleParserStatement; the script's
// name is the executor's.
template <class Exec, class Parser>
void HandParserTo(Exec& E, Parser& P) {
  P.OnErrorMessage = [&E](TObject*, const std::string& T) { E.DoErrorMessage(T); };
  P.OnLogNextLine = [&E](TObject*, const std::string& T) { E.DoLogNextLine(T); };
  P.OnProgressUpdate = E.OnProgressUpdate;
  P.ScriptName = E.ScriptFileName;
  P.OnStatement = [&E](TObject* Sender, const std::string& SQL, TStatType StatType, const std::string& ObjName,
                       TDbObject ObjType, TDbOperation Operation, const std::string& OwnName, TStatement*& Statement) {
    E.HandleParserStatement(Sender, SQL, StatType, ObjName, ObjType, Operation, OwnName, Statement);
  };
}

// What a script's CONNECT, CREATE DATABASE or USE gave: its database, user
// and role, and its password when it gives one. A script that names no
// database leaves the settings as they are, and the settings the script
// cannot give (connection string, host, protocol) always stay.
inline void TakeScriptConnection(TConnectionOptions& Exec, const TConnectionOptions& Script) {
  if (Script.DatabaseName.empty()) return;
  Exec.DatabaseName = Script.DatabaseName;
  Exec.UserName = Script.UserName;
  Exec.RoleName = Script.RoleName;
  if (!Script.Password.empty()) Exec.Password = Script.Password;
}

// Empties the statement and message lists and reports that scripts of
// this kind cannot be loaded until its parser exists.
inline void ReportNoScriptParser(TSQLExec& Exec, const char* Kind) {
  ClearForLoad(Exec);
  const std::string text = std::string(Exec.ClassName()) + "(" + Exec.GetName() + "): " + Kind +
                           " scripts cannot be loaded: the library has no " + Kind + " script parser yet.";
  Exec.Messages.AddMessage(text, mkError, nullptr);
  Exec.DoErrorMessage(text);
}

}  // namespace xds::exec_support
