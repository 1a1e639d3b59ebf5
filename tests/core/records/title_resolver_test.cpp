/*
 * Checks how a chat gets its title from its transcript. A recorded title is preferred, and without
 * one the first user message that isn't markup is put on one line and clipped to 80 characters.
 * TitleResolver::title takes the reading function as an argument, so the first two tests hand it
 * ready events or count its calls, while the last one leaves it out and reads real files.
 */
#include "core/records/title_resolver.h"

#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace quillaro {
namespace {

using Events = std::vector<TranscriptEvent>;

TEST(TitleResolverTest, PicksARecordedTitleElseTheFirstRealUserMessage) {
    testing::TempDir dir;
    auto path = dir / "t.jsonl";
    // The file has to exist, even empty, because the reading function isn't called for a missing
    // path.
    testing::writeTextFile(path, "");
    // The empty recorded title doesn't win, and the later one keeps its outer blanks. Markup is
    // judged before trimming, so " <b>" passes. A blank message gives an empty title and ends the
    // search, so "later" isn't reached. A hundred letters become 79 and the ellipsis.
    struct Case {
        const char* name;
        Events events;
        std::optional<std::string> title;
    } cases[] = {
        {"recorded title wins over earlier messages",
         {TranscriptEvent::user("Fix the build"), TranscriptEvent::title(""), TranscriptEvent::title("  Build fixes ")},
         "  Build fixes "},
        {"markup messages are passed over", {TranscriptEvent::user("<command-name>/clear"), TranscriptEvent::user("Add retries")}, "Add retries"},
        {"a blank before < is not markup", {TranscriptEvent::user(" <b>bold</b> idea")}, "<b>bold</b> idea"},
        {"lines joined by one blank", {TranscriptEvent::user("first line\nsecond line\n")}, "first line second line"},
        {"long messages are clipped", {TranscriptEvent::user(std::string(100, 'a'))}, std::string(79, 'a') + "\u2026"},
        {"exactly 80 stays whole", {TranscriptEvent::user(std::string(80, 'a'))}, std::string(80, 'a')},
        {"an empty message still answers", {TranscriptEvent::user("  \n "), TranscriptEvent::user("later")}, ""},
        {"nothing usable", {TranscriptEvent::assistant("Hello"), TranscriptEvent::user("<only markup>")}, std::nullopt},
    };
    for (const auto& c : cases) {
        auto read = [&](AgentKind, const std::filesystem::path&) { return TranscriptRead{c.events, {}}; };
        EXPECT_EQ(TitleResolver::title(AgentKind::codex, path.string(), read), c.title) << c.name;
    }
}

TEST(TitleResolverTest, NoPathOrNothingThereReadsNothing) {
    testing::TempDir dir;
    int reads = 0;
    auto read = [&](AgentKind, const std::filesystem::path&) {
        ++reads;
        return TranscriptRead{{TranscriptEvent::title("x")}, {}};
    };
    EXPECT_FALSE(TitleResolver::title(AgentKind::claude, std::nullopt, read));
    EXPECT_FALSE(TitleResolver::title(AgentKind::claude, (dir / "missing.jsonl").string(), read));
    EXPECT_EQ(reads, 0);
}

TEST(TitleResolverTest, ReadsTheAgentsOwnTranscript) {
    testing::TempDir dir;
    auto claude = dir / "claude.jsonl";
    testing::writeTextFile(claude,
                           R"({"type":"user","cwd":"/p","message":{"role":"user","content":"Add a retry to the uploader"}})" "\n"
                           R"({"type":"custom-title","customTitle":"Uploader retries"})" "\n");
    // The title line comes after the user's message and still wins.
    EXPECT_EQ(TitleResolver::title(AgentKind::claude, claude.string()), "Uploader retries");

    auto untitled = dir / "untitled.jsonl";
    testing::writeTextFile(untitled, R"({"type":"user","cwd":"/p","message":{"role":"user","content":"Make the\ntests pass"}})" "\n");
    // The \n in the raw string is a JSON escape, so the message has a real line break, which
    // becomes a blank.
    EXPECT_EQ(TitleResolver::title(AgentKind::cursor, untitled.string()), "Make the tests pass");
    EXPECT_FALSE(TitleResolver::title(AgentKind::claude, dir.path().string()));  // a folder has no events
}

}  // namespace
}  // namespace quillaro
