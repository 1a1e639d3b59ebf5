// A held hook on the real path, with a real user's history (500 saved chats
// of 200 items): a real quillaro-hook asks for permission through the
// service, the store and the delivery to the pointer glow's first painted
// frame (goal: under 50 ms, three frames at 60 Hz). And the store's refresh
// after one chat of the history changes, as the core reports it (its lists
// made again and published). Offscreen, with the platform's fakes; the
// payload is Claude Code's own, as recorded.
#include <benchmark/benchmark.h>

#include <sys/wait.h>

#include <QCoreApplication>
#include <QImage>
#include <QTemporaryDir>

#include <chrono>

#include "app/delivery/backend.h"
#include "app/platform/fake/fake_platform.h"
#include "app/windows/cursor_windows.h"
#include "core/model/session_persistence.h"
#include "core/service/service_event.h"
#include "support/agent_samples.h"
#include "support/full_history.h"
#include "support/helper_runs.h"

namespace {

using namespace quillaro;
using namespace quillaro::app;
using Clock = std::chrono::steady_clock;

// The app's objects over a home that holds the history, the hook service started.
struct App {
    App() {
        (void)paths.ensureDirectories();
        SessionPersistence(paths.sessionsFile()).save(bench::fullHistory(SystemClock::shared().now()));
        backend = std::make_unique<Backend>(
            paths, Backend::Services{*fake.workspace, *fake.loginItem, *fake.notifications});
        backend->service().settings().update([](QuillaroSettings& s) {
            s.glowEnabled = s.alertChip = true;
            s.soundEnabled = s.systemNotificationsEnabled = false;
        });
        AppStoreOptions options;
        options.demoAllowed = false;
        store = std::make_unique<AppStore>(backend->storeBackend(), StoreServices{}, options);
        windows = std::make_unique<CursorWindows>(CursorWindows::Services{
            fake.platform, hotkeys, *store, QtScheduler::shared(), SystemClock::shared(), nullptr, nullptr, nullptr,
            QStringLiteral("bench"), false, nullptr, nullptr, nullptr, nullptr});
        backend->present = [this](const Alert& alert, const AlertDelivery& delivery) {
            windows->presentAlert(alert, delivery);
        };
        backend->start();
        ready = !backend->startError() && store->history().size() >= size_t(bench::kHistoryChats);
    }
    ~App() {
        backend->service().stop();
        windows.reset();
        store.reset();
    }

    QTemporaryDir home;
    QuillaroPaths paths{home.path().toStdString()};
    FakePlatform fake;
    Hotkeys hotkeys{*fake.keys};
    std::unique_ptr<Backend> backend;
    std::unique_ptr<AppStore> store;
    std::unique_ptr<CursorWindows> windows;
    bool ready = false;
};

// Runs the GUI thread until `done` holds or ten seconds pass.
template <class Done>
bool runUntil(Done done) {
    const auto end = Clock::now() + std::chrono::seconds(10);
    while (!done()) {
        if (Clock::now() > end) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// The glow's window is made at the first alert.
bool glowShown(App& app) { return app.windows->glow() && app.windows->glow()->isVisible(); }

void BM_HeldHookToGlowPainted(benchmark::State& state) {
    App app;
    if (!app.ready) return state.SkipWithError("the app did not start over the history");
    int call = 0;
    for (auto _ : state) {
        const std::string session = "held-" + std::to_string(call++);
        const auto start = Clock::now();
        const pid_t helper = bench::spawnWithInput(bench::claudeHelper(app.paths.home().string(), "PermissionRequest"),
                                         bench::samplePayload("claude", "PermissionRequest.json", session));
        if (helper < 0 || !runUntil([&] { return glowShown(app); }))
            return state.SkipWithError("the glow did not show");
        QImage glow = app.windows->glow()->grab().toImage();
        benchmark::DoNotOptimize(glow);
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());

        app.backend->service().answerPermission({AgentKind::claude, session}, true);
        int status = 0;
        ::waitpid(helper, &status, 0);
        app.windows->hideAlert(false);
        runUntil([&] { return !glowShown(app); });
    }
    state.counters["chats"] = double(app.store->history().size());
}
BENCHMARK(BM_HeldHookToGlowPainted)->UseManualTime()->Iterations(30)->Unit(benchmark::kMillisecond);

void BM_RefreshAfterOneChatChanges(benchmark::State& state) {
    App app;
    if (!app.ready) return state.SkipWithError("the app did not start over the history");
    int published = 0;
    QObject::connect(app.store.get(), &AppStore::historyChanged, [&] { ++published; });
    int step = 0;
    for (auto _ : state) {
        const int before = published;
        AgentEvent event = serviceEvent(bench::historyKey(step % bench::kHistoryChats), EventKind::turnFinished,
                                        SystemClock::shared().now(), "Step " + std::to_string(step));
        ++step;
        const auto start = Clock::now();
        app.backend->service().store().apply(event);
        if (!runUntil([&] { return published > before; })) return state.SkipWithError("no refresh came");
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    }
    state.counters["chats"] = double(app.store->history().size());
}
BENCHMARK(BM_RefreshAfterOneChatChanges)->UseManualTime()->Iterations(30)->Unit(benchmark::kMillisecond);

}  // namespace
