#include "app/kit/window_dragger.h"

#include <QChildEvent>
#include <QCoreApplication>
#include <QGraphicsProxyWidget>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>
#include <cmath>

#include "app/kit/shown_window.h"

namespace quillaro::app {

namespace {

constexpr double kMinimumDistance = 2;

// A drag that starts in a text field selects its text.
bool inTextField(const QWidget* target, const QWidget* view) {
    for (const QWidget* w = target; w && w != view; w = w->parentWidget())
        if (qobject_cast<const QLineEdit*>(w) || qobject_cast<const QTextEdit*>(w) ||
            qobject_cast<const QPlainTextEdit*>(w))
            return true;
    return false;
}

}  // namespace

WindowDragger::WindowDragger(QWidget* view, std::function<void()> onBegan)
    : QObject(view), onBegan_(std::move(onBegan)), view_(view) {
    watch(view);
}

void WindowDragger::watch(QObject* object) {
    object->installEventFilter(this);
    for (QObject* child : object->children())
        if (child->isWidgetType()) watch(child);
}

bool WindowDragger::eventFilter(QObject* watched, QEvent* event) {
    if (lettingGo_) return false;
    switch (event->type()) {
    case QEvent::ChildAdded:
        if (QObject* child = static_cast<QChildEvent*>(event)->child(); child->isWidgetType()) watch(child);
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:  // a press soon after a click is a press all the same
        return press(static_cast<QWidget*>(watched), static_cast<QMouseEvent*>(event));
    case QEvent::MouseMove:
        return move(static_cast<QMouseEvent*>(event));
    case QEvent::MouseButtonRelease:
        return release();
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

bool WindowDragger::press(QWidget* target, QMouseEvent* event) {
    // A press goes to the innermost widget first; the handle's ancestors inside
    // the view see it again only if that one ignores it.
    if (!held_) {
        if (!enabled_ || event->button() != Qt::LeftButton || inTextField(target, view_)) return false;
        held_ = true;
        pressed_ = target;
        pressMouse_ = screenPointer(*view_, *event);
    }
    // Drawn by a graphics view (a stage), which passes on the moves only of a
    // press taken: one that nothing inside took is taken by the handle.
    if (target != view_ || !view_->window()->graphicsProxyWidget()) return false;
    event->accept();
    return true;
}

bool WindowDragger::move(QMouseEvent* event) {
    if (!held_ || !(event->buttons() & Qt::LeftButton) || !view_) return false;
    const QPointF mouse = screenPointer(*view_, *event);
    if (!move_.active()) {
        if (std::hypot(mouse.x() - pressMouse_.x(), mouse.y() - pressMouse_.y()) < kMinimumDistance) return false;
        // From the press on: the window keeps under the pointer the point that was pressed.
        move_.begin(shownWindow(*view_), pressMouse_);
        // The widget that took the press lets go without a click.
        if (pressed_) {
            QMouseEvent away(QEvent::MouseButtonRelease, QPointF(-1e6, -1e6), QPointF(-1e6, -1e6), Qt::LeftButton,
                             Qt::NoButton, event->modifiers());
            lettingGo_ = true;
            QCoreApplication::sendEvent(pressed_, &away);
            lettingGo_ = false;
        }
        if (onBegan_) onBegan_();
    }
    move_.follow(mouse);
    return true;
}

bool WindowDragger::release() {
    const bool wasDragging = move_.active();
    held_ = false;
    pressed_ = nullptr;
    move_.end();
    return wasDragging;
}

void dragsWindow(QWidget* view, bool enabled, std::function<void()> onBegan) {
    if (enabled) new WindowDragger(view, std::move(onBegan));
}

}  // namespace quillaro::app
