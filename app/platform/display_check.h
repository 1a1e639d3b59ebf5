// Whether the app can show itself: it runs as an X11 client (also under a
// Wayland session, through XWayland), and says so in one line when no X
// display can be opened instead of letting Qt abort.
#pragma once

#include <optional>
#include <string>

namespace quillaro::app {

namespace DisplayCheck {

// Chooses X11 unless another Qt platform was asked for, then tries the
// display. Absent when it can be used; else the reason, for the user.
std::optional<std::string> prepare();

// Whether the app's connection to the X server has broken (the server went
// away); false without one.
bool connectionLost();

}  // namespace DisplayCheck

}  // namespace quillaro::app
