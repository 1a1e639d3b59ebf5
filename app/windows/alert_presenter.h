// AlertPresenter: how a delivered alert shows by the pointer: the glow that
// flashes around the arrow and the chip that lists the chats waiting, and
// the demo alerts of the tray menu. The chip keeps only what still waits as
// the chats change. GUI thread; owned by the shell's windows, whose popup
// borrows the glow for its opening.
#pragma once

#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app/base/scheduler.h"
#include "app/platform/platform.h"
#include "app/store/app_store.h"
#include "app/windows/alert_chip_window.h"
#include "app/windows/chip_item.h"
#include "app/windows/pointer_glow_window.h"
#include "core/service/alert.h"
#include "core/service/alert_policy.h"

namespace quillaro::app {

class AlertPresenter {
public:
    struct Parts {
        Platform& platform;
        AppStore& store;
        Scheduler& scheduler;
        std::function<QWidget*()> chipView;
        // The global shortcut's key caps, which the chip shows.
        std::function<QStringList()> keycaps;
        // The glow or the chip changed.
        std::function<void()> changed;
        // The popup's opening plays (its glow is the opening's own).
        std::function<bool()> opening;
        std::function<bool()> reduceMotion;
        // Plays the alert sound of a kind (the demo alerts).
        std::function<void(Alert::Kind)> alertSound;
    };

    explicit AlertPresenter(Parts parts);
    ~AlertPresenter();
    AlertPresenter(const AlertPresenter&) = delete;
    AlertPresenter& operator=(const AlertPresenter&) = delete;

    // The glow and the chip of one delivered alert.
    void present(const Alert& alert, const AlertDelivery& delivery);
    // Flashes the glow, alone, in this colour; whether it shows.
    bool glowOnly(GlowColor color);
    // A preview hides by itself (AlertChipWindow::show).
    void showChip(std::vector<ChipItem> items, bool preview = false);
    void hide(bool keepGlow);
    // Drops the chip's entries whose chats no longer wait.
    void prune();
    // The tray menu's demo: the alert of a chat in this state, or of the first chat.
    void demo(SessionStatus status);

    PointerGlowWindow& glow() { return glow_; }
    const PointerGlowWindow& glow() const { return glow_; }
    AlertChipWindow& chip() { return chip_; }
    const AlertChipWindow& chip() const { return chip_; }

private:
    // A chip that waits for the glow's first frame: the alert and the
    // entries it goes beside.
    struct WaitingChip {
        Alert alert;
        std::vector<ChipItem> beside;
    };

    Scheduler::Handle schedule(double after, std::function<void()> work);
    // The entries with the alert's chat added at the end (once); none when
    // the store has no such chat.
    std::optional<std::vector<ChipItem>> withEntry(std::vector<ChipItem> entries, const Alert& alert);
    void showWaitingChip(int turn);

    Parts parts_;
    PointerGlowWindow glow_;
    AlertChipWindow chip_;
    std::vector<Scheduler::Handle> tasks_;
    std::optional<WaitingChip> waitingChip_;
    int chipTurn_ = 0;
    // Held weakly by the work that waits for a frame, which may outlive us.
    std::shared_ptr<AlertPresenter*> self_ = std::make_shared<AlertPresenter*>(this);
};

}  // namespace quillaro::app
