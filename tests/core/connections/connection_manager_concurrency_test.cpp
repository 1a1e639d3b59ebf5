// One manager used from several threads at once: each agent connected and
// disconnected on its own thread while another reads every status.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "connection_test_home.h"

namespace quillaro {
namespace {

class ConnectionManagerConcurrencyTest : public testing::ConnectionTestHome {};

TEST_F(ConnectionManagerConcurrencyTest, AgentsOnTheirOwnThreadsWithStatusReaders) {
    for (AgentKind agent : kAllAgents) install(agent);
    // The helper is put in place before any thread exists: a failed ASSERT later on would return
    // while threads are still joinable, and destroying one of those ends the process.
    ASSERT_TRUE(manager().files().installHelperIfNeeded().ok());
    std::atomic<bool> done{false};
    std::thread reader([&] {
        while (!done) {
            for (const auto& status : manager().allStatuses()) EXPECT_FALSE(status.state.is<ConnectionState::Unreadable>());
        }
    });
    std::vector<std::thread> writers;
    for (AgentKind agent : kAllAgents) {
        writers.emplace_back([&, agent] {
            for (int round = 0; round < 5; ++round) {
                EXPECT_TRUE(manager().connect(agent, round % 2 == 0).ok());
                EXPECT_TRUE(manager().disconnect(agent).ok());
            }
            // Each round ends disconnected, so this last connect supplies the state checked after
            // the join.
            EXPECT_TRUE(manager().connect(agent, true).ok());
        });
    }
    for (auto& writer : writers) writer.join();
    // The flag is set after the writers are joined and before the reader is; joining the reader
    // first would wait forever.
    done = true;
    reader.join();
    for (const auto& status : manager().allStatuses()) EXPECT_EQ(status.state, ConnectionState::connected());
    restart();
    auto stored = JSONValue::parse(testing::readTextFile(paths.connectionsFile()));
    ASSERT_TRUE(stored.ok());
    // One record per agent: a save that overwrote another thread's record would leave fewer than
    // four.
    EXPECT_EQ(stored->objectPairs()->size(), 4u);
}

}  // namespace
}  // namespace quillaro
