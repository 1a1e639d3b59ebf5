#include "app/windows/early_keys.h"

#include <QApplication>
#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QWindow>

namespace quillaro::app {

EarlyKeys::EarlyKeys(WindowSystem& windows, KeyComposer& composer, Scheduler& scheduler)
    : windows_(windows), composer_(composer), scheduler_(scheduler) {}

EarlyKeys::~EarlyKeys() { stop(); }

void EarlyKeys::start(QWidget& popup) {
    stop();
    if (!catcher_) {
        // Left to itself by the window manager, out of sight: a grab only needs it mapped.
        catcher_ = std::make_unique<QWidget>(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::BypassWindowManagerHint |
                                                          Qt::WindowDoesNotAcceptFocus);
        catcher_->setAttribute(Qt::WA_ShowWithoutActivating);
        catcher_->setWindowTitle(QStringLiteral("Quillaro keys"));
        catcher_->setGeometry(-100, -100, 1, 1);
    }
    catcher_->show();
    if (!windows_.grabKeyboard(*catcher_)) {
        catcher_->hide();
        return;
    }
    popup_ = &popup;
    composer_.reset();
    keeping_ = true;
    handedOver_ = false;
    qApp->installEventFilter(this);
    focusWatch_ = connect(qApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow* window) {
        if (!popup_ || !window || window == catcher_->windowHandle()) return;
        if (window == popup_->windowHandle()) handOver(nullptr);
        // Once handed over, the keyboard may go on from the popup to another
        // window of ours (a picker it opened) before the display sent the
        // popup any key: held any longer, the keys typed elsewhere meanwhile
        // would be the popup's.
        else if (handedOver_) stop();
    });
    ticks_ = 0;
    tickTowardsTheLimit();
}

void EarlyKeys::tickTowardsTheLimit() {
    limit_ = scheduler_.after(kTick, [this] {
        limit_ = 0;
        if (++ticks_ >= kLimitTicks) return stop();
        tickTowardsTheLimit();
        if (handedOver_) releaseOnceFocused();
    });
}

void EarlyKeys::stop() {
    kept_.clear();
    if (!keeping_) return;
    keeping_ = false;
    qApp->removeEventFilter(this);
    disconnect(focusWatch_);
    scheduler_.cancel(std::exchange(limit_, 0));
    windows_.releaseKeyboard();
    catcher_->hide();
}

void EarlyKeys::handOver(QObject* reached) {
    handedOver_ = true;
    // Each key goes where the popup's keys go now: an earlier one may have moved the keyboard, or closed it.
    for (const auto& key : std::exchange(kept_, {})) deliver(*key, reached);
    releaseOnceFocused();
}

void EarlyKeys::deliver(QKeyEvent& key, QObject* reached) {
    if (!popup_) return;
    QWidget* focused = popup_->focusWidget();
    QObject* to = focused ? focused : reached;
    if (!to) return;
    const KeyComposer::Step step = composer_.feed(key.nativeVirtualKey());
    switch (step.kind) {
        case KeyComposer::Step::Kind::pending: return;
        case KeyComposer::Step::Kind::composed: {
            // As the input method hands a field what it composed.
            QInputMethodEvent typed;
            typed.setCommitString(step.text);
            QCoreApplication::sendEvent(to, &typed);
            return;
        }
        case KeyComposer::Step::Kind::key: QCoreApplication::sendEvent(to, &key);
    }
}

void EarlyKeys::releaseOnceFocused() {
    if (keeping_ && popup_ && windows_.receivesKeys(*popup_)) stop();
}

namespace {

// The window that shows `widget`: its own, or, for a widget drawn inside a
// graphics view (a stage that draws the popup smaller), the view's.
const QWidget* showingWindow(const QWidget& widget) {
    const QWidget* window = widget.window();
    while (const QGraphicsProxyWidget* proxy = window->graphicsProxyWidget()) {
        const QGraphicsScene* scene = proxy->scene();
        if (!scene || scene->views().isEmpty()) break;
        window = scene->views().constFirst()->window();
    }
    return window;
}

}  // namespace

bool EarlyKeys::reachesPopup(QObject* watched) const {
    if (!popup_) return false;
    if (auto* widget = qobject_cast<QWidget*>(watched)) return showingWindow(*widget) == popup_;
    return watched == popup_->windowHandle();
}

bool EarlyKeys::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    const bool isKey = type == QEvent::ShortcutOverride || type == QEvent::KeyPress || type == QEvent::KeyRelease;
    // A key reaches a window, then widgets; what a graphics view passes on to
    // its scene and items went through the view already.
    if (isKey && !watched->isWidgetType() && !watched->isWindowType()) return false;
    if (isKey && reachesPopup(watched)) {
        // The popup has its keys already: the kept ones go the same way first, this one after them.
        if (!handedOver_) handOver(watched);
        else releaseOnceFocused();
        return false;
    }
    switch (type) {
        case QEvent::ShortcutOverride:
            // Wanted as typing, so that no shortcut of the window it reached acts on it.
            event->accept();
            return true;
        case QEvent::KeyRelease: return true;
        case QEvent::KeyPress: {
            // A key passes its window before the widget with the keyboard: taken at the first.
            auto& key = *static_cast<QKeyEvent*>(event);
            if (actsAtOnce && actsAtOnce(key)) return true;
            if (handedOver_) deliver(key, nullptr);
            else if (keeping_) kept_.emplace_back(key.clone());
            return true;
        }
        default: return QObject::eventFilter(watched, event);
    }
}

}  // namespace quillaro::app
