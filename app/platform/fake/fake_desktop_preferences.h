// Desktop preferences the test sets.
#pragma once

#include "app/platform/desktop_preferences.h"

namespace quillaro::app {

class FakeDesktopPreferences : public DesktopPreferences {
public:
    bool reduceMotion() const override { return reduce; }
    bool darkMode() const override { return dark; }

    // Both values are stored before onChanged runs, so a listener that reads them back sees the
    // new pair; it is called even when neither value differs.
    void set(bool reduceMotionOn, bool darkOn) {
        reduce = reduceMotionOn;
        dark = darkOn;
        if (onChanged) onChanged();
    }

    bool reduce = false;
    bool dark = false;
};

}  // namespace quillaro::app
