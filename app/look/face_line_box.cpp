/*
 * Measures a face in fractions of the em and writes such a measure back into a font file's bytes.
 * lineBoxOf and inkOf divide by the face's size; withLineBox multiplies by its units again, at the
 * places tableIn finds in the file. Font fields are big-endian, hence the conversions.
 */
#include "app/look/face_line_box.h"

#include <QRawFont>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace quillaro::app {

namespace {

// Where a field lies in its table: the OpenType layouts of "head", "hhea" and
// "OS/2" (version 0 and later).
constexpr qsizetype kUnitsPerEm = 18;
constexpr qsizetype kHheaAscender = 4, kHheaDescender = 6, kHheaLineGap = 8, kHheaSize = 36;
constexpr qsizetype kTypoAscender = 68, kTypoDescender = 70, kTypoLineGap = 72, kWinAscent = 74, kWinDescent = 76,
                    kOs2Size = 78;

struct Table {
    qsizetype offset = 0;
    qsizetype length = 0;
};

// A table of the file by its tag, found in the file's table directory; every
// record and table checked to lie inside the file.
std::optional<Table> tableIn(const QByteArray& file, const char tag[4]) {
    if (file.size() < 12) return std::nullopt;
    const auto* bytes = reinterpret_cast<const uchar*>(file.constData());
    const qsizetype count = qFromBigEndian<quint16>(bytes + 4);
    // The directory is a 12-byte header and 16 bytes a record: ten tables need 172 bytes.
    if (12 + count * 16 > file.size()) return std::nullopt;
    for (qsizetype i = 0; i < count; ++i) {
        const uchar* record = bytes + 12 + i * 16;
        if (std::memcmp(record, tag, 4) != 0) continue;
        const Table table{qFromBigEndian<quint32>(record + 8), qFromBigEndian<quint32>(record + 12)};
        // Both numbers are read as unsigned 32-bit values and widened, so on a 64-bit build their
        // sum cannot wrap past this check.
        if (table.offset + table.length > file.size()) return std::nullopt;
        return table;
    }
    return std::nullopt;
}

void put16(QByteArray& file, qsizetype at, qint16 value) { qToBigEndian(value, file.data() + at); }

}  // namespace

std::optional<LineBox> lineBoxOf(const QRawFont& face) {
    const QByteArray hhea = face.fontTable("hhea");
    const double units = face.unitsPerEm();
    if (hhea.size() < kHheaSize || units <= 0) return std::nullopt;
    // The table counts the descender upwards, so it is negated: -241 of 1000 units becomes 0.241.
    return LineBox{qFromBigEndian<qint16>(hhea.constData() + kHheaAscender) / units,
                   -qFromBigEndian<qint16>(hhea.constData() + kHheaDescender) / units};
}

LineBox inkOf(const QRawFont& face, QStringView text) {
    LineBox ink;
    const double size = face.pixelSize();
    for (const quint32 glyph : face.glyphIndexesForString(text.toString())) {
        if (glyph == 0) continue;  // the face's "missing" box
        const QRectF bounds = face.boundingRect(glyph);
        // Glyph bounds grow downwards from the baseline, so the top is negated. Starting from 0, a
        // glyph wholly above the baseline adds no descent.
        ink.ascent = std::max(ink.ascent, -bounds.top() / size);
        ink.descent = std::max(ink.descent, bounds.bottom() / size);
    }
    return ink;
}

std::optional<QByteArray> withLineBox(QByteArray face, LineBox box) {
    // All three tables are found and measured before the first write, since put16 checks no
    // bounds.
    const auto head = tableIn(face, "head"), hhea = tableIn(face, "hhea"), os2 = tableIn(face, "OS/2");
    if (!head || !hhea || !os2 || head->length < kUnitsPerEm + 2 || hhea->length < kHheaSize ||
        os2->length < kOs2Size)
        return std::nullopt;
    const double units = qFromBigEndian<quint16>(face.constData() + head->offset + kUnitsPerEm);
    // At 1000 units, 0.9685 becomes 968, not 969.
    const auto ascent = qint16(std::floor(box.ascent * units)), descent = qint16(std::floor(box.descent * units));
    put16(face, hhea->offset + kHheaAscender, ascent);
    put16(face, hhea->offset + kHheaDescender, qint16(-descent));
    put16(face, hhea->offset + kHheaLineGap, 0);
    put16(face, os2->offset + kTypoAscender, ascent);
    put16(face, os2->offset + kTypoDescender, qint16(-descent));
    put16(face, os2->offset + kTypoLineGap, 0);
    put16(face, os2->offset + kWinAscent, ascent);
    // This field counts downwards as positive, unlike the two descenders above.
    put16(face, os2->offset + kWinDescent, descent);
    return face;
}

}  // namespace quillaro::app
