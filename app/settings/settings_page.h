// The settings page: the title and six groups in a fixed order (General,
// Alerts, Approvals, Quick replies, Updates, Privacy). Every control is
// bound to a setting of the app store or calls the controller through the
// page's links; the page writes no file and keeps only small view state
// (the new quick reply being typed). A change that fails (launch at login,
// erasing the data) shows an amber line and the real state.
#pragma once

#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

#include "app/base/scheduler.h"
#include "app/store/view_types.h"

class QLabel;

namespace quillaro::app {
class ConfirmPill;
class FlowChips;
class LegendItem;
class MinutesStepper;
class PressableButton;
class QVSwitch;
class ReplyField;

class AppStore;

// The global shortcut as the controller has it.
struct ShortcutView {
    QStringList keycaps;
    bool recording = false;
    std::optional<QString> error;
    std::optional<QString> notice;
};

// What the page reaches beyond the store. Any link may be absent.
struct SettingsPageLinks {
    std::function<ShortcutView()> shortcut;
    // Starts or stops recording; the window shows the recorder (it holds the keyboard meanwhile).
    std::function<void(QWidget* window)> recordShortcut;
    std::function<void(SessionStatus)> demoAlert;
    // Called when the new-reply field opens or the user clicks into it, so the panel takes the keyboard.
    std::function<void()> activateForText;
    bool updatesConfigured = false;
    QString versionText;
    std::function<void()> checkForUpdatesNow;
    // Opens the desktop's own notification settings; unset where none is known.
    std::function<bool()> openNotificationSettings;
    Scheduler* scheduler = nullptr;  // the confirm pill's timer; the GUI thread's by default
};

class SettingsPage : public QWidget {
public:
    SettingsPage(AppStore& store, SettingsPageLinks links, QWidget* parent = nullptr);

    // The controller's shortcut or recorder changed.
    void refreshShortcut();

    // The controls, for tests.
    PressableButton* shortcutButton() const { return shortcutButton_; }
    QLabel* shortcutMessage() const { return shortcutMessage_; }
    QVSwitch* launchSwitch() const { return launch_; }
    QLabel* launchWarning() const { return launchWarning_; }
    QVSwitch* glowSwitch() const { return glow_; }
    QVSwitch* soundSwitch() const { return sound_; }
    QVSwitch* notificationsSwitch() const { return notifications_; }
    QWidget* blockedNotice() const { return blockedNotice_; }
    QLabel* soundWarning() const { return soundWarning_; }
    MinutesStepper* stepper() const { return stepper_; }
    FlowChips* replies() const { return replies_; }
    PressableButton* addReplyButton() const { return addReply_; }
    ReplyField* newReplyField() const { return newReply_; }
    QVSwitch* updatesSwitch() const { return updates_; }
    PressableButton* checkNowButton() const { return checkNow_; }
    ConfirmPill* deleteButton() const { return delete_; }
    QLabel* eraseWarning() const { return eraseWarning_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* general();
    QWidget* alerts();
    QWidget* approvals();
    QWidget* quickReplies();
    QWidget* updates();
    QWidget* privacy();
    void refresh();
    void addReply();
    // Whether automatic update checks run: never in a build without an updater.
    bool checksForUpdates() const;

    AppStore& store_;
    SettingsPageLinks links_;

    PressableButton* shortcutButton_ = nullptr;
    QLabel* shortcutMessage_ = nullptr;
    QVSwitch* launch_ = nullptr;
    QLabel* launchWarning_ = nullptr;
    QVSwitch* glow_ = nullptr;
    QWidget* legend_ = nullptr;
    std::vector<LegendItem*> legendItems_;
    QVSwitch* sound_ = nullptr;
    QLabel* soundWarning_ = nullptr;
    QVSwitch* notifications_ = nullptr;
    QWidget* blockedNotice_ = nullptr;
    MinutesStepper* stepper_ = nullptr;
    FlowChips* replies_ = nullptr;
    PressableButton* addReply_ = nullptr;
    ReplyField* newReply_ = nullptr;
    QWidget* newReplyCapsule_ = nullptr;  // around newReply_
    QVSwitch* updates_ = nullptr;
    PressableButton* checkNow_ = nullptr;
    ConfirmPill* delete_ = nullptr;
    QLabel* eraseWarning_ = nullptr;
};

}  // namespace quillaro::app
