// One frame of the home dashboard in the middle of its entrance at device
// pixel ratio 2: three cards fading and rising, the illustrations' rows,
// chips and session cards on their way in, the demo chats listed. Goal:
// under 8 ms.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>

#include "app/look/motion_gate.h"
#include "app/panel/home_dashboard.h"
#include "app/platform/fake/fake_user_defaults.h"
#include "app/store/app_store.h"

namespace {

using namespace quillaro::app;

void BM_DashboardEntranceFrame(benchmark::State& state) {
    FakeUserDefaults defaults;
    quillaro::ManualClock clock(978307200 + 1000);
    ManualScheduler scheduler(clock);
    AppStoreOptions options;
    options.clock = &clock;
    options.scheduler = &scheduler;
    options.defaults = &defaults;
    options.demoAllowed = true;
    AppStore store(std::nullopt, {}, options);
    MotionGate gate([](const QWidget&) { return false; }, 200);
    BentoHome home(store, {.open = {}, .openSession = {}, .introDone = [] { return true; }},
                   {&clock, &scheduler, &gate, &clock});
    home.resize(440, 490);
    home.show();
    // 0.3 s in: every card and row is still moving.
    scheduler.advance(0.3);
    // Lets every animation take one frame, which places the cards and their fades.
    QElapsedTimer spin;
    spin.start();
    while (spin.elapsed() < 80) QCoreApplication::processEvents();
    QImage image(880, 980, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    for (auto _ : state) {
        image.fill(Qt::transparent);
        home.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    }
}
BENCHMARK(BM_DashboardEntranceFrame)->Unit(benchmark::kMillisecond);

}  // namespace
