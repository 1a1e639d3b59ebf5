#include <gtest/gtest.h>

#include <QPainter>
#include <QPainterPath>

#include "app/kit/scaled_stage.h"
#include "app/look/palette.h"
#include "app/popup/bar_surface.h"
#include "app/popup/card_surface.h"
#include "app/popup/hub_button.h"
#include "app/popup/popup_chats.h"
#include "app/popup/ring_layout.h"
#include "app/popup/ring_view.h"
#include "app/popup/scope_chip.h"
#include "app/windows/placeholder_views.h"
#include "app/windows/pointer_glow_look.h"
#include "app/windows/pointer_glow_view.h"
#include "app/windows/window_placement.h"
#include "app/platform/fake/fake_window_system.h"
#include "app/windows/window_shape.h"
#include "app_support/cut_look.h"
#include "app_support/golden.h"
#include "core/base/clock.h"

namespace quillaro::app {

using quillaro::testing::shownCut;

namespace {

const QString kFolder = QStringLiteral("popup/window");

// The largest change of opacity between two neighbouring pixels of the row
// at `logicalY`: a halo built at the picture's ratio changes within a pixel,
// one scaled up from a smaller picture over two.
double sharpestStep(const QImage& image, double logicalY) {
    const int y = int(logicalY * image.devicePixelRatio());
    double sharpest = 0;
    for (int x = 1; x < image.width(); ++x)
        sharpest = std::max(sharpest, std::abs(qAlpha(image.pixel(x, y)) - qAlpha(image.pixel(x - 1, y))) / 255.0);
    return sharpest;
}

}  // namespace

TEST(HubButton, KicksSpringBackAndASecondKickStartsFromTheJump) {
    quillaro::ManualClock clock;
    HubButton hub(nullptr, &clock);
    hub.kick();
    EXPECT_EQ(hub.nudgeNow(), 3.5);
    EXPECT_EQ(hub.squeezeNow(), 1);
    clock.advance(0.1);
    EXPECT_LT(hub.nudgeNow(), 3.5);
    hub.kick();
    EXPECT_EQ(hub.nudgeNow(), 3.5);
    clock.advance(3);
    EXPECT_NEAR(hub.nudgeNow(), 0, 1e-3);
    EXPECT_NEAR(hub.squeezeNow(), 0, 1e-3);
}

TEST(HubButton, TooltipAndNameFollowTheRing) {
    HubButton hub;
    EXPECT_EQ(hub.toolTip(), "Show sessions (↓)");
    hub.setOpen(true);
    EXPECT_EQ(hub.toolTip(), "Hide sessions (←)");
    EXPECT_EQ(hub.accessibleName(), "Hide sessions");
}

TEST(HubButton, GoldensInBothSchemes) {
    quillaro::ManualClock clock;
    HubButton closed(nullptr, &clock);
    closed.setAttention(true);
    HubButton open(nullptr, &clock);
    open.setScheme(ColorScheme::dark);
    open.setOpen(true);
    open.setTint(QColor(217, 119, 87));
    clock.advance(2);
    EXPECT_TRUE(matchesGoldens(closed, kFolder, "hub_light_closed_attention"));
    EXPECT_TRUE(matchesGoldens(open, kFolder, "hub_dark_open_tinted"));
}

TEST(PointerGlowView, LitHaloAndNothingWhileUnlit) {
    quillaro::ManualClock clock;
    PointerGlowView glow(PlaceholderViews::arrowCursor(), nullptr, &clock);
    EXPECT_EQ(glow.size(), QSize(16 + 36, 24 + 36));
    EXPECT_TRUE(glow.testAttribute(Qt::WA_TransparentForMouseEvents));
    const QImage unlit = renderAt(glow, 1);
    bool empty = true;
    for (int y = 0; y < unlit.height(); ++y)
        for (int x = 0; x < unlit.width(); ++x) empty = empty && qAlpha(unlit.pixel(x, y)) == 0;
    EXPECT_TRUE(empty);
    glow.setLit(true);
    clock.advance(2);
    EXPECT_TRUE(matchesGolden(renderAt(glow, 1), kFolder, "glow_yellow_lit"));
}

// Without a compositor the lit glow is the pointer's outline at full
// strength, its soft edge cut where it is half strong: no dark rim.
TEST(PointerGlowView, GoldensOfTheLitHaloInACutWindow) {
    quillaro::ManualClock clock;
    FakeWindowSystem windows;
    windows.composited = false;
    PointerGlowView glow(PlaceholderViews::arrowCursor(), nullptr, &clock);
    glow.setAttribute(Qt::WA_TranslucentBackground);
    WindowShape::follow(glow, windows);
    glow.show();
    glow.setLit(true);
    clock.advance(2);
    for (const qreal ratio : {1.0, 2.0})
        EXPECT_TRUE(matchesGolden(shownCut(glow, ratio, QColor(0x20, 0x24, 0x2a)), kFolder,
                                  ratio == 2 ? "glow_cut@2x" : "glow_cut"));
}

TEST(PointerGlowView, AtRatioTwoTheHaloIsBuiltFromAnArrowOfRatioTwo) {
    quillaro::ManualClock clock;
    for (qreal ratio : {1.0, 2.0}) {
        PointerGlowView glow(PlaceholderViews::arrowCursor(ratio), nullptr, &clock);
        EXPECT_EQ(glow.size(), QSize(16 + 36, 24 + 36)) << "the same logical size at ratio " << ratio;
        glow.setLit(true);
        clock.advance(2);
        if (ratio == 1) continue;
        const QImage image = renderAt(glow, ratio);
        // Through the arrow's straight left edge, below its tip: an arrow of
        // ratio 1 scaled up spreads the edge over two pixels (a step of 0.4 at most).
        EXPECT_GE(sharpestStep(image, PointerGlow::margin + 10), 0.6);
        EXPECT_TRUE(matchesGolden(image, kFolder, "glow_yellow_lit@2x"));
    }
}

namespace {

using popup_test::entry;

std::vector<DialEntry> ringEntries() {
    DialEntry claude = entry("agent-Claude Code", Agent::claude, SessionStatus::needsPermission, "", 2);
    claude.isAgent = true;
    claude.count = 3;
    return {entry("A", Agent::codex, SessionStatus::working, "Refactor the store"),
            entry("B", Agent::codex, SessionStatus::waitingReply, "Fix the flaky test", 1), claude,
            entry("C", Agent::cursor, SessionStatus::error, "Build the docs"),
            entry("D", Agent::antigravity, SessionStatus::finished, "Ship it")};
}

}  // namespace

TEST(RingView, GoldensOfAnOpenRingInBothSchemes) {
    quillaro::ManualClock clock;
    for (auto scheme : {ColorScheme::light, ColorScheme::dark}) {
        RingView ring({.player = nullptr, .clock = &clock, .gate = nullptr});
        ring.setScheme(scheme);
        ring.setEntries(ringEntries());
        ring.setPos(1);
        ring.setReveal(1);
        ring.setHover(2);
        clock.advance(1);  // the hovered face has lifted
        // The digits of the hovered agent's count badge, at its face's lower right.
        auto lifted = *RingLayout::item(2, 5, 1, 1, 2);
        RingLayout::applyLift(lifted, 1, 0);
        const QPointF badge =
            lifted.centre - QPointF(0, lifted.rise) + QPointF(0.36, 0.36) * lifted.size * lifted.scale;
        const GoldenTolerance digits{.probes = {QRectF(badge - QPointF(2.5, 3.5), QSizeF(5, 7))}};
        EXPECT_TRUE(
            matchesGoldens(ring, kFolder, scheme == ColorScheme::light ? "ring_light" : "ring_dark", digits));
    }
}

// Without a compositor the ring's window is cut to whole pixels: every
// entry the ring builds shows, the fainter ones in the greys they take over
// the bar's fill; the bare titles away from the selection keep their smooth
// letters on plates of clean outline and read over a desktop of either
// shade; the track and the dots show solid, and nothing shows black or in
// specks. Light over a dark desktop, and dark with right-to-left titles over
// a light one.
TEST(RingView, GoldensOfAnOpenRingInACutWindow) {
    quillaro::ManualClock clock;
    std::vector<DialEntry> rightToLeft = ringEntries();
    rightToLeft[0].target.title = QStringLiteral("תקן את מסך הכניסה");
    rightToLeft[1].target.title = QStringLiteral("Login: תקן 2 בדיקות");
    rightToLeft[3].target.title = QStringLiteral("أصلح شاشة الدخول");
    const struct {
        const char* name;
        ColorScheme scheme;
        QColor desktop;
        std::vector<DialEntry> entries;
    } looks[] = {{"ring_cut_light", ColorScheme::light, QColor(0x20, 0x24, 0x2a), ringEntries()},
                 {"ring_cut_dark_right_to_left", ColorScheme::dark, QColor(0xdd, 0xe4, 0xea), rightToLeft}};
    for (const auto& look : looks) {
        FakeWindowSystem windows;
        windows.composited = false;
        QWidget window;
        window.setAttribute(Qt::WA_TranslucentBackground);
        auto* ring = new RingView({.player = nullptr, .clock = &clock, .gate = nullptr}, &window);
        window.resize(ring->size());
        ring->setScheme(look.scheme);
        ring->setEntries(look.entries);
        ring->setPos(1);
        ring->setReveal(1);
        WindowShape::follow(window, windows);
        window.show();
        clock.advance(1);
        // The two bare titles and a stretch of the track, where not one pixel may differ.
        const GoldenTolerance bare{
            .probes = {QRectF(647, 80, 115, 30), QRectF(647, 178, 85, 28), QRectF(560, 60, 40, 25)}};
        for (const qreal ratio : {1.0, 2.0})
            EXPECT_TRUE(matchesGolden(shownCut(window, ratio, look.desktop), kFolder,
                                      QString::fromLatin1(look.name) + (ratio == 2 ? "@2x" : ""), bare));
    }

    // On a screen too small for the popup's canvas it is drawn smaller, by a
    // stage that makes the ring a window of its own to Qt: it is cut all the same.
    FakeWindowSystem windows;
    windows.composited = false;
    QWidget window;
    window.setAttribute(Qt::WA_TranslucentBackground);
    auto* ring = new RingView({.player = nullptr, .clock = &clock, .gate = nullptr});
    ring->setEntries(ringEntries());
    ring->setPos(1);
    ring->setReveal(1);
    auto* stage = new ScaledStage(&window);
    const QSize smaller = ring->size() * 0.8;
    window.resize(smaller);
    stage->setGeometry(QRect(QPoint(), smaller));
    stage->hold(ring, ring->size());
    WindowShape::follow(window, windows);
    window.show();
    clock.advance(1);
    for (const qreal ratio : {1.0, 2.0})
        EXPECT_TRUE(matchesGolden(shownCut(window, ratio, QColor(0x20, 0x24, 0x2a)), kFolder,
                                  ratio == 2 ? "ring_cut_smaller@2x" : "ring_cut_smaller",
                                  {.probes = {QRectF(448, 48, 32, 20)}}));
}

TEST(BarSurface, GoldensOfTheSettledBarAndItsMorph) {
    quillaro::ManualClock clock;
    for (auto scheme : {ColorScheme::light, ColorScheme::dark}) {
        BarSurface bar(nullptr, &clock);
        bar.setScheme(scheme);
        bar.setAccent(Palette::amber());
        clock.advance(1);
        const QString name = scheme == ColorScheme::light ? "bar_light_accent" : "bar_dark_accent";
        EXPECT_TRUE(matchesGoldens(bar, kFolder, name));
    }
    BarSurface morphing;
    morphing.setGrowth(WindowPlacement::spotlightIntro().face, 0.5);
    morphing.setGripShown(0);
    EXPECT_TRUE(matchesGoldens(morphing, kFolder, "bar_light_halfway"));
}

TEST(BarSurface, ANewAccentTakesAFifthOfASecondToColourTheOutline) {
    quillaro::ManualClock clock;
    BarSurface bar(nullptr, &clock);
    const BarLook neutral = bar.lookNow();
    bar.setAccent(Palette::red());
    EXPECT_EQ(bar.lookNow().stroke, neutral.stroke) << "no snap";
    clock.advance(0.1);
    const BarLook midway = bar.lookNow();
    EXPECT_GT(midway.strokeWidth, neutral.strokeWidth);
    EXPECT_LT(midway.strokeWidth, 1.6);
    EXPECT_NE(midway.stroke, neutral.stroke);
    clock.advance(0.11);
    EXPECT_EQ(bar.lookNow().stroke, QColor(Palette::red()));
    EXPECT_DOUBLE_EQ(bar.lookNow().strokeWidth, 1.6);
}

TEST(CardSurface, GrowsFromTheFaceAndMasksTheContentAlike) {
    CardSurface surface;
    surface.resize(440, 540);
    const QRectF face(4, 4, 84, 84);
    surface.setGrowth(face, 0);
    // At the start only the face's circle: its middle is inside, its corner not.
    EXPECT_TRUE(surface.maskFor(surface.size()).contains(QPoint(46, 46)));
    EXPECT_FALSE(surface.maskFor(surface.size()).contains(QPoint(6, 6)));
    EXPECT_FALSE(surface.maskFor(surface.size()).contains(QPoint(200, 300)));
    surface.setGrowth(face, 0.5);
    EXPECT_TRUE(matchesGoldens(surface, kFolder, "card_halfway"));
    surface.setGrowth(face, 1);
    EXPECT_TRUE(surface.maskFor(surface.size()).contains(QPoint(200, 300)));
    EXPECT_FALSE(surface.maskFor(surface.size()).contains(QPoint(1, 1)));  // the corner of 20
}

TEST(ScopeChip, NamesTheScopeInBothSchemes) {
    for (auto scheme : {ColorScheme::light, ColorScheme::dark}) {
        ScopeChip chip;
        chip.setScheme(scheme);
        chip.setScope(Agent::claude, 20);
        EXPECT_EQ(chip.text(), "Claude Code · 12 of 20");
        EXPECT_EQ(chip.toolTip(), "Back to all agents (←)");
        EXPECT_EQ(chip.height(), int(std::ceil(ScopeChip::capsuleHeight + 2 * ScopeChip::margin)));
        EXPECT_TRUE(
            matchesGoldens(chip, kFolder, scheme == ColorScheme::light ? "scope_chip_light" : "scope_chip_dark"));
    }
}

namespace {

// Pixels whose largest channel differs by more than `channel`.
int differingPixels(const QImage& a, const QImage& b, int channel) {
    int differing = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            const int d = std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                    std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
            if (d > channel) ++differing;
        }
    return differing;
}

}  // namespace

// A turning ring draws its cards, track and glows from pictures kept at rest:
// a hair off a whole position it must look like the ring at that position,
// its texts neither moved nor resized, at both ratios.
TEST(RingView, TurningFramesDrawTheRestingRingFromPictures) {
    quillaro::ManualClock clock;
    for (auto scheme : {ColorScheme::light, ColorScheme::dark})
        for (qreal ratio : {1.0, 2.0}) {
            RingView ring({.player = nullptr, .clock = &clock, .gate = nullptr});
            ring.setScheme(scheme);
            ring.setEntries(ringEntries());
            ring.setReveal(1);
            ring.setPos(1);
            const QImage still = renderAt(ring, ratio);
            ring.setPos(1 + 1e-6);
            const QImage turning = renderAt(ring, ratio);
            ASSERT_EQ(still.size(), turning.size());
            // Resampled at a fraction of a pixel the pictures blur a little; a
            // text one pixel off changes hundreds of pixels past half strength.
            EXPECT_LT(differingPixels(still, turning, 128), 100) << "ratio " << ratio;
        }
}

}  // namespace quillaro::app
