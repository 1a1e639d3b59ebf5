// The first-run card while the user only looks at it (goal: at most 10 % of
// one core): the real view in its window on the hello step at rest, its
// mascot moving, on the real clock and timers, offscreen. Each iteration
// runs the GUI thread for one second; the figures are the process's CPU time
// over that second, the GUI thread's wake-ups a second beside the mascot's
// frames a second (a resting card wakes only for what moves), and how many
// pixels the view and its card repaint per frame of the mascot.
// Also one frame of the whole view at device pixel ratio 2, 60 a second on a
// virtual clock, through the particle intro (0 to 4 s) and through the
// card's entrance under its end (4 to 5 s): goal at most 8 ms each, the
// worst frame beside the mean.
#include <benchmark/benchmark.h>

#include <time.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QImage>
#include <QTimer>
#include <QPaintEvent>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <string>
#include <memory>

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

// How many times the calling thread went to sleep since it began: each
// time it woke again (a preemption under a busy machine is not counted).
double threadSleeps() {
    std::ifstream status("/proc/thread-self/status");
    for (std::string line; std::getline(status, line);)
        if (line.starts_with("voluntary_ctxt_switches:")) return std::stod(line.substr(line.find(':') + 1));
    return 0;
}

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
    OnboardingWindow window(view, view->size(), *fake.platform.windows);
    window.show();
    model.begin();
    runFor(3.5);  // the intro and the card's entrance play out
    PaintedPixels painted;
    view->installEventFilter(&painted);
    view->card()->installEventFilter(&painted);
    double cpu = 0, wall = 0, sleeps = 0;
    int frames = 0;
    for (auto _ : state) {
        const int framesBefore = view->mascot()->framesPainted();
        const double cpuBefore = cpuSeconds(), sleepsBefore = threadSleeps();
        const auto start = Clock::now();
        runFor(1);
        cpu += cpuSeconds() - cpuBefore;
        sleeps += threadSleeps() - sleepsBefore;
        wall += std::chrono::duration<double>(Clock::now() - start).count();
        frames += view->mascot()->framesPainted() - framesBefore;
    }
    state.counters["cpu_percent"] = 100 * cpu / wall;
    state.counters["wakeups_s"] = sleeps / wall;
    state.counters["mascot_frames_per_s"] = frames / wall;
    state.counters["pixels_per_frame"] = frames ? painted.pixels / frames : 0;
}
BENCHMARK(BM_OnboardingCardIdle)->Unit(benchmark::kMillisecond)->Iterations(3);

// The first run from its intro on, on a virtual clock.
struct FirstRun {
    FirstRun() {
        actions.detect = [] { return std::vector<DetectedAgent>{}; };
        actions.isConnected = [](AgentKind) { return false; };
        actions.connect = [](AgentKind, std::function<void(bool)> done) { done(false); };
        actions.connectedNow = [] { return std::vector<AgentKind>{}; };
        actions.finish = [] {};
        model = std::make_unique<OnboardingModel>(actions,
                                                  OnboardingModel::Environment{sounds, scheduler, clock, defaults, false});
        model->startIntro(false);
        view = new OnboardingView(*model, {sounds, scheduler, clock, {}, {}, {}});
        window = std::make_unique<OnboardingWindow>(view, view->size(), *fake.platform.windows);
        window->show();
    }
    // The clock a frame on, and the GUI thread run for as long as a frame
    // lasts, so that the view's animations take their step.
    void nextFrame() {
        scheduler.advance(1.0 / 60);
        QElapsedTimer spin;
        spin.start();
        while (spin.elapsed() < 17) QCoreApplication::processEvents();
    }
    double elapsed() const { return clock.now() - start; }

    Silence sounds;
    FakeUserDefaults defaults;
    FakePlatform fake;
    ManualClock clock{978307200 + 1000};
    const double start = clock.now();
    ManualScheduler scheduler{clock};
    OnboardingActions actions;
    std::unique_ptr<OnboardingModel> model;
    OnboardingView* view = nullptr;
    std::unique_ptr<OnboardingWindow> window;
};

// The view's frames from `from` to `to` seconds into the first run, one an
// iteration, each painted into a picture at ratio 2 and timed alone. The
// window (offscreen, at ratio 1) is painted at ratio 2 from its first
// frame on, untimed before the span, as a window on a screen of ratio 2 is.
void paintFramesBetween(benchmark::State& state, double from, double to) {
    FirstRun run;
    QImage image(run.view->size() * 2, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    const auto untimed = [&] {
        image.fill(Qt::transparent);
        run.view->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    };
    untimed();
    while (run.elapsed() < from) {
        run.nextFrame();
        untimed();
    }
    double worst = 0;
    int frames = 0;
    for (auto _ : state) {
        if (run.elapsed() >= to) return state.SkipWithError("the frames ran past their span");
        run.nextFrame();
        image.fill(Qt::transparent);
        const auto begin = Clock::now();
        run.view->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        const double took = std::chrono::duration<double>(Clock::now() - begin).count();
        state.SetIterationTime(took);
        worst = std::max(worst, took);
        ++frames;
    }
    state.counters["worst_ms"] = worst * 1000;
    state.counters["frames"] = frames;
}

void BM_OnboardingIntroFrame(benchmark::State& state) { paintFramesBetween(state, 0, 4); }
BENCHMARK(BM_OnboardingIntroFrame)->UseManualTime()->Iterations(230)->Unit(benchmark::kMillisecond);

void BM_OnboardingCardEntranceFrame(benchmark::State& state) { paintFramesBetween(state, 4, 5); }
BENCHMARK(BM_OnboardingCardEntranceFrame)->UseManualTime()->Iterations(55)->Unit(benchmark::kMillisecond);

}  // namespace
