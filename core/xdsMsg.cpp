// Host interaction of the engine (see xdsMsg.h): forwards the message box and
// the processing of host messages to the framework's host hooks.
#include "core/xdsMsg.h"

#include "platform/rtl/Hooks.h"

namespace xds {

void ShowMessageBox(const std::string& Text) { rtl::ShowHostMessageBox(Text); }

void ProcessHostMessages() { rtl::ProcessHostMessageQueue(); }

}  // namespace xds
