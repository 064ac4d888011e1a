// The host hooks of the component framework (see Hooks.h) and their
// non-blocking defaults: log to standard error, no message queue, stop flag.
#include "platform/rtl/Hooks.h"

#include <cstdio>
#include <utility>

namespace xds::rtl {

namespace {
TMessageBoxHook gMessageBox;
TProcessMessagesHook gProcessMessages;
TLogHook gLog;
}  // namespace

void WriteHostLog(const std::string& Line) {
  if (gLog) {
    gLog(Line);
    return;
  }
  std::fprintf(stderr, "%s\n", Line.c_str());
}

void ShowHostMessageBox(const std::string& Text) {
  if (gMessageBox) {
    gMessageBox(Text);
    return;
  }
  WriteHostLog(Text);
}

void ProcessHostMessageQueue() {
  if (gProcessMessages) gProcessMessages();
}

TMessageBoxHook SetMessageBoxHook(TMessageBoxHook Hook) { return std::exchange(gMessageBox, std::move(Hook)); }
TProcessMessagesHook SetProcessMessagesHook(TProcessMessagesHook Hook) {
  return std::exchange(gProcessMessages, std::move(Hook));
}
TLogHook SetLogHook(TLogHook Hook) { return std::exchange(gLog, std::move(Hook)); }

std::atomic<bool>& StopRequest() {
  static std::atomic<bool> flag{false};
  return flag;
}

}  // namespace xds::rtl
