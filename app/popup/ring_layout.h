// Where the ring of entries draws everything for a selection position and a
// reveal: the track, the dots between entries, each entry's face and card,
// and which face the pointer is over. Pure numbers, recomputed at every frame
// of a turn or an opening so that the faces travel along the arc.
#pragma once

#include <QColor>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <optional>
#include <vector>

#include "app/popup/dial_entry.h"
#include "app/popup/spot_theme.h"

namespace quillaro::app::RingLayout {

inline constexpr QPointF centre{540, 144};  // the hub's centre
inline constexpr double radius = 86.4;
inline constexpr double stepDegrees = 28;
inline constexpr double trackDegrees = 78.4;  // either side of three o'clock
inline constexpr double fadeSteps = 2.8;      // an entry this far from the selection is gone
inline constexpr double hiddenBelow = 0.02;   // at or below this visibility nothing is built
inline constexpr double faceSize = 28.8;
inline constexpr double cardWidth = 189;
inline constexpr double cardGap = 8.1;  // from the face's frame to its card, and the face's click margin
inline constexpr double labelHalfHeight = 18;  // half a name card's two lines and padding
inline constexpr double hoverReach = 21.6;
inline constexpr double hoverSteps = 2.4;
inline constexpr double dotSize = 2.7;
// The ring's band on the canvas, right of its left edge: a click there does
// not close the popup, and the wheel turns the ring only there.
inline constexpr double bandLeft = 505.8;
inline constexpr double bandHalfHeight = 193.5;  // about the centre's height
bool inBand(QPointF point);
// The band within the canvas `canvas`.
QRectF band(const QRectF& canvas);

// The point at `degrees` (clockwise from three o'clock) and `distance` from the centre.
QPointF onArc(double degrees, double distance);

struct Item {
    int index = 0;
    double distance = 0;    // from the selection, in steps
    double reveal = 0;      // the entry's own: far entries open later and close earlier
    double visibility = 0;  // the opacity of its face and card
    double angle = 0;       // degrees
    QPointF centre;         // of the face
    double closeness = 0;   // 1 at the selection, 0 a step away and beyond
    bool lift = false;      // hovered and not the selection
    double size = faceSize;
    double scale = 1;        // of the face, about its centre
    double rise = 0;         // the face is drawn this much higher
    double saturation = 1;   // of the mascot's colours
    double glowOpacity = 0;  // of the tint's glow behind the face
    QPointF cardCentre;
    double cardRotation = 0;  // degrees, about the middle of the card's leading edge
    bool operator==(const Item&) const = default;
};

// The entry at `index` of `count` for position `pos` and reveal `reveal`;
// none when it is not visible enough to be built. `pop` is the selection
// bump (1 → 0).
std::optional<Item> item(int index, int count, double pos, double reveal, std::optional<int> hover = std::nullopt,
                         double pop = 0);
// The face's scale and rise `amount` of the way to its hover lift (0 at
// rest, 1 lifted; a spring may pass 1).
void applyLift(Item& item, double amount, double pop);
// How far the entry's actions row under its card has come in, the card
// widening and growing to hold it: only a chat at the front shows it.
inline constexpr double actionsCloseness = 0.9;
inline constexpr double actionsGap = 3.6;  // above the row, under the caption
// Every entry that is built, in order.
std::vector<Item> items(int count, double pos, double reveal, std::optional<int> hover = std::nullopt, double pop = 0);

struct Dot {
    QPointF centre;
    double opacity = 0;
    bool operator==(const Dot&) const = default;
};
// The dots between neighbouring entries that are built.
std::vector<Dot> dots(int count, double pos, double reveal);

// The track grows out of three o'clock towards both ends: it spans
// −`trackDegrees` × reveal … +`trackDegrees` × reveal.
double trackExtent(double reveal);

// The face under `point` at full reveal: the nearest centre within reach,
// the earlier entry on a tie; none without one.
std::optional<int> hovered(QPointF point, int count, double pos);

// The colour of an entry's status dot and status text.
QColor statusColor(SessionStatus status);
// Needs the user, or failed: it shows its status dot.
bool urgent(const DialEntry& entry);

struct CaptionPiece {
    QString text;
    QColor color;
    bool operator==(const CaptionPiece&) const = default;
};
// The card's second line, in coloured pieces.
std::vector<CaptionPiece> caption(const DialEntry& entry, const SpotTheme& theme);
// The card's first line.
QString title(const DialEntry& entry);

}  // namespace quillaro::app::RingLayout
