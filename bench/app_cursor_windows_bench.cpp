// The popup from the shortcut to its first painted frame (goal: under 50 ms).
// Offscreen, with the platform's fakes and the demo chats. A held hook's
// alert is timed on the real path in app_held_hook_bench.cpp.
#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include "app/platform/fake/fake_platform.h"
#include "app/windows/cursor_windows.h"

namespace {

using namespace quillaro;
using namespace quillaro::app;

struct Shell {
    Shell() {
        AppStoreOptions options;
        options.clock = &clock;
        options.scheduler = &scheduler;
        options.paths = QuillaroPaths(home.path().toStdString());
        store = std::make_unique<AppStore>(std::nullopt, StoreServices{}, options);
        windows = std::make_unique<CursorWindows>(CursorWindows::Services{
            fake.platform, hotkeys, *store, scheduler, clock, nullptr, nullptr, nullptr, QStringLiteral("bench"),
            false, nullptr, nullptr, nullptr, nullptr});
    }
    ~Shell() { windows.reset(); }

    QTemporaryDir home;
    ManualClock clock;
    ManualScheduler scheduler{clock};
    FakePlatform fake;
    Hotkeys hotkeys{*fake.keys};
    std::unique_ptr<AppStore> store;
    std::unique_ptr<CursorWindows> windows;
};

void BM_ShortcutToPopupPainted(benchmark::State& state) {
    Shell shell;
    for (auto _ : state) {
        shell.windows->togglePopup();
        QImage frame = shell.windows->popup()->grab().toImage();
        benchmark::DoNotOptimize(frame);
        state.PauseTiming();
        shell.scheduler.advance(2);
        shell.windows->dismissPopup(false);
        shell.scheduler.advance(1);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ShortcutToPopupPainted)->Unit(benchmark::kMillisecond);

}  // namespace
