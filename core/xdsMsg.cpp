// Host interaction: forwards to the framework's host hooks.
#include "core/xdsMsg.h"

#include "platform/rtl/Hooks.h"

namespace xds {

void ShowMessageBox(const std::string& Text) { rtl::ShowHostMessageBox(Text); }

void ProcessHostMessages() { rtl::ProcessHostMessageQueue(); }

}  // namespace xds
