// The application's objects over a home that holds a real user's history
// (500 saved chats of 200 timeline items), the hook service started, and
// the shell's windows on the platform's fakes, hosting the views that
// `views` makes over the store (none: the windows' own defaults); and a way
// to run the GUI thread until something shows.
#pragma once

#include <QCoreApplication>
#include <QTemporaryDir>

#include <chrono>

#include <functional>
#include <memory>

#include "app/delivery/backend.h"
#include "app/platform/fake/fake_platform.h"
#include "app/windows/cursor_windows.h"
#include "core/model/session_persistence.h"
#include "support/full_history.h"

namespace quillaro::bench {

struct HistoryApp {
    using MakeViews = std::function<app::CursorWindows::Views(app::AppStore&)>;

    explicit HistoryApp(const MakeViews& views = {}) {
        using namespace quillaro::app;
        (void)paths.ensureDirectories();
        SessionPersistence(paths.sessionsFile()).save(fullHistory(SystemClock::shared().now()));
        backend = std::make_unique<Backend>(
            paths, Backend::Services{*fake.workspace, *fake.loginItem, *fake.notifications});
        backend->service().settings().update([](QuillaroSettings& s) {
            s.glowEnabled = s.alertChip = true;
            s.soundEnabled = s.systemNotificationsEnabled = false;
        });
        AppStoreOptions options;
        options.demoAllowed = false;
        store = std::make_unique<AppStore>(backend->storeBackend(), StoreServices{}, options);
        windows = std::make_unique<CursorWindows>(
            CursorWindows::Services{.platform = fake.platform,
                                    .hotkeys = hotkeys,
                                    .store = *store,
                                    .scheduler = QtScheduler::shared(),
                                    .clock = SystemClock::shared(),
                                    .version = QStringLiteral("bench"),
                                    .demoAllowed = false},
            views ? views(*store) : CursorWindows::Views{});
        backend->present = [this](const Alert& alert, const AlertDelivery& delivery) {
            windows->presentAlert(alert, delivery);
        };
        backend->start();
        ready = !backend->startError() && store->history().size() >= size_t(kHistoryChats);
    }
    ~HistoryApp() {
        backend->service().stop();
        windows.reset();
        store.reset();
    }

    QTemporaryDir home;
    QuillaroPaths paths{home.path().toStdString()};
    app::FakePlatform fake;
    app::Hotkeys hotkeys{*fake.keys};
    std::unique_ptr<app::Backend> backend;
    std::unique_ptr<app::AppStore> store;
    std::unique_ptr<app::CursorWindows> windows;
    bool ready = false;
};

// Runs the GUI thread until `done` holds or ten seconds pass.
template <class Done>
bool runUntil(Done done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

}  // namespace quillaro::bench
