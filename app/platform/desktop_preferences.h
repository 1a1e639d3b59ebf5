// The user's desktop-wide wishes that change how the app looks and moves.
#pragma once

#include <functional>

namespace quillaro::app {

class DesktopPreferences {
public:
    virtual ~DesktopPreferences() = default;

    // Animations should be cut short (the desktop turned them off, or
    // QUILLARO_REDUCE_MOTION=1).
    virtual bool reduceMotion() const = 0;
    virtual bool darkMode() const = 0;

    // Called on the GUI thread when either changes.
    std::function<void()> onChanged;
};

}  // namespace quillaro::app
