// Screens and a pointer that the test places.
#pragma once

#include "app/platform/screens.h"

namespace quillaro::app {

class FakeScreens : public Screens {
public:
    QPointF pointer() const override { return pointerAt; }
    std::vector<Screen> screens() const override { return all; }
    // Built from the height of the first screen, 900 with the defaults; an emptied list gives 0,
    // because front() on an empty vector is undefined.
    ScreenSpace space() const override { return ScreenSpace(all.empty() ? 0 : all.front().frame.height()); }

    // Editing the fields tells nobody; call this afterwards to notify the listener.
    void change() {
        if (onChanged) onChanged();
    }

    QPointF pointerAt{100, 100};
    std::vector<Screen> all{{QRectF(0, 0, 1440, 900), QRectF(0, 0, 1440, 875)}};
};

}  // namespace quillaro::app
