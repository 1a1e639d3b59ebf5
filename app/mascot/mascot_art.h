// MascotArt: the geometry and colours every drawing of the mascot shares —
// the body path (an upright triangle with rounded tip and base corners), the
// node capsules standing on its tip, the scale and middle that fit the whole
// figure into 100 units, the definition's colour texts and colour blending.
// Figure coordinates are the definition's units, x right, y down, the body's
// centre at the origin.
#pragma once

#include <QColor>
#include <QPainterPath>
#include <QPointF>

#include <optional>
#include <string>
#include <vector>

#include "core/avatar/avatar_definition.h"

namespace quillaro::app {

namespace MascotArt {

struct Capsule {
    quillaro::AvatarDefinition::Node node;
    double centerY = 0;
    // About its own centre: its shape, and the outline of its line.
    QPainterPath shape;
    QPainterPath outline;
};

// The widths of the capsules' outline and of the body's rim.
inline constexpr double kOutlineWidth = 5;
inline constexpr double kRimWidth = 9;

// How a figure is fitted into 100 units: scaled by `k` about its middle.
struct Fit {
    double k = 1;
    QPointF center;
};

struct Layout {
    quillaro::AvatarDefinition::Primary primary;  // W = width, H = height
    QPainterPath body;
    // The inner half of the body's rim, the line along its edge. This and the
    // capsules' outlines are made once: a line is outlined anew each time it
    // is stroked, on every frame of a live face.
    QPainterPath rim;
    std::vector<Capsule> capsules;  // one per node, in order
    double k = 1;                   // maps the figure's larger extent to 100 units
    double centerY = 0;             // vertical middle of body and capsules
    double bottom = 0;              // the body's bottom edge, H / 2
    // A live face's fit: the box its figure can reach in any frame (bobbing,
    // drifting, breathing, rolling with any of the definition's poses,
    // wobbling) fills the 100 units, so no frame runs past its area.
    Fit live;
};

Layout layout(const quillaro::AvatarDefinition& definition);

// Corners of radius max(roundness × 70, 1).
QPainterPath bodyPath(const quillaro::AvatarDefinition::Primary& primary);

// The horizontal place of a node: the first element of its position, 0 for
// a node without one.
double nodeX(const quillaro::AvatarDefinition::Node& node);

// "#rrggbb" with spaces and tabs around it, as an opaque colour; anything
// else gives none.
std::optional<QColor> color(const std::optional<std::string>& text);

// a + t × (b − a) per channel, t not clamped (channels may leave 0…1);
// always opaque.
QColor blend(const QColor& a, const QColor& b, double t);

QColor eyeColor();

}  // namespace MascotArt

}  // namespace quillaro::app
