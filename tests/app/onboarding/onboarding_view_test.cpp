#include "app/onboarding/onboarding_view.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include <QGraphicsOpacityEffect>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QTest>

#include "app/kit/focus_ring.h"
#include "app/look/continuous_corners.h"
#include "app/look/fonts.h"
#include "app/look/motion_gate.h"
#include "app/onboarding/agent_tile.h"
#include "app/onboarding/agents_beat.h"
#include "app/onboarding/hello_beat.h"
#include "app/onboarding/intro_art.h"
#include "app/onboarding/ob_button.h"
#include "app/onboarding/onboarding_intro.h"
#include "app/onboarding/onboarding_window.h"
#include "app/onboarding/ready_beat.h"
#include "app/platform/fake/fake_window_system.h"
#include "app_support/drawn_texts.h"
#include "app_support/golden.h"
#include "tests/app/onboarding/onboarding_fixture.h"

namespace quillaro::app {
namespace {

using enum AgentKind;

// Faces that hold still on a clock that does not move, so pictures repeat.
struct StillFaces {
    StillFaces() { gate.setReduceMotion(true); }
    ManualClock clock;
    MotionGate gate{[](const QWidget&) { return false; }, 200};
    Mascot::Sources sources() { return {nullptr, &clock, &gate}; }
};

struct ViewFixture : OnboardingFixture {
    explicit ViewFixture(ShortcutState shortcut = {{"Ctrl", "Alt", "Space"}, false, {}, {}}, bool reduceMotion = false)
        : OnboardingFixture(reduceMotion), shortcutState(shortcut) {}
    // The view as it shows the model now (built after the model got there),
    // with a recorder behind "Change shortcut", as the app has.
    OnboardingView& view() {
        shown = std::make_unique<OnboardingView>(
            *model, OnboardingView::Parts{sounds, scheduler, clock, faces.sources(),
                                          {[this] { return shortcutState; }, [this] { shortcutState.recording = true; }},
                                          trayShown});
        return *shown;
    }
    ShortcutState shortcutState;
    std::function<bool()> trayShown;  // none: a tray shows
    StillFaces faces;
    std::unique_ptr<OnboardingView> shown;
};

// The agents step once its scan found Claude Code and Codex, the one
// `codex` was connected with (true: it was; false: it failed).
void reachCodexConnected(ViewFixture& f, bool connected) {
    f.install({claude, codex});
    f.model->begin();
    f.at(2.2);
    f.model->go(OnboardingStep::agents);
    f.at(5.2);
    f.model->connect(codex);
    f.complete(codex, connected);
}

// The agents step once its scan found Claude Code and Codex, and Cursor connected.
void reachScannedAgents(ViewFixture& f) {
    f.install({claude, codex, cursor});
    f.hooked[cursor] = true;
    f.model->begin();
    f.at(2.2);
    f.model->go(OnboardingStep::agents);
    f.at(5.2);
}

TEST(OnboardingView, StepsInTheirStates) {
    struct Case {
        const char* name;
        std::function<void(ViewFixture&)> reach;
        std::vector<std::string> keycaps = {"Ctrl", "Alt", "Space"};
    };
    const Case cases[] = {
        {"hello", [](ViewFixture& f) { f.model->begin(); f.at(3); }},
        {"hello-eyes-shut", [](ViewFixture& f) { f.model->begin(); f.at(0.3); }},
        {"agents-scanned", reachScannedAgents},
        {"agents-connecting-and-failed",
         [](ViewFixture& f) {
             reachCodexConnected(f, false);
             f.at(6.5);
             f.model->connect(claude);
             f.at(6.6);
         }},
        {"agents-hooks-in-doubt",
         [](ViewFixture& f) {
             f.install({claude, codex, antigravity});
             f.doubts[codex] = OnboardingActions::Doubt::turnedOff;
             f.doubts[antigravity] = OnboardingActions::Doubt::cannotTell;
             f.model->begin();
             f.at(2.2);
             f.model->go(OnboardingStep::agents);
             f.at(5.2);
         }},
        {"shortcut-waiting", [](ViewFixture& f) { f.model->begin(); f.at(2.2); f.model->go(OnboardingStep::shortcut); }},
        {"shortcut-tried",
         [](ViewFixture& f) {
             f.model->begin();
             f.at(2.2);
             f.model->go(OnboardingStep::shortcut);
             f.model->hotkeyUsed();
             f.at(3.5);
         }},
        // Recorded on an Arabic layout: the key's own letter, in a face that has it.
        {"shortcut-arabic-letter",
         [](ViewFixture& f) { f.model->begin(); f.at(2.2); f.model->go(OnboardingStep::shortcut); },
         {"Ctrl", "Alt", "\u0634"}},
        {"ready-two-rows",
         [](ViewFixture& f) {
             f.hooked[claude] = f.hooked[cursor] = true;
             f.model->begin();
             f.at(2.2);
             f.model->go(OnboardingStep::ready);
             f.at(3.2);
         }},
        {"ready-no-agents", [](ViewFixture& f) { f.model->begin(); f.at(2.2); f.model->go(OnboardingStep::ready); f.at(5.3); }},
    };
    for (const auto& c : cases) {
        ViewFixture f({c.keycaps, false, {}, {}});
        c.reach(f);
        EXPECT_TRUE(matchesGoldens(f.view(), "onboarding", c.name)) << c.name;
    }
}

// The first drawn run of text that starts with `start`, in the view's coordinates.
std::optional<QRectF> drawnBox(const std::vector<DrawnText>& texts, const QString& start) {
    for (const DrawnText& text : texts)
        if (text.text.startsWith(start)) return text.box;
    return std::nullopt;
}

// Drawn as it shows, at every ratio, each card holds what it shows: on the
// last one the title stands clear of the mascot and the button stays a
// row's padding below the last row, however the rows wrap (no agents and no
// tray say the most); on the agents step Codex's note below the privacy note
// makes the card taller, leaving the privacy note where it stands and the
// buttons below them both. The card is opaque: nothing blurs what lies
// behind it.
TEST(OnboardingView, EachCardHoldsWhatItShows) {
    struct Case {
        const char* name;
        std::function<void(ViewFixture&)> reach;
        QString last;   // the start of the lowest text above the button
        QString above;  // the start of a text that must keep its place
        double aboveTop;
    };
    const auto ready = [](bool tray, std::vector<AgentKind> agents) {
        return [tray, agents](ViewFixture& f) {
            for (AgentKind agent : agents) f.hooked[agent] = true;
            if (!tray) f.trayShown = [] { return false; };
            f.model->begin();
            f.at(2.2);
            f.model->go(OnboardingStep::ready);
            f.at(5.3);
        };
    };
    const Case cases[] = {
        {"ready, no agents, no tray", ready(false, {}), "Everything stays", "You're all set.", 176},
        {"ready, no agents", ready(true, {}), "Everything stays", "You're all set.", 176},
        {"ready, two agents", ready(true, {claude, cursor}), "Everything stays", "You're all set.", 176},
        {"agents, Codex connected and not heard from",
         [](ViewFixture& f) {
             reachCodexConnected(f, true);
             f.at(7);
         },
         "Codex", "Quillaro adds a small hook", 276},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ViewFixture f;
        c.reach(f);
        OnboardingView& view = f.view();
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        ASSERT_TRUE(settles(view));
        const QRect card = view.card()->geometry();
        EXPECT_TRUE(view.rect().contains(card));
        ObButton* button = nullptr;
        if (auto* last = dynamic_cast<ReadyBeat*>(view.beat())) button = last->primary();
        if (auto* agents = dynamic_cast<AgentsBeat*>(view.beat())) button = agents->primary();
        ASSERT_NE(button, nullptr);
        const QRectF buttonBox(button->mapTo(&view, QPoint()), button->size());
        for (const qreal ratio : {1.0, 1.5, 2.0}) {
            SCOPED_TRACE(ratio);
            const auto texts = drawnTexts(view, ratio);
            std::optional<QRectF> last;  // the lowest run of the last text
            for (const DrawnText& text : texts)
                if (text.box.bottom() < buttonBox.top() + 1 && (!last || text.box.bottom() > last->bottom()) &&
                    card.contains(text.box.toAlignedRect()) && text.box.top() > card.top() + 200)
                    last = text.box;
            ASSERT_TRUE(last);
            EXPECT_TRUE(drawnBox(texts, c.last)) << "the rows end with " << c.last.toStdString();
            EXPECT_GE(buttonBox.top() - last->bottom(), 14) << "the button stands clear of the last row";
            EXPECT_LE(buttonBox.bottom(), card.bottom() - 27) << "the button keeps its padding from the card's foot";
            const auto above = drawnBox(texts, c.above);
            ASSERT_TRUE(above);
            EXPECT_NEAR(above->top() - card.top(), c.aboveTop, 1) << c.above.toStdString() << " keeps its place";
        }
        if (QString(c.name).startsWith("ready")) {
            // The mascot's figure, 108 points about its spot 104 below the card's top.
            const double title = drawnBox(drawnTexts(view, 1), "You're all set.")->top();
            EXPECT_GE(title - (card.top() + 104 + 54), 14) << "the title stands clear of the mascot";
        }
        // Opaque across its body, away from the rounded corners.
        const QImage drawn = renderAt(view, 1);
        int clear = 0;
        for (int y = card.top() + 40; y < card.bottom() - 40; y += 7)
            for (int x = card.left() + 40; x < card.right() - 40; x += 7) clear += qAlpha(drawn.pixel(x, y)) < 255;
        EXPECT_EQ(clear, 0) << "pixels of the card's body let what is behind show through";
    }
}

// Tab puts the focus ring on the first found tile, around the tile itself
// rather than the room the tile keeps above it for its hover lift.
TEST(OnboardingView, TabRingsTheFirstFoundTileAroundTheTileItself) {
    ViewFixture f;
    reachScannedAgents(f);
    auto& view = f.view();
    view.show();
    QTest::keyClick(&view, Qt::Key_Tab);
    auto* beat = dynamic_cast<AgentsBeat*>(view.beat());
    ASSERT_NE(beat, nullptr);
    AgentTile* tile = beat->tile(claude);
    EXPECT_EQ(view.focusWidget(), tile);
    auto* ring = static_cast<FocusRing*>(view.findChild<QWidget*>(QStringLiteral("focusRing")));
    ASSERT_NE(ring, nullptr);
    EXPECT_TRUE(ring->isVisible());
    const QRect drawn = QRect(tile->mapTo(&view, QPoint()), tile->size()).marginsRemoved(AgentTile::kRingInsets);
    const int margin = int(std::ceil(FocusRing::kGap + FocusRing::kWidth)) + 1;
    EXPECT_EQ(ring->geometry(), drawn.adjusted(-margin, -margin, margin, margin));
    // The caption's words lie inside what the ring goes around, rounded corners and all.
    const QString caption = QStringLiteral("Found · click to connect");
    const double words = QFontMetricsF(uiFont(11)).horizontalAdvance(caption);
    const QPointF top = tile->mapTo(&view, QPointF(tile->width() / 2.0, AgentTile::kHeadroom + 130));
    const QPainterPath around = continuousRoundedRect(QRectF(drawn), FocusRing::cornerRadius(*tile));
    EXPECT_TRUE(around.contains(QRectF(top.x() - words / 2, top.y(), words, 14)));
    EXPECT_TRUE(matchesGoldens(view, "onboarding", "agents-focus-ring"));
}

// At a fractional ratio (1.5) the card's top hairline is one device row, as
// its rounded corners are, and runs into them without a step.
TEST(OnboardingView, TheCardsHairlineMeetsItsCornersAtOneAndAHalf) {
    ViewFixture f;
    f.model->begin();
    f.at(8);
    auto& view = f.view();
    const QImage drawn = renderAt(view, 1.5);
    // Down the middle of the top edge: the hairline is one device row, lit
    // well above the glass under it, with no second row half as lit beside it.
    const QRect card = view.card()->geometry();
    const int x = int(card.center().x() * 1.5), top = int(card.top() * 1.5);
    const double glass = drawn.pixelColor(x, top + 4).lightnessF();
    std::vector<double> lit;
    for (int y = top - 1; y <= top + 2; ++y) lit.push_back(drawn.pixelColor(x, y).lightnessF() - glass);
    std::sort(lit.begin(), lit.end(), std::greater<>());
    EXPECT_GT(lit[0], 0.1);
    EXPECT_LT(lit[1], lit[0] / 2);
    EXPECT_TRUE(matchesGolden(drawn, "onboarding", "hello@1.5x"));
}

// The glass card casts a wide soft shadow 18 points down and a close one under its edge.
TEST(OnboardingView, TheCardCastsItsShadowsBelowIt) {
    ViewFixture f;
    f.model->begin();
    f.at(3);
    auto& view = f.view();
    const QImage drawn = renderAt(view, 1);
    const QRect card = view.card()->geometry();
    ASSERT_EQ(card, QRect(70, 94, 540, 372));
    const double below = drawn.pixelColor(340, card.bottom() + 12).alphaF();
    const double above = drawn.pixelColor(340, card.top() - 12).alphaF();
    EXPECT_GT(below, 0.15);
    EXPECT_LT(below, 0.45);
    EXPECT_LT(above, below / 2);
    EXPECT_LT(drawn.pixelColor(2, 2).alphaF(), 0.01);
}

// The mascot casts its shadow from its own picture: a grab of the face alone
// at ratio 2 holds the shadow whole, below the figure and clear of the
// grab's edges.
TEST(OnboardingView, TheMascotsShadowIsInItsOwnPicture) {
    ViewFixture f;
    f.model->begin();
    f.at(3);
    auto& view = f.view();
    const QImage face = renderAt(*view.mascot(), 2);
    // The figure is opaque; its shadow is black at most 0.35.
    int lowest = -1;
    for (int y = 0; y < face.height(); ++y)
        for (int x = 0; x < face.width(); ++x)
            if (qAlpha(face.pixel(x, y)) > 200) lowest = y;
    ASSERT_GT(lowest, 0);
    int under = 0;
    for (int x = 0; x < face.width(); ++x) under = std::max(under, qAlpha(face.pixel(x, lowest + 8)));
    EXPECT_GT(under, 20);
    EXPECT_LE(under, 90);
    int edge = 0;
    for (int i = 0; i < face.width(); ++i)
        edge = std::max({edge, qAlpha(face.pixel(i, 0)), qAlpha(face.pixel(i, face.height() - 1)),
                         qAlpha(face.pixel(0, i)), qAlpha(face.pixel(face.width() - 1, i))});
    EXPECT_LT(edge, 3);
}

// The view's frames run on the fixture's virtual clock: after a step of the
// clock, the next frame shows the values of that moment.
TEST(OnboardingView, TheOldStepLeavesUpwardAsTheNewComesIn) {
    ViewFixture f;
    f.model->begin();
    f.at(3);
    auto& view = f.view();
    view.show();
    QWidget* hello = view.beat();
    f.model->go(OnboardingStep::agents);
    ASSERT_EQ(view.leavingBeat(), hello);
    EXPECT_TRUE(hello->testAttribute(Qt::WA_TransparentForMouseEvents));
    QWidget* agents = view.beat();
    EXPECT_EQ(agents->y(), 16);

    f.at(3.1);
    const double progress = Motion::move.progress(0.1);
    const auto leaving = onboarding::leavingStep(progress);
    ASSERT_TRUE(QTest::qWaitFor([&] { return hello->y() == std::lround(leaving.offset); }, 5000));
    EXPECT_LT(hello->y(), 0);
    auto* fade = static_cast<QGraphicsOpacityEffect*>(hello->graphicsEffect());
    EXPECT_NEAR(fade->opacity(), leaving.opacity, 1e-5);
    EXPECT_EQ(agents->y(), std::lround(onboarding::enteringStep(progress).offset));

    f.at(4);
    EXPECT_TRUE(QTest::qWaitFor([&] { return view.leavingBeat() == nullptr; }, 5000));
    EXPECT_EQ(agents->y(), 0);
}

TEST(OnboardingView, TheCardComesIntoFocusAsItGrowsIn) {
    ViewFixture f;
    auto& view = f.view();
    view.show();
    f.model->begin();
    // The card's frames keep a beat of 60 a second: 0.14 s shows the eighth.
    // The reveal's spring began at 0.02 s.
    f.at(0.14);
    const double shown = Animation::spring(0.62, 0.78).progress(8.0 / 60 - 0.02);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return view.cardPicture() && std::abs(view.cardPicture()->blur - 10 * (1 - shown)) < 1e-5; }, 5000));
    EXPECT_NEAR(view.cardPicture()->scale, 0.92 + 0.08 * shown, 1e-5);
    EXPECT_TRUE(matchesGoldens(view, "onboarding", "hello-coming-into-focus"));
    // Drawn scaled in bands at ratio 2, its shadow beside it runs on without
    // a seam from row to row.
    const QImage drawn = renderAt(view, 2);
    const QRect card = view.card()->geometry();
    const double left = card.center().x() - (card.center().x() - card.left()) * view.cardPicture()->scale;
    const int x = int(2 * (left - 4));
    int jump = 0;
    for (int y = 2 * view.card()->geometry().top(); y < 2 * view.card()->geometry().bottom(); ++y)
        jump = std::max(jump, std::abs(qAlpha(drawn.pixel(x, y + 1)) - qAlpha(drawn.pixel(x, y))));
    EXPECT_LT(jump, 6);

    // Its spring's overshoot moves its edges by less than half a point: it rests meanwhile.
    ASSERT_GT(Animation::spring(0.62, 0.78).progress(0.5), 1.015);
    f.at(0.02 + 0.5);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !view.cardPicture() && view.card()->isVisible(); }, 5000));
    f.at(3);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !view.cardPicture(); }, 5000));
}

// The card's picture is kept and blurred a frame ahead while it stays the
// same: a change in it as it comes in (the sound turned off) shows at once.
TEST(OnboardingView, ACardThatChangesAsItComesInShowsTheChange) {
    ViewFixture f;
    auto& view = f.view();
    view.show();
    f.model->begin();
    f.at(0.25);
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.cardPicture() && view.cardPicture()->opacity > 0.5; }, 5000));
    ASSERT_GT(view.cardPicture()->blur, 1);
    renderAt(view, 2);  // a frame, which blurs the next ahead
    const QImage before = renderAt(view, 2);
    f.model->toggleSound();
    const QImage after = renderAt(view, 2);
    const QRect card = view.card()->geometry();
    const QRect button(2 * (card.right() - 44), 2 * (card.top() + 10), 2 * 34, 2 * 34);
    int changed = 0;
    for (int y = button.top(); y <= button.bottom(); ++y)
        for (int x = button.left(); x <= button.right(); ++x)
            changed += std::abs(qGray(before.pixel(x, y)) - qGray(after.pixel(x, y))) > 4;
    EXPECT_GT(changed, 40);
}

TEST(OnboardingView, LetsGoComesInFromBelowSmallAndClearWithItsGlow) {
    ViewFixture f;
    auto& view = f.view();
    view.show();
    f.model->begin();
    f.at(3);
    auto revealed = std::find_if(f.changes.begin(), f.changes.end(), [](const auto& change) {
        return change.second.field == OnboardingChange::Field::primaryShown;
    });
    ASSERT_NE(revealed, f.changes.end());
    auto* hello = dynamic_cast<HelloBeat*>(view.beat());
    ASSERT_NE(hello, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return std::abs(hello->primary()->glowOpacity() - 0.1) < 1e-9; }, 5000));
    const int restY = hello->primary()->y();

    // The same change again, followed from its start.
    ViewFixture g;
    auto& again = g.view();
    again.show();
    g.model->begin();
    g.at(revealed->first + 0.05);
    auto* button = dynamic_cast<HelloBeat*>(again.beat())->primary();
    const double shown = Motion::land.progress(0.05);
    ASSERT_TRUE(QTest::qWaitFor([&] { return std::abs(button->glowOpacity() - 0.1 * shown) < 1e-6; }, 5000));
    EXPECT_EQ(button->y(), restY + static_cast<int>(10 * (1 - shown)));
}

TEST(OnboardingView, TheRecordingPillBreathesOnlyWhileMotionIsAllowed) {
    for (bool reduced : {false, true}) {
        ViewFixture f({{"Ctrl", "Alt", "Space"}, true, {}, {}}, reduced);
        f.model->begin();
        f.at(2.2);
        f.model->go(OnboardingStep::shortcut);
        auto& view = f.view();
        view.show();
        auto* beat = dynamic_cast<ShortcutBeat*>(view.beat());
        ASSERT_NE(beat, nullptr);
        EXPECT_EQ(beat->pulse(), 0);
        f.at(2.2 + 0.4);
        EXPECT_NEAR(beat->pulse(), reduced ? 0 : 0.5, 1e-5);
        EXPECT_EQ(beat->pulsing(), !reduced);
        f.at(2.2 + 1.6);
        EXPECT_NEAR(beat->pulse(), 0, 1e-5);
        // Not recording: at rest, no frames.
        f.shortcutState.recording = false;
        view.shortcutChanged();
        EXPECT_EQ(beat->pulse(), 0);
        EXPECT_FALSE(beat->pulsing());
    }
}

TEST(OnboardingView, TheShortcutStatusCrossFadesWhenRecordingStartsButNotOnARejection) {
    ViewFixture f;
    f.model->begin();
    f.at(2.2);
    f.model->go(OnboardingStep::shortcut);
    auto& view = f.view();
    view.show();
    auto* beat = dynamic_cast<ShortcutBeat*>(view.beat());
    ASSERT_NE(beat, nullptr);
    EXPECT_EQ(beat->statusLine().text, "Try it now \u2014 press it anywhere.");
    EXPECT_EQ(beat->statusLineShown(), 1);

    f.shortcutState.recording = true;
    view.shortcutChanged();
    EXPECT_EQ(beat->statusLine().text, "Press the keys you want. Esc to cancel.");
    EXPECT_EQ(beat->statusLineShown(), 0);
    f.at(2.3);
    EXPECT_NEAR(beat->statusLineShown(), Animation::easeOut(0.2).progress(0.1), 1e-6);
    f.at(2.5);
    EXPECT_EQ(beat->statusLineShown(), 1);

    f.shortcutState.error = QString("Already in use. Try another shortcut.");
    view.shortcutChanged();
    EXPECT_EQ(beat->statusLine().text, "Already in use. Try another shortcut.");
    EXPECT_EQ(beat->statusLineShown(), 1);
}

TEST(OnboardingView, EscapeFinishesAndReturnPressesThePrimaryButton) {
    ViewFixture f;
    f.model->begin();
    f.at(3);
    auto& view = f.view();
    QTest::keyClick(&view, Qt::Key_Return);
    EXPECT_EQ(f.model->step(), OnboardingStep::agents);
    QTest::keyClick(&view, Qt::Key_Escape);
    EXPECT_TRUE(f.model->closing());
    f.at(4);
    EXPECT_EQ(f.finished.size(), 1u);
}

TEST(OnboardingView, OnlyAFoundTileConnectsWhenClicked) {
    ViewFixture f;
    f.install({codex});
    f.model->begin();
    f.model->go(OnboardingStep::agents);
    f.at(3);
    auto& view = f.view();
    auto* beat = dynamic_cast<AgentsBeat*>(view.beat());
    ASSERT_NE(beat, nullptr);
    QTest::mouseClick(beat->tile(claude), Qt::LeftButton);  // missing
    EXPECT_TRUE(f.connectCalls.empty());
    QTest::mouseClick(beat->tile(codex), Qt::LeftButton);
    EXPECT_EQ(f.connectCalls.size(), 1u);
    EXPECT_EQ(f.model->bot(codex), BotState::connecting);
}

// The agents step as the user sees it live: each tile moves to its new state
// with Motion.land, its ring fills over the model's 0.95 s, its badge scales
// in; the button row moves with Motion.land and the connect button and the
// Continue after connections come and go growing from 0.9.
struct LiveAgents : ViewFixture {
    LiveAgents() {
        install({claude, codex});
        model->begin();
        at(2.2);
        model->go(OnboardingStep::agents);  // the scan's results come at +1.55 (Claude Code) and +1.71 (Codex)
        view().show();
        beat = dynamic_cast<AgentsBeat*>(shown->beat());
    }
    AgentsBeat* beat = nullptr;
};

// Until the scan finds an agent the right slot is empty: nothing shows there
// and Return does not skip the step through it.
TEST(OnboardingView, TheAgentsStepsEmptyRightSlotIsHiddenAndTakesNoReturn) {
    LiveAgents f;
    ASSERT_TRUE(f.beat);
    f.at(2.4);
    EXPECT_EQ(f.beat->primary(), nullptr);
    QTest::keyClick(&f.view(), Qt::Key_Return);
    EXPECT_EQ(f.model->step(), OnboardingStep::agents);
}

TEST(OnboardingView, ATileMovesToEachStateItsRingFillsAndItsBadgeScalesIn) {
    LiveAgents f;
    ASSERT_TRUE(f.beat);
    AgentTile* tile = f.beat->tile(codex);
    f.at(3.91 + 0.05);  // Codex found 0.05 s ago: eyes opening, colour coming, caption crossing
    auto coming = tile->shown();
    EXPECT_GT(coming.change, 0);
    EXPECT_LT(coming.change, 1);
    EXPECT_GT(coming.look.eyes, 0.25);
    EXPECT_LT(coming.look.eyes, 1);
    EXPECT_GT(coming.look.saturation, 0.55);
    EXPECT_LT(coming.look.saturation, 1);
    f.at(6);
    EXPECT_EQ(tile->shown().change, 1);
    EXPECT_DOUBLE_EQ(tile->shown().look.eyes, 1);

    f.model->connect(codex);
    f.at(6.3);
    EXPECT_NEAR(tile->shown().ringEnd, Animation::easeInOut(0.95).progress(0.3), 1e-3);
    // Drawn: the ring's left is not yet reached (the arc runs clockwise from the top).
    const QImage drawn = tile->grab().toImage();
    EXPECT_LT(drawn.pixelColor(24, 50 + AgentTile::kHeadroom).alphaF(), 0.5);
    f.at(7);
    EXPECT_EQ(tile->shown().ringEnd, 1);
    EXPECT_GT(tile->grab().toImage().pixelColor(24, 50 + AgentTile::kHeadroom).alphaF(), 0.8);

    f.complete(codex, true);
    for (int i = 0; i < 300 && tile->state() != BotState::connected; ++i) f.at(f.clock.now() - f.start + 0.01);
    ASSERT_EQ(tile->state(), BotState::connected);
    f.at(f.clock.now() - f.start + 0.02);
    EXPECT_GT(tile->shown().badge, 0);
    EXPECT_LT(tile->shown().badge, 0.5);
    f.at(f.clock.now() - f.start + 1.5);
    EXPECT_EQ(tile->shown().badge, 1);
}

// An agent whose hooks are already in place fills its ring green as it turns
// connected at its result step, with the tile's change of state: no full
// ring at once.
TEST(OnboardingView, AnAgentFoundConnectedFillsItsRing) {
    LiveAgents f;
    ASSERT_TRUE(f.beat);
    f.hooked[codex] = true;
    AgentTile* tile = f.beat->tile(codex);
    f.at(3.91 + 0.05);  // Codex found connected 0.05 s ago
    ASSERT_EQ(tile->state(), BotState::connected);
    EXPECT_GT(tile->shown().ringEnd, 0);
    EXPECT_LT(tile->shown().ringEnd, 0.5);
    // Drawn: the ring's left is not yet reached (the arc runs clockwise from the top).
    EXPECT_LT(tile->grab().toImage().pixelColor(24, 50 + AgentTile::kHeadroom).alphaF(), 0.5);
    f.at(6);
    EXPECT_EQ(tile->shown().ringEnd, 1);
    EXPECT_GT(tile->grab().toImage().pixelColor(24, 50 + AgentTile::kHeadroom).alphaF(), 0.8);
}

// The buttons take their places on the beat's frames: each check waits for the next one.
TEST(OnboardingView, TheButtonRowMovesWithMotionLandAndItsButtonsGrowInFromNinetyPercent) {
    LiveAgents f;
    ASSERT_TRUE(f.beat);
    auto frameShows = [](const std::function<bool()>& condition) { return QTest::qWaitFor(condition, 5000); };
    f.at(3.75 + 0.03);  // Claude Code found: its connect button grows in
    ASSERT_TRUE(f.beat->primary());
    EXPECT_EQ(f.beat->primary()->text(), "Connect Claude Code");
    ASSERT_TRUE(frameShows([&] { return f.beat->primary()->shown() > 0 && f.beat->primary()->shown() < 1; }));
    const double cameIn = f.beat->primary()->shown();

    f.at(3.91 + 0.03);  // Codex found too: the same button takes its new width along the row
    const int from = ObButton::widthFor("Connect Claude Code", onboarding::ButtonStyle::primary);
    const int to = ObButton::widthFor("Connect 2 found", onboarding::ButtonStyle::primary);
    EXPECT_TRUE(frameShows([&] {
        const int width = f.beat->primary()->width();
        return std::min(from, to) < width && width < std::max(from, to);
    })) << f.beat->primary()->width();
    EXPECT_GT(f.beat->primary()->shown(), cameIn) << "it goes on coming in, not a second time";
    f.at(5);
    EXPECT_TRUE(frameShows([&] { return f.beat->primary()->width() == to; }));
    EXPECT_EQ(f.beat->primary()->geometry().right() + 1, 600 - 30);

    // Connecting both: once no agent is left to connect the button goes, fading where it stood.
    f.model->connectAllFound();
    f.at(5.35);
    EXPECT_FALSE(f.beat->primary());
    EXPECT_TRUE(frameShows([&] { return f.beat->leavingRight() && f.beat->leavingRight()->shown() < 1; }));
    f.complete(claude, true);
    f.complete(codex, true);
    for (int i = 0; i < 300 && !f.beat->primary(); ++i) f.at(f.clock.now() - f.start + 0.01);
    ASSERT_TRUE(f.beat->primary());
    EXPECT_EQ(f.beat->primary()->text(), "Continue");
    EXPECT_TRUE(frameShows([&] { return f.beat->primary()->shown() < 1; }));
    f.at(f.clock.now() - f.start + 1.5);
    EXPECT_TRUE(frameShows([&] { return f.beat->primary()->shown() == 1 && !f.beat->leavingRight(); }));
}

TEST(OnboardingView, GazeFollowsThePointerFromTheMascotsSpot) {
    ViewFixture f;
    f.model->begin();
    f.model->go(OnboardingStep::agents);
    auto& view = f.view();
    QMouseEvent move(QEvent::MouseMove, QPointF(282, 62), view.card()->mapToGlobal(QPointF(282, 62)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(view.card(), &move);
    EXPECT_EQ(f.model->gaze(), QSizeF(1, 0));
}

// The popup keeps clear of the card wherever it shows, at this step or a
// later one (the last step's card is the tallest): drawn at half its size on
// a small screen, as on a large one.
TEST(OnboardingWindow, TellsWhereItsCardReachesOnTheScreen) {
    for (const double k : {1.0, 0.5}) {
        SCOPED_TRACE(k);
        ViewFixture f;
        f.model->begin();
        f.model->go(OnboardingStep::agents);
        f.view();
        FakeWindowSystem windows;
        OnboardingWindow window(f.shown.release(), (QSizeF(onboarding::kWindowSize) * k).toSize(), windows);
        window.move(100, 50);
        window.show();
        // The agents step's card is the widest (600), the last step's the tallest (440).
        const QRectF reach(40, 60, 600, 440);
        const QRect expected(QPoint(100, 50) + (reach.topLeft() * k).toPoint(), (reach.size() * k).toSize());
        const QRect shown = window.cardReachOnScreen();
        for (const auto& [got, want] : {std::pair{shown.left(), expected.left()}, std::pair{shown.top(), expected.top()},
                                       std::pair{shown.right(), expected.right()}, std::pair{shown.bottom(), expected.bottom()}})
            EXPECT_NEAR(got, want, 1) << "shown at " << shown.x() << "," << shown.y() << " " << shown.width() << "×" << shown.height();
    }
}

TEST(OnboardingIntro, PlaysItsScheduleAndStopsWithItsWidget) {
    for (bool closedEarly : {false, true}) {
        OnboardingFixture f;
        int cards = 0, dones = 0;
        auto intro = std::make_unique<OnboardingIntro>(f.sounds, f.scheduler, f.clock, [&] { ++cards; }, [&] { ++dones; });
        if (closedEarly) {
            f.at(3.0);
            intro.reset();  // Escape or a replay during the scene
        }
        f.at(6);
        if (closedEarly) {
            EXPECT_EQ(f.takeSounds(), (std::vector<std::string>{"0.05 wake 0.50", "2.63 note(0) 0.45", "2.89 note(2) 0.45"}));
            EXPECT_EQ(cards + dones, 0);
        } else {
            EXPECT_EQ(f.takeSounds(), (std::vector<std::string>{"0.05 wake 0.50", "2.63 note(0) 0.45", "2.89 note(2) 0.45",
                                                                "3.14 note(4) 0.45", "3.40 note(6) 0.45", "3.48 pop 0.55",
                                                                "3.48 whoosh 0.40"}));
            EXPECT_EQ(cards, 1);
            EXPECT_EQ(dones, 1);
        }
    }
}

TEST(OnboardingIntro, ViewEndsTheIntroAndStartsTheCard) {
    ViewFixture f;
    f.model->startIntro(false);
    auto& view = f.view();
    ASSERT_NE(view.intro(), nullptr);
    f.at(3.9);
    EXPECT_FALSE(f.model->cardShown());
    f.at(4.1);  // the intro reached the card: begin() revealed it
    EXPECT_TRUE(f.model->cardShown());
    EXPECT_TRUE(f.model->introPlaying());
    f.at(5.1);
    EXPECT_FALSE(f.model->introPlaying());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(view.intro(), nullptr);
}

QImage introFrame(double t, qreal ratio) {
    QImage image(QSize(680, 560) * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    IntroArt::draw(painter, QSizeF(680, 560), t);
    return image;
}

TEST(IntroArt, FramesAlongTheScene) {
    for (double t : {0.0, 1.0, 2.7, 3.6, 4.0}) {
        auto name = QStringLiteral("intro-%1").arg(t, 0, 'f', 1);
        EXPECT_TRUE(matchesGolden(introFrame(t, 1), "onboarding", name)) << t;
        EXPECT_TRUE(matchesGolden(introFrame(t, 2), "onboarding", name + "@2x")) << t;
    }
    for (double t : {0.0, IntroArt::goneAt}) {
        auto frame = introFrame(t, 1);
        bool blank = true;
        for (int y = 0; y < frame.height() && blank; ++y)
            for (int x = 0; x < frame.width() && blank; ++x) blank = qAlpha(frame.pixel(x, y)) == 0;
        EXPECT_TRUE(blank) << t;
    }
}

// Only the part of the scene a frame says it painted is copied to the
// screen: nothing it draws lies outside that part.
TEST(IntroArt, EachFramePaintsOnlyInsideThePartItGives) {
    for (double t = 0.1; t < IntroArt::goneAt; t += 0.15) {
        for (const bool cut : {false, true}) {
            QImage frame(QSize(680, 560), QImage::Format_ARGB32_Premultiplied);
            frame.fill(Qt::transparent);
            QPainter painter(&frame);
            const QRect part = IntroArt::draw(painter, QSizeF(680, 560), t, cut).toAlignedRect();
            painter.end();
            int outside = 0;
            for (int y = 0; y < frame.height(); ++y)
                for (int x = 0; x < frame.width(); ++x)
                    if (!part.contains(x, y) && qAlpha(frame.pixel(x, y)) > 0) ++outside;
            EXPECT_EQ(outside, 0) << t << (cut ? " cut" : "");
        }
    }
}

// Each figure of the scene moves as the live mascot does: the head's roll
// only through the drawing (not a second time in the tilt), and the pose's
// body shake and drift and its eye jitter at the figure's motion time.
TEST(IntroArt, FiguresMoveByTheLiveMascotsFormula) {
    AvatarPose pose;
    pose.head = {0, 0, 20};
    pose.shakeBody = 1;
    pose.driftBody = 0.5;
    pose.shakeEyes = 1;
    const double m = 0.7;
    const MascotFrame frame = IntroArt::figureFrame(pose, MascotBody::ink(), m, 0.4);
    EXPECT_DOUBLE_EQ(frame.tilt, 0.6 * std::sin(0.9 * m));
    EXPECT_DOUBLE_EQ(frame.swayX, 2.2 * std::sin(38 * m) + 7 * std::sin(0.55 * m) * 0.5);
    EXPECT_DOUBLE_EQ(frame.swayY, 3 * std::sin(1.5 * m + 0.8) + 3 * std::cos(0.4 * m) * 0.5);
    EXPECT_DOUBLE_EQ(frame.eyeJitter, 2 * std::sin(42 * m));
    EXPECT_DOUBLE_EQ(frame.breath, 1 + 0.012 * std::sin(1.5 * m));
    EXPECT_EQ(frame.squash, 0);
    EXPECT_EQ(frame.open, 0.4);
}

TEST(IntroArt, DotsTakeTheirSectorFromTheirDirection) {
    const auto& dots = IntroArt::dots();
    ASSERT_FALSE(dots.empty());
    for (const auto& dot : dots) {
        EXPECT_GE(dot.reach, 50);
        EXPECT_LT(dot.reach, 200);
        EXPECT_GE(dot.swirl, -0.7);
        EXPECT_LT(dot.swirl, 0.7);
        // Up-left 0, up-right 1, down-right 2, down-left 3 (y grows downward).
        int expected = dot.angle < -M_PI / 2 ? 0 : dot.angle < 0 ? 1 : dot.angle < M_PI / 2 ? 2 : 3;
        if (std::abs(std::fmod(dot.angle, M_PI / 2)) > 1e-9) {
            EXPECT_EQ(dot.sector, expected) << dot.x << "," << dot.y;
        }
    }
    // The first dot is hashed with n = 1.
    EXPECT_NEAR(dots.front().reach, (std::sin(12.9898 + 78.233) * 43758.5453 - std::floor(std::sin(12.9898 + 78.233) * 43758.5453)) * 150 + 50, 1e-6);
}

}  // namespace
}  // namespace quillaro::app
