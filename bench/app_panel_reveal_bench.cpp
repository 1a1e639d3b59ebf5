// One frame of the panel's sessions page growing out of its dashboard card,
// half way, at device pixel ratio 2: the dashboard faded and shrunk under
// the page's tile, the page fading in inside it, over the demo chats. Goal:
// under 8 ms.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>

#include "app/look/motion_gate.h"
#include "app/panel/home_page.h"
#include "app/panel/panel_card.h"
#include "app/panel/panel_navigator.h"
#include "app/platform/fake/fake_user_defaults.h"
#include "app/store/app_store.h"

namespace {

using namespace quillaro::app;

// Goes where it is sent, forward, and nowhere else.
class Navigator final : public PanelNavigator {
public:
    Route route() const override { return route_; }
    bool expanded() const override { return false; }
    std::optional<quillaro::UUID> selectedSession() const override { return std::nullopt; }
    bool navForward() const override { return true; }
    bool routeInstant() const override { return false; }
    bool pinned() const override { return false; }
    void open(const quillaro::UUID&) override {}
    void navigate(const Route& route, bool) override {
        route_ = route;
        if (changed) changed();
    }
    void back() override {}
    void goHome() override {}
    void toggleExpanded() override {}
    void togglePinned() override {}
    void dismiss() override {}
    void activateTextEntry() override {}
    void armDrag() override {}
    QMenu* appMenu() const override { return nullptr; }

    std::function<void()> changed;

private:
    Route route_ = Route::home();
};

void BM_PanelRevealFrame(benchmark::State& state) {
    FakeUserDefaults defaults;
    quillaro::ManualClock clock(978307200 + 1000);
    ManualScheduler scheduler(clock);
    AppStoreOptions options;
    options.clock = &clock;
    options.scheduler = &scheduler;
    options.defaults = &defaults;
    options.demoAllowed = true;
    AppStore store(std::nullopt, {}, options);
    store.setDemoMode(true);
    MotionGate gate([](const QWidget&) { return false; }, 200);
    Navigator navigator;
    PanelPages pages;
    pages.home = homePage(store, navigator, [] { return true; }, {&clock, &scheduler, &gate, &clock});
    pages.revealOrigin = homeRevealOrigin;
    PanelCard card(store, navigator, std::move(pages), {.scheduler = &scheduler, .clock = &clock, .gate = &gate});
    navigator.changed = [&card] { card.stateChanged(); };
    card.resize(440, 540);
    card.show();
    scheduler.advance(3);  // the dashboard has come in
    navigator.navigate(Route::sessions(), true);
    scheduler.advance(0);
    while (card.reveal().reveal() < 0.5) scheduler.advance(0.002);
    // Lets the card take the reveal's look, and every animation one frame.
    QElapsedTimer spin;
    spin.start();
    while (spin.elapsed() < 80) QCoreApplication::processEvents();
    QImage image(880, 1080, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    for (auto _ : state) {
        image.fill(Qt::transparent);
        card.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    }
    state.counters["reveal"] = card.reveal().reveal();
}
BENCHMARK(BM_PanelRevealFrame)->Unit(benchmark::kMillisecond);

}  // namespace
