#pragma once

#include <string>

namespace tools::test {

// Asks a window on an X display to close, as a window manager's close button does
// (WM_DELETE_WINDOW); false when the display cannot be opened.
bool askWindowToClose(const std::string& display, unsigned long window);

}  // namespace tools::test
