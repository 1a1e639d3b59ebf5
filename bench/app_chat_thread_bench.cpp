// A chat of 2,000 timeline rows: opening its thread (rows built, laid out and
// the first frame painted) and one frame after a scroll, at device pixel
// ratio 2. Goals: opening under 150 ms, a scrolled frame under 8 ms. Also an
// open chat of 200 entries taking one more step (a refresh never blocks the
// GUI thread for a frame, 16 ms), and a message's inline Markdown where
// every run could open a style.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QScrollBar>

#include "app/chat/chat_thread.h"
#include "app/chat/inline_markdown.h"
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
    auto* thread = new ChatThread({[] {}, [] {}, [] {}, [](bool) {}, [](const QString&) { return true; }, {}, {}},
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

// The agent at work in a chat of 200 entries: each refresh adds one step.
void BM_RefreshOpenChatOf200Entries(benchmark::State& state) {
    Session chat = longChat(200);
    chat.status = SessionStatus::working;
    ChatThread* thread = openThread(chat);
    int step = 0;
    for (auto _ : state) {
        TimelineEvent e;
        e.id.bytes[12] = 1;
        e.id.bytes[13] = uint8_t(step >> 16);
        e.id.bytes[14] = uint8_t(step >> 8);
        e.id.bytes[15] = uint8_t(step);
        e.kind = TimelineEvent::Kind::tool;
        e.source = QStringLiteral("tool");
        e.text = e.title = QStringLiteral("Read file %1.cpp").arg(step++);
        chat.timeline.insert(chat.timeline.begin(), e);
        chat.timeline.pop_back();  // the core keeps 200
        thread->setChat(chat, std::nullopt, ContinuePlan::replyNow, false);
        QCoreApplication::processEvents();
    }
    delete thread;
}
BENCHMARK(BM_RefreshOpenChatOf200Entries)->Unit(benchmark::kMillisecond);

// 6,000 characters of "*a ": every star could open a style and none closes.
void BM_InlineMarkdownOfOpenRuns(benchmark::State& state) {
    const QString text = QStringLiteral("*a ").repeated(2000);
    for (auto _ : state) benchmark::DoNotOptimize(InlineMarkdown::toHtml(text));
}
BENCHMARK(BM_InlineMarkdownOfOpenRuns)->Unit(benchmark::kMicrosecond);

}  // namespace
