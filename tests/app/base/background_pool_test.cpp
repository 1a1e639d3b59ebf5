#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QThread>

#include <chrono>
#include <future>

#include "app/base/background.h"
#include "app/popup/background_runner.h"

namespace quillaro::app {
namespace {

// Qt splits a large fill over its global pool and waits for the pieces, so
// work of ours queued there would hold every paint until it ended.
TEST(BackgroundPool, APaintNeverWaitsBehindTheApplicationsOwnWork) {
    std::promise<void> release;
    const std::shared_future<void> released = release.get_future().share();
    PoolRunner runner;
    const int busy = 2 * std::max(1, QThread::idealThreadCount());
    for (int i = 0; i < busy; ++i) {
        runner.run([released] {
            released.wait();
            return BackgroundRunner::Apply{};
        });
        runInBackground(backgroundPool(), BackgroundPriority::utility, [released] { return released.wait(), 0; },
                        [](int) {});
    }
    // Painted from a thread of no pool, as the GUI thread paints.
    auto painted = std::async(std::launch::async, [] {
        QImage image(900, 900, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.fillRect(image.rect(), QColor(20, 20, 20, 128));
        painter.end();
        return image.pixelColor(450, 899).alpha();
    });
    const bool done = painted.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
    release.set_value();
    ASSERT_TRUE(done) << "the fill waited behind the application's work";
    EXPECT_EQ(painted.get(), 128);
}

}  // namespace
}  // namespace quillaro::app
