#include "app/windows/pointer_glow_window.h"

#include <QApplication>
#include <QWindow>

#include "app/base/first_frame_gate.h"
#include "app/windows/placeholder_views.h"
#include "app/windows/pointer_glow_look.h"
#include "app/windows/window_placement.h"

namespace quillaro::app {

PointerGlowWindow::PointerGlowWindow(Platform& platform, ViewFactory view)
    : platform_(platform), view_(std::move(view)) {}

PointerGlowWindow::~PointerGlowWindow() { delete panel_.data(); }

void PointerGlowWindow::show(const QColor& color) {
    // The halo is built at the display's ratio from a picture of that ratio:
    // the display's own picture is in device pixels, the plain arrow is drawn so.
    const qreal ratio = qApp->devicePixelRatio();
    OutsideInput::Cursor cursor{PlaceholderViews::arrowCursor(ratio), QPointF(0, 0)};
    if (auto current = platform_.outside ? platform_.outside->cursor() : std::nullopt) {
        cursor = *current;
        cursor.image.setDevicePixelRatio(ratio);
        cursor.hotSpot /= ratio;
    }
    const QRectF frame =
        WindowPlacement::glowFrame(platform_.screens->pointer(), cursor.image.deviceIndependentSize(), cursor.hotSpot);
    makePanel();
    panel_->setIgnoresMouse(true);
    panel_->setFrame(frame, platform_.screens->space());
    color_ = color;
    lit_ = true;
    panel_->setContent(view_(cursor.image));
    panel_->show();
    panel_->raise();
    FirstFrameGate::shared().expect(panel_->windowHandle());
}

void PointerGlowWindow::warm() { makePanel(); }

void PointerGlowWindow::makePanel() {
    if (panel_) return;
    panel_ = new CursorPanel(*platform_.windows, QStringLiteral("Quillaro cursor glow"));
    // Mapped by the display at once rather than through the window manager,
    // whose round trip cost a frame and more: a window that takes no click
    // and no key, kept above the others by us, has nothing to manage.
    if (QWindow* handle = panel_->windowHandle()) handle->setFlag(Qt::X11BypassWindowManagerHint, true);
    else panel_->setWindowFlag(Qt::X11BypassWindowManagerHint, true);
    panel_->setIgnoresMouse(true);
}

void PointerGlowWindow::hide() {
    lit_ = false;
    if (!panel_) return;
    panel_->hide();
    panel_->removeContent();
}

}  // namespace quillaro::app
