// The pointer outside the app: presses, drags and releases in other programs,
// seen without grabbing the pointer (X11: XInput2 raw events on the root
// window), and the cursor's current picture for the glow drawn around it.
#pragma once

#include <QImage>
#include <QPointF>

#include <functional>
#include <optional>

class PointerWatch {
public:
    enum class Event { leftDown, leftUp, leftDrag, otherDown };
    struct Cursor {
        QImage image;     // at the screen's pixel size
        QPointF hotSpot;  // from the image's top left
    };

    virtual ~PointerWatch() = default;

    // Starts reporting; false when this display cannot (then nothing is reported).
    virtual bool start() = 0;
    virtual void stop() = 0;
    // The cursor's picture now, if the display tells.
    virtual std::optional<Cursor> cursor() const = 0;

    // Called on the GUI thread for each event away from the app's own windows.
    std::function<void(Event)> onEvent;
};
