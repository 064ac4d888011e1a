// Host services the engine calls during long operations. A host (the control
// layer, a test) installs its own; the defaults never block.
#pragma once

#include <atomic>
#include <functional>
#include <string>

namespace xds::rtl {

using TMessageBoxHook = std::function<void(const std::string& Text)>;
using TProcessMessagesHook = std::function<void()>;
using TLogHook = std::function<void(const std::string& Line)>;

// The modal message box; the default writes the text to the log and returns.
void ShowHostMessageBox(const std::string& Text);
// Lets the host process its pending messages; the default does nothing.
void ProcessHostMessageQueue();
// The log behind the default message box; the default writes to stderr.
void WriteHostLog(const std::string& Line);

// Each setter returns the hook it replaces; an empty function restores the default.
TMessageBoxHook SetMessageBoxHook(TMessageBoxHook Hook);
TProcessMessagesHook SetProcessMessagesHook(TProcessMessagesHook Hook);
TLogHook SetLogHook(TLogHook Hook);

// The process-wide stop request, tested by long loops between steps.
std::atomic<bool>& StopRequest();

}  // namespace xds::rtl
