// A chat of 2,000 timeline rows: opening its thread (rows built, laid out and
// the first frame painted) and one frame after a scroll, at device pixel
// ratio 2. Goals: opening under 150 ms, a scrolled frame under 8 ms.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QScrollBar>

#include "app/chat/chat_thread.h"
#include "app/look/motion_gate.h"
#include "app/store/view_types.h"

namespace {

using namespace quillaro::app;

Session longChat(int rows) {
    Session chat;
    chat.agent = Agent::claude;
    chat.status = SessionStatus::finished;
    chat.tint = agentTint(Agent::claude);
    for (int n = rows; n >= 1; --n) {  // newest first
        TimelineEvent e;
        e.id.bytes[13] = uint8_t(n >> 16);
        e.id.bytes[14] = uint8_t(n >> 8);
        e.id.bytes[15] = uint8_t(n);
        e.time = QStringLiteral("%1m").arg(n % 60);
        if (n % 2) {
            e.kind = TimelineEvent::Kind::reply;
            e.text = QStringLiteral("Please look at step %1 and fix what **fails**.").arg(n);
        } else {
            e.kind = TimelineEvent::Kind::message;
            e.detail = QStringLiteral("Step %1 is done: I ran `make test` and every check passed.").arg(n);
        }
        chat.timeline.push_back(e);
    }
    return chat;
}

ChatThread* openThread(const Session& chat) {
    // The dots stand still, so frames are the scrolling's alone.
    MotionGate::shared().setReduceMotion(true);
    auto* thread = new ChatThread({[] {}, [] {}, [] {}, [](bool) {}, [](const QString&) { return true; }},
                                  {nullptr, nullptr, QString(), &MotionGate::shared()});
    thread->resize(420, 480);
    thread->setChat(chat, std::nullopt, ContinuePlan::replyNow, false);
    thread->show();
    QCoreApplication::processEvents();
    return thread;
}

void paint(QWidget& widget, QImage& image) {
    image.fill(Qt::transparent);
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
}

void BM_OpenChatOf2000Rows(benchmark::State& state) {
    const Session chat = longChat(2000);
    QImage image(840, 960, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    for (auto _ : state) {
        ChatThread* thread = openThread(chat);
        paint(*thread, image);
        state.PauseTiming();
        delete thread;
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenChatOf2000Rows)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ScrolledFrameOf2000Rows(benchmark::State& state) {
    ChatThread* thread = openThread(longChat(2000));
    QImage image(840, 960, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    QScrollBar* bar = thread->verticalScrollBar();
    int step = -40;
    for (auto _ : state) {
        if (bar->value() + step < 0 || bar->value() + step > bar->maximum()) step = -step;
        bar->setValue(bar->value() + step);
        paint(*thread, image);
    }
    delete thread;
}
BENCHMARK(BM_ScrolledFrameOf2000Rows)->Unit(benchmark::kMillisecond);

}  // namespace
