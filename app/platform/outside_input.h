// Input the user gives other programs while the popup shows: mouse presses,
// drags and releases, seen without grabbing the pointer (X11: XInput2 raw
// events on the root window), so the other program gets them too. Also the cursor's current picture, for the glow
// drawn around it, and a count of its changes, so that a picture taken once
// serves until the display shows another.
#pragma once

#include <QImage>
#include <QPointF>

#include <cstdint>
#include <functional>
#include <optional>

namespace quillaro::app {

class OutsideInput {
public:
    enum class Event { leftDown, leftUp, leftDrag, otherDown };
    struct Cursor {
        QImage image;     // at the screen's pixel size
        QPointF hotSpot;  // from the image's top left
    };

    virtual ~OutsideInput() = default;

    // Starts reporting; false when this display cannot (then nothing is reported).
    virtual bool start() = 0;
    virtual void stop() = 0;
    // The cursor's picture now, if the display tells.
    virtual std::optional<Cursor> cursor() = 0;
    // How many times the display has shown another cursor picture: a picture
    // taken stays the cursor's while this stays the same.
    virtual uint64_t cursorChanges() const = 0;

    // Called on the GUI thread for each event away from the app's own windows.
    std::function<void(Event)> onEvent;
};

}  // namespace quillaro::app
