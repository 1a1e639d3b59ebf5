/*
 * Ties the platform, the session backend, the hotkeys, the store and the windows together, and
 * records a new global shortcut. start() sets the callbacks before it starts the backend, then
 * grabs the shortcut and filters the application's keys. Store changes reach the windows through a
 * delayed refresh. Deferred work runs as scheduler tasks whose handles are kept: cleanUp() takes
 * hooks and tasks down at quit, and the destructor does so for a model that was not cleaned up.
 */
#include "app/shell/quillaro_model.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>

#include <cstdio>

#include "app/base/heap_policy.h"
#include "app/kit/keyboard_navigation.h"
#include "app/platform/key_map.h"
#include "app/store/listed_chats.h"
#include "app/windows/placeholder_windows.h"

namespace quillaro::app {

namespace {

constexpr std::string_view kShortcutKey = "shortcut";
constexpr std::string_view kOnboardingSeenKey = "onboardingV1Seen";

// The stored shortcut; the default when there is none or it does not read,
// and then the stored data goes.
Shortcut readShortcut(UserDefaults& defaults) {
    auto stored = defaults.value(kShortcutKey);
    if (auto shortcut = stored ? Shortcut::fromJSON(*stored) : std::nullopt) return *shortcut;
    defaults.remove(kShortcutKey);
    return Shortcut::defaultShortcut();
}


}  // namespace

// Members are initialised in the order the class declares them: `updates_` reads a setting out of
// `backend_`, so `backend_` must be declared ahead of it.
QuillaroModel::QuillaroModel(const QuillaroPaths& paths, Platform& platform, const Clock& clock,
                             app::Scheduler& scheduler)
    : platform_(platform),
      paths_(paths),
      clock_(clock),
      scheduler_(scheduler),
      backend_(paths, {*platform.workspace, *platform.loginItem, *platform.notifications}, clock),
      hotkeys_(*platform.keys),
      updates_(backend_.service().settings().current().checkForUpdates),
      drafts_(paths.draftsFile(), scheduler),
      shortcut_(readShortcut(*platform.defaults)) {
    // Stands in until setWindows() is called. The text is worked out when it is asked for, and
    // store() builds the store then if need be.
    windows_ = std::make_unique<PlaceholderWindows>([this] {
        return QStringLiteral("%1 waiting for you").arg(waitingCount(store().sessions()));
    });
}

// The tasks capture `this` and are cancelled before the members go. The application object must
// still exist, as the filters are removed from it.
QuillaroModel::~QuillaroModel() {
    cancelRecording();
    scheduler_.cancel(refreshTask_);
    scheduler_.cancel(onboardingTask_);
    scheduler_.cancel(warmTask_);
    scheduler_.cancel(givingBackTask_);
    qApp->removeEventFilter(&hotkeys_);
    if (platform_.screens) platform_.screens->onChanged = nullptr;
    // The store was given pointers to the drafts, the notifier and the updates, so it goes while
    // those are still there.
    store_.reset();
}

// Belongs before start(), which sets its callbacks on the windows present at that moment; windows
// put in later would have none.
void QuillaroModel::setWindows(std::unique_ptr<ShellWindows> windows) { windows_ = std::move(windows); }

void QuillaroModel::setSound(app::SoundControl* sound) {
    sound_ = sound;
    backend_.setSound(sound);
}

app::AppStore& QuillaroModel::store() {
    // Built on first use from the members as they are then, so setSound() has to come before the
    // first call for the store to get the sound.
    if (!store_) {
        app::AppStoreOptions options;
        options.clock = &clock_;
        options.scheduler = &scheduler_;
        options.drafts = &drafts_;
        options.defaults = platform_.defaults.get();
        store_ = std::make_unique<app::AppStore>(backend_.storeBackend(),
                                                 app::StoreServices{&backend_.notifier(), platform_.loginItem.get(), sound_, &updates_},
                                                 std::move(options));
    }
    return *store_;
}

void QuillaroModel::start() {
    // Turns null once the model is destroyed, so a callback that outlives it does nothing.
    QPointer<QuillaroModel> self(this);
    hotkeys_.onToggle = [this] {
        if (onHotkeyUsed) onHotkeyUsed();
        // The current hotkey pressed during a recording ends the recording and leaves the popup as
        // it is.
        if (recording_) cancelRecording();
        else windows_->togglePopup();
    };
    windows_->onDismiss = [this] { cancelRecording(); };
    windows_->onOpening = [self] {
        if (self) self->backend_.appShown();
    };
    // What came while the popup showed and still waits gets its cue once it has closed.
    windows_->onClosed = [self] {
        if (!self) return;
        self->backend_.deliverHeldBack();
        self->giveBackMemoryOnceStill();
    };
    hotkeys_.onPanelKey = [this](uint32_t code) { windows_->panelKey(code); };
    hotkeys_.takesPanelKeys = [this](const QWidget& receiver) { return windows_->takesPanelKeys(receiver); };
    hotkeys_.ownsReturn = [](const QWidget& receiver) { return KeyboardNavigation::activatesOnReturn(receiver); };
    backend_.onReview = [self](const UUID& request) {
        if (self) self->openOnRequest(request);
    };

    backend_.quillaroIsVisible = [self] { return self && self->windows_->popupVisible(); };
    backend_.present = [self](const Alert& alert, const AlertDelivery& delivery) {
        if (self) self->windows_->presentAlert(alert, delivery);
    };
    backend_.onAgentsReconnected = [self] {
        if (self) self->store().agents().refreshConnections();
    };
    // Every backend callback is set by now, so an alert that comes up during the start already has
    // its handler.
    backend_.start();
    // The kept-aside text is looked at only when the service did start, so the user gets one of
    // the two messages at most.
    if (backend_.startError())
        std::fprintf(stderr, "Quillaro: the hook service did not start: %s\n", backend_.startError()->c_str());
    else if (const auto& kept = backend_.service().keptAsideText())
        store().setPanelNotice(QString::fromStdString(*kept));

    registerShortcut();
    windows_->buildMenu();
    // The panel keys act on keys typed into the app's own windows.
    qApp->installEventFilter(&hotkeys_);
    platform_.screens->onChanged = [self] {
        if (self) self->windows_->screensChanged();
    };
    connect(&store(), &app::AppStore::changed, this, &QuillaroModel::noteChange);
    // Shows the starting state directly, since changes made before the connection above didn't
    // schedule a refresh.
    windows_->refresh();
    // Once the start's own work is done: the first press then only shows,
    // and what the start freed goes back to the system.
    warmTask_ = scheduler_.after(0, [this] {
        // The handle is zeroed first because the task has fired; cleanUp() then has no used handle
        // to cancel.
        warmTask_ = 0;
        windows_->warm();
        keepLittleFreeAtTop();
        giveBackFreedMemory();
    });

    // As long as this flag is false, each start opens the onboarding after the delay, and reopen()
    // opens it instead of the panel.
    if (!platform_.defaults->boolValue(kOnboardingSeenKey))
        onboardingTask_ = scheduler_.after(kOnboardingDelay, [this] {
            onboardingTask_ = 0;
            showOnboarding();
        });
}

void QuillaroModel::giveBackMemoryOnceStill() {
    // What the card's pages drew with goes back to the system, but not as
    // the card goes: the allocator holds the heap while it hands pages back
    // (10-20 ms with a long history), and a press right after the close, or
    // an alert, would wait for it. A card open again by then keeps them.
    scheduler_.cancel(givingBackTask_);
    // Each close starts the wait anew, so two closes in quick succession lead to one hand-back,
    // counted from the second.
    givingBackTask_ = scheduler_.after(kStillBeforeGivingBack, [this] {
        givingBackTask_ = 0;
        if (!windows_->popupVisible()) giveBackFreedMemory();
    });
}

// Both failures end alike, with `shortcutRegistered_` false and an error set, and differ only in
// the text on stderr. The false flag lets recordKey() try the same combination again.
void QuillaroModel::registerShortcut() {
    switch (hotkeys_.registerMain(shortcut_)) {
        case GlobalKeys::Grab::grabbed:
            shortcutRegistered_ = true;
            shortcutError_.reset();
            return;
        case GlobalKeys::Grab::inUse:
            std::fprintf(stderr, "Quillaro: the shortcut %s is in use by another program; choose another one in the settings.\n",
                         shortcut_.label().c_str());
            break;
        case GlobalKeys::Grab::unavailable:
            std::fprintf(stderr, "Quillaro: the shortcut %s cannot be registered on this display.\n",
                         shortcut_.label().c_str());
            break;
    }
    shortcutRegistered_ = false;
    shortcutError_ = QStringLiteral("That shortcut is unavailable. Choose another one.");
}

void QuillaroModel::cleanUp() {
    windows_->cleanUp();
    cancelRecording();
    hotkeys_.setPanelKeys({});
    qApp->removeEventFilter(&hotkeys_);
    platform_.screens->onChanged = nullptr;
    // exchange() leaves 0 behind, so the destructor's own cancel doesn't pass a handle that was
    // already cancelled.
    scheduler_.cancel(std::exchange(refreshTask_, 0));
    scheduler_.cancel(std::exchange(onboardingTask_, 0));
    scheduler_.cancel(std::exchange(warmTask_, 0));
    // Writes the drafts now instead of waiting for a scheduled save, which might not come before
    // the process ends.
    drafts_.flush();
}

// Goes from the request to its session's key and from there to the store's chat id, which is what
// the windows open by. A request that is no longer pending opens nothing.
void QuillaroModel::openOnRequest(const UUID& request) {
    for (const auto& item : backend_.service().pendingRequests()) {
        if (item.request.id != request) continue;
        // Brings the store up to date first, so that a chat the backend has only just learnt of is
        // found below.
        store().refresh();
        for (const auto& chat : store().sessions())
            if (chat.key == item.session.key) return windows_->openOnChat(chat.id);
    }
}

void QuillaroModel::noteChange() {
    // Each change restarts the quiet time: ten changes in a quick burst give one refresh,
    // `kRefreshQuiet` after the last.
    scheduler_.cancel(refreshTask_);
    refreshTask_ = scheduler_.after(kRefreshQuiet, [this] {
        refreshTask_ = 0;
        windows_->refresh();
    });
}

std::vector<app::Session> QuillaroModel::listedSessions() {
    std::vector<app::Session> listed;
    // Copied out of the pointers, so the result stays valid when the store's own list changes.
    for (const app::Session* chat : app::listedChats(store().sessions())) listed.push_back(*chat);
    return listed;
}

// Gives the first chat whose key starts with `prefix`: of the keys "cd1", "ab2" and "ab3", the
// prefix "ab" picks "ab2". Without a match it is the first chat of the list, and nothing only when
// the list is empty.
std::optional<UUID> QuillaroModel::sessionForSwitch(const std::vector<app::Session>& listed, const std::string& prefix) {
    for (const auto& chat : listed)
        if (chat.key && chat.key->id.starts_with(prefix)) return chat.id;
    if (listed.empty()) return std::nullopt;
    return listed.front().id;
}

void QuillaroModel::reopen() {
    if (!platform_.defaults->boolValue(kOnboardingSeenKey)) showOnboarding();
    else windows_->openPanel();
}

void QuillaroModel::showOnboarding() {
    if (windows_->popupVisible()) windows_->dismissPopup(false);
    windows_->showOnboarding();
}

void QuillaroModel::recordShortcut(QWidget* window) {
    // A second call while recording works as a cancel.
    if (recording_) {
        cancelRecording();
        notifyRecorder(ShortcutEvent::cancelled);
        return;
    }
    windows_->activateTextEntry();
    recording_ = true;
    shortcutError_.reset();
    shortcutNotice_.reset();
    qApp->installEventFilter(this);
    // The top-level window is kept because its Hide or Close ends the recording. It may be null;
    // then no grab is tried, and only keys that reach the application are recorded.
    recorderWindow_ = window ? window->window() : QApplication::activeWindow();
    // Without the grab, a combination another program holds never reaches us.
    keyboardGrabbed_ = recorderWindow_ && platform_.windows->grabKeyboard(*recorderWindow_);
}

// Does nothing when no recording runs, so callers needn't check. It doesn't tell the observer: a
// caller that wants that sends the event itself.
void QuillaroModel::cancelRecording() {
    if (!recording_) return;
    qApp->removeEventFilter(this);
    recording_ = false;
    recorderWindow_ = nullptr;
    // Released only if the grab succeeded, and only once.
    if (std::exchange(keyboardGrabbed_, false)) platform_.windows->releaseKeyboard();
}

void QuillaroModel::notifyRecorder(ShortcutEvent event, const QString& message) {
    if (shortcutObserver) shortcutObserver(event, message);
}

bool QuillaroModel::eventFilter(QObject* watched, QEvent* event) {
    if (!recording_) return false;
    if (watched == recorderWindow_ && (event->type() == QEvent::Hide || event->type() == QEvent::Close)) {
        // The recorder went away with its window: so does the keyboard grab.
        cancelRecording();
        notifyRecorder(ShortcutEvent::cancelled);
        // Passed on, since the window still has to handle its own Hide or Close.
        return false;
    }
    // The override is asked first: taking it keeps a window's own shortcuts from firing instead.
    if (event->type() == QEvent::ShortcutOverride) {
        // Accepting makes Qt send the key again as a KeyPress, and that is the event recorded
        // below.
        event->accept();
        return true;
    }
    if (event->type() != QEvent::KeyPress) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    const auto pressed = hotkeys_.keyOf(*key);
    if (!pressed) {
        // A lone modifier is part of the shortcut still being pressed; any
        // other key is one a shortcut cannot be made of.
        if (!KeyMap::isModifierKey(key->key())) {
            shortcutError_ = QStringLiteral("That key can't be part of a shortcut here. Try a letter, a digit, Space or an F key.");
            notifyRecorder(ShortcutEvent::rejected, *shortcutError_);
        }
        return true;
    }
    // Qt reports a keypad key with KeypadModifier, though no modifier is held, so the flag is
    // dropped before the modifiers are translated.
    recordKey(pressed->keyCode, KeyMap::modifiersOfQt(key->modifiers() & ~Qt::KeypadModifier), pressed->characters);
    return true;
}

// True means the key was taken, not that it became the shortcut: while recording, unusable and
// refused combinations return true as well. Those two leave the recording on; Escape and an
// accepted shortcut end it.
bool QuillaroModel::recordKey(uint32_t keyCode, uint32_t modifiers, const std::string& characters) {
    if (!recording_) return false;
    // Only the key code is compared, so Escape cancels with modifiers held too and can't be part
    // of a shortcut.
    if (keyCode == KeyMap::kEscape) {
        cancelRecording();
        notifyRecorder(ShortcutEvent::cancelled);
        return true;
    }
    // Sent before the outcome is known: the observer gets this first, then accepted or rejected,
    // or nothing more when the keys make no shortcut.
    notifyRecorder(ShortcutEvent::keyPressed);
    auto recorded = Shortcut::from(keyCode, modifiers, characters);
    if (!recorded) return true;
    // The same combination is accepted without a new grab only if it is held already. If its grab
    // failed at the start, it goes on to registerMain() for another try.
    if (*recorded == shortcut_ && shortcutRegistered_) {
        notifyRecorder(ShortcutEvent::accepted);
        cancelRecording();
        return true;
    }
    // Grabbed before any state changes, so a refusal leaves the current shortcut and the stored
    // one alone.
    if (hotkeys_.registerMain(*recorded) != GlobalKeys::Grab::grabbed) {
        shortcutError_ = QStringLiteral("Already in use. Try another shortcut.");
        notifyRecorder(ShortcutEvent::rejected, *shortcutError_);
        return true;
    }
    shortcut_ = *recorded;
    shortcutRegistered_ = true;
    shortcutError_.reset();
    // recordShortcut() cleared the notice, so a shortcut without a caution leaves none.
    if (auto caution = shortcut_.caution()) shortcutNotice_ = QString::fromStdString(*caution);
    // Stored under the key readShortcut() reads when the next model is made.
    platform_.defaults->set(kShortcutKey, shortcut_.toJSON());
    // The observer is told while `recording_` is still true; one that wants the settled state has
    // to read it after this method has returned.
    notifyRecorder(ShortcutEvent::accepted);
    cancelRecording();
    return true;
}

}  // namespace quillaro::app
