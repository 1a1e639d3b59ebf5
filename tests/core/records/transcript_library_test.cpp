/*
 * Checks how TranscriptLibrary finds each agent's transcript files under a home folder, orders
 * them, and derives a title and a project path for them. A temporary folder stands in for the
 * home, and the fixture fills it with files of chosen ages. Most checks compare the session ids
 * that recent returns, in order.
 */
#include <gtest/gtest.h>

#include "core/records/transcript_library.h"
#include "support/temp_dir.h"

namespace quillaro {
namespace {

using testing::TempDir;
using testing::writeTextFile;

class TranscriptLibraryTest : public ::testing::Test {
protected:
    // Sets the modification time itself, so the order doesn't depend on how fast the files are
    // created. A larger age means an older file, and equal ages give exactly equal times because
    // base is fixed for the test.
    std::filesystem::path file(const std::string& relative, const std::string& text = "", int ageSeconds = 0) {
        auto path = home.path() / relative;
        writeTextFile(path, text);
        std::filesystem::last_write_time(path, base - std::chrono::seconds(ageSeconds));
        return path;
    }
    std::vector<std::string> ids(AgentKind agent, size_t limit = 10) {
        std::vector<std::string> out;
        for (const auto& session : library.recent(agent, limit)) out.push_back(session.sessionId);
        return out;
    }

    // Must stay above library, which is built from its path; members are initialized in the order
    // they are declared.
    TempDir home;
    TranscriptLibrary library{home.path()};
    std::filesystem::file_time_type base = std::filesystem::file_time_type::clock::now();
};

TEST_F(TranscriptLibraryTest, FindsEachAgentsFilesNewestFirst) {
    file(".claude/projects/-home-me-app/old.jsonl", "", 300);
    auto fresh = file(".claude/projects/-home-me-app/fresh.jsonl", "", 10);
    // This file and the next three have age 0, so any of them wrongly accepted would come first in
    // the list.
    file(".claude/projects/-home-me-app/deeper/too-deep.jsonl");
    file(".claude/projects/-home-me-app/notes.txt");
    file(".claude/projects/-home-me-app/.hidden.jsonl");
    file(".claude/projects/.hidden-project/x.jsonl");
    file(".claude/projects/-Users-me-web/b-same.jsonl", "", 100);
    file(".claude/projects/-Users-me-web/a-same.jsonl", "", 100);

    // Files of the same age are ordered by name, so a-same comes before b-same.
    EXPECT_EQ(ids(AgentKind::claude), (std::vector<std::string>{"fresh", "a-same", "b-same", "old"}));
    EXPECT_EQ(ids(AgentKind::claude, 2), (std::vector<std::string>{"fresh", "a-same"}));
    EXPECT_TRUE(ids(AgentKind::claude, 0).empty());
    EXPECT_TRUE(ids(AgentKind::antigravity).empty());

    auto first = library.recent(AgentKind::claude, 1).at(0);
    EXPECT_EQ(first.path, fresh);
    EXPECT_EQ(first.projectHint, "/home/me/app");
    EXPECT_EQ(first.id(), "claude:" + fresh.string());
    EXPECT_EQ(library.recent(AgentKind::claude, 2).at(1).projectHint, "/Users/me/web");
}

TEST_F(TranscriptLibraryTest, CodexAndCursorFolders) {
    file(".codex/sessions/2025/01/31/rollout-2025-01-31-x.jsonl");
    // Folders by year, month and day are searched, but five levels are too many.
    file(".codex/sessions/a/b/c/d/e/too-deep.jsonl");
    auto codex = library.recent(AgentKind::codex, 10);
    ASSERT_EQ(codex.size(), 1u);
    EXPECT_EQ(codex[0].sessionId, "rollout-2025-01-31-x");
    EXPECT_EQ(codex[0].projectHint, std::nullopt);

    file(".cursor/projects/home-me-app/agent-transcripts/chat-1.jsonl");
    file(".cursor/projects/Users-me-web/agent-transcripts/chat-2.jsonl", "", 5);
    // Cursor chats count only inside agent-transcripts.
    file(".cursor/projects/home-me-app/other/stray.jsonl");
    auto cursor = library.recent(AgentKind::cursor, 10);
    ASSERT_EQ(cursor.size(), 2u);
    EXPECT_EQ(cursor[0].projectHint, "/home/me/app");
    EXPECT_EQ(cursor[1].projectHint, "/Users/me/web");
}

TEST_F(TranscriptLibraryTest, TitlesFromTheTranscript) {
    auto titled = file(".claude/projects/p/t.jsonl",
                       R"({"type":"user","message":{"content":"first ask"}})" "\n"
                       R"({"type":"custom-title","customTitle":"  Named chat "})" "\n");
    EXPECT_EQ(library.title({AgentKind::claude, "t", titled, 0, {}}), "  Named chat ");

    // The doubled backslash leaves a JSON escape in the file, so the message has a line break.
    auto untitled = file(".codex/sessions/s.jsonl",
                         R"({"type":"response_item","payload":{"type":"message","role":"user","content":[{"text":")" +
                             std::string("Please refactor\\nthe uploader ") + std::string(100, 'z') + R"("}]}})" "\n");
    auto title = library.title({AgentKind::codex, "s", untitled, 0, {}});
    ASSERT_TRUE(title);
    // The words and their blanks take 29 characters, 50 letters bring that to 79, and the ellipsis
    // makes 80.
    EXPECT_EQ(*title, "Please refactor the uploader " + std::string(50, 'z') + "\u2026");

    EXPECT_EQ(library.title({AgentKind::claude, "gone", home.path() / "gone.jsonl", 0, {}}), std::nullopt);
}

// Hyphens become slashes, and one at either end adds no empty part. The result starts with a slash
// whether or not the name began with a hyphen.
TEST(ProjectHintTest, RebuildsAPathFromAFolderName) {
    EXPECT_EQ(TranscriptLibrary::projectHint("-Users-me-code-app"), "/Users/me/code/app");
    EXPECT_EQ(TranscriptLibrary::projectHint("home-me-code-app-"), "/home/me/code/app");
    EXPECT_EQ(TranscriptLibrary::projectHint(""), std::nullopt);
}

}  // namespace
}  // namespace quillaro
