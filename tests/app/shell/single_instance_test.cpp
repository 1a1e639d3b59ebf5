#include "app/shell/single_instance.h"

#include <gtest/gtest.h>

#include <QtTest/QTest>

#include <future>

#include "support/temp_dir.h"

namespace quillaro::testing {
namespace {

// A second launch is another process; here it runs on another thread while
// this one runs the first instance's event loop.
template <class Work>
auto elsewhere(Work work) {
    auto done = std::async(std::launch::async, work);
    EXPECT_TRUE(QTest::qWaitFor([&] { return done.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 20000));
    return done.get();
}

bool askFromElsewhere(const QuillaroPaths& paths) {
    return elsewhere([paths] { return SingleInstance(paths).askRunningToOpenPanel(); });
}

TEST(SingleInstance, ASecondLaunchAsksTheRunningOneForItsPanel) {
    TempDir home;
    QuillaroPaths paths(home.path());
    EXPECT_FALSE(SingleInstance(paths).askRunningToOpenPanel());  // nobody runs yet

    SingleInstance first(paths);
    int reopened = 0;
    first.onReopen = [&] { ++reopened; };
    ASSERT_TRUE(first.listen().ok());
    EXPECT_EQ(fileMode(SingleInstance::socketPath(paths)), 0600);
    EXPECT_TRUE(askFromElsewhere(paths));
    EXPECT_EQ(reopened, 1);

    // A live instance is never taken over.
    EXPECT_FALSE(elsewhere([paths] { return SingleInstance(paths).listen().ok(); }));
    EXPECT_EQ(reopened, 2);
    EXPECT_TRUE(askFromElsewhere(paths));
    EXPECT_EQ(reopened, 3);
}

TEST(SingleInstance, ASocketLeftByACrashIsReplaced) {
    TempDir home;
    QuillaroPaths paths(home.path());
    {
        SingleInstance crashed(paths);
        ASSERT_TRUE(crashed.listen().ok());
    }
    // A closed server removes its file; one left behind by a crash looks like this.
    writeTextFile(SingleInstance::socketPath(paths), "");
    SingleInstance next(paths);
    ASSERT_TRUE(next.listen().ok());
    EXPECT_TRUE(askFromElsewhere(paths));
}

}  // namespace
}  // namespace quillaro::testing
