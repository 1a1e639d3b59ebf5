#include "app/shell/single_instance.h"

#include <gtest/gtest.h>

#include <QtTest/QTest>

#include <QLocalSocket>

#include <future>
#include <memory>
#include <vector>

#include "support/temp_dir.h"

using namespace quillaro::app;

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

bool closedByTheServer(QLocalSocket& client) {
    return QTest::qWaitFor([&] { return client.state() == QLocalSocket::UnconnectedState; }, 20000);
}

std::unique_ptr<QLocalSocket> connectedClient(const QuillaroPaths& paths) {
    auto client = std::make_unique<QLocalSocket>();
    client->connectToServer(QString::fromStdString(SingleInstance::socketPath(paths)));
    EXPECT_TRUE(client->waitForConnected(5000));
    return client;
}

// Anyone of this user can reach the socket: an endless line is cut off, and a
// flood of silent connections holds only a few and never the answer to a
// second launch.
TEST(SingleInstance, AnEndlessLineOrAFloodCostsLittle) {
    TempDir home;
    QuillaroPaths paths(home.path());
    SingleInstance first(paths, std::chrono::minutes(10));
    ASSERT_TRUE(first.listen().ok());

    auto endless = connectedClient(paths);
    endless->write(QByteArray(1 << 20, 'x'));
    EXPECT_TRUE(closedByTheServer(*endless));

    std::vector<std::unique_ptr<QLocalSocket>> silent;
    for (int i = 0; i <= SingleInstance::kConnectionLimit; ++i) silent.push_back(connectedClient(paths));
    EXPECT_TRUE(closedByTheServer(*silent.front()));
    for (size_t i = 1; i < silent.size(); ++i) EXPECT_EQ(silent[i]->state(), QLocalSocket::ConnectedState) << i;
    EXPECT_TRUE(askFromElsewhere(paths));
}

TEST(SingleInstance, AConnectionThatSaysNothingIsClosed) {
    TempDir home;
    QuillaroPaths paths(home.path());
    SingleInstance first(paths, std::chrono::milliseconds(100));
    ASSERT_TRUE(first.listen().ok());
    auto silent = connectedClient(paths);
    EXPECT_TRUE(closedByTheServer(*silent));
    EXPECT_TRUE(askFromElsewhere(paths));
}

}  // namespace
}  // namespace quillaro::testing
