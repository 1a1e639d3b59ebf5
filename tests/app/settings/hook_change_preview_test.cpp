/*
 * Checks the wording of the preview for a change to an agent's hooks. A real ConnectionManager
 * plans the change against a temporary home folder, HookChangePreview::of turns the plan into a
 * title and lines, and the tests compare both word for word. Where a test needs hooks already in
 * place, it connects for real first and then asks for the next plan.
 */
#include "app/settings/hook_change_preview.h"

#include <gtest/gtest.h>

#include "app_support/qt_printing.h"
#include "core/connections/connection_manager.h"
#include "support/temp_dir.h"

namespace quillaro::app {
namespace {

using testing::TempDir;

class HookChangePreviewTest : public ::testing::Test {
protected:
    // The members below are built before this body runs, so the folders appear after the manager
    // exists but before a test asks it for a plan.
    HookChangePreviewTest() {
        for (const char* folder : {".claude", ".codex", ".cursor", ".gemini/antigravity"})
            std::filesystem::create_directories(home / folder);
    }
    HookChangePreview connectPreview(Agent agent) {
        auto plan = manager.previewConnect(kindOf(agent), true);
        EXPECT_TRUE(plan.ok()) << (plan ? "" : plan.error().message);
        // The preview gets the same temporary home as the manager, and the expected titles show ~
        // in its place.
        return HookChangePreview::of(*plan, true, home.path());
    }
    static QStringList texts(const HookChangePreview& preview) {
        QStringList texts;
        for (const auto& line : preview.lines) texts << line.text;
        return texts;
    }

    // The order matters: paths reads home and manager reads paths. Destruction runs backwards, so
    // the folder outlives the manager.
    TempDir home{"qv-preview"};
    QuillaroPaths paths{home.path()};
    ConnectionManager manager{paths, AgentDetector(paths.home(), {}, {}),
                              std::filesystem::path(QV_BIN_DIR) / "quillaro-hook"};
};

TEST_F(HookChangePreviewTest, AConnectPreviewNamesTheRealFileAndEveryEntryInTheAgentsOrder) {
    struct Case {
        Agent agent;
        QString title;
    };
    for (const Case& c : {Case{Agent::claude, "Adds 10 hooks and the status line to ~/.claude/settings.json"},
                          Case{Agent::codex, "Adds 10 hooks to ~/.codex/hooks.json"},
                          Case{Agent::cursor, "Adds 9 hooks to ~/.cursor/hooks.json"},
                          Case{Agent::antigravity, "Adds 4 hooks to ~/.gemini/config/hooks.json"}}) {
        const auto preview = connectPreview(c.agent);
        EXPECT_EQ(preview.title, c.title);
        EXPECT_TRUE(preview.positive);
        QStringList expected;
        // The expected order comes from hookEvents, while the counts in the titles are written out
        // by hand.
        for (const QString& event : hookEvents(c.agent)) expected << "+ " + event + "  \u2192  quillaro-hook";
        // Claude Code's status line runs the helper too.
        if (c.agent == Agent::claude) expected << "+ statusLine  \u2192  quillaro-hook";
        EXPECT_EQ(texts(preview), expected) << displayName(c.agent).toStdString();
    }
}

TEST_F(HookChangePreviewTest, ADisconnectPreviewListsWhatTheConnectWrote) {
    ASSERT_TRUE(manager.connect(AgentKind::claude, true).ok());
    auto plan = manager.previewDisconnect(AgentKind::claude);
    ASSERT_TRUE(plan.ok());
    const auto preview = HookChangePreview::of(*plan, false, home.path());
    EXPECT_EQ(preview.title, "Removes Quillaro's 10 hooks and the status line from ~/.claude/settings.json");
    EXPECT_FALSE(preview.positive);
    // Ten hooks and the status line make 11 lines, so index 9 is the last hook and index 10 the
    // status line.
    ASSERT_EQ(preview.lines.size(), 11u);
    // The sign is U+2212, the true minus, so a plain hyphen would not match.
    EXPECT_EQ(preview.lines.front(), (HookChangePreview::Line{"\u2212 SessionStart  \u2192  quillaro-hook", false}));
    EXPECT_EQ(preview.lines[9].text, "\u2212 PostCompact  \u2192  quillaro-hook");
    EXPECT_EQ(preview.lines.back(), (HookChangePreview::Line{"\u2212 statusLine  \u2192  quillaro-hook", false}));
}

TEST_F(HookChangePreviewTest, AStatusLineOfTheUsersOwnIsNeitherAddedNorListed) {
    // With a status line already in the file, the plan shrinks to the ten hooks and the title
    // drops its second half.
    testing::writeTextFile(home / ".claude/settings.json",
                           R"({"statusLine": {"type": "command", "command": "my-status"}})");
    const auto preview = connectPreview(Agent::claude);
    ASSERT_EQ(preview.lines.size(), 10u);
    EXPECT_EQ(preview.lines.back().text, "+ PostCompact  \u2192  quillaro-hook");
    EXPECT_EQ(preview.title, "Adds 10 hooks to ~/.claude/settings.json");
}

TEST_F(HookChangePreviewTest, OnlyTheMissingEntriesAreAddedToAPartlyConnectedAgent) {
    ASSERT_TRUE(manager.connect(AgentKind::claude, true).ok());
    const auto file = home / ".claude/settings.json";
    auto document = JSONValue::parse(testing::readTextFile(file));
    ASSERT_TRUE(document.ok() && document->get("hooks"));
    // Taking out one entry leaves nine hooks and the status line in the file, so the plan holds
    // just Stop and the title turns singular.
    document->get("hooks")->remove("Stop");
    testing::writeTextFile(file, document->pretty());
    const auto preview = connectPreview(Agent::claude);
    EXPECT_EQ(preview.title, "Adds 1 hook to ~/.claude/settings.json");
    EXPECT_EQ(texts(preview), QStringList{"+ Stop  \u2192  quillaro-hook"});
}

}  // namespace
}  // namespace quillaro::app
