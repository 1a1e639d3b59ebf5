/*
 * Probes the X display with a short-lived xcb connection of its own, which must happen before Qt
 * reads the platform choice, and later asks Qt's connection whether it has failed.
 */
#include "app/platform/display_check.h"

#include <stdlib.h>
#include <xcb/xcb.h>

#include <cstring>

#include <QGuiApplication>

namespace quillaro::app {

std::optional<std::string> DisplayCheck::prepare() {
    const char* platform = ::getenv("QT_QPA_PLATFORM");
    // Only the first three letters are compared, so "xcb" with any suffix goes on to the probe,
    // while "offscreen" returns with the display untouched.
    if (platform && *platform && std::strncmp(platform, "xcb", 3) != 0) return std::nullopt;
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    const char* display = ::getenv("DISPLAY");
    if (!display || !*display) return "no display: DISPLAY is not set (Quillaro needs an X11 or XWayland display).";
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    const bool failed = xcb_connection_has_error(connection);
    // xcb_connect returns an object even when it fails, so it is released either way, once the
    // error has been read.
    xcb_disconnect(connection);
    if (failed) return "the display " + std::string(display) + " could not be opened.";
    return std::nullopt;
}

bool DisplayCheck::connectionLost() {
    const auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    return connection && xcb_connection_has_error(connection);
}

}  // namespace quillaro::app
