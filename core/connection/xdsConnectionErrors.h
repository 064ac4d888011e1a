// The error reports of a connection collected while one attempt (a connect,
// a database creation) runs, so that its caller reports them as the failure
// of its own operation, or passes them on when the attempt succeeded.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "core/connection/xdsDBEngine.h"
#include "core/xdsMsg.h"

namespace xds {

// While it lives, the connection's error reports are collected here instead
// of going to the connection's own handler. When the attempt failed its
// caller reports them as its own failure; otherwise Forward hands them to
// where they would have gone.
class ConnectionErrorCapture {
 public:
  explicit ConnectionErrorCapture(TXDSCustomConnection* Connection) : FConnection(Connection) {
    FSaved = std::move(FConnection->OnErrorMessage);
    FConnection->OnErrorMessage = [this](TObject*, const std::string& Text) { FTexts.push_back(Text); };
  }
  ~ConnectionErrorCapture() { Restore(); }
  ConnectionErrorCapture(const ConnectionErrorCapture&) = delete;
  ConnectionErrorCapture& operator=(const ConnectionErrorCapture&) = delete;

  bool Empty() const { return FTexts.empty(); }
  // The reports joined by CR LF.
  std::string Text() const {
    std::string r;
    for (const std::string& t : FTexts) r += (r.empty() ? "" : "\r\n") + t;
    return r;
  }
  // Restores the handler and passes the collected reports on to it (the
  // host message box without one), as the connection would have.
  void Forward() {
    Restore();
    for (const std::string& t : FTexts) {
      if (FConnection->OnErrorMessage)
        FConnection->OnErrorMessage(FConnection, t);
      else
        ShowMessageBox(t);
    }
    FTexts.clear();
  }

 private:
  void Restore() {
    if (FRestored) return;
    FRestored = true;
    FConnection->OnErrorMessage = std::move(FSaved);
  }
  TXDSCustomConnection* FConnection;
  TErrorMessageEvent FSaved;
  std::vector<std::string> FTexts;
  bool FRestored = false;
};

}  // namespace xds
