#include "app/windows/pointer_glow_window.h"

#include <QApplication>

#include "app/windows/placeholder_views.h"
#include "app/windows/pointer_glow_look.h"
#include "app/windows/window_placement.h"

namespace quillaro::app {

PointerGlowWindow::PointerGlowWindow(Platform& platform, ViewFactory view)
    : platform_(platform), view_(std::move(view)) {}

PointerGlowWindow::~PointerGlowWindow() { delete panel_.data(); }

void PointerGlowWindow::show(const QColor& color) {
    OutsideInput::Cursor cursor{PlaceholderViews::arrowCursor(), QPointF(0, 0)};
    qreal ratio = 1;
    // The display's picture is in device pixels.
    if (auto current = platform_.outside ? platform_.outside->cursor() : std::nullopt) {
        cursor = *current;
        ratio = qApp->devicePixelRatio();
    }
    const QRectF frame = WindowPlacement::glowFrame(platform_.screens->pointer(), QSizeF(cursor.image.size()) / ratio,
                                                    cursor.hotSpot / ratio);
    if (!panel_) panel_ = new CursorPanel(*platform_.windows, QStringLiteral("Quillaro cursor glow"));
    panel_->setIgnoresMouse(true);
    panel_->setFrame(frame, platform_.screens->space());
    color_ = color;
    lit_ = false;
    panel_->setContent(view_(cursor.image));
    panel_->show();
    panel_->raise();
}

void PointerGlowWindow::hide() {
    lit_ = false;
    if (!panel_) return;
    panel_->hide();
    panel_->removeContent();
}

}  // namespace quillaro::app
