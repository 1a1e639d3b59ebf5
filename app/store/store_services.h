// What the app store reaches outside itself. StoreBackend holds the core
// objects the back end owns; the small interfaces below are what the rest of
// the application lends the store (the notifier's permission checks, launch at
// login, the sound engine's mute and alert sounds, the update checks). The
// back end and the platform implement them; tests use fakes. Any of them may
// be absent.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "app/platform/login_item.h"
#include "core/base/result.h"
#include "core/service/alert.h"

namespace quillaro {
class QuillaroService;
class ConnectionManager;
class UsageReader;
}  // namespace quillaro

namespace quillaro::app {

// The core objects the store acts through; they outlive the store.
struct StoreBackend {
    QuillaroService& service;
    ConnectionManager& connections;
    UsageReader& usage;
};

// Whether the system shows the application's notifications. Both answers
// arrive later, on the GUI thread; `blocked` is true when notifications will
// not be shown (refused, or no notification server).
class NotificationPermission {
public:
    virtual ~NotificationPermission() = default;
    // Posts a test notification when notifications can be shown.
    virtual void sendTest(std::function<void(bool blocked)> done) = 0;
    virtual void checkBlocked(std::function<void(bool blocked)> done) = 0;
};

// The sound engine as far as the store drives it.
class SoundControl {
public:
    virtual ~SoundControl() = default;
    virtual void setMuted(bool muted) = 0;
    virtual void playAlert(Alert::Kind kind) = 0;
    // Hands `report` why no sound can play (no audio output), once a sound
    // finds out, or at once when one did already; on any thread. When a
    // later sound plays after all (the audio server came back), `report`
    // gets an empty problem.
    virtual void whenCannotPlay(std::function<void(std::string problem)> report) { (void)report; }
};

// Automatic update checks; does nothing where the build has no updater.
class UpdateChecks {
public:
    virtual ~UpdateChecks() = default;
    virtual void setAutomatic(bool automatic) = 0;
};

struct StoreServices {
    NotificationPermission* notifications = nullptr;
    LoginItem* loginItem = nullptr;  // the platform's
    SoundControl* sound = nullptr;
    UpdateChecks* updates = nullptr;
};

}  // namespace quillaro::app
