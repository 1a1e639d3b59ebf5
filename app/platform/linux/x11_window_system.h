// Floating windows on X11: Qt's window flags for the look and the keyboard,
// and the EWMH properties and messages for what Qt does not set (every
// desktop, the active window, the compositor).
#pragma once

#include "app/platform/window_system.h"

struct xcb_connection_t;

class X11WindowSystem : public WindowSystem {
public:
    X11WindowSystem();

    void makeFloating(QWidget& window) override;
    void setAcceptsKeyboard(QWidget& window, bool accepts) override;
    void setIgnoresMouse(QWidget& window, bool ignores) override;
    void activate(QWidget& window) override;
    std::optional<WindowId> activeWindow() const override;
    void activate(WindowId window) override;
    std::optional<WindowId> windowOf(const std::vector<int>& processIds) const override;
    bool isComposited() const override;
    bool grabKeyboard(QWidget& window) override;
    void releaseKeyboard() override;

private:
    uint32_t atom(const char* name) const;

    xcb_connection_t* connection_ = nullptr;
    uint32_t root_ = 0;
};
