#include "app/windows/early_keys.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWindow>

namespace quillaro::app {

EarlyKeys::EarlyKeys(WindowSystem& windows, Scheduler& scheduler) : windows_(windows), scheduler_(scheduler) {}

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
    keeping_ = true;
    qApp->installEventFilter(this);
    focusWatch_ = connect(qApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow* window) {
        if (popup_ && window && window == popup_->windowHandle()) handOver(nullptr);
    });
    ticks_ = 0;
    tickTowardsTheLimit();
}

void EarlyKeys::tickTowardsTheLimit() {
    limit_ = scheduler_.after(kTick, [this] {
        limit_ = 0;
        if (++ticks_ < kLimitTicks) tickTowardsTheLimit();
        else stop();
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
    auto kept = std::exchange(kept_, {});
    stop();
    for (const auto& key : kept) {
        // Each key goes where the popup's keys go now: an earlier one may have moved the keyboard, or closed it.
        if (!popup_) break;
        QWidget* focused = QApplication::focusWidget();
        QObject* to = focused && focused->window() == popup_ ? focused : reached;
        if (!to) break;
        QCoreApplication::sendEvent(to, key.get());
    }
}

bool EarlyKeys::reachesPopup(QObject* watched) const {
    if (!popup_) return false;
    if (auto* widget = qobject_cast<QWidget*>(watched)) return widget->window() == popup_;
    return watched == popup_->windowHandle();
}

bool EarlyKeys::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if ((type == QEvent::ShortcutOverride || type == QEvent::KeyPress || type == QEvent::KeyRelease) &&
        reachesPopup(watched)) {
        // The popup has its keys already: the kept ones go the same way first, this one after them.
        handOver(watched);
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
            const auto& key = *static_cast<QKeyEvent*>(event);
            if (!(actsAtOnce && actsAtOnce(key)) && keeping_) kept_.emplace_back(key.clone());
            return true;
        }
        default: return QObject::eventFilter(watched, event);
    }
}

}  // namespace quillaro::app
