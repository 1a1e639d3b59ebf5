#include "app/popup/app_store_ports.h"

#include <gtest/gtest.h>

#include "app/store/store_fixture.h"

namespace quillaro::app {
namespace {

using PopupStorePorts = StoreTest;

TEST_F(PopupStorePorts, TheHandOffReadsASnapshotTakenOnTheGuiThread) {
    AppStore& s = open(false);  // the demo chats
    AppStorePorts ports(s);
    const Session chat = s.sessions().at(0);
    const HandoffModel::Gather gather = ports.handoffGather(chat.id);
    // The chat leaves the store before the background reading runs.
    s.remove(chat.id);
    const auto document = gather();
    ASSERT_TRUE(document);
    EXPECT_EQ(document->title, chat.title.toStdString());
    EXPECT_FALSE(ports.handoffGather(chat.id)()) << "a chat the store no longer lists has no record";
    EXPECT_EQ(ports.saveHandoff("text", chat.id).name, std::nullopt);
}

}  // namespace
}  // namespace quillaro::app
