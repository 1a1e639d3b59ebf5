#include "app/windows/cursor_panel.h"

#include <QMouseEvent>
#include <QWindow>

#include "app/platform/screen_space.h"
#include "app/platform/window_system.h"
#include "app/windows/window_shape.h"

namespace quillaro::app {

CursorPanel::CursorPanel(WindowSystem& windows, const QString& title, WindowSystem::Listing listing)
    : windows_(windows), listing_(listing) {
    setWindowTitle(title);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus);
    windows_.makeFloating(*this, listing);
    windows_.setAcceptsKeyboard(*this, false);
    windows_.onDestroyedElsewhere(*this, [this] { makeNativeWindowAgain(); });
    WindowShape::follow(*this, windows_);
}

void CursorPanel::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // A window out of the task bar has no button to bring it back: once
    // the event is through, its native window is made anew.
    if (event->type() == QEvent::WindowStateChange && isMinimized() && listing_ == WindowSystem::Listing::hidden)
        QMetaObject::invokeMethod(this, [this] {
            if (isMinimized()) makeNativeWindowAgain();
        }, Qt::QueuedConnection);
}

void CursorPanel::makeNativeWindowAgain() {
    const bool shown = isVisible();
    const Qt::WindowFlags flags = windowHandle() ? windowHandle()->flags() : windowFlags();
    // Its owner hears first, while the window still counts as shown. Then it
    // is hidden and its native window let go: without one, its state goes
    // back to normal without mapping anything (a minimised window would show
    // again iconified).
    if (shown) emit lost();
    hide();
    destroy();
    setWindowState(windowState() & ~Qt::WindowMinimized);
    winId();
    windowHandle()->setFlags(flags);
    windows_.setIgnoresMouse(*this, ignoresMouse_);
    if (shadowMargin_ > 0) windows_.setShadowMargin(*this, shadowMargin_);
    applyInputBand();
}

void CursorPanel::setVisible(bool visible) {
    if (visible != isVisible()) {
        if (visible) windows_.aboutToShow(*this);
        else windows_.aboutToHide(*this);
    }
    QWidget::setVisible(visible);
}

void CursorPanel::setPermitsKeyboard(bool permits) {
    if (permits == permitsKeyboard_) return;
    permitsKeyboard_ = permits;
    windows_.setAcceptsKeyboard(*this, permits);
}

void CursorPanel::setIgnoresMouse(bool ignores) {
    ignoresMouse_ = ignores;
    windows_.setIgnoresMouse(*this, ignores);
    // Taking clicks again, the window takes them on its card alone.
    if (!ignores && shadowMargin_ > 0) windows_.setShadowMargin(*this, shadowMargin_);
    applyInputBand();
}

void CursorPanel::applyInputBand() {
    // A window that lets clicks through lets them through its band too.
    windows_.setInputBand(*this, ignoresMouse_ ? QRegion() : inputBand_);
}

void CursorPanel::setShadowMargin(int margin) {
    if (margin == shadowMargin_) return;
    shadowMargin_ = margin;
    windows_.setShadowMargin(*this, margin);
}

void CursorPanel::setInputBand(const QRegion& band) {
    if (band == inputBand_) return;
    inputBand_ = band;
    applyInputBand();
}

void CursorPanel::setContent(QWidget* content) {
    if (content_ == content) return;
    // Later: the old view may be the one whose click led here.
    if (content_) {
        content_->hide();
        content_->deleteLater();
    }
    content_ = content;
    if (!content) return;
    content->setParent(this);
    content->setGeometry(rect());
    content->show();
}

QRect CursorPanel::geometryFor(const QRectF& frame, const ScreenSpace& space) {
    const QRectF qt = space.toQt(frame);
    return {qRound(qt.x()), qRound(qt.y()), qRound(qt.width()), qRound(qt.height())};
}

void CursorPanel::setFrame(const QRectF& frame, const ScreenSpace& space) {
    frame_ = geometryFor(frame, space);
    putBacks_ = 0;
    setGeometry(frame_);
}

void CursorPanel::putBackFrame() {
    // Qt can take a window that maps on a monitor of another scale for one
    // on the monitor where the window manager's frame round it first stood,
    // and size it by that monitor's scale. A few times at most: a window
    // manager that insists has its way.
    if (!keepsFrame_ || !isVisible() || geometry() == frame_ || putBacks_ >= 3) return;
    ++putBacks_;
    QMetaObject::invokeMethod(this, [this] {
        if (isVisible() && geometry() != frame_) setGeometry(frame_);
    }, Qt::QueuedConnection);
}

QRectF CursorPanel::frame(const ScreenSpace& space) const { return space.fromQt(QRectF(geometry())); }

void CursorPanel::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    putBackFrame();
    emit moved();
}

void CursorPanel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    putBackFrame();
    if (content_) content_->setGeometry(rect());
    if (shadowMargin_ > 0) windows_.setShadowMargin(*this, shadowMargin_);
}

void CursorPanel::mousePressEvent(QMouseEvent* event) {
    if (keyOnClick_) {
        setPermitsKeyboard(true);
        windows_.activate(*this);
    }
    QWidget::mousePressEvent(event);
}

}  // namespace quillaro::app
