#include "app/platform/linux/x11_window_system.h"

#include <QGuiApplication>
#include <QWidget>
#include <QWindow>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

template <class T>
using Reply = std::unique_ptr<T, void (*)(void*)>;

template <class T>
Reply<T> reply(T* value) {
    return Reply<T>(value, std::free);
}

void setFlag(QWidget& window, Qt::WindowType flag, bool on) {
    if (QWindow* handle = window.windowHandle()) handle->setFlag(flag, on);
    else window.setWindowFlag(flag, on);
}

}  // namespace

X11WindowSystem::X11WindowSystem() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection()) return;
    connection_ = x11->connection();
    root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
}

uint32_t X11WindowSystem::atom(const char* name) const {
    auto answer = reply(xcb_intern_atom_reply(
        connection_, xcb_intern_atom(connection_, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr));
    return answer ? answer->atom : uint32_t(XCB_ATOM_NONE);
}

void X11WindowSystem::makeFloating(QWidget& window) {
    window.setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                          Qt::WindowDoesNotAcceptFocus);
    window.setAttribute(Qt::WA_ShowWithoutActivating);
    if (!connection_) return;
    // On every desktop: the window manager reads this when the window is mapped.
    const uint32_t allDesktops = 0xFFFFFFFF;
    xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(window.winId()),
                        atom("_NET_WM_DESKTOP"), XCB_ATOM_CARDINAL, 32, 1, &allDesktops);
    xcb_flush(connection_);
}

void X11WindowSystem::setAcceptsKeyboard(QWidget& window, bool accepts) {
    setFlag(window, Qt::WindowDoesNotAcceptFocus, !accepts);
}

void X11WindowSystem::setIgnoresMouse(QWidget& window, bool ignores) {
    setFlag(window, Qt::WindowTransparentForInput, ignores);
}

void X11WindowSystem::activate(QWidget& window) {
    // Qt sends the request with the time of the last input it saw, which
    // includes the presses of the global keys.
    window.raise();
    window.activateWindow();
}

std::optional<WindowSystem::WindowId> X11WindowSystem::activeWindow() const {
    if (!connection_) return std::nullopt;
    auto property = reply(xcb_get_property_reply(
        connection_, xcb_get_property(connection_, 0, root_, atom("_NET_ACTIVE_WINDOW"), XCB_ATOM_WINDOW, 0, 1),
        nullptr));
    if (!property || xcb_get_property_value_length(property.get()) != 4) return std::nullopt;
    WindowId id = *static_cast<const uint32_t*>(xcb_get_property_value(property.get()));
    // One of this app's own windows is nothing to hand the keyboard back to.
    if (id == XCB_WINDOW_NONE || QWidget::find(id)) return std::nullopt;
    return id;
}

void X11WindowSystem::activate(WindowId window) {
    if (!connection_) return;
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = atom("_NET_ACTIVE_WINDOW");
    message.data.data32[0] = 2;  // sent for the user, as a pager would
    message.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(connection_, 0, root_,
                   XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(connection_);
}

std::optional<WindowSystem::WindowId> X11WindowSystem::windowOf(const std::vector<int>& processIds) const {
    if (!connection_ || processIds.empty()) return std::nullopt;
    auto clients = reply(xcb_get_property_reply(
        connection_, xcb_get_property(connection_, 0, root_, atom("_NET_CLIENT_LIST"), XCB_ATOM_WINDOW, 0, 4096),
        nullptr));
    if (!clients) return std::nullopt;
    const uint32_t pidAtom = atom("_NET_WM_PID");
    auto* windows = static_cast<const xcb_window_t*>(xcb_get_property_value(clients.get()));
    int count = xcb_get_property_value_length(clients.get()) / 4;
    // The newest window first: the list runs from the oldest mapped.
    for (int i = count - 1; i >= 0; --i) {
        auto pid = reply(xcb_get_property_reply(
            connection_, xcb_get_property(connection_, 0, windows[i], pidAtom, XCB_ATOM_CARDINAL, 0, 1), nullptr));
        if (!pid || xcb_get_property_value_length(pid.get()) != 4) continue;
        int owner = static_cast<int>(*static_cast<const uint32_t*>(xcb_get_property_value(pid.get())));
        for (int wanted : processIds)
            if (owner == wanted) return windows[i];
    }
    return std::nullopt;
}

bool X11WindowSystem::isComposited() const {
    if (!connection_) return false;
    auto owner = reply(xcb_get_selection_owner_reply(
        connection_, xcb_get_selection_owner(connection_, atom("_NET_WM_CM_S0")), nullptr));
    return owner && owner->owner != XCB_WINDOW_NONE;
}

bool X11WindowSystem::grabKeyboard(QWidget& window) {
    // Only a shown window can hold a grab; owner events keep our other windows' keys theirs.
    if (!connection_ || !window.isVisible()) return false;
    auto answer = reply(xcb_grab_keyboard_reply(
        connection_,
        xcb_grab_keyboard(connection_, 1, static_cast<xcb_window_t>(window.window()->winId()), XCB_CURRENT_TIME,
                          XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC),
        nullptr));
    return answer && answer->status == XCB_GRAB_STATUS_SUCCESS;
}

void X11WindowSystem::releaseKeyboard() {
    if (!connection_) return;
    xcb_ungrab_keyboard(connection_, XCB_CURRENT_TIME);
    xcb_flush(connection_);
}
