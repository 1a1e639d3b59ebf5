// Input outside the app on X11: XInput2 raw button, motion and key events
// selected on the root window (seen whatever window is under the pointer or
// has the keyboard, without any grab), with presses over the app's own
// windows and keys typed into them dropped; and the cursor's picture from
// XFixes.
#pragma once

#include <QAbstractNativeEventFilter>

#include "app/platform/outside_input.h"

struct xcb_connection_t;

namespace quillaro::app {

class X11OutsideInput : public OutsideInput, public QAbstractNativeEventFilter {
public:
    X11OutsideInput();
    ~X11OutsideInput() override;

    bool start() override;
    void stop() override;
    std::optional<Cursor> cursor() const override;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    void select(uint32_t mask);
    // Reports the event, if any; never consumes the X event.
    bool notify(std::optional<Event> event);

    xcb_connection_t* connection_ = nullptr;
    uint8_t escapeKeycode_ = 0;
    uint32_t root_ = 0;
    uint8_t xinputOpcode_ = 0;
    bool watching_ = false;
    bool leftDown_ = false;
};

}  // namespace quillaro::app
