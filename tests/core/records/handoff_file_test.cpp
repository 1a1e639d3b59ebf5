/*
 * Checks how clip shortens text and how HandoffFile::write picks a name in a project folder. The
 * writer tries HANDOFF.md, then HANDOFF-2.md and so on, and gives back the path it wrote or an
 * error with a message. Each test works in a temporary folder of its own and looks at what is on
 * disk afterwards, including what must not have been touched.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "core/records/clip.h"
#include "core/records/handoff_file.h"
#include "support/temp_dir.h"

namespace quillaro {
namespace {

using testing::readTextFile;
using testing::TempDir;
using testing::writeTextFile;

// Blanks at the ends go before the length is judged, and the ellipsis counts towards the limit:
// "abcdef" at 4 gives three letters and the ellipsis. The family emoji is several code points but
// one character, so with "ab" after it the length is 3.
TEST(ClipTest, TrimsAndCutsByCharacters) {
    struct Case {
        const char* text;
        size_t max;
        const char* expected;
    };
    const Case cases[] = {
        {"  abc  ", 3, "abc"},
        {"abcdef", 4, "abc\u2026"},
        {" \n\t\u2028 ", 5, ""},
        {"\nabcd\r\n", 4, "abcd"},
        {"x", 1, "x"},
        {"xy", 1, "\u2026"},
        // Clusters are never cut apart: e + combining acute, a family emoji.
        {"e\u0301e\u0301e\u0301", 2, "e\u0301\u2026"},
        {"\U0001F468\u200D\U0001F469\u200D\U0001F467ab", 2, "\U0001F468\u200D\U0001F469\u200D\U0001F467\u2026"},
        {"\U0001F468\u200D\U0001F469\u200D\U0001F467ab", 3, "\U0001F468\u200D\U0001F469\u200D\U0001F467ab"},
    };
    for (const auto& c : cases) EXPECT_EQ(clip(c.text, c.max), c.expected) << c.text << " / " << c.max;
}

TEST(HandoffFileTest, TakesTheFirstFreeName) {
    TempDir dir;
    auto written = HandoffFile::write("# One", dir.path());
    ASSERT_TRUE(written) << written.error().message;
    EXPECT_EQ(*written, dir / "HANDOFF.md");
    EXPECT_EQ(readTextFile(*written), "# One");

    // Gaps are used; a folder of the name counts as taken.
    writeTextFile(dir / "HANDOFF-3.md", "three");
    ASSERT_EQ(::mkdir((dir / "HANDOFF-2.md").c_str(), 0700), 0);
    auto next = HandoffFile::write("", dir.path());
    ASSERT_TRUE(next);
    // HANDOFF.md and HANDOFF-3.md are files and HANDOFF-2.md is a folder, so 4 is the first free
    // number.
    EXPECT_EQ(*next, dir / "HANDOFF-4.md");
    EXPECT_EQ(readTextFile(*next), "");
    EXPECT_EQ(readTextFile(dir / "HANDOFF.md"), "# One");
    EXPECT_EQ(readTextFile(dir / "HANDOFF-3.md"), "three");

    // No temporary file is left behind.
    size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.path())) ++entries;
    // HANDOFF.md, the folder and the files numbered 3 and 4.
    EXPECT_EQ(entries, 4u);
}

TEST(HandoffFileTest, NeverWritesThroughALink) {
    TempDir dir;
    auto project = dir / "project";
    std::filesystem::create_directory(project);
    writeTextFile(dir / "victim.txt", "keep me");
    ASSERT_EQ(::symlink((dir / "victim.txt").c_str(), (project / "HANDOFF.md").c_str()), 0);
    // This link has no target. A check that follows links would take the name as free, and writing
    // to it would create nowhere.txt.
    ASSERT_EQ(::symlink((dir / "nowhere.txt").c_str(), (project / "HANDOFF-2.md").c_str()), 0);

    auto written = HandoffFile::write("hand-off", project);
    ASSERT_TRUE(written);
    EXPECT_EQ(*written, project / "HANDOFF-3.md");
    EXPECT_EQ(readTextFile(dir / "victim.txt"), "keep me");
    EXPECT_FALSE(std::filesystem::exists(dir / "nowhere.txt"));
}

TEST(HandoffFileTest, MissingFolderWritesNothing) {
    TempDir dir;
    writeTextFile(dir / "file.txt", "");
    // A relative name is refused even where the working folder holds it.
    std::filesystem::create_directory(dir / "here");
    const auto before = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
    auto relative = HandoffFile::write("x", "here");
    // The working folder is shared by the whole process, so it is put back before an assertion can
    // leave the test.
    std::filesystem::current_path(before);
    ASSERT_FALSE(relative);
    EXPECT_EQ(relative.error().message, "That project folder isn't on this computer.");
    EXPECT_FALSE(std::filesystem::exists(dir / "here" / "HANDOFF.md"));

    // A path that is a plain file is refused with the same message as one that doesn't exist.
    for (auto folder : {dir / "missing", dir / "file.txt"}) {
        auto written = HandoffFile::write("x", folder);
        ASSERT_FALSE(written);
        EXPECT_EQ(written.error().message, "That project folder isn't on this computer.");
    }
    EXPECT_FALSE(std::filesystem::exists(dir / "HANDOFF.md"));
}

}  // namespace
}  // namespace quillaro
