#include "app/windows/pointer_glow_window.h"

#include <QApplication>
#include <QScreen>
#include <QWindow>

#include "app/base/first_frame_gate.h"
#include "app/windows/placeholder_views.h"
#include "app/windows/pointer_glow_look.h"
#include "app/windows/pointer_glow_view.h"
#include "app/windows/window_placement.h"

namespace quillaro::app {

PointerGlowWindow::PointerGlowWindow(Platform& platform) : platform_(platform) {}

PointerGlowWindow::~PointerGlowWindow() { delete panel_.data(); }

const OutsideInput::Cursor& PointerGlowWindow::arrow() {
    // The halo is built at the display's ratio from a picture of that ratio:
    // the display's own picture is in device pixels, the plain arrow is drawn so.
    const qreal ratio = qApp->devicePixelRatio();
    OutsideInput* outside = platform_.outside.get();
    const uint64_t changes = outside ? outside->cursorChanges() : 0;
    if (arrow_ && arrow_->ratio == ratio && arrow_->changes == changes) return arrow_->cursor;
    OutsideInput::Cursor cursor{PlaceholderViews::arrowCursor(ratio), QPointF(0, 0)};
    if (auto current = outside ? outside->cursor() : std::nullopt) {
        cursor = *current;
        cursor.image.setDevicePixelRatio(ratio);
        cursor.hotSpot /= ratio;
    }
    arrow_ = Arrow{std::move(cursor), ratio, changes};
    return arrow_->cursor;
}

void PointerGlowWindow::show(const QColor& color) {
    const OutsideInput::Cursor& cursor = arrow();
    const QRectF frame =
        WindowPlacement::glowFrame(platform_.screens->pointer(), cursor.image.deviceIndependentSize(), cursor.hotSpot);
    makePanel();
    panel_->setFrame(frame, platform_.screens->space());
    color_ = color;
    lit_ = true;
    view_->setCursorImage(cursor.image);
    view_->setColor(color);
    view_->comeUp();
    // Qt draws a window once the display has mapped it and asked for its
    // pixels: a round trip behind whatever the caller does next (an opening
    // makes its card after the glow). This window bypasses the window
    // manager, so the display maps it as soon as it reads the request, and
    // pixels sent right after it land on it: its first frame is drawn and
    // sent with the map.
    panel_->setAttribute(Qt::WA_Mapped);
    panel_->show();
    panel_->raise();
    FirstFrameGate::shared().expect(panel_->windowHandle());
    panel_->repaint();
}

void PointerGlowWindow::setLit(bool lit) {
    lit_ = lit;
    if (view_) view_->setLit(lit);
}

void PointerGlowWindow::warm() {
    makePanel();
    // Shown once, unlit and beyond every screen: Qt polishes the window and
    // makes its store of pixels at the glow's size, and the view its halo,
    // and the first glow finds them made rather than wait on them.
    const OutsideInput::Cursor& cursor = arrow();
    QRect away = CursorPanel::geometryFor(
        WindowPlacement::glowFrame(QPointF(), cursor.image.deviceIndependentSize(), cursor.hotSpot),
        platform_.screens->space());
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        away.moveBottomRight(screen->virtualGeometry().topLeft() - QPoint(1, 1));
    panel_->setGeometry(away);
    panel_->setAttribute(Qt::WA_Mapped);
    panel_->show();
    panel_->repaint();
    panel_->hide();
    view_->prepare();
}

void PointerGlowWindow::makePanel() {
    if (panel_) return;
    panel_ = new CursorPanel(*platform_.windows, QStringLiteral("Quillaro cursor glow"));
    // Mapped by the display at once rather than through the window manager,
    // whose round trip cost a frame and more: a window that takes no click
    // and no key, kept above the others by us, has nothing to manage.
    if (QWindow* handle = panel_->windowHandle()) handle->setFlag(Qt::X11BypassWindowManagerHint, true);
    else panel_->setWindowFlag(Qt::X11BypassWindowManagerHint, true);
    panel_->setIgnoresMouse(true);
    // It comes up as the card's window maps: its frames go first.
    FirstFrameGate::shared().neverHold(panel_);
    view_ = new PointerGlowView(arrow().image);
    panel_->setContent(view_);
}

void PointerGlowWindow::hide() {
    lit_ = false;
    if (!panel_) return;
    panel_->hide();
}

}  // namespace quillaro::app
