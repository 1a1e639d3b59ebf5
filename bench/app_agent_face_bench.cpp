// One frame of a working agent face at device pixel ratio 2, as its view
// paints it (tile, sway, eyes). Goal: under 2 ms. The permission face, whose
// eyes swell, for comparison.
#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>

#include "app/kit/agent_face.h"

namespace {

using quillaro::app::AgentFace;
using quillaro::app::SessionStatus;

void paintFrames(benchmark::State& state, SessionStatus status) {
    quillaro::ManualClock clock(978307200 + 1000);
    AgentFace face(QColor::fromRgbF(0.95f, 0.55f, 0.18f), status, 28, {.clock = &clock});
    QImage image(56, 56, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    for (auto _ : state) {
        clock.advance(1.0 / 30);
        image.fill(Qt::transparent);
        face.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    }
}

void BM_WorkingFaceFrame(benchmark::State& state) { paintFrames(state, SessionStatus::working); }
BENCHMARK(BM_WorkingFaceFrame)->Unit(benchmark::kMicrosecond);

void BM_PermissionFaceFrame(benchmark::State& state) { paintFrames(state, SessionStatus::needsPermission); }
BENCHMARK(BM_PermissionFaceFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
