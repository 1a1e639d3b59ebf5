// Screens and the pointer, in the placement rules' bottom-left space (see
// ScreenSpace): the one place where the app learns where the screens are and
// where the pointer is.
#pragma once

#include <QPointF>
#include <QRectF>

#include <functional>
#include <optional>
#include <vector>

#include "app/platform/screen_space.h"

namespace quillaro::app {

class Screens {
public:
    struct Screen {
        QRectF frame;         // the whole screen
        QRectF visibleFrame;  // without panels and docks
        double ratio = 1;     // device pixels to a point, which each screen may scale on its own
        bool operator==(const Screen&) const = default;
    };

    virtual ~Screens() = default;

    virtual QPointF pointer() const = 0;
    // Every screen, the primary one first; empty when there is none.
    virtual std::vector<Screen> screens() const = 0;
    // Converts this space to Qt's global coordinates and back.
    virtual ScreenSpace space() const = 0;

    // The screen whose frame holds the point, else the primary one.
    std::optional<Screen> screenAt(QPointF point) const {
        auto all = screens();
        for (const auto& screen : all)
            if (screen.frame.contains(point)) return screen;
        if (all.empty()) return std::nullopt;
        return all.front();
    }

    // Called on the GUI thread when screens come, go or change their geometry.
    std::function<void()> onChanged;
};

}  // namespace quillaro::app
