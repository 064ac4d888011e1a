// Host interaction used by every component: the modal message box that
// stands in for an error event without a handler, and the call that lets
// the host process its pending messages during long loops.
#pragma once

#include <string>

namespace xds {

// Shows Text in the host's modal message box (default: the host log).
void ShowMessageBox(const std::string& Text);
// Lets the host process its pending window messages; may re-enter host handlers.
void ProcessHostMessages();

}  // namespace xds
