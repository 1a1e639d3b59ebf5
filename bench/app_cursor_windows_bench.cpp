// The popup from the shortcut to its first painted frame (goal: under 50 ms),
// with a real user's history (500 saved chats of 200 items) in the store:
// the application's own card (the popup and the panel card with their
// pages), over the hook service, offscreen with the platform's fakes. The
// first opening builds the card; the ones after it show the same card again.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QImage>
#include <QTemporaryDir>

#include <chrono>
#include <filesystem>

#include "app/app_views.h"
#include "app/attachments/attachments.h"
#include "app/platform/fake/fake_clipboard.h"
#include "app/store/draft_store.h"
#include "support/history_app.h"

namespace {

using namespace quillaro;
using namespace quillaro::app;
using Clock = std::chrono::steady_clock;
using bench::runUntil;

// The app with its views, as main() builds them.
struct Popup {
    Popup()
        : app([this](AppStore& store) {
              ChatParts chat{&store, drafts.get(), &QtScheduler::shared(), nullptr, nullptr, QString()};
              PopupParts popup;
              popup.clipboard = clipboard.get();
              popup.drafts = drafts.get();
              popup.attachments = attachments.get();
              return appViews(store, chat, SettingsPageLinks{}, popup).views;
          }) {}

    // Made before the app, which builds its views over them.
    std::unique_ptr<FakeClipboard> clipboard = std::make_unique<FakeClipboard>();
    QTemporaryDir drafting;
    std::unique_ptr<DraftStore> drafts = std::make_unique<DraftStore>(
        std::filesystem::path(drafting.path().toStdString()) / "drafts.json", QtScheduler::shared());
    std::unique_ptr<Attachments> attachments =
        std::make_unique<Attachments>(QuillaroPaths(drafting.path().toStdString()));
    bench::HistoryApp app;
};

bool openAndPaint(CursorWindows& windows) {
    windows.togglePopup();
    if (!windows.popupVisible()) return false;
    QImage frame = windows.popup()->grab().toImage();
    benchmark::DoNotOptimize(frame);
    return true;
}

bool closeAndSettle(CursorWindows& windows) {
    windows.dismissPopup(false);
    return runUntil([&] { return !windows.popupVisible(); });
}

void BM_ShortcutToPopupPainted(benchmark::State& state) {
    Popup popup;
    CursorWindows& windows = *popup.app.windows;
    if (!popup.app.ready) return state.SkipWithError("the app did not start over the history");
    const auto start = Clock::now();
    if (!openAndPaint(windows)) return state.SkipWithError("the popup did not open");
    state.counters["first_ms"] = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    if (!closeAndSettle(windows)) return state.SkipWithError("the popup did not close");
    for (auto _ : state) {
        if (!openAndPaint(windows)) return state.SkipWithError("the popup did not open");
        state.PauseTiming();
        if (!closeAndSettle(windows)) return state.SkipWithError("the popup did not close");
        state.ResumeTiming();
    }
    state.counters["chats"] = double(popup.app.store->sessions().size());
}
BENCHMARK(BM_ShortcutToPopupPainted)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
