// How far a face's lines reach above and below the baseline, read from a face
// and written into one. A face that fills in for a script the interface font
// lacks declares room for its tallest stack of marks; given a box that only
// holds its letters, a word in it no longer pushes a line's baseline down (a
// label of fixed height would cut the line off).
#pragma once

#include <QByteArray>
#include <QStringView>

#include <optional>

class QRawFont;

namespace quillaro::app {

// Fractions of the em, both counted downwards from zero: a face of 1000 units
// that reaches 968 above and 241 below is {0.968, 0.241}.
struct LineBox {
    double ascent = 0;
    double descent = 0;
};

// The line box of a loaded face, from its "hhea" table; nothing for a face
// without one.
std::optional<LineBox> lineBoxOf(const QRawFont& face);

// How far the glyphs `text`'s characters map to reach above and below the
// baseline, each glyph alone (no shaping); characters the face lacks count
// for nothing.
LineBox inkOf(const QRawFont& face, QStringView text);

// The TrueType or OpenType file `face` with `box` written into its "hhea" and
// "OS/2" tables, without line gap, rounded down to the face's units so it never
// reaches past `box`; nothing for data that is not such a file or whose tables
// are cut short.
std::optional<QByteArray> withLineBox(QByteArray face, LineBox box);

}  // namespace quillaro::app
