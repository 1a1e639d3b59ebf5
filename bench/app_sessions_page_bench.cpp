// The sessions page with 500 saved chats: building it and laying it out
// until its first frame is painted (goal: under 100 ms), and one frame of
// its list scrolled by a step at device pixel ratio 2 (goal: under 8 ms).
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

// A store over a real service in a temporary home holding 500 finished chats.
struct SavedChats {
    SavedChats() {
        const AgentKind agents[] = {AgentKind::claude, AgentKind::codex, AgentKind::cursor, AgentKind::antigravity};
        for (int i = 0; i < 500; ++i) {
            const SessionKey key{agents[i % 4], "chat-" + std::to_string(i)};
            const Date when = clock.now() - 600.0 * i;
            AgentEvent tool = serviceEvent(key, EventKind::toolFinished, when - 1, "Read main.cpp");
            tool.projectPath = "/home/u/project-" + std::to_string(i % 37);
            tool.toolName = "Read";
            service.store().apply(tool);
            AgentEvent done = serviceEvent(key, EventKind::turnFinished, when, "Done");
            done.projectPath = tool.projectPath;
            service.store().apply(done);
        }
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
    if (chats.store->history().size() != 500) state.SkipWithError("the store does not hold 500 past chats");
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
