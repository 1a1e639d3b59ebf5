/*
 * Checks the board that shows one passing notice at a time, and the wording and tone of the
 * notices that follow an action. The board's part runs on a manual scheduler, so the moment a
 * notice goes can be pinned down; the wording is a plain table.
 */
#include "app/store/notice_board.h"

#include <gtest/gtest.h>

#include "app_support/qt_printing.h"

namespace quillaro::app {
namespace {

TEST(NoticeBoard, ARepeatedNoticeIsNotClearedByTheFirstTimer) {
    ManualClock clock;
    ManualScheduler scheduler(clock);
    NoticeBoard board(scheduler);
    const UUID chat = UUID::random();
    const Notice sent{"Sent to Codex", NoticeTone::good, chat};

    board.flash(sent);
    scheduler.advance(1);
    board.flash(sent);
    scheduler.advance(1.3);  // the first notice's time is up
    // It is 2.3 s since the first flash but only 1.3 s since the second, so the equal notice got a
    // time of its own. One second later, 2.3 s after the second flash, it is gone.
    ASSERT_TRUE(board.current());
    EXPECT_EQ(board.receipt(chat), "Sent to Codex");
    // A receipt is given only to the chat the notice names.
    EXPECT_EQ(board.receipt(UUID::random()), std::nullopt);
    scheduler.advance(1);
    EXPECT_EQ(board.current(), std::nullopt);
    EXPECT_EQ(scheduler.pendingCount(), 0u);
}

TEST(NoticeBoard, ActionNoticesCarryTheirTone) {
    struct Case {
        Notice notice;
        const char* text;
        NoticeTone tone;
    };
    // For decided, the last argument tells whether the answer arrived: when it did not, the tone
    // is bad even for an Allow. Both results of ending a chat are good, also when the program is
    // left open.
    const Case cases[] = {
        {ActionNotices::decided(Agent::codex, true, true), "Allowed · Codex is continuing", NoticeTone::good},
        {ActionNotices::decided(Agent::codex, false, true), "Denied · Codex will skip it", NoticeTone::good},
        {ActionNotices::decided(Agent::claude, true, false),
         "That request had already closed · Claude Code didn't get your answer", NoticeTone::bad},
        {ActionNotices::stopped(Agent::claude, StopResult::stopped), "Stopped Claude Code · it's no longer using tokens",
         NoticeTone::good},
        {ActionNotices::stopped(Agent::cursor, StopResult::noProcess),
         "Couldn't reach Cursor's program · stop it in its own window", NoticeTone::bad},
        {ActionNotices::stopped(Agent::cursor, StopResult::notSupported),
         "Stop it in Cursor itself · Quillaro can't stop a chat inside an app", NoticeTone::bad},
        {ActionNotices::ended(Agent::codex, EndResult::endedAndClosed), "Ended Codex · its program was closed",
         NoticeTone::good},
        {ActionNotices::ended(Agent::antigravity, EndResult::endedHereOnly),
         "Ended here · close that chat in Antigravity itself", NoticeTone::good},
    };
    for (const Case& c : cases) {
        // The expected texts hold characters beyond ASCII, so they are decoded as UTF-8
        // explicitly.
        EXPECT_EQ(c.notice.text, QString::fromUtf8(c.text));
        EXPECT_EQ(c.notice.tone, c.tone) << c.text;
    }
}

}  // namespace
}  // namespace quillaro::app
