/*
 * Works out what the onboarding shows from plain values: card sizes, moods, tile looks, button
 * slots, texts and the window's frame. The functions change no state and depend only on their
 * arguments and fixed constants, so a view can call them on every frame. Those taking a progress
 * value accept a spring's overshoot: positions and scales may follow it past 1, while opacities
 * are clamped. Screen rectangles are y-up, whereas the close anchor counts down from the window's
 * top.
 */
#include "app/onboarding/onboarding_rules.h"

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "app/kit/animation.h"
#include "app/look/color_mix.h"
#include "app/look/palette.h"

namespace quillaro::app::onboarding {

namespace {

// Replaces the colour's alpha instead of multiplying it, so a colour that was already translucent
// loses its own value.
QColor withOpacity(QColor color, double opacity) {
    color.setAlphaF(static_cast<float>(opacity));
    return color;
}

QString nameOf(AgentKind agent) { return QString::fromUtf8(displayName(agent).data(), qsizetype(displayName(agent).size())); }

}  // namespace

QSizeF cardSize(OnboardingStep step) {
    switch (step) {
        case OnboardingStep::hello: return {540, 372};
        case OnboardingStep::agents: return {600, 416};
        case OnboardingStep::shortcut: return {560, 408};
        case OnboardingStep::ready: return {540, 440};
    }
    // Reached only by a value outside the enumeration, which is treated as the first card.
    return {540, 372};
}

// The cards share one centre, so their union is as wide as the widest and as tall as the tallest:
// 600 from the agents card by 440 from the ready card.
QRectF cardReach() {
    QRectF reach;
    for (auto step : {OnboardingStep::hello, OnboardingStep::agents, OnboardingStep::shortcut, OnboardingStep::ready}) {
        const QSizeF size = cardSize(step);
        reach |= QRectF(QPointF((kWindowSize.width() - size.width()) / 2, (kWindowSize.height() - size.height()) / 2), size);
    }
    return reach;
}

// An x of 270 is the middle of the 540-wide hello and ready cards. The two steps between share one
// spot, so the mascot keeps its place from one to the other.
MascotSpot mascotSpot(OnboardingStep step) {
    switch (step) {
        case OnboardingStep::hello: return {{270, 112}, 124};
        case OnboardingStep::agents:
        case OnboardingStep::shortcut: return {{62, 62}, 48};
        case OnboardingStep::ready: return {{270, 104}, 108};
    }
    return {{270, 112}, 124};
}

MascotMood mascotMood(OnboardingStep step, bool anyConnected, bool shortcutTried) {
    switch (step) {
        case OnboardingStep::hello: return MascotMood::watching;
        case OnboardingStep::agents: return anyConnected ? MascotMood::finished : MascotMood::watching;
        case OnboardingStep::shortcut: return shortcutTried ? MascotMood::finished : MascotMood::watching;
        case OnboardingStep::ready: return MascotMood::finished;
    }
    return MascotMood::watching;
}

// At `shown` 0 the card has scale 0.92, opacity 0 and blur 10; closing takes the scale from
// wherever it is down to 0.06. The scale is not clamped, so a spring at 1.1 gives 1.008, while
// opacity and blur stay in range.
CardLook cardLook(double shown, double closing) {
    double revealed = 0.92 + 0.08 * shown;
    return {revealed + (0.06 - revealed) * closing, std::clamp(shown, 0.0, 1.0) * (1 - std::clamp(closing, 0.0, 1.0)),
            closing > 0, 10 * (1 - std::clamp(shown, 0.0, 1.0))};
}

// `reach` is how far the scale moves the edge of the longer side. For a 600-wide card a scale of
// 1.001 moves it 0.3 and passes; 1.002 moves it 0.6 and does not.
bool cardAtRest(const CardLook& look, QSizeF size) {
    const double reach = std::abs(look.scale - 1) * std::max(size.width(), size.height()) / 2;
    // Opaque, it is in focus too: the blur fades as it appears.
    return look.opacity > 0.999 && reach <= 0.5;
}

double recordingPulse(double sinceShown) {
    static const Animation breath = Animation::easeInOut(0.8);
    if (sinceShown <= 0) return 0;
    // Autoreversing: the curve forward, then the same curve backward.
    const double phase = std::fmod(sinceShown, 1.6);
    // Both halves meet at the same values, so the pulse has no jump: 0.4 s and 1.2 s each read the
    // curve at 0.4, and 1.6 s starts again from 0.
    return phase < 0.8 ? breath.progress(phase) : breath.progress(1.6 - phase);
}

// Clamped throughout, so the row stops at its place even when the spring that drives `shown` goes
// past 1.
RowPlace readyRowPlace(double shown) {
    const double t = std::clamp(shown, 0.0, 1.0);
    return {12 * (1 - t), t, 0.96 + 0.04 * t};
}

// Only the opacity is clamped: at 1.05 the step sits 0.8 beyond its place and swings back with the
// spring.
StepPlace enteringStep(double entered) { return {16 * (1 - entered), std::clamp(entered, 0.0, 1.0)}; }

// The offset has the opposite sign to the entering one, so both steps travel in the same
// direction.
StepPlace leavingStep(double left) { return {-8 * left, 1 - std::clamp(left, 0.0, 1.0)}; }

AgentsSlots agentsSlots(const std::vector<AgentKind>& found, const std::vector<AgentKind>& connected,
                        bool connecting, bool revealDone) {
    const SlotButton moveOn{"Continue", ButtonStyle::primary};
    AgentsSlots buttons;
    // With nothing connected the left slot offers to skip, even during a connection. The quiet
    // Continue needs both a connected agent and one still to connect; otherwise moving on belongs
    // to the right slot.
    if (connected.empty()) buttons.left = SlotButton{"Skip for now", ButtonStyle::quiet};
    else if (!found.empty() && !connecting) buttons.left = SlotButton{"Continue", ButtonStyle::quiet};

    // Agents still to connect come first: with two found and one connected, the right slot reads
    // "Connect 2 found" and the left one "Continue".
    if (!found.empty()) {
        auto title = found.size() == 1 ? "Connect " + nameOf(found.front())
                                       : QStringLiteral("Connect %1 found").arg(found.size());
        buttons.right = SlotButton{title, ButtonStyle::primary, !connecting, true, true};
    } else if (!connected.empty() && !connecting) {
        buttons.right = SlotButton{"Continue", ButtonStyle::primary, true, false, true};
    } else if (revealDone && !connecting) {
        // With nothing found or connected, Continue waits for the end of the reveal, so it does
        // not appear while tiles are still being scanned.
        buttons.right = moveOn;
    }
    return buttons;
}

TileLook tileLook(BotState state, bool failed, QColor tint) {
    using namespace Palette;
    switch (state) {
        case BotState::hidden:
        case BotState::scanning:
            return {QStringLiteral("Looking…"), withOpacity(muted(), 0.7), MascotMood::sleepy, 0.25, 0.55, 1, 0.04};
        case BotState::found:
            // `failed` matters in this state alone, because a failed connection puts its tile back
            // to found.
            if (failed)
                return {QStringLiteral("Couldn't connect · retry"), red(), MascotMood::error, 1, 1, 1, 0.1};
            return {QStringLiteral("Found · click to connect"), withOpacity(text(), 0.75), MascotMood::watching, 1, 1, 1, 0.1};
        case BotState::missing:
            return {QStringLiteral("Not installed"), withOpacity(muted(), 0.6), MascotMood::sleepy, 0.25, 0.1, 0.5, 0.04};
        case BotState::connecting:
            return {QStringLiteral("Connecting…"), tint, MascotMood::reply, 1, 1, 1, 0.1};
        case BotState::connected:
            return {QStringLiteral("Connected"), green(), MascotMood::finished, 1, 1, 1, 0.1};
        case BotState::hooksOff:
            return {QStringLiteral("Hooks off · see Agents"), amber(), MascotMood::watching, 1, 1, 1, 0.1};
        case BotState::cannotTell:
            return {QStringLiteral("Can't tell · see Agents"), amber(), MascotMood::watching, 1, 1, 1, 0.1};
    }
    return {};
}

TileLook mixLooks(const TileLook& from, const TileLook& to, double amount) {
    const double t = std::clamp(amount, 0.0, 1.0);
    auto between = [t](double a, double b) { return a + (b - a) * t; };
    // Starting from `to` makes the caption and the mood change at once; only the colour and the
    // four numbers blend. Halfway from 0.25 to 1 gives 0.625.
    TileLook mixed = to;
    mixed.captionColor = mixColors(from.captionColor, to.captionColor, t);
    mixed.eyes = between(from.eyes, to.eyes);
    mixed.saturation = between(from.saturation, to.saturation);
    mixed.faceOpacity = between(from.faceOpacity, to.faceOpacity);
    mixed.ringOpacity = between(from.ringOpacity, to.ringOpacity);
    return mixed;
}

StatusLine shortcutStatus(const std::optional<QString>& error, const std::optional<QString>& notice, bool recording,
                          bool tried) {
    using namespace Palette;
    // While recording, an error always wins, even an empty one or after a successful try.
    // Otherwise it needs a text and a shortcut not yet tried.
    if (error && (recording || (!error->isEmpty() && !tried)))
        return {*error, QStringLiteral("exclamationmark.triangle.fill"), amber()};
    // A notice outranks the success line but gives way to recording.
    if (notice && !recording) return {*notice, QStringLiteral("info.circle.fill"), amber()};
    if (tried)
        return {QStringLiteral("That's it. I'll be right there whenever you need me."),
                QStringLiteral("checkmark.circle.fill"), green()};
    if (recording) return {QStringLiteral("Press the keys you want. Esc to cancel."), {}, muted()};
    return {QStringLiteral("Try it now — press it anywhere."), {}, withOpacity(text(), 0.7)};
}

QString agentsLine(const std::vector<AgentKind>& agents, bool trayShown) {
    // The tray menu is where agents are added later; without a tray the panel's header menu holds the same items.
    if (agents.empty())
        return trayShown
                   ? QStringLiteral("No agents connected yet. Add them any time from the Agents page in Quillaro's tray menu.")
                   : QStringLiteral("No agents connected yet. Add them any time from the Agents page in Quillaro's panel.");
    QStringList names;
    for (auto agent : agents) names << nameOf(agent);
    if (names.size() == 1) return names.front() + " is connected.";
    // At least two names are left here, so the list stays non-empty after the last is taken: three
    // read "A, B and C are connected."
    auto last = names.takeLast();
    return names.join(", ") + " and " + last + " are connected.";
}

std::vector<ReadyRow> readyRows(const std::vector<AgentKind>& agents, const std::vector<std::string>& keycaps,
                                bool trayShown) {
    QStringList caps;
    for (const auto& cap : keycaps) caps << QString::fromStdString(cap);
    // Keycaps "Ctrl" and "K" become "Ctrl+K" in the sentence.
    const QString keys = caps.join('+');
    return {
        {QStringLiteral("point.3.connected.trianglepath.dotted"), agentsLine(agents, trayShown)},
        {QStringLiteral("keyboard"),
         trayShown ? "Press " + keys + " anywhere to open me."
                   : "This desktop shows no tray: press " + keys + " anywhere or start Quillaro again to open me."},
        {QStringLiteral("bubble.left.and.text.bubble.right"),
         QStringLiteral("Start a new chat in any agent. It shows up in Quillaro by itself.")},
        {QStringLiteral("lock.shield"), QStringLiteral("Everything stays on this computer. No account, no API keys.")},
    };
}

// One whole unit of progress is one full swing: 7 at 0.25, back through 0, then -7 at 0.75. Any
// whole number is rest, which suits a counter that grows by one for each shake.
double shakeOffset(double progress) {
    if (progress == std::round(progress)) return 0;  // sin(2πn) is only nearly 0
    return 7 * std::sin(2 * std::numbers::pi * progress);
}

QRectF windowFrame(const std::optional<Screens::Screen>& screen) {
    constexpr double margin = 8;
    const QRectF area = (screen ? screen->visibleFrame : QRectF(0, 0, 1440, 900)).adjusted(margin, margin, -margin, -margin);
    // The cap of 1 lets the window shrink on a small screen but never grow, and the smaller ratio
    // keeps its proportions.
    const double k = std::min({area.width() / kWindowSize.width(), area.height() / kWindowSize.height(), 1.0});
    // Whole points, never past the frame: the window's size is a whole number of them.
    const QSizeF size = k < 1 ? QSizeF(std::floor(kWindowSize.width() * k), std::floor(kWindowSize.height() * k))
                              : kWindowSize;
    // Raised, then kept inside; in this y-up space area.bottom() is its top edge.
    const double x = area.center().x() - size.width() / 2;
    // On the 1440 × 900 fallback an unscaled window of height h sits at 470 - h/2, or at 892 - h
    // once it is taller than 844. The lower limit is applied last, so it wins if the two conflict.
    const double y = std::max(std::min(area.center().y() - size.height() / 2 + 20, area.bottom() - size.height()), area.top());
    return {QPointF(x, y), size};
}

// The icon's centre as a fraction of the window, clamped to its edges. With a window 800 wide
// starting at 400, an icon at 1000 gives 0.75. Subtracting from 1 turns the y-up position
// downwards, so an icon above the window gives 0.
QPointF closeAnchor(const std::optional<QRectF>& trayFrame, const QRectF& window) {
    if (!trayFrame || trayFrame->isEmpty()) return {0.5, 0};
    auto x = (trayFrame->center().x() - window.left()) / window.width();
    auto y = 1 - (trayFrame->center().y() - window.top()) / window.height();
    return {std::clamp(x, 0.0, 1.0), std::clamp(y, 0.0, 1.0)};
}

}  // namespace quillaro::app::onboarding
