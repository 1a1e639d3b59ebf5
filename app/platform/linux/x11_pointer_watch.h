// The pointer outside the app on X11: XInput2 raw button and motion events
// selected on the root window (seen whatever window is under the pointer,
// without any grab), with those over the app's own windows dropped; and the
// cursor's picture from XFixes.
#pragma once

#include <QAbstractNativeEventFilter>

#include "app/platform/pointer_watch.h"

struct xcb_connection_t;

class X11PointerWatch : public PointerWatch, public QAbstractNativeEventFilter {
public:
    X11PointerWatch();
    ~X11PointerWatch() override;

    bool start() override;
    void stop() override;
    std::optional<Cursor> cursor() const override;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    void select(uint32_t mask);

    xcb_connection_t* connection_ = nullptr;
    uint32_t root_ = 0;
    uint8_t xinputOpcode_ = 0;
    bool watching_ = false;
    bool leftDown_ = false;
};
