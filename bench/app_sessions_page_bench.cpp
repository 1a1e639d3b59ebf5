// The sessions page over a real user's history (500 saved chats of 200
// timeline items), in a shown window as in the panel, so that what a user
// meets on screen is timed (the rows scrolled out of view are visible too):
// building it and laying it out until its first frame is painted, and a tab
// switch painted once the last one's animation ended (goal: under 100 ms);
// the 20-s refresh and one chat's change, each until the page has followed
// (goal: within a frame, 16 ms); one frame of its list scrolled by a step at
// device pixel ratio 2 (goal: under 8 ms).
#include <benchmark/benchmark.h>

#include <chrono>

#include <QCoreApplication>
#include <QImage>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>

#include "app/panel/sessions_page.h"
#include "app/store/app_store.h"
#include "core/connections/connection_manager.h"
#include "core/records/usage_reader.h"
#include "core/service/quillaro_service.h"
#include "core/service/service_event.h"
#include "support/full_history.h"
#include "support/panel_navigator.h"

namespace {

using namespace quillaro;
using namespace quillaro::app;

// A store over a real service in a temporary home holding the history.
struct SavedChats {
    SavedChats() {
        service.store().restore(bench::fullHistory(clock.now()));
        AppStoreOptions options;
        options.clock = &clock;
        options.demoAllowed = false;
        options.paths = paths;
        store = std::make_unique<AppStore>(StoreBackend{service, connections, usage}, StoreServices{}, options);
        store->refresh();
    }

    QTemporaryDir root;
    QuillaroPaths paths{root.path().toStdString()};
    ManualClock clock{1'700'000'000};
    QuillaroService service{paths, clock};
    ConnectionManager connections{paths, AgentDetector(paths.home(), {}, {}), "/nonexistent/quillaro-hook", clock};
    UsageReader usage{paths.home(), paths.claudeLimitsFile(), clock};
    std::unique_ptr<AppStore> store;
    bench::BenchNavigator navigator{Route::sessions()};
};

SavedChats& saved() {
    static SavedChats chats;
    return chats;
}

SessionsPage::Calendar calendar() {
    return {&saved().clock, [] { return QTimeZone("UTC"); }, [] { return QLocale(QLocale::English); }, nullptr, nullptr};
}

// A window shown at the panel's page size, as the panel's page area is.
struct ShownWindow {
    ShownWindow() {
        window.resize(440, 490);
        window.show();
    }
    QWidget window;
};

void BM_SessionsPageOpens(benchmark::State& state) {
    auto& chats = saved();
    if (chats.store->history().size() != size_t(bench::kHistoryChats))
        return state.SkipWithError("the store does not hold the history");
    ShownWindow shown;
    for (auto _ : state) {
        SessionsPage page(*chats.store, chats.navigator, calendar(), &shown.window);
        page.setTab(state.range(0) ? SessionsTab::history : SessionsTab::live);
        page.setGeometry(shown.window.rect());
        page.show();
        page.repaint();
    }
    state.SetLabel(state.range(0) ? "history" : "live");
}
BENCHMARK(BM_SessionsPageOpens)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The page open on a tab in a shown window, its first frame painted.
struct OpenPage {
    explicit OpenPage(SessionsTab tab) : page(*saved().store, saved().navigator, calendar(), &shown.window) {
        page.setTab(tab);
        page.setGeometry(shown.window.rect());
        page.show();
        paint();
    }
    // A frame painted into the window, as the window system asks for one.
    void paint() { page.repaint(); }
    // Runs the GUI thread until the page's animations have ended.
    void settle() {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(600);
        while (std::chrono::steady_clock::now() < end) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    ShownWindow shown;
    SessionsPage page;
};

// History to live and back, each from a page standing still: every row of
// the tab left goes, 500 of them from the history.
void BM_SessionsPageTabSwitch(benchmark::State& state) {
    OpenPage open(SessionsTab::live);
    for (auto _ : state) {
        open.page.setTab(open.page.tab() == SessionsTab::live ? SessionsTab::history : SessionsTab::live);
        open.paint();
        state.PauseTiming();
        open.settle();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_SessionsPageTabSwitch)->Iterations(10)->Unit(benchmark::kMillisecond);

// The store's 20-s refresh, where only the "ago" texts move, and the page
// following it on the history tab.
void BM_SessionsPageTwentySecondRefresh(benchmark::State& state) {
    auto& chats = saved();
    OpenPage open(SessionsTab::history);
    for (auto _ : state) {
        chats.clock.advance(AppStore::refreshInterval);
        chats.store->refresh();
        open.paint();
    }
}
BENCHMARK(BM_SessionsPageTwentySecondRefresh)->Unit(benchmark::kMillisecond);

// One chat of the history changes in the core; the store's refresh of the
// changed chats and the page following it.
void BM_SessionsPageOneChatChanges(benchmark::State& state) {
    auto& chats = saved();
    OpenPage open(SessionsTab::history);
    int step = 0;
    for (auto _ : state) {
        state.PauseTiming();
        chats.clock.advance(1);
        chats.service.store().apply(serviceEvent(bench::historyKey(step++ % bench::kHistoryChats),
                                                 EventKind::turnFinished, chats.clock.now(), "Done"));
        state.ResumeTiming();
        chats.store->refreshChanged();
        open.paint();
    }
}
BENCHMARK(BM_SessionsPageOneChatChanges)->Unit(benchmark::kMillisecond);

void BM_SessionsPageScrollFrame(benchmark::State& state) {
    OpenPage open(SessionsTab::history);
    QImage frame(880, 980, QImage::Format_ARGB32_Premultiplied);
    frame.setDevicePixelRatio(2);
    QScrollBar* bar = open.page.list().verticalScrollBar();
    int step = 0;
    for (auto _ : state) {
        bar->setValue((step += 24) % bar->maximum());
        open.page.list().viewport()->render(&frame);
        benchmark::DoNotOptimize(frame.bits());
    }
}
BENCHMARK(BM_SessionsPageScrollFrame)->Unit(benchmark::kMillisecond);

}  // namespace
