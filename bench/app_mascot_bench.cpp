// One frame of the live mascot at device pixel ratio 2: the frame's pose,
// blink and motion, then its painting. Goal: under 4 ms. Also the tray icon
// and the icon artwork, which are made rarely.
#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>

#include "app/mascot/icon_render.h"
#include "app/mascot/mascot_drawing.h"
#include "app/mascot/menu_bar_icon.h"
#include "core/avatar/avatar_library.h"

namespace {

using namespace quillaro::app;

const quillaro::AvatarPlayer& player() {
    static const quillaro::AvatarPlayer shared(quillaro::AvatarLibrary::load(std::nullopt));
    return shared;
}

// The face just after a change, so the cross-fade adds its second pose.
void BM_MascotFrame(benchmark::State& state) {
    const double side = double(state.range(0));
    const MascotArt::Layout layout = MascotArt::layout(player().definition());
    MascotTimeline timeline(MascotMood::watching);
    timeline.setMood(MascotMood::permission, 100);
    MascotLook look;
    look.tint = QColor::fromRgbF(0.95f, 0.55f, 0.18f);
    const int pixels = 2 * int(side);
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    double now = 100;
    for (auto _ : state) {
        now += 1.0 / 60;
        if (now > 100.4) now = 100;
        image.fill(Qt::transparent);
        QPainter painter(&image);
        paintMascot(painter, QSizeF(side, side), layout, liveFrame(player(), timeline, look, now, false));
    }
}
BENCHMARK(BM_MascotFrame)->Arg(96)->Arg(160)->Unit(benchmark::kMillisecond);

void BM_TrayIcon(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(MenuBarIcon::image(player(), {true, 3}, 22, 2));
}
BENCHMARK(BM_TrayIcon)->Unit(benchmark::kMicrosecond);

void BM_IconArtwork(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(IconRender::render(player(), {}));
}
BENCHMARK(BM_IconArtwork)->Unit(benchmark::kMillisecond);

}  // namespace
