/*
 * Pins the geometry, fading, hovering and wording of the popup's ring to worked numbers. The
 * layout calls take an entry count, the selected position, which may be fractional, and how far
 * the ring is open from 0 to 1, and the tests read the returned items and dots directly. The
 * expected points fit a ring centred on (540, 144) with radius 86.4 and 28 degrees between
 * entries. Caption tests build their entries with the two helpers below, and the last test sweeps
 * whole layouts for overlaps instead of checking single figures.
 */
#include <gtest/gtest.h>

#include "app/look/palette.h"
#include "app/popup/ring_layout.h"

#include <QLineF>
#include <QRectF>

#include <algorithm>

namespace quillaro::app {

namespace {

// The default tolerance suits expected points typed to two decimals; pass a tighter one when the
// expected point is itself computed.
void expectPoint(QPointF actual, QPointF expected, double within = 0.01) {
    EXPECT_NEAR(actual.x(), expected.x(), within);
    EXPECT_NEAR(actual.y(), expected.y(), within);
}

DialEntry chatEntry(SessionStatus status, int needing = 0) {
    DialEntry e;
    e.agent = Agent::codex;
    e.status = status;
    e.needing = needing;
    e.target.title = QStringLiteral("Fix the parser");
    return e;
}

// Starts from chatEntry, so an agent entry still carries the chat title "Fix the parser"; the
// title test relies on this to show that isAgent makes the agent's name win.
DialEntry agentEntry(int count, int needing, SessionStatus status) {
    DialEntry e = chatEntry(status, needing);
    e.agent = Agent::claude;
    e.isAgent = true;
    e.count = count;
    return e;
}

}  // namespace

TEST(RingLayout, AnOpenRingAtTheFirstOfFourEntries) {
    const auto built = RingLayout::items(4, 0, 1);
    // Visibility falls as 1 - steps / 2.8, so three steps would give less than zero and the entry
    // is left out.
    ASSERT_EQ(built.size(), 3u);  // entry 3 is three steps away
    const auto& first = built[0];
    expectPoint(first.centre, {626.4, 144});
    EXPECT_NEAR(first.size, 37.44, 1e-9);
    EXPECT_NEAR(first.cardCentre.x(), 747.72, 1e-9);
    EXPECT_NEAR(first.scale, 1.18, 1e-9);
    EXPECT_NEAR(first.saturation, 1, 1e-9);
    EXPECT_NEAR(first.glowOpacity, 0.38, 1e-9);
    // 28 degrees along the arc: 540 + 86.4 * cos 28 = 616.29 and 144 + 86.4 * sin 28 = 184.56.
    expectPoint(built[1].centre, {616.29, 184.56});
    EXPECT_NEAR(built[1].visibility, 0.643, 0.001);
    EXPECT_NEAR(built[1].cardRotation, 0.28 * 28, 1e-9);
    EXPECT_NEAR(built[1].saturation, 0.6, 1e-9);
    expectPoint(built[2].centre, {588.31, 215.63});
    EXPECT_NEAR(built[2].visibility, 0.286, 0.001);

    const auto between = RingLayout::dots(4, 0, 1);
    ASSERT_EQ(between.size(), 3u);
    // The last dot sits 2.5 steps away, between entries 2 and 3, so it still shows faintly, at
    // about 0.086, although entry 3 itself is not built.
    EXPECT_NEAR(between[2].opacity, 0.8 * (1 - 2.5 / 2.8), 1e-9);
    expectPoint(between[0].centre, RingLayout::onArc(14, 86.4), 1e-9);
}

TEST(RingLayout, HalfwayBetweenTwoEntries) {
    const auto built = RingLayout::items(6, 2.5, 1, 3);
    ASSERT_EQ(built.size(), 6u);  // none more than 2.5 steps away
    for (int i : {2, 3}) {
        // Each is half a step from the selection, and its size of 33.12 lies between the 37.44 of
        // a front entry and the smaller size of farther ones.
        EXPECT_NEAR(built[size_t(i)].closeness, 0.5, 1e-9);
        EXPECT_NEAR(built[size_t(i)].size, 33.12, 1e-9);
        EXPECT_FALSE(built[size_t(i)].lift);  // lifting needs closeness below 0.5
    }
}

TEST(RingLayout, FarEntriesOpenLaterAndStayCloserToTheCentre) {
    const auto built = RingLayout::items(3, 0, 0.5);
    ASSERT_EQ(built.size(), 3u);
    // Half open puts the front entry at half the radius: 540 + 43.2.
    expectPoint(built[0].centre, {583.2, 144});
    EXPECT_NEAR(built[0].visibility, 0.5, 1e-9);
    // The figures fit a start delayed by 0.14 for each step: (0.5 - 0.14) / 0.86 = 0.4186, then
    // (0.5 - 0.28) / 0.72 = 0.3056. Visibility is this reveal times the distance fade, here 0.4186
    // * 0.643 = 0.269.
    EXPECT_NEAR(built[1].reveal, 0.4186, 0.0001);
    EXPECT_NEAR(built[1].visibility, 0.269, 0.001);
    EXPECT_NEAR(built[2].reveal, 0.3056, 0.0001);
    EXPECT_NEAR(built[2].visibility, 0.087, 0.001);
}

TEST(RingLayout, AClosedRingBuildsNothingAndOneEntryHasNoDots) {
    EXPECT_TRUE(RingLayout::items(4, 0, 0).empty());
    EXPECT_TRUE(RingLayout::dots(4, 0, 0).empty());
    EXPECT_EQ(RingLayout::trackExtent(0), 0);
    EXPECT_NEAR(RingLayout::trackExtent(0.5), 39.2, 1e-9);
    EXPECT_EQ(RingLayout::items(1, 0, 1).size(), 1u);
    EXPECT_TRUE(RingLayout::dots(1, 0, 1).empty());
}

TEST(RingLayout, AHoveredNeighbourLiftsAndTheSelectionBumps) {
    const auto lifted = *RingLayout::item(1, 4, 0, 1, 1);
    EXPECT_TRUE(lifted.lift);
    EXPECT_NEAR(lifted.scale, 1.12, 1e-9);
    EXPECT_EQ(lifted.rise, 1.8);
    // Hovering the front entry does not lift it, as its closeness is 1; the bump adds to its usual
    // front scale instead.
    const auto selected = *RingLayout::item(0, 4, 0, 1, 0, 1);
    EXPECT_FALSE(selected.lift);
    EXPECT_NEAR(selected.scale, 1.18 + 0.16, 1e-9);
}

TEST(RingLayout, HoverPicksTheNearestFaceWithinReachAndTheEarlierOnATie) {
    const QPointF first = RingLayout::onArc(0, 86.4);
    const QPointF second = RingLayout::onArc(28, 86.4);
    EXPECT_EQ(RingLayout::hovered(first, 4, 0), 0);
    EXPECT_EQ(RingLayout::hovered(second + QPointF(3, 0), 4, 0), 1);
    // Neighbouring centres are about 41.8 apart, so the midpoint is 20.9 from each and within
    // reach of both; only the tie rule decides.
    EXPECT_EQ(RingLayout::hovered((first + second) / 2, 4, 0), 0);  // equally far from both
    // The reach is exclusive: exactly 21.6 from the centre misses, 21.5 hits.
    EXPECT_EQ(RingLayout::hovered(first + QPointF(21.6, 0), 4, 0), std::nullopt);
    EXPECT_EQ(RingLayout::hovered(first + QPointF(21.5, 0), 4, 0), 0);
    // An entry 2.4 steps or more from the selection is never hovered.
    EXPECT_EQ(RingLayout::hovered(RingLayout::onArc(-2.4 * 28, 86.4), 4, 0), std::nullopt);
    EXPECT_EQ(RingLayout::hovered(first, 0, 0), std::nullopt);
}

TEST(RingLayout, StatusDotsAndCaptions) {
    const SpotTheme light{ColorScheme::light};
    const QColor grey = light.secondaryText();
    EXPECT_FALSE(RingLayout::urgent(chatEntry(SessionStatus::finished)));
    EXPECT_TRUE(RingLayout::urgent(chatEntry(SessionStatus::error)));
    EXPECT_EQ(RingLayout::statusColor(SessionStatus::error), Palette::red());
    // QColor stores channels as integers, so the alpha read back is compared with a tolerance.
    EXPECT_NEAR(RingLayout::statusColor(SessionStatus::working).alphaF(), 0.75, 0.001);

    using Pieces = std::vector<RingLayout::CaptionPiece>;
    // A caption is split into pieces so that only the part that needs the user takes the status
    // colour. The count of needing chats replaces the status word here; with none needing, a
    // working agent says so in grey and a finished one shows its count alone.
    EXPECT_EQ(RingLayout::caption(agentEntry(3, 2, SessionStatus::needsPermission), light),
              (Pieces{{"3 chats", grey}, {" · 2 need you", Palette::amber()}}));
    EXPECT_EQ(RingLayout::caption(agentEntry(1, 0, SessionStatus::working), light),
              (Pieces{{"1 chat", grey}, {" · working", grey}}));
    EXPECT_EQ(RingLayout::caption(agentEntry(2, 0, SessionStatus::finished), light), (Pieces{{"2 chats", grey}}));
    EXPECT_EQ(RingLayout::caption(chatEntry(SessionStatus::waitingReply, 1), light),
              (Pieces{{"Codex · ", grey}, {"Waiting for reply", Palette::blue()}}));
    EXPECT_EQ(RingLayout::caption(chatEntry(SessionStatus::finished), light),
              (Pieces{{"Codex · ", grey}, {"Finished", grey}}));
    EXPECT_EQ(RingLayout::title(agentEntry(2, 0, SessionStatus::idle)), "Claude Code");
    EXPECT_EQ(RingLayout::title(chatEntry(SessionStatus::idle)), "Fix the parser");
}

TEST(RingLayout, NoLabelReachesIntoAnotherEntrysFace) {
    // At rest and through a turn: each name card's first lines, from its
    // leading edge, keep clear of every other face as drawn (the front one
    // larger than the rest).
    for (int count : {2, 3, 5}) {
        // Steps of 0.25 are exact in binary, so the sweep does reach the last entry.
        for (double pos = 0; pos <= count - 1; pos += 0.25) {
            const auto built = RingLayout::items(count, pos, 1);
            for (const auto& label : built) {
                const QRectF box(label.cardCentre.x() - RingLayout::cardWidth / 2,
                                 label.cardCentre.y() - RingLayout::labelHalfHeight, 60,
                                 2 * RingLayout::labelHalfHeight);
                for (const auto& face : built) {
                    // Compares the entries' own indices, not places in the vector, since entries
                    // too far away are skipped: with five entries at position 4, the first one
                    // built is entry 2.
                    if (face.index == label.index) continue;
                    const double r = face.size * face.scale / 2;
                    // Clamping the face's centre to the box gives the box point nearest to it; a
                    // centre inside the box yields distance 0 and fails.
                    const QPointF nearest(std::clamp(face.centre.x(), box.left(), box.right()),
                                          std::clamp(face.centre.y(), box.top(), box.bottom()));
                    EXPECT_GE(QLineF(nearest, face.centre).length(), r - 0.5)
                        << "the label of " << label.index << " reaches the face of " << face.index << " at " << count
                        << " entries, position " << pos;
                }
            }
        }
    }
}

}  // namespace quillaro::app
