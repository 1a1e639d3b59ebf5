// EarlyKeys: the keys typed between the popup's opening and the moment its
// window has the keyboard (it takes it as its bar grows, a good half second
// in). Meanwhile the keyboard is grabbed into a window of ours that shows
// nothing, so that no key typed for the popup reaches the program that had
// the keyboard; the keys are kept in order and handed to the popup once its
// window has the keyboard, before any key typed later. The keyboard is held
// until the display sends the popup's window its keys: Qt may count the
// window active before the window manager has given it the keyboard, and
// while its intro lets the mouse through it takes no keys from the display.
// A key typed meanwhile would reach no one; held, it goes on to the popup as
// it comes. A key the opening acts on at once (Escape, the shortcut) is not kept.
// A dead key kept meanwhile met no input method, which composes only for a
// field that has the keyboard: the keys handed over are composed here ("^"
// then "e" types "ê").
// When the popup does not get the keyboard in time the keys kept are dropped:
// it gets all of them or none. The keyboard goes free too once it has moved on
// from the popup to another window of ours (a picker).
// The time is the program's own: a machine too busy to run it for a while
// does not use it up, or the keys typed before the stall would be dropped and
// those typed after it reach the popup alone.
// GUI thread; owned by the popup's window.
#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

#include "app/base/scheduler.h"
#include "app/platform/key_composer.h"
#include "app/platform/window_system.h"

class QKeyEvent;

namespace quillaro::app {

class EarlyKeys : public QObject {
public:
    // Keys kept for this many ticks of the program's (about 3 s while it
    // runs) without the popup taking the keyboard are dropped.
    static constexpr double kTick = 0.1;
    static constexpr int kLimitTicks = 30;

    EarlyKeys(WindowSystem& windows, KeyComposer& composer, Scheduler& scheduler);
    ~EarlyKeys() override;

    // Keeps the keys typed from now on for `popup`'s window; nothing is kept
    // when the keyboard cannot be grabbed (another program holds it).
    void start(QWidget& popup);
    // Drops the keys kept and lets the keyboard go.
    void stop();
    // Keys are kept, or passed on while the popup's window waits for the keyboard.
    bool keeping() const { return keeping_; }

    // A key the opening acts on at once rather than keep; true when it did.
    std::function<bool(const QKeyEvent&)> actsAtOnce;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The popup's window has the keyboard, or a key reached it: the keys kept
    // go to it in order (to `reached` while none of its widgets has the
    // keyboard), and any key still held for it follows them at once.
    void handOver(QObject* reached);
    void deliver(QKeyEvent& key, QObject* reached);
    // Lets the keyboard go once the display sends the popup its keys.
    void releaseOnceFocused();
    // The next tick towards the limit; each counts once however late it runs.
    void tickTowardsTheLimit();
    // Whether a key sent to `watched` already reaches the popup.
    bool reachesPopup(QObject* watched) const;

    WindowSystem& windows_;
    KeyComposer& composer_;
    Scheduler& scheduler_;
    // Holds the grab: a window that never shows on screen.
    std::unique_ptr<QWidget> catcher_;
    QPointer<QWidget> popup_;
    std::vector<std::unique_ptr<QKeyEvent>> kept_;
    bool keeping_ = false;
    bool handedOver_ = false;
    Scheduler::Handle limit_ = 0;
    int ticks_ = 0;
    QMetaObject::Connection focusWatch_;
};

}  // namespace quillaro::app
