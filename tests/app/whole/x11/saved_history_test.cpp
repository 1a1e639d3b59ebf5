// The saved history on the real program, as users move and quit it: a quit
// (a logout's SIGTERM) leaves the chats in sessions.json alone, and a copy
// of the data folder made as `cp -a` makes it, while the journal beside
// sessions.json holds the latest chats, keeps every one of them.
#include <gtest/gtest.h>

#include <cstdlib>

#include "app/whole/x11/whole_app.h"
#include "support/chats_in_file.h"

namespace quillaro::testing {
namespace {

TEST(WholeAppSavedHistory, AQuitLeavesTheChatsInTheFileAndACopiedFolderKeepsThemAll) {
    WholeApp whole;
    const auto journal = whole.paths.appSupport() / "sessions.journal";
    ASSERT_TRUE(whole.start());
    for (const char* id : {"r-1", "r-2", "r-3"}) EXPECT_EQ(whole.sample("claude", "UserPromptSubmit.json", id).exitCode(), 0);
    EXPECT_EQ(whole.stop(), 0);
    EXPECT_FALSE(std::filesystem::exists(journal));
    EXPECT_EQ(chatsInFileAlone(whole.paths.sessionsFile()).size(), 3u);

    ASSERT_TRUE(whole.start());
    for (const char* id : {"r-4", "r-5", "r-6", "r-7", "r-8"})
        EXPECT_EQ(whole.sample("claude", "UserPromptSubmit.json", id).exitCode(), 0);
    EXPECT_EQ(whole.sample("claude", "PostToolUse.json", "r-1", "make the change").exitCode(), 0);
    ASSERT_TRUE(eventually([&] { return savedChats(whole.paths).find("make the change") != std::string::npos; }, 10));
    ASSERT_TRUE(eventually([&] { return savedChats(whole.paths).find("r-8") != std::string::npos; }, 10));
    whole.stop(SIGKILL);
    EXPECT_EQ(chatsInFileAlone(whole.paths.sessionsFile()).size(), 3u) << "the latest chats are in the journal alone";

    WholeApp copy;
    ASSERT_EQ(std::system(("cp -a '" + whole.paths.appSupport().string() + "/.' '" + copy.paths.appSupport().string() +
                           "'")
                              .c_str()),
              0);
    copy.removeLeftSockets();
    ASSERT_TRUE(copy.start());
    EXPECT_EQ(copy.stop(), 0);
    EXPECT_FALSE(std::filesystem::exists(copy.paths.appSupport() / "sessions.journal"));
    const auto chats = chatsInFileAlone(copy.paths.sessionsFile());
    EXPECT_EQ(chats.size(), 8u);
    EXPECT_NE(chats.count("r-1") ? chats.at("r-1").find("make the change") : std::string::npos, std::string::npos)
        << "the change is lost";
}

}  // namespace
}  // namespace quillaro::testing
