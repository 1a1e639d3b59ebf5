// The onboarding views' rules as plain functions: the card and mascot per
// step, the agents step's button slots, a tile's look per state, the
// shortcut step's status line, the ready step's rows, the shake, and where
// the window opens and toward what point it closes. The views only draw what
// these return.
#pragma once

#include <QColor>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <optional>
#include <string>
#include <vector>

#include "app/mascot/mascot_mood.h"
#include "app/onboarding/onboarding_model.h"
#include "app/platform/screens.h"

namespace quillaro::app::onboarding {

inline constexpr QSizeF kWindowSize{680, 560};

QSizeF cardSize(OnboardingStep step);
// What the card covers in the window at one step or another: every step's
// card, centred in the window.
QRectF cardReach();
// The mascot's centre from the card's top-left corner, and its side.
struct MascotSpot {
    QPointF centre;
    double size;
};
MascotSpot mascotSpot(OnboardingStep step);
MascotMood mascotMood(OnboardingStep step, bool anyConnected, bool shortcutTried);

// The card's reveal and closing: `shown` and `closing` run from 0 to 1 as
// the model's cardShown and closing animate (a spring may pass 1).
struct CardLook {
    double scale;
    double opacity;
    bool towardAnchor;  // scaled about the close anchor, else about the centre
    double blur;        // points; the hidden card is out of focus, closing or not
};
CardLook cardLook(double shown, double closing);
// Whether a card of `size` points shows as it rests: opaque (so in focus) and
// its edges within half a point of their place (a device pixel at ratio 2),
// as a spring's last overshoot leaves it.
bool cardAtRest(const CardLook& look, QSizeF size);

enum class ButtonStyle { primary, secondary, quiet };
struct SlotButton {
    QString title;
    ButtonStyle style;
    bool enabled = true;
    bool connects = false;  // connects every found agent; else moves on to the shortcut step
    bool scalesIn = false;  // comes and goes growing from 0.9 as it fades
    bool operator==(const SlotButton&) const = default;
};
struct AgentsSlots {
    std::optional<SlotButton> left, right;
};
AgentsSlots agentsSlots(const std::vector<AgentKind>& found, const std::vector<AgentKind>& connected,
                        bool connecting, bool revealDone);

struct TileLook {
    QString caption;
    QColor captionColor;  // with its opacity
    MascotMood mood;
    double eyes;
    double saturation;
    double faceOpacity;
    double ringOpacity;
};
// The agent's tint colours a connecting caption.
TileLook tileLook(BotState state, bool failed, QColor tint);
// A look on its way from `from` to `to` (`amount` 0 … 1, held there): the
// numbers and the caption's colour in between, the caption and mood of `to`.
TileLook mixLooks(const TileLook& from, const TileLook& to, double amount);

struct StatusLine {
    QString text;
    QString symbol;  // none when empty
    QColor color;
    bool operator==(const StatusLine&) const = default;
};
StatusLine shortcutStatus(const std::optional<QString>& error, const std::optional<QString>& notice, bool recording,
                          bool tried);

// The first ready row's sentence. `trayShown`: the desktop shows our tray item,
// else the rows say where Quillaro is found instead.
QString agentsLine(const std::vector<AgentKind>& agents, bool trayShown = true);
struct ReadyRow {
    QString symbol;
    QString text;
};
// The keys are written as keys, "Ctrl+Alt+Space".
std::vector<ReadyRow> readyRows(const std::vector<AgentKind>& agents, const std::vector<std::string>& keycaps,
                                bool trayShown = true);
// A ready row on its way in (`shown` 0 … 1): from 12 points lower, clear and
// at 0.96 of its size about its leading edge.
struct RowPlace {
    double offset;  // points down
    double opacity;
    double scale;
};
RowPlace readyRowPlace(double shown);

// How far the recording pill's breath has come (0 at rest … 1 full), the
// given seconds after the pill showed: in over 0.8 s and back out, for ever.
double recordingPulse(double sinceShown);

// A step's view coming in (`entered` 0 … 1: from 16 points lower, fading in)
// or going out (`left` 0 … 1: 8 points up, fading out).
struct StepPlace {
    double offset;  // points down
    double opacity;
};
StepPlace enteringStep(double entered);
StepPlace leavingStep(double left);

// The shake's sideways offset at `progress` (whole numbers are at rest).
double shakeOffset(double progress);

// The window's frame (bottom-left space) on the screen under the pointer,
// else the primary one, else a 1440 × 900 screen at the origin: centred on
// its visible frame, 20 points above the middle, and 8 inside each edge. On
// a frame too small for it (a laptop at 150 % with a bar), it keeps its
// shape at the largest size that fits, and its content is drawn smaller.
QRectF windowFrame(const std::optional<Screens::Screen>& screen);
// The unit point of the card (y down) toward which closing shrinks it: the
// tray item's centre across the window, clamped; the top centre without one.
QPointF closeAnchor(const std::optional<QRectF>& trayFrame, const QRectF& window);

}  // namespace quillaro::app::onboarding
