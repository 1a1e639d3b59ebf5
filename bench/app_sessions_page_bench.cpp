// The sessions page over a real user's history (500 saved chats of 200
// timeline items): building it and laying it out until its first frame is
// painted, and a tab switch painted (goal: under 100 ms); the 20-s refresh
// and one chat's change, each until the page has followed (goal: within a
// frame, 16 ms); one frame of its list scrolled by a step at device pixel
// ratio 2 (goal: under 8 ms).
#include <benchmark/benchmark.h>

#include <QImage>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>

#include "app/panel/panel_navigator.h"
#include "app/panel/sessions_page.h"
#include "app/store/app_store.h"
#include "core/connections/connection_manager.h"
#include "core/records/usage_reader.h"
#include "core/service/quillaro_service.h"
#include "core/service/service_event.h"
#include "support/full_history.h"

namespace {

using namespace quillaro;
using namespace quillaro::app;

class IdleNavigator final : public PanelNavigator {
public:
    Route route() const override { return Route::sessions(); }
    bool expanded() const override { return false; }
    std::optional<UUID> selectedSession() const override { return std::nullopt; }
    bool navForward() const override { return true; }
    bool routeInstant() const override { return false; }
    bool pinned() const override { return false; }
    void open(const UUID&) override {}
    void navigate(const Route&, bool) override {}
    void back() override {}
    void goHome() override {}
    void toggleExpanded() override {}
    void togglePinned() override {}
    void dismiss() override {}
    void activateTextEntry() override {}
    void armDrag() override {}
};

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
    IdleNavigator navigator;
};

SavedChats& saved() {
    static SavedChats chats;
    return chats;
}

SessionsPage::Calendar calendar() {
    return {&saved().clock, [] { return QTimeZone("UTC"); }, [] { return QLocale(QLocale::English); }, nullptr, nullptr};
}

void BM_SessionsPageOpens(benchmark::State& state) {
    auto& chats = saved();
    if (chats.store->history().size() != size_t(bench::kHistoryChats))
        return state.SkipWithError("the store does not hold the history");
    QImage frame(440, 490, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        SessionsPage page(*chats.store, chats.navigator, calendar());
        page.setTab(state.range(0) ? SessionsTab::history : SessionsTab::live);
        page.resize(440, 490);
        page.render(&frame);
        benchmark::DoNotOptimize(frame.bits());
    }
    state.SetLabel(state.range(0) ? "history" : "live");
}
BENCHMARK(BM_SessionsPageOpens)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The page open on a tab, its first frame painted.
struct OpenPage {
    explicit OpenPage(SessionsTab tab) : page(*saved().store, saved().navigator, calendar()) {
        page.setTab(tab);
        page.resize(440, 490);
        paint();
    }
    void paint() {
        page.render(&frame);
        benchmark::DoNotOptimize(frame.bits());
    }
    SessionsPage page;
    QImage frame{440, 490, QImage::Format_ARGB32_Premultiplied};
};

void BM_SessionsPageTabSwitch(benchmark::State& state) {
    OpenPage open(SessionsTab::live);
    for (auto _ : state) {
        open.page.setTab(open.page.tab() == SessionsTab::live ? SessionsTab::history : SessionsTab::live);
        open.paint();
    }
}
BENCHMARK(BM_SessionsPageTabSwitch)->Unit(benchmark::kMillisecond);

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
    auto& chats = saved();
    SessionsPage page(*chats.store, chats.navigator, calendar());
    page.setTab(SessionsTab::history);
    page.resize(440, 490);
    QImage frame(880, 980, QImage::Format_ARGB32_Premultiplied);
    frame.setDevicePixelRatio(2);
    page.render(&frame);
    QScrollBar* bar = page.list().verticalScrollBar();
    int step = 0;
    for (auto _ : state) {
        bar->setValue((step += 24) % bar->maximum());
        page.list().viewport()->render(&frame);
        benchmark::DoNotOptimize(frame.bits());
    }
}
BENCHMARK(BM_SessionsPageScrollFrame)->Unit(benchmark::kMillisecond);

}  // namespace
