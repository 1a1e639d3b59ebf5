// Frames of the home dashboard over the demo chats at device pixel ratio 2:
// one in the middle of its entrance (three cards fading and rising, the
// illustrations' rows, chips and session cards on their way in), and one of
// the panel's sessions page growing out of its card half way (the dashboard
// faded and shrunk under the page's tile, the page fading in inside it).
// Goal: under 8 ms each.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>

#include "app/look/motion_gate.h"
#include "app/panel/home_dashboard.h"
#include "app/panel/home_page.h"
#include "app/panel/panel_card.h"
#include "app/platform/fake/fake_user_defaults.h"
#include "app/store/app_store.h"
#include "support/panel_navigator.h"

namespace {

using namespace quillaro::app;

// The demo chats in a store, on a clock and timers moved by hand.
struct DemoHome {
    HomeSources sources() { return {&clock, &scheduler, &gate, &clock}; }

    FakeUserDefaults defaults;
    quillaro::ManualClock clock{978307200 + 1000};
    ManualScheduler scheduler{clock};
    AppStore store{std::nullopt, {}, [this] {
                       AppStoreOptions options;
                       options.clock = &clock;
                       options.scheduler = &scheduler;
                       options.defaults = &defaults;
                       options.demoAllowed = true;
                       return options;
                   }()};
    MotionGate gate{[](const QWidget&) { return false; }, 200};
};

// Lets every animation take one frame, which places what moves.
void settleFrame() {
    QElapsedTimer spin;
    spin.start();
    while (spin.elapsed() < 80) QCoreApplication::processEvents();
}

void paintFrames(benchmark::State& state, QWidget& view) {
    QImage image(view.size() * 2, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    for (auto _ : state) {
        image.fill(Qt::transparent);
        view.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    }
}

void BM_DashboardEntranceFrame(benchmark::State& state) {
    DemoHome demo;
    BentoHome home(demo.store, {.open = {}, .openSession = {}, .introDone = [] { return true; }}, demo.sources());
    home.resize(440, 490);
    home.show();
    // 0.3 s in: every card and row is still moving.
    demo.scheduler.advance(0.3);
    settleFrame();
    paintFrames(state, home);
}
BENCHMARK(BM_DashboardEntranceFrame)->Unit(benchmark::kMillisecond);

void BM_PanelPageRevealFrame(benchmark::State& state) {
    DemoHome demo;
    demo.store.setDemoMode(true);
    quillaro::bench::BenchNavigator navigator(Route::home());
    PanelPages pages;
    pages.home = homePage(demo.store, navigator, [] { return true; }, demo.sources());
    pages.revealOrigin = homeRevealOrigin;
    PanelCard card(demo.store, navigator, std::move(pages),
                   {.scheduler = &demo.scheduler, .clock = &demo.clock, .gate = &demo.gate});
    navigator.changed = [&card] { card.stateChanged(); };
    card.resize(440, 540);
    card.show();
    demo.scheduler.advance(3);  // the dashboard has come in
    navigator.navigate(Route::sessions(), true);
    demo.scheduler.advance(0);
    while (card.reveal().reveal() < 0.5) demo.scheduler.advance(0.002);
    settleFrame();
    paintFrames(state, card);
    state.counters["reveal"] = card.reveal().reveal();
}
BENCHMARK(BM_PanelPageRevealFrame)->Unit(benchmark::kMillisecond);

}  // namespace
