// The first-run card while the user only looks at it (goal: at most 10 % of
// one core): the real view in its window on the hello step at rest, its
// mascot moving, on the real clock and timers, offscreen. Each iteration
// runs the GUI thread for one second; the figures are the process's CPU time
// over that second and how many pixels the view and its card repaint per
// frame of the mascot.
#include <benchmark/benchmark.h>

#include <time.h>

#include <QEventLoop>
#include <QTimer>
#include <QPaintEvent>

#include <chrono>

#include "app/base/monotonic_clock.h"
#include "app/base/scheduler.h"
#include "app/onboarding/onboarding_model.h"
#include "app/onboarding/onboarding_view.h"
#include "app/onboarding/onboarding_window.h"
#include "app/platform/fake/fake_platform.h"
#include "app/platform/fake/fake_user_defaults.h"

namespace {

using namespace quillaro;
using namespace quillaro::app;
using Clock = std::chrono::steady_clock;

struct Silence final : InterfaceSounds {
    void play(SoundSynth::Name, float, float, double) override {}
};

// The pixels painted in the view and its card.
struct PaintedPixels : QObject {
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            for (const QRect& rect : static_cast<QPaintEvent*>(event)->region()) pixels += double(rect.width()) * rect.height();
        return QObject::eventFilter(watched, event);
    }
    double pixels = 0;
};

double cpuSeconds() {
    timespec now{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// Runs the GUI thread, asleep between its events, for `seconds`.
void runFor(double seconds) {
    QEventLoop loop;
    QTimer::singleShot(int(seconds * 1000), &loop, &QEventLoop::quit);
    loop.exec();
}

void BM_OnboardingCardIdle(benchmark::State& state) {
    Silence sounds;
    FakeUserDefaults defaults;
    FakePlatform fake;
    OnboardingActions actions;
    actions.detect = [] { return std::vector<DetectedAgent>{}; };
    actions.isConnected = [](AgentKind) { return false; };
    actions.connect = [](AgentKind, std::function<void(bool)> done) { done(false); };
    actions.connectedNow = [] { return std::vector<AgentKind>{}; };
    actions.finish = [] {};
    OnboardingModel model(actions, {sounds, QtScheduler::shared(), SystemClock::shared(), defaults, false});
    auto* view = new OnboardingView(model, {sounds, QtScheduler::shared(), MonotonicClock::shared(), {}, {}, {}});
    OnboardingWindow window(view, *fake.platform.windows);
    window.show();
    model.begin();
    runFor(3.5);  // the intro and the card's entrance play out
    PaintedPixels painted;
    view->installEventFilter(&painted);
    view->card()->installEventFilter(&painted);
    double cpu = 0, wall = 0;
    int frames = 0;
    for (auto _ : state) {
        const int framesBefore = view->mascot()->framesPainted();
        const double cpuBefore = cpuSeconds();
        const auto start = Clock::now();
        runFor(1);
        cpu += cpuSeconds() - cpuBefore;
        wall += std::chrono::duration<double>(Clock::now() - start).count();
        frames += view->mascot()->framesPainted() - framesBefore;
    }
    state.counters["cpu_percent"] = 100 * cpu / wall;
    state.counters["mascot_frames_per_s"] = frames / wall;
    state.counters["pixels_per_frame"] = frames ? painted.pixels / frames : 0;
}
BENCHMARK(BM_OnboardingCardIdle)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
