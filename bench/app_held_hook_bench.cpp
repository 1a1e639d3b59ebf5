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

#include <chrono>

#include "core/service/service_event.h"
#include "support/agent_samples.h"
#include "support/full_history.h"
#include "support/history_app.h"
#include "support/helper_runs.h"

namespace {

using namespace quillaro;
using namespace quillaro::app;
using Clock = std::chrono::steady_clock;
using bench::runUntil;

using App = bench::HistoryApp;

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
