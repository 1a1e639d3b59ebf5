// One frame of the popup while it opens (its bar growing out of the face)
// and while its ring turns, and one frame of the pointer glow while it
// lights, each painted at device pixel ratio 2. Goal: at most 8 ms for the
// popup, 4 ms for the glow. Offscreen, over the demo chats.
#include <benchmark/benchmark.h>

#include <QPainter>
#include <QTemporaryDir>

#include "app/attachments/attachments.h"
#include "app/platform/fake/fake_platform.h"
#include "app/popup/bar_surface.h"
#include "app/popup/popup_spotlight.h"
#include "app/popup/spotlight_layout.h"
#include "app/store/draft_store.h"
#include "app/windows/cursor_windows.h"
#include "app/windows/pointer_glow_look.h"
#include "app/windows/pointer_glow_view.h"

namespace {

using namespace quillaro;
using namespace quillaro::app;

QImage canvasFor(QSize size) {
    QImage image(size * 2, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    return image;
}

struct Popup {
    Popup() {
        AppStoreOptions options;
        options.clock = &clock;
        options.scheduler = &scheduler;
        options.paths = paths;
        store = std::make_unique<AppStore>(std::nullopt, StoreServices{}, options);
        windows = std::make_unique<CursorWindows>(CursorWindows::Services{.platform = fake.platform,
                                                                          .hotkeys = hotkeys,
                                                                          .store = *store,
                                                                          .scheduler = scheduler,
                                                                          .clock = clock,
                                                                          .version = QStringLiteral("bench"),
                                                                          .demoAllowed = false});
        PopupParts parts;
        parts.clipboard = fake.platform.clipboard.get();
        parts.drafts = &drafts;
        parts.attachments = &attachments;
        parts.scheduler = &scheduler;
        parts.clock = &clock;
        spotlight = std::make_unique<PopupSpotlight>(*windows, *store, parts);
    }
    ~Popup() {
        spotlight.reset();
        windows.reset();
    }

    QTemporaryDir home;
    QuillaroPaths paths{home.path().toStdString()};
    ManualClock clock;
    ManualScheduler scheduler{clock};
    FakePlatform fake;
    Hotkeys hotkeys{*fake.keys};
    DraftStore drafts{paths.draftsFile(), scheduler};
    Attachments attachments{paths, clock};
    std::unique_ptr<AppStore> store;
    std::unique_ptr<CursorWindows> windows;
    std::unique_ptr<PopupSpotlight> spotlight;
};

void BM_PopupFrameRingTurning(benchmark::State& state) {
    Popup popup;
    PopupModel& model = popup.spotlight->model();
    if (!model.expanded()) model.toggleDial();
    const int count = int(model.entries().size());
    PopupCanvas& canvas = popup.spotlight->canvas();
    QImage image = canvasFor(canvas.size());
    int frame = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Mid-turn: a new target every few frames, the ring gliding between.
        if (frame++ % 8 == 0) model.go((model.selectedIndex() + 1) % std::max(count, 1));
        popup.clock.advance(1.0 / 60);
        image.fill(Qt::transparent);
        state.ResumeTiming();
        canvas.refresh();
        canvas.render(&image);
        benchmark::DoNotOptimize(image);
    }
    state.counters["entries"] = count;
}
BENCHMARK(BM_PopupFrameRingTurning)->Unit(benchmark::kMillisecond);

// The bar's surface through its growth, 24 frames from the face to the
// capsule: its glow and shadow change shape on every frame.
void BM_PopupOpeningFrame(benchmark::State& state) {
    BarSurface bar;
    bar.resize(bar.sizeHint());
    const QRectF face(SpotlightLayout::bar.center() - QPointF(27, 27), QSizeF(54, 54));
    QImage image = canvasFor(bar.size());
    int frame = 0;
    for (auto _ : state) {
        state.PauseTiming();
        bar.setGrowth(face, (frame++ % 24 + 1) / 24.0);
        image.fill(Qt::transparent);
        state.ResumeTiming();
        bar.render(&image);
        benchmark::DoNotOptimize(image);
    }
}
BENCHMARK(BM_PopupOpeningFrame)->Unit(benchmark::kMillisecond);

void BM_GlowFrame(benchmark::State& state) {
    ManualClock clock;
    QImage cursor(32, 48, QImage::Format_ARGB32_Premultiplied);
    cursor.fill(Qt::transparent);
    {
        QPainter painter(&cursor);
        painter.fillRect(QRect(2, 2, 12, 30), Qt::black);
    }
    cursor.setDevicePixelRatio(2);
    PointerGlowView glow(cursor, nullptr, &clock);
    glow.resize(glow.sizeHint());
    glow.setColor(PointerGlow::yellow());
    QImage image = canvasFor(glow.size());
    int frame = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Lit and put out in turn, so every frame is mid-animation.
        if (frame++ % 20 == 0) glow.setLit(!glow.lit());
        clock.advance(1.0 / 60);
        image.fill(Qt::transparent);
        state.ResumeTiming();
        glow.render(&image);
        benchmark::DoNotOptimize(image);
    }
}
BENCHMARK(BM_GlowFrame)->Unit(benchmark::kMillisecond);

}  // namespace
