/*
 * Checks the words, accent colour and widths that the alert chip derives from its list of entries,
 * without opening a window. The helpers build entries with random ids, and the tests pass them to
 * the chip's free functions and to the static width function of its view. The expected strings are
 * the exact user-visible texts, so a change of wording has to be made here too.
 */
#include "app/windows/chip_item.h"

#include <gtest/gtest.h>

#include "app/kit/key_hint.h"
#include "app/look/fonts.h"
#include "app/look/palette.h"
#include "app/windows/alert_chip_view.h"
#include "app_support/qt_printing.h"

namespace quillaro::app {
namespace {

using S = SessionStatus;

// The mood is permission whatever the status, so the expectations below must come from status,
// note and finished flag alone. An absent note stays distinct from an empty one.
ChipItem item(Agent agent, S status, std::optional<QString> note = std::nullopt, bool finished = false,
              QString title = {}) {
    return {UUID::random(), agent, agentTint(agent), MascotMood::permission, status, "proj-" + displayName(agent),
            std::move(note), finished, std::move(title)};
}

// Two chats of one agent in one folder, told apart by their titles.
ChipItem shopChat(QString title, bool finished = false) {
    // The status stays waitingReply even for a finished chat; only the flag tells the two apart.
    ChipItem chat = item(Agent::codex, S::waitingReply, std::nullopt, finished, std::move(title));
    chat.project = "shop";
    return chat;
}

TEST(ChipTexts, HeadlineSublineAndAccent) {
    struct Case {
        std::vector<ChipItem> items;
        QString headline, subline;
        QColor accent;
    };
    // With one entry, a note containing "question" in any letter case gives "has a question", as
    // does no note at all, while "Approve the plan" gives "needs your OK". A title equal to the
    // folder is not repeated in the subline. With several, one unfinished entry is enough for
    // "need you", and a single permission turns the accent amber, even in the last case where that
    // entry is also flagged finished.
    const std::vector<Case> cases = {
        {{}, "An agent needs you", "", Palette::green()},
        {{item(Agent::cursor, S::waitingReply, "Cursor has a QUESTION")}, "Cursor · has a question", "proj-Cursor",
         Palette::blue()},
        {{item(Agent::cursor, S::waitingReply, "Approve the plan")}, "Cursor · needs your OK", "proj-Cursor",
         Palette::blue()},
        {{item(Agent::claude, S::needsPermission)}, "Claude Code · needs permission", "proj-Claude Code",
         Palette::amber()},
        {{shopChat("Fix the login")}, "Codex · has a question", "shop · Fix the login", Palette::blue()},
        {{shopChat("shop")}, "Codex · has a question", "shop", Palette::blue()},
        {{item(Agent::codex, S::waitingReply, std::nullopt, true)}, "Codex · finished", "proj-Codex",
         Palette::green()},
        {{item(Agent::antigravity, S::waitingReply)}, "Antigravity · has a question", "proj-Antigravity",
         Palette::blue()},
        {{shopChat("Fix the login", true), shopChat("Add tests")}, "2 chats need you", "Fix the login, Add tests",
         Palette::blue()},
        {{item(Agent::claude, S::waitingReply, std::nullopt, true), item(Agent::cursor, S::waitingReply, {}, true),
          item(Agent::codex, S::waitingReply, {}, true), item(Agent::claude, S::waitingReply, {}, true),
          item(Agent::antigravity, S::waitingReply, {}, true)},
         "5 chats finished", "proj-Claude Code, proj-Cursor, proj-Codex, proj-Claude Code, proj-Antigravity",
         Palette::green()},
        {{item(Agent::claude, S::waitingReply), item(Agent::cursor, S::needsPermission, {}, true),
          item(Agent::codex, S::waitingReply), item(Agent::claude, S::waitingReply),
          item(Agent::antigravity, S::waitingReply)},
         "5 chats need you", "proj-Claude Code, proj-Cursor, proj-Codex, proj-Claude Code, proj-Antigravity",
         Palette::amber()},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(chipHeadline(c.items), c.headline);
        EXPECT_EQ(chipSubline(c.items), c.subline) << c.headline.toStdString();
        EXPECT_EQ(chipAccent(c.items), c.accent) << c.headline.toStdString();
    }
}

TEST(ChipTexts, FacesAndIdentity) {
    // No faces take the room of one. Each further face adds 17, up to three: 26 + 2 * 17 = 60, so
    // five are as wide as three.
    EXPECT_EQ(chipFacesWidth(0), 26);
    EXPECT_EQ(chipFacesWidth(1), 26);
    EXPECT_EQ(chipFacesWidth(2), 43);
    EXPECT_EQ(chipFacesWidth(3), 60);
    EXPECT_EQ(chipFacesWidth(5), 60);

    ChipItem a = item(Agent::claude, S::needsPermission);
    // Parsed from lower case, the id comes back in upper case.
    a.sessionID = *UUID::parse("0000000a-0000-4000-8000-0000000000ac");
    EXPECT_EQ(a.id(), "0000000A-0000-4000-8000-0000000000AC");
    ChipItem b = a;
    EXPECT_EQ(a, b);
    b.note = "";
    EXPECT_NE(a, b);  // an empty note is not an absent one
}

TEST(ChipTexts, TheChipWidensForLongKeyNamesUpToItsLimit) {
    const std::vector<ChipItem> asks{item(Agent::claude, S::needsPermission)};
    const QStringList linuxCaps{"Ctrl", "Alt", "Space"};
    const double wide = AlertChipView::widthFor(asks, linuxCaps);
    const double symbols = AlertChipView::widthFor(asks, {QString::fromUtf8("⌃"), QString::fromUtf8("⌥"), "Space"});
    EXPECT_GT(wide, symbols);
    EXPECT_GT(wide, 320);  // "Claude Code · needs permission" beside Ctrl Alt Space does not fit the usual width
    // The whole headline fits: its width plus the caps are inside the chip.
    const QFontMetricsF head(uiFont(11.5, QFont::DemiBold));
    // The sum leaves out gaps and padding, so it is a lower bound for the chip's width.
    double caps = 0;
    for (const QString& cap : linuxCaps) caps += KeyHint::sizeFor(cap).width();
    EXPECT_GE(wide, head.horizontalAdvance(chipHeadline(asks)) + caps);
    // Forty caps ask for far more than the limit, so the width must stop at exactly 490.
    const QStringList many(40, "Ctrl");
    EXPECT_EQ(AlertChipView::widthFor(asks, many), 490);
}

}  // namespace
}  // namespace quillaro::app
