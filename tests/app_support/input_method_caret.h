// Where an input method is told the caret of the field with the keyboard
// is, as the platform's input contexts (fcitx5's, ibus's) work it out: Qt's
// cursor query through the focused window, mapped to the screen and to the
// screen's pixels. Checked against the field as the X server shows it, so a
// window whose place Qt does not know, or a focus the server never gave,
// shows as a caret away from the field.
#pragma once

#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QInputMethod>
#include <QRect>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>

#include <cstdlib>
#include <optional>

#include "app/kit/caret_view.h"
#include "app/kit/shown_window.h"
#include "app/kit/wrapping_field.h"

namespace quillaro::testing {

// The window's top-left corner on the screen in its pixels, as the X server has it.
inline std::optional<QPoint> serverOrigin(const QWindow& window) {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection) return std::nullopt;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    auto* reply = xcb_translate_coordinates_reply(
        connection, xcb_translate_coordinates(connection, xcb_window_t(window.winId()), root, 0, 0), nullptr);
    if (!reply) return std::nullopt;
    const QPoint origin(reply->dst_x, reply->dst_y);
    std::free(reply);
    return origin;
}

// A point of Qt's global space in the screen's pixels, as the input contexts convert it.
inline QPoint inScreenPixels(const QWindow& window, QPointF global) {
    const QPoint screen = window.screen()->geometry().topLeft();
    return ((global - QPointF(screen)) * window.devicePixelRatio()).toPoint() + screen;
}

// Why the input method would not put its candidates at `field`'s caret;
// empty when it would.
inline std::string inputMethodCaretFault(const app::WrappingField& field) {
    QWindow* focused = QGuiApplication::focusWindow();
    QWidget* shown = app::shownWindow(const_cast<app::WrappingField&>(field));
    if (!focused || focused != shown->windowHandle()) return "the window showing the field is not the focus window";
    if (QGuiApplication::focusObject() != shown->focusWidget()) return "the field's window does not hold the focus";
    const QRectF caret = qGuiApp->inputMethod()->cursorRectangle();
    // An empty one is dropped by the input contexts.
    if (!caret.isValid()) return "the cursor rectangle is empty";
    const QRectF clip = qGuiApp->inputMethod()->inputItemClipRectangle();
    if (!clip.adjusted(-1, -1, 1, 1).contains(caret)) return "the cursor rectangle lies outside the field";
    const auto origin = serverOrigin(*focused);
    if (!origin) return "the X server knows no such window";
    const QPoint told = inScreenPixels(*focused, focused->mapToGlobal(caret.topLeft()));
    const QPoint seen = *origin + (caret.topLeft() * focused->devicePixelRatio()).toPoint();
    if ((told - seen).manhattanLength() > 2) return "the caret is told away from where the X server shows the window";
    // Shown whole (not drawn smaller through a stage): where the caret is drawn.
    if (shown == field.window() && field.caret()->isVisible()) {
        const QPoint drawn = field.caret()->mapToGlobal(QPoint(0, 0));
        if ((focused->mapToGlobal(caret.topLeft()).toPoint() - drawn).manhattanLength() > 2)
            return "the caret is told away from where it is drawn";
    }
    return "";
}

}  // namespace quillaro::testing
