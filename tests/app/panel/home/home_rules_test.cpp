// The dashboard's rules without a display: card frames, subtitles, the
// entrance and its settling, the agents' labels and pulses, the session cards.
#include <gtest/gtest.h>

#include <QLineF>

#include <cmath>
#include <utility>

#include "app/look/palette.h"
#include "app/panel/agents_illustration_rules.h"
#include "app/panel/home_entrance.h"
#include "app/panel/home_layout.h"
#include "app/panel/home_subtitles.h"
#include "app/panel/session_card_style.h"
#include "app_support/qt_printing.h"

namespace quillaro::app {

namespace {

using namespace quillaro::app;
using quillaro::ManualClock;

// Tiles the body inside margins of 12 left, right and below and 4 above, with gaps of 10. Only the
// agents' height and the sessions' width are rounded; the settings card and the lower row take
// what is left, so fractions end up there. For 440 × 540 the inner area is 416 × 524: agents 231
// high, lower row 524 − 231 − 10 = 283, sessions 227 wide, settings 416 − 10 − 227 = 179 starting
// at 12 + 227 + 10 = 249.
TEST(BentoLayout, FramesInWholePointsRoundingHalvesAwayFromZero) {
    const struct {
        // Sizes and expected frames are exact binary fractions (quarters and halves), so the
        // frames can be compared with EXPECT_EQ.
        QSizeF size;
        QRectF agents, sessions, settings;
    } cases[] = {
        // 0.44 × 524 = 230.56 goes up; 0.56 × 406 = 227.36 goes down.
        {{440, 540}, {12, 4, 416, 231}, {12, 245, 227, 283}, {249, 245, 179, 283}},
        // 0.44 × 612.5 = 269.5 and 0.56 × 6.25 = 3.5: halves go up.
        {{40.25, 628.5}, {12, 4, 16.25, 270}, {12, 284, 4, 332.5}, {26, 284, 2.25, 332.5}},
    };
    for (const auto& c : cases) {
        const BentoLayout layout(c.size);
        EXPECT_EQ(layout.inner, QRectF(12, 4, c.size.width() - 24, c.size.height() - 16));
        EXPECT_EQ(layout.agents, c.agents) << c.size.width();
        EXPECT_EQ(layout.sessions, c.sessions) << c.size.width();
        EXPECT_EQ(layout.settings, c.settings) << c.size.width();
    }
}

TEST(HomeSubtitles, AgentsLineCountsOnlyConnectedAgents) {
    using C = ConnectionState;
    EXPECT_EQ(HomeSubtitles::connectedCount({}), 0);
    // Agents that are known but hooked off, missing or disconnected do not count; the entry has to
    // be in the connected state, not merely present in the map.
    EXPECT_EQ(HomeSubtitles::connectedCount({{Agent::claude, C::hooksDisabled}, {Agent::codex, C::notInstalled},
                                             {Agent::cursor, C::disconnected}}),
              0);
    EXPECT_EQ(HomeSubtitles::connectedCount({{Agent::codex, C::connected}, {Agent::antigravity, C::connected}}), 2);

    // Zero has a sentence of its own that invites connecting; from one upwards the count is put
    // before a fixed "of 4".
    EXPECT_EQ(HomeSubtitles::agentsLine(0),
              "Connect your coding agents. Quillaro only listens through their own hooks.");
    // No singular form.
    EXPECT_EQ(HomeSubtitles::agentsLine(1),
              "1 of 4 connected, heard through their own hooks. Nothing leaves this computer.");
    EXPECT_EQ(HomeSubtitles::agentsLine(4),
              "4 of 4 connected, heard through their own hooks. Nothing leaves this computer.");
}

// The counts are tried in argument order and the first non-zero one decides the sentence: with (1,
// 3, 2) the three working are not mentioned. The third count only tells a quiet dashboard from an
// empty one, which gets the hint to start a chat.
TEST(HomeSubtitles, SessionsLineNamesTheWaitingBeforeTheWorking) {
    EXPECT_EQ(HomeSubtitles::sessionsLine(1, 3, 2), "1 waiting for you.");
    EXPECT_EQ(HomeSubtitles::sessionsLine(0, 2, 2), "2 working right now.");
    EXPECT_EQ(HomeSubtitles::sessionsLine(0, 0, 2), "None waiting or working right now.");
    EXPECT_EQ(HomeSubtitles::sessionsLine(0, 0, 0), "Start a new chat in any agent. It shows up here.");
}

// Member order matters: the scheduler holds the clock, and the entrance is built last from the
// scheduler and a callback that writes to changes. Destruction runs the other way, so the entrance
// goes while its scheduler is still alive.
struct EntranceTest : ::testing::Test {
    ManualClock clock{1000};
    ManualScheduler scheduler{clock};
    int changes = 0;
    HomeEntrance entrance{scheduler, [this] { ++changes; }};
};

TEST_F(EntranceTest, AppearsAfterTheDelayOfTheIntroPhaseAndSettlesAfterFourSeconds) {
    EXPECT_FALSE(entrance.appeared());
    entrance.replay(false);
    // Each pair of advances brackets a deadline: 0.33 s is too early and 0.35 s is enough.
    // Settling is timed from the replay, not from the appearance: 0.35 + 3.64 = 3.99 s is still
    // unsettled, 4.01 s is settled.
    scheduler.advance(0.33);
    EXPECT_FALSE(entrance.appeared());
    scheduler.advance(0.02);
    EXPECT_TRUE(entrance.appeared());
    EXPECT_FALSE(entrance.settled());
    scheduler.advance(3.64);
    EXPECT_FALSE(entrance.settled());
    scheduler.advance(0.02);
    EXPECT_TRUE(entrance.settled());
    // One change for appearing and one for settling; the first replay, starting from cards not yet
    // shown, reports none.
    EXPECT_EQ(changes, 2);

    // A replay once the opening is done: cards leave at once, return after 0.04 s.
    entrance.replay(true);
    EXPECT_FALSE(entrance.appeared());
    EXPECT_FALSE(entrance.settled());
    scheduler.advance(0.041);
    EXPECT_TRUE(entrance.appeared());
}

// A second replay must make the first one's settling step void. At 4.1 s the first deadline has
// passed, but only 1.6 s have gone since the second replay; that one settles between 3.95 s and
// 4.05 s of its own time.
TEST_F(EntranceTest, TwoOpeningsWithinFourSecondsSettleAfterTheSecond) {
    entrance.replay(true);
    scheduler.advance(2.5);
    entrance.replay(true);
    scheduler.advance(1.6);  // 4.1 s after the first
    EXPECT_TRUE(entrance.appeared());
    EXPECT_FALSE(entrance.settled());
    scheduler.advance(2.35);  // 3.95 s after the second
    EXPECT_FALSE(entrance.settled());
    scheduler.advance(0.1);
    EXPECT_TRUE(entrance.settled());
}

// The scheduler outlives the entrance here, so steps still queued by replay come due after their
// owner is destroyed. They must notice that and neither touch it nor call its callback.
TEST(HomeEntranceLifetime, StepsScheduledBeforeTheDashboardWentDoNothing) {
    ManualClock clock{0};
    ManualScheduler scheduler{clock};
    int changes = 0;
    {
        HomeEntrance entrance(scheduler, [&] { ++changes; });
        entrance.replay(true);
    }
    // Five seconds pass both the appearing step at 0.04 s and the settling step at 4 s.
    scheduler.advance(5);
    EXPECT_EQ(changes, 0);
}

TEST(AgentsIllustrationRules, StateWordAndFaceOfEachConnectionState) {
    using namespace AgentsIllustrationRules;
    using C = ConnectionState;
    const struct {
        // The connection state is optional and comes with a working flag. The flag counts only
        // while connected: a disconnected agent marked as working still sleeps. No state at all
        // reads the same as not installed.
        AgentFacts facts;
        QString word;
        AvatarAnimation face;  // for index 2 (cursor)
    } cases[] = {
        {{C::connected, true}, "Working", AvatarAnimation::working},
        {{C::connected, false}, "Connected", AvatarAnimation::curious},
        {{C::disconnected, true}, "Not connected", AvatarAnimation::sleeping},
        {{C::hooksDisabled, false}, "Hooks off", AvatarAnimation::sleeping},
        {{C::notInstalled, false}, "Not installed", AvatarAnimation::sleeping},
        {{std::nullopt, true}, "Not installed", AvatarAnimation::sleeping},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(stateWord(c.facts), c.word);
        EXPECT_EQ(faceAnimation(2, c.facts), c.face) << c.word.toStdString();
    }
    // Only the idle connected face depends on the index, so that the four agents differ; index 2
    // is covered by the curious row above.
    const AgentFacts idle{C::connected, false};
    EXPECT_EQ(faceAnimation(0, idle), AvatarAnimation::playful);
    EXPECT_EQ(faceAnimation(1, idle), AvatarAnimation::happy);
    EXPECT_EQ(faceAnimation(3, idle), AvatarAnimation::excited);
}

// The phase p is the fractional part of time over a period of 3.2 s, or 1.6 s while working. The
// head is p / 0.8, capped at 1, and the tail follows 0.22 behind, never below 0. At p = 0.5 that
// gives 0.5 / 0.8 = 0.625 and 0.405; from p = 0.8 on the head waits at 1 and the tail at 0.78.
TEST(AgentsIllustrationRules, PulseGrowsOutOfTheChipTravelsAndRestsAtTheHub) {
    using AgentsIllustrationRules::pulseAt;
    const struct {
        double t;
        int index;
        bool working;
        double tail, head;
    } cases[] = {
        {0, 0, false, 0, 0},
        {0.32, 0, false, 0, 0.125},             // p = 0.1: growing, tail still at the chip
        {1.6, 0, false, 0.405, 0.625},          // p = 0.5
        {0.1, 1, true, 0.405, 0.625},           // (0.1 + 0.7 × 1) / 1.6: p = 0.5
        {2.88, 0, false, 0.78, 1},              // p = 0.9: resting at the hub end
        {3.2 * 1000 + 1.6, 0, false, 0.405, 0.625},  // wall-clock phase repeats
        {0.4, 0, true, 0.0925, 0.3125},         // p = 0.25 of 1.6 s
    };
    for (const auto& c : cases) {
        const auto span = pulseAt(c.t, c.index, c.working);
        EXPECT_NEAR(span.head, c.head, 1e-9) << c.t;
        EXPECT_NEAR(span.tail, c.tail, 1e-9) << c.t;
    }
}

// The two chips of a side keep a gap in any well: full size in the panel's
// own, smaller in a laptop's shorter panel, and the wire still starts outside them.
TEST(AgentsIllustrationRules, TheChipsOfASideKeepAGapInAShortWell) {
    using namespace AgentsIllustrationRules;
    const std::pair<double, double> wells[] = {{147, 1.0}, {122, 1.0}, {95, 0.78}, {60, 0.46}};
    for (const auto& [height, fit] : wells) {
        SCOPED_TRACE(height);
        const QSizeF well(400, height);
        // The fits are rounded to two places, hence the wide tolerance.
        EXPECT_NEAR(chipFit(well), fit, 0.01);
        const double side = chipSide * chipFit(well);
        // Chips 0 and 1 share one side and 2 and 3 the other, so the upper chip's index plus one
        // is the chip below it. Centre distance less one scaled side is the gap, which must stay
        // at least 4 points; the tiny allowance absorbs floating-point error.
        for (int upper : {0, 2}) {
            EXPECT_GE(chipCentre(upper + 1, well).y() - chipCentre(upper, well).y() - side, 4 - 1e-9) << upper;
            // The wire's clearance of 4 points is not scaled with the chip: only the half side
            // shrinks.
            EXPECT_NEAR(std::abs(wirePath(upper, well).pointAtPercent(0).x() - chipCentre(upper, well).x()), side / 2 + 4, 1e-6);
        }
    }
}

TEST(AgentsIllustrationRules, WiresRunFromOutsideTheChipsToOutsideTheHub) {
    using namespace AgentsIllustrationRules;
    const QSizeF well(400, 147);
    for (int i = 0; i < 4; ++i) {
        const QPainterPath wire = wirePath(i, well);
        const QPointF chip = chipCentre(i, well);
        // Chips 2 and 3 sit on the right, so their wires run leftwards; the sign mirrors the
        // horizontal offsets.
        const double side = i >= 2 ? -1 : 1;
        // At full size, 27 is half the chip's side, 23, plus the clearance of 4.
        EXPECT_NEAR(wire.pointAtPercent(0).x(), chip.x() + side * 27, 1e-6) << i;
        EXPECT_NEAR(wire.pointAtPercent(0).y(), chip.y(), 1e-6) << i;
        // Wires stop 33 points short of the well's centre (200, 73.5): at x = 167 from the left
        // and x = 233 from the right.
        EXPECT_NEAR(wire.pointAtPercent(1).x(), 200 - side * 33, 1e-6) << i;
        EXPECT_NEAR(wire.pointAtPercent(1).y(), 73.5, 1e-6) << i;
        // The corners are rounded with radius 12: the wire passes the sharp
        // corner at 12 (√2 − 1) ≈ 4.97 points.
        const QPointF corner((i >= 2 ? 0.66 : 0.34) * well.width(), chip.y());
        // The distance is found by sampling 1001 points along the wire, so it can only come out
        // slightly too large; the tolerance of 0.05 covers the spacing.
        double nearest = 1e9;
        for (int k = 0; k <= 1000; ++k)
            nearest = std::min(nearest, QLineF(wire.pointAtPercent(k / 1000.0), corner).length());
        EXPECT_NEAR(nearest, 12 * (std::sqrt(2) - 1), 0.05) << i;
    }
}

TEST(SessionCards, StatusTable) {
    const QColor tint = agentTint(Agent::cursor);
    // The finished tone is the green at 80% opacity; QColor's comparison includes alpha, so plain
    // green would not match.
    QColor finished = Palette::green();
    finished.setAlphaF(0.8f);
    using S = SessionStatus;
    // The ring is the agent's tint only while working; the two states that wait for the user ring
    // in their own tone, and the inactive ones have no ring. The sheen belongs to working alone,
    // though three states are active.
    const struct {
        S status;
        QColor tone;
        std::optional<QColor> ring;
        QString badge;
        AvatarAnimation face;
        bool active, sheen;
    } cases[] = {
        {S::working, Palette::green(), tint, "WORKING", AvatarAnimation::working, true, true},
        {S::needsPermission, Palette::amber(), Palette::amber(), "ASKING", AvatarAnimation::surprised, true, false},
        {S::waitingReply, Palette::blue(), Palette::blue(), "REPLY", AvatarAnimation::listening, true, false},
        {S::finished, finished, std::nullopt, "DONE", AvatarAnimation::sleeping, false, false},
        {S::idle, Palette::muted(), std::nullopt, "IDLE", AvatarAnimation::sleeping, false, false},
        {S::error, Palette::red(), std::nullopt, "ERROR", AvatarAnimation::sleeping, false, false},
        {S::ended, Palette::muted(), std::nullopt, "ENDED", AvatarAnimation::sleeping, false, false},
    };
    for (const auto& c : cases) {
        const auto style = SessionCardStyle::of(c.status, tint);
        EXPECT_EQ(style.tone, c.tone) << c.badge.toStdString();
        EXPECT_EQ(style.ring, c.ring) << c.badge.toStdString();
        EXPECT_EQ(style.badge, c.badge);
        EXPECT_EQ(style.face, c.face) << c.badge.toStdString();
        EXPECT_EQ(style.active, c.active) << c.badge.toStdString();
        EXPECT_EQ(style.sheen, c.sheen) << c.badge.toStdString();
    }
    Session waiting;
    waiting.title = "Fix the login page";
    waiting.status = S::waitingReply;
    // The tooltip spells the status out instead of using the card's short badge, REPLY.
    EXPECT_EQ(SessionCards::tooltip(waiting), "Fix the login page · Waiting for reply");
}

// The three lists are joined in argument order and cut at three, so recent chats appear only in
// places the others leave free. Order within a list is kept, and a short result is not padded.
TEST(SessionCards, ShowsTheFirstThreeNeedingYouThenWorkingThenRecent) {
    auto chat = [](const char* title, SessionStatus status) {
        Session s;
        s.title = title;
        s.status = status;
        return s;
    };
    using S = SessionStatus;
    const std::vector needs{chat("a", S::needsPermission), chat("b", S::waitingReply)};
    const std::vector working{chat("c", S::working)};
    const std::vector recent{chat("d", S::finished), chat("e", S::finished)};
    QStringList titles;
    for (const Session& s : SessionCards::shown(needs, working, recent)) titles << s.title;
    EXPECT_EQ(titles, QStringList({"a", "b", "c"}));
    titles.clear();
    for (const Session& s : SessionCards::shown({}, {}, recent)) titles << s.title;
    EXPECT_EQ(titles, QStringList({"d", "e"}));
}

// The sheen is 34 points wide and crosses width + 34 in 2.4 s: x = phase × 234 − 34 for a card of
// 200, so 83 at half time. Without motion it stays at that midpoint whatever the time.
TEST(SessionCards, SheenAndRingFollowTheWallClockAndStandStillWithoutMotion) {
    using namespace SessionCards;
    EXPECT_DOUBLE_EQ(sheenX(0, 200, false), -34);             // just outside the left edge
    EXPECT_DOUBLE_EQ(sheenX(1.2, 200, false), 0.5 * 234 - 34);
    // Just before a full period, since at the exact multiple the phase wraps to 0 and the sheen is
    // back at −34.
    EXPECT_NEAR(sheenX(2.4 * 10 - 1e-9, 200, false), 200, 1e-6);  // just outside the right edge
    EXPECT_DOUBLE_EQ(sheenX(0.7, 200, true), 0.5 * 234 - 34);

    // The ring's period is 2.6 s. Side and opacity swing in opposite directions around 32 and
    // 0.375, by 2 and 0.175: 34 and 0.2 at a quarter, 30 and 0.55 at three quarters. Without
    // motion the ring keeps the midpoints.
    EXPECT_NEAR(ringAt(0.65, false).side, 34, 1e-9);  // a quarter period: largest, faintest
    EXPECT_NEAR(ringAt(0.65, false).opacity, 0.2, 1e-9);
    EXPECT_NEAR(ringAt(1.95, false).side, 30, 1e-9);
    EXPECT_NEAR(ringAt(1.95, false).opacity, 0.55, 1e-9);
    EXPECT_NEAR(ringAt(0.65, true).side, 32, 1e-9);
    EXPECT_NEAR(ringAt(0.65, true).opacity, 0.375, 1e-9);
}

}  // namespace

}  // namespace quillaro::app
