// QuillaroModel: the application's one controller. It owns the back end,
// the app store, the hot keys and the windows; it starts them in order, reads
// and registers the global shortcut, coalesces bursts of changes into one
// refresh of the tray and the panel keys, and cleans up at quit.
#pragma once

#include <QObject>
#include <QPointer>
#include <QRectF>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app/base/scheduler.h"
#include "app/delivery/backend.h"
#include "app/delivery/hotkeys.h"
#include "app/delivery/shortcut.h"
#include "app/platform/platform.h"
#include "app/shell/update_manager.h"
#include "app/store/app_store.h"
#include "app/store/draft_store.h"
#include "app/windows/shell_windows.h"

namespace quillaro::app {

class QuillaroModel : public QObject {
public:
    static constexpr double kOnboardingDelay = 0.5;
    static constexpr double kRefreshQuiet = 0.03;
    // How long the app stays still after the card closes before the heap's
    // free pages go back to the system.
    static constexpr double kStillBeforeGivingBack = 1.0;
    // The session switch opens its chat's window from here (bottom-left space).
    static constexpr QRectF kSwitchOrigin{600, 500, 10, 10};

    // Builds the back end and the hot keys and reads the shortcut; registers
    // nothing and opens no window. The platform outlives the controller; the
    // delayed steps run on `scheduler` (the GUI thread's timers by default).
    QuillaroModel(const quillaro::QuillaroPaths& paths, Platform& platform,
                  const quillaro::Clock& clock = quillaro::SystemClock::shared(),
                  quillaro::app::Scheduler& scheduler = quillaro::app::QtScheduler::shared());
    ~QuillaroModel() override;

    // The windows; the placeholder until set. Set before start().
    void setWindows(std::unique_ptr<ShellWindows> windows);
    ShellWindows& windows() { return *windows_; }
    // The sound engine, for alert and interface sounds; none until set.
    void setSound(quillaro::app::SoundControl* sound);

    Backend& backend() { return backend_; }
    Platform& platform() { return platform_; }
    Hotkeys& hotkeys() { return hotkeys_; }
    // The chats' unsent replies, which the chat views keep.
    quillaro::app::DraftStore& drafts() { return drafts_; }
    UpdateManager& updates() { return updates_; }
    quillaro::app::Scheduler& scheduler() { return scheduler_; }
    // Made on first use, with the back end.
    quillaro::app::AppStore& store();

    const Shortcut& shortcut() const { return shortcut_; }
    bool shortcutRegistered() const { return shortcutRegistered_; }
    const std::optional<QString>& shortcutError() const { return shortcutError_; }
    bool recording() const { return recording_; }
    // Records the next key pressed as the shortcut; called again while
    // recording, it stops. Escape stops it too, and so does `window` (the
    // one showing the recorder, else the active one) closing. While it
    // records, `window` holds the whole keyboard, so a combination another
    // program grabbed reaches it too.
    void recordShortcut(QWidget* window = nullptr);
    void cancelRecording();
    // A warning about the shortcut just recorded (it takes a typing key).
    const std::optional<QString>& shortcutNotice() const { return shortcutNotice_; }
    // `cancelled`: the recording ended with the shortcut unchanged (Escape,
    // a second call, its window closed).
    enum class ShortcutEvent { rejected, keyPressed, accepted, cancelled };
    // What the recorder did; `rejected` carries the message shown.
    std::function<void(ShortcutEvent, const QString& message)> shortcutObserver;
    // A key pressed while recording: the stored key code, modifiers and the
    // characters the key types. True when it was taken.
    bool recordKey(uint32_t keyCode, uint32_t modifiers, const std::string& characters);

    // Called on every press of the global shortcut (onboarding follows it).
    std::function<void()> onHotkeyUsed;

    // Once, when launching has finished.
    void start();
    // Once, at quit, before the service stops.
    void cleanUp();

    // The chats the panel lists: needing the user, then active, then recent.
    std::vector<quillaro::app::Session> listedSessions();
    // The chat the session switch opens: the first listed whose agent's
    // session id starts with `prefix`, else the first listed, else none.
    static std::optional<quillaro::UUID> sessionForSwitch(const std::vector<quillaro::app::Session>& listed,
                                                          const std::string& prefix);

    // The app was launched again: onboarding until it was seen, else the panel.
    void reopen();
    // Closes the popup when it shows, then shows onboarding.
    void showOnboarding();
    // Something the tray or the panel keys depend on changed.
    void noteChange();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void registerShortcut();
    // A notification's review: the popup opens on the chat of that request
    // while it still waits.
    void openOnRequest(const quillaro::UUID& request);
    void notifyRecorder(ShortcutEvent event, const QString& message = {});
    void giveBackMemoryOnceStill();

    Platform& platform_;
    quillaro::QuillaroPaths paths_;
    const quillaro::Clock& clock_;
    quillaro::app::Scheduler& scheduler_;
    Backend backend_;
    Hotkeys hotkeys_;
    UpdateManager updates_;
    quillaro::app::SoundControl* sound_ = nullptr;
    std::unique_ptr<ShellWindows> windows_;
    quillaro::app::DraftStore drafts_;
    std::unique_ptr<quillaro::app::AppStore> store_;

    Shortcut shortcut_;
    bool shortcutRegistered_ = false;
    std::optional<QString> shortcutError_;
    bool recording_ = false;
    bool keyboardGrabbed_ = false;
    QPointer<QWidget> recorderWindow_;
    std::optional<QString> shortcutNotice_;
    quillaro::app::Scheduler::Handle refreshTask_ = 0;
    quillaro::app::Scheduler::Handle onboardingTask_ = 0;
    quillaro::app::Scheduler::Handle warmTask_ = 0;
    quillaro::app::Scheduler::Handle givingBackTask_ = 0;
};

}  // namespace quillaro::app
