/*
 * Checks the onboarding rules, plain functions that turn a state or a progress value into what is
 * drawn: buttons, captions, texts, window frames, offsets and opacities. The tests hold no shared
 * state and need no clock. Larger rules are checked with tables, where a row holds the inputs and
 * the expected result and a loop runs the function once per row. Progress values run from 0 to 1,
 * and some rows go slightly past 1, since springs overshoot. Window rectangles have their origin
 * at the bottom left, so a larger y is higher on the screen.
 */
#include "app/onboarding/onboarding_rules.h"

#include <gtest/gtest.h>

#include "app/kit/animation.h"
#include "app/look/palette.h"

namespace quillaro::app::onboarding {
namespace {

using enum AgentKind;
using Agents = std::vector<AgentKind>;

TEST(OnboardingRules, AgentsStepSlots) {
    struct Case {
        Agents found, connected;
        bool connecting, revealDone;
        std::optional<SlotButton> left, right;
    };
    // Three buttons read "Continue" but differ in style or flags: quiet while there is still
    // something to connect, plain primary when the scan found nothing, and the growing one once
    // agents are connected.
    const SlotButton skip{"Skip for now", ButtonStyle::quiet};
    const SlotButton quietContinue{"Continue", ButtonStyle::quiet};
    const SlotButton moveOn{"Continue", ButtonStyle::primary};
    // Only the connect button and the Continue after connections come and go growing from 0.9.
    const SlotButton connectedContinue{"Continue", ButtonStyle::primary, true, false, true};
    // `enabled` is false in the rows where a connection is running: the button stays in place and
    // can't be pressed.
    auto connectButton = [](QString title, bool enabled = true) {
        return SlotButton{title, ButtonStyle::primary, enabled, true, true};
    };
    // The left slot offers to skip until something is connected, then a quiet Continue, and is
    // empty once nothing found is left. The right slot goes to the connect button whenever agents
    // are found, named for a single agent and counted for several. revealDone decides just the
    // case with none found and none connected, where Continue waits for the scan to end.
    const Case cases[] = {
        {{}, {}, false, false, skip, std::nullopt},
        {{}, {}, false, true, skip, moveOn},
        {{cursor}, {}, false, false, skip, connectButton("Connect Cursor")},
        {{claude, codex}, {}, false, false, skip, connectButton("Connect 2 found")},
        {{claude, codex, cursor, antigravity}, {}, false, true, skip, connectButton("Connect 4 found")},
        {{codex}, {claude}, false, true, quietContinue, connectButton("Connect Codex")},
        {{}, {claude, codex}, false, true, std::nullopt, connectedContinue},
        {{}, {claude}, false, false, std::nullopt, connectedContinue},
        {{codex}, {}, true, true, skip, connectButton("Connect Codex", false)},
        {{}, {claude}, true, true, std::nullopt, std::nullopt},
        {{codex}, {claude}, true, true, std::nullopt, connectButton("Connect Codex", false)},
    };
    for (const auto& c : cases) {
        auto buttons = agentsSlots(c.found, c.connected, c.connecting, c.revealDone);
        // The counts tell the rows apart when a check fails.
        EXPECT_EQ(buttons.left, c.left) << c.found.size() << " found, " << c.connected.size() << " connected";
        EXPECT_EQ(buttons.right, c.right) << c.found.size() << " found, " << c.connected.size() << " connected";
    }
}

TEST(OnboardingRules, TileLookPerState) {
    struct Case {
        BotState state;
        bool failed;
        const char* caption;
        QColor color;
        MascotMood mood;
        double eyes, saturation, faceOpacity, ringOpacity;
    };
    // Takes the colour by value, so the palette's own stays as it is.
    auto faded = [](QColor color, float alpha) {
        color.setAlphaF(alpha);
        return color;
    };
    QColor tint = QColor::fromRgbF(0.27f, 0.46f, 0.96f);
    // The failed flag counts in the found state: there it turns the caption into a retry in red
    // with the error mood, while the scanning row has it set and looks just like hidden. The
    // agent's tint shows in the connecting caption; the other captions use palette colours.
    const Case cases[] = {
        {BotState::hidden, false, "Looking…", faded(Palette::muted(), 0.7f), MascotMood::sleepy, 0.25, 0.55, 1, 0.04},
        {BotState::scanning, true, "Looking…", faded(Palette::muted(), 0.7f), MascotMood::sleepy, 0.25, 0.55, 1, 0.04},
        {BotState::found, false, "Found · click to connect", faded(Palette::text(), 0.75f), MascotMood::watching, 1, 1, 1, 0.1},
        {BotState::found, true, "Couldn't connect · retry", Palette::red(), MascotMood::error, 1, 1, 1, 0.1},
        {BotState::missing, false, "Not installed", faded(Palette::muted(), 0.6f), MascotMood::sleepy, 0.25, 0.1, 0.5, 0.04},
        {BotState::connecting, false, "Connecting…", tint, MascotMood::reply, 1, 1, 1, 0.1},
        {BotState::connected, true, "Connected", Palette::green(), MascotMood::finished, 1, 1, 1, 0.1},
    };
    for (const auto& c : cases) {
        auto look = tileLook(c.state, c.failed, tint);
        EXPECT_EQ(look.caption, QString::fromUtf8(c.caption));
        EXPECT_EQ(look.captionColor, c.color) << c.caption;
        EXPECT_EQ(look.mood, c.mood) << c.caption;
        // Compared exactly, without a tolerance, so the rule has to return these constants and not
        // computed values near them.
        EXPECT_EQ(std::tuple(look.eyes, look.saturation, look.faceOpacity, look.ringOpacity),
                  std::tuple(c.eyes, c.saturation, c.faceOpacity, c.ringOpacity))
            << c.caption;
    }
}

TEST(OnboardingRules, ShortcutStatusLineTakesTheFirstThatApplies) {
    const QString error = "Already in use. Try another shortcut.";
    const QString notice = "Takes over a typing key.";
    const QString done = "That's it. I'll be right there whenever you need me.";
    struct Case {
        std::optional<QString> error, notice;
        bool recording, tried;
        QString text;
    };
    // While recording, an error comes first, then the confirmation, then the prompt for keys.
    // Otherwise an untried shortcut shows its error or the invitation to try, and a tried one its
    // notice or the confirmation. An empty error counts as none when not recording, but as an
    // error while recording.
    const Case cases[] = {
        {{}, {}, false, false, "Try it now — press it anywhere."},
        {{}, {}, true, false, "Press the keys you want. Esc to cancel."},
        {{}, {}, true, true, done},
        {{}, {}, false, true, done},
        {error, {}, true, true, error},         // recording: the error wins
        {error, notice, false, false, error},  // not tried yet
        {error, notice, false, true, notice},  // tried: the error left from a cancel gives way
        {QString(), {}, false, false, "Try it now — press it anywhere."},
        {QString(), {}, true, false, QString()},  // an empty error while recording still shows (empty)
        {{}, notice, true, false, "Press the keys you want. Esc to cancel."},  // no notice while recording
    };
    for (const auto& c : cases)
        EXPECT_EQ(shortcutStatus(c.error, c.notice, c.recording, c.tried).text, c.text)
            << c.recording << c.tried;
    EXPECT_EQ(shortcutStatus({}, {}, false, true).symbol, "checkmark.circle.fill");
    EXPECT_EQ(shortcutStatus(error, {}, false, false).color, Palette::amber());
}

TEST(OnboardingRules, ReadyRowsForNoneToFourAgents) {
    const std::pair<Agents, const char*> cases[] = {
        {{}, "No agents connected yet. Add them any time from the Agents page in Quillaro's tray menu."},
        {{codex}, "Codex is connected."},
        {{claude, cursor}, "Claude Code and Cursor are connected."},
        {{claude, codex, antigravity}, "Claude Code, Codex and Antigravity are connected."},
        {{claude, codex, cursor, antigravity}, "Claude Code, Codex, Cursor and Antigravity are connected."},
    };
    for (const auto& [agents, line] : cases) EXPECT_EQ(agentsLine(agents), QString::fromUtf8(line));
    auto rows = readyRows({codex}, {"Ctrl", "Alt", "Space"});
    // Stops the test here if rows are missing, as the indexing below would read past the end.
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].text, "Codex is connected.");
    EXPECT_EQ(rows[1].text, "Press Ctrl+Alt+Space anywhere to open me.");
    EXPECT_EQ(rows[1].symbol, "keyboard");  // the keys are Linux keys: no ⌘ beside them
    // A single key stands alone, without a plus sign.
    EXPECT_EQ(readyRows({}, {"F5"})[1].text, "Press F5 anywhere to open me.");
    EXPECT_EQ(rows[3].text, "Everything stays on this computer. No account, no API keys.");
    // A hidden row waits 12 points lower, clear, at 0.96 of its size.
    const auto hidden = readyRowPlace(0), half = readyRowPlace(0.5), shown = readyRowPlace(1);
    // These are the ends of a straight run. Halfway the scale is 0.96 + 0.04 × 0.5 = 0.98,
    // compared with a small tolerance because it is computed.
    EXPECT_EQ(std::tie(hidden.offset, hidden.opacity, hidden.scale), std::tuple(12.0, 0.0, 0.96));
    EXPECT_DOUBLE_EQ(half.scale, 0.98);
    EXPECT_EQ(std::tie(shown.offset, shown.opacity, shown.scale), std::tuple(0.0, 1.0, 1.0));
    // Without a tray the rows say where Quillaro is found instead.
    auto trayless = readyRows({}, {"Ctrl", "Alt", "Space"}, false);
    EXPECT_EQ(trayless[0].text, "No agents connected yet. Add them any time from the Agents page in Quillaro's panel.");
    EXPECT_EQ(trayless[1].text,
              "This desktop shows no tray: press Ctrl+Alt+Space anywhere or start Quillaro again to open me.");
}

TEST(OnboardingRules, ShakeSwingsSevenPointsAndRestsOnWholeNumbers) {
    // One unit of progress is a full swing to both sides, with the peaks at a quarter and three
    // quarters. Whole numbers are at rest, so a count that goes up by one, as the model's shakes()
    // does, starts and ends in place.
    EXPECT_DOUBLE_EQ(shakeOffset(0.25), 7);
    EXPECT_DOUBLE_EQ(shakeOffset(0.75), -7);
    for (double rest : {0.0, 0.5, 1.0, 2.0, 3.0}) EXPECT_NEAR(shakeOffset(rest), 0, 1e-9) << rest;
}

TEST(OnboardingRules, WindowOpensOnThePointersScreenRaisedTwentyPoints) {
    Screens::Screen second{{1440, 0, 1920, 1080}, {1440, 0, 1920, 1050}};
    // Centred in the second rectangle, the visible one: its height of 1050 gives the middle 525,
    // where the full 1080 would give 540. With no screen the window is placed as on one of 1440 ×
    // 900.
    EXPECT_EQ(windowFrame(second), QRectF(1440 + 960 - 340, 525 - 280 + 20, 680, 560));
    EXPECT_EQ(windowFrame(std::nullopt), QRectF(720 - 340, 450 - 280 + 20, 680, 560));
}

// A frame less than the window and 8 on each side: the window keeps its shape
// at the largest whole size that fits there, centred and never past the frame.
TEST(OnboardingRules, WindowShrinksToFitASmallVisibleFrame) {
    struct Case {
        const char* screen;
        QRectF visible, frame;
    };
    // The laptop leaves 499 - 16 = 483 for the height; the width is 483 × 680 / 560 = 586.5, cut
    // to 586. Centred, that starts at x = 162 and y = 13 + 8 = 21, with no room for the raise. The
    // narrow frame leaves 584 for the width, which gives a height of 480.9, cut to 480.
    for (const auto& c : {
             // A laptop at 150 % (910 × 512 points) with a bar of 13 at its foot.
             Case{"laptop with a bar", {0, 13, 910, 499}, {162, 21, 586, 483}},
             // Narrow: the width decides; tall enough to keep the 20 points' raise.
             Case{"narrow", {0, 0, 600, 900}, {8, 450 - 240 + 20, 584, 480}},
             // Just large enough: whole, but pulled down to keep 8 from the top.
             Case{"just whole", {0, 0, 700, 576}, {10, 8, 680, 560}},
         }) {
        // Names the row in a failure message.
        SCOPED_TRACE(c.screen);
        EXPECT_EQ(windowFrame(Screens::Screen{c.visible, c.visible}), c.frame);
    }
}

TEST(OnboardingRules, CloseAnchorFollowsTheTrayItem) {
    QRectF window(380, 190, 680, 560);  // bottom-left space: top edge at 750
    // The anchor is a fraction of the window, with y counted down from the top edge. The tray
    // item's middle is at x = 720, and (720 - 380) / 680 = 0.5; it lies above the window, so y is
    // held at 0.
    EXPECT_EQ(closeAnchor(QRectF(708, 876, 24, 24), window), QPointF(0.5, 0));
    EXPECT_EQ(closeAnchor(QRectF(10, 876, 24, 24), window), QPointF(0, 0));
    EXPECT_EQ(closeAnchor(QRectF(1400, 876, 24, 24), window), QPointF(1, 0));
    // A middle inside the window is not clamped: 170 / 680 = 0.25 across and (750 - 330) / 560 =
    // 0.75 down.
    EXPECT_EQ(closeAnchor(QRectF(380 + 170 - 12, 190 + 140 - 12, 24, 24), window), QPointF(0.25, 0.75));
    // Without a tray item the card shrinks toward the middle of the top edge.
    EXPECT_EQ(closeAnchor(std::nullopt, window), QPointF(0.5, 0));
}

TEST(OnboardingRules, CardGrowsInAndShrinksAwayTowardTheAnchor) {
    struct Case {
        double shown, closing, scale, opacity;
        bool towardAnchor;
        double blur;
    };
    // The blur follows the reveal alone: a closing card that was shown stays sharp.
    for (auto c : {Case{0, 0, 0.92, 0, false, 10}, Case{1, 0, 1, 1, false, 0}, Case{1, 1, 0.06, 0, true, 0},
                   Case{0.5, 0, 0.96, 0.5, false, 5}, Case{1.04, 0, 1.0032, 1, false, 0}}) {
        // The scale is 0.92 + 0.08 × shown and may pass 1: at 1.04 it is 1.0032. Opacity and blur
        // stop at 1 and 0 instead, so an overshoot does not show in them.
        auto look = cardLook(c.shown, c.closing);
        EXPECT_NEAR(look.scale, c.scale, 1e-12);
        EXPECT_NEAR(look.opacity, c.opacity, 1e-12);
        EXPECT_EQ(look.towardAnchor, c.towardAnchor);
        EXPECT_NEAR(look.blur, c.blur, 1e-12);
    }
}

// The reveal's spring overshoots by up to 0.2 %: less than half a point at
// the card's edges, where it rests rather than being drawn as a picture.
TEST(OnboardingRules, TheCardRestsOnceOpaqueSharpAndWithinHalfAPointOfItsPlace) {
    struct Case {
        double shown, closing;
        QSizeF size;
        bool atRest;
    };
    // At 1.02 the scale is 1.0016, which moves a 540 wide card's edge by 540 × 0.0016 / 2 = 0.43
    // points: at rest. At 1.03 it is 0.65, and for a card 1000 wide 0.8 at 1.02: not at rest.
    // Below 1 the edges may be near enough, but the card is still slightly clear and blurred.
    // Closing ends the rest from its very start.
    for (auto c : {Case{1, 0, {540, 372}, true}, Case{1.02, 0, {540, 372}, true}, Case{1.03, 0, {540, 372}, false},
                   Case{1.02, 0, {1000, 300}, false}, Case{0.99, 0, {540, 372}, false}, Case{0.998, 0, {540, 372}, false},
                   Case{1, 0.002, {540, 372}, false}})
        EXPECT_EQ(cardAtRest(cardLook(c.shown, c.closing), c.size), c.atRest) << c.shown << " " << c.closing;
}

TEST(OnboardingRules, RecordingPillBreathesInAndOutEvery1600Ms) {
    // The expected values come from the same curve, so the test pins the timing and not the
    // curve's shape.
    const Animation curve = Animation::easeInOut(0.8);
    struct Case {
        double t, pulse;
    };
    // Up for 0.8 s, then back along the same curve: 1.0 is read as 1.6 - 1.0 = 0.6. Later periods
    // repeat, so 3.4 equals 0.2.
    for (auto c : {Case{0, 0}, Case{0.4, 0.5}, Case{0.8, 1}, Case{1.2, 0.5}, Case{1.6, 0}, Case{0.2, curve.progress(0.2)},
                   Case{1.0, curve.progress(0.6)}, Case{3.2 + 0.2, curve.progress(0.2)}}) {
        EXPECT_NEAR(recordingPulse(c.t), c.pulse, 1e-9) << c.t;
    }
}

TEST(OnboardingRules, StepsComeUpFrom16PointsBelowAndLeave8PointsUp) {
    // A positive offset is lower, a negative one higher. A step enters from 16 down to 0 and
    // leaves from 0 to -8, so both move upward.
    EXPECT_EQ(enteringStep(0).offset, 16);
    EXPECT_EQ(enteringStep(0).opacity, 0);
    EXPECT_EQ(enteringStep(0.5).offset, 8);
    EXPECT_EQ(enteringStep(1).offset, 0);
    EXPECT_EQ(enteringStep(1.05).opacity, 1);  // a spring's overshoot stays opaque
    EXPECT_EQ(leavingStep(0).offset, 0);
    EXPECT_EQ(leavingStep(0).opacity, 1);
    EXPECT_EQ(leavingStep(0.5).offset, -4);
    EXPECT_EQ(leavingStep(0.5).opacity, 0.5);
    EXPECT_EQ(leavingStep(1).offset, -8);
    EXPECT_EQ(leavingStep(1).opacity, 0);
}

TEST(OnboardingRules, CardAndMascotPerStep) {
    EXPECT_EQ(cardSize(OnboardingStep::agents), QSizeF(600, 416));
    EXPECT_EQ(mascotSpot(OnboardingStep::ready).centre, QPointF(270, 104));
    // The first flag counts on the agents step and the second on the shortcut step. Each step is
    // tried with the other's flag set, which must leave the mascot watching.
    EXPECT_EQ(mascotMood(OnboardingStep::agents, false, true), MascotMood::watching);
    EXPECT_EQ(mascotMood(OnboardingStep::agents, true, false), MascotMood::finished);
    EXPECT_EQ(mascotMood(OnboardingStep::shortcut, true, false), MascotMood::watching);
    EXPECT_EQ(mascotMood(OnboardingStep::shortcut, false, true), MascotMood::finished);
}

}  // namespace
}  // namespace quillaro::app::onboarding
