#pragma once

#include <string>

// The close a window manager sends for the close box or Alt+F4: a
// WM_PROTOCOLS client message carrying WM_DELETE_WINDOW. The program may
// refuse it, unlike xdotool's windowclose, which destroys the window.
namespace qvb::e2e {

bool SendWmDeleteWindow(const std::string& display, unsigned long window);

}  // namespace qvb::e2e
