// MascotBody: the paint of the mascot's body and node capsules — a vertical
// gradient, a white sheen and, for tinted bodies, a rim colour of its own.
#pragma once

#include <QColor>

#include <optional>

namespace quillaro::app {

struct MascotBody {
    QColor top;
    QColor bottom;
    double sheen = 0;           // opacity of the white sheen, 0 to 1
    std::optional<QColor> rim;  // replaces the mood's rim colour on the body
    double rimAlpha = 0;        // with `rim`: the body rim's opacity, twice the capsule outlines'

    // The default dark body.
    static MascotBody ink();
    // A body a little lighter than `tint` at the top and about a quarter
    // darker at the bottom, with a faint white rim.
    static MascotBody tinted(const QColor& tint);

    bool operator==(const MascotBody&) const = default;
};

}  // namespace quillaro::app
