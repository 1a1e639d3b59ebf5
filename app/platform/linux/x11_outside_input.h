// Input outside the app on X11: XInput2 raw button and motion events
// selected on the root window (seen whatever window is under the pointer,
// without any grab), with presses over the app's own windows dropped; and the cursor's picture from
// XFixes, asked for as soon as XFixes reports a new one, so that its reply
// is at hand when the glow wants it.
#pragma once

#include <QAbstractNativeEventFilter>

#include <optional>

#include "app/platform/outside_input.h"

struct xcb_connection_t;

namespace quillaro::app {

class X11OutsideInput : public OutsideInput, public QAbstractNativeEventFilter {
public:
    X11OutsideInput();
    ~X11OutsideInput() override;

    bool start() override;
    void stop() override;
    std::optional<Cursor> cursor() override;
    uint64_t cursorChanges() const override { return cursorChanges_; }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    void watchCursor();
    void watchInput();
    void select(uint32_t mask);
    // Reports the event, if any; never consumes the X event.
    bool notify(std::optional<Event> event);
    // Asks for the cursor's picture; its reply is taken by cursor().
    void askCursor();

    xcb_connection_t* connection_ = nullptr;
    uint32_t root_ = 0;
    uint8_t xinputOpcode_ = 0;
    bool watching_ = false;
    bool leftDown_ = false;
    bool filtering_ = false;
    // XFixes's first event code, when it tells of cursor changes.
    std::optional<uint8_t> xfixesEvent_;
    uint64_t cursorChanges_ = 0;
    // The request for the cursor's picture whose reply is still to be taken.
    std::optional<unsigned int> cursorAsked_;
};

}  // namespace quillaro::app
