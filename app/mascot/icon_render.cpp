/*
 * Renders the application icon to a PNG file as the environment asks. runIconExport reads the
 * options, has IconRender::render draw a shadow, a rounded tile and the mascot in one pose, and
 * passes the picture to IconRender::write. Drawing is laid out in design units and scaled once to
 * the wanted pixel size. A failure at the options or the writing is printed to stderr and gives
 * status 1.
 */
#include "app/mascot/icon_render.h"

#include <QBuffer>
#include <QPainter>
#include <QPainterPath>
#include <QProcessEnvironment>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "app/look/alpha_blur.h"
#include "app/look/continuous_corners.h"
#include "app/look/palette.h"
#include "app/mascot/avatar_store.h"
#include "app/mascot/mascot_drawing.h"
#include "core/base/file_io.h"

namespace quillaro::app {

namespace {

constexpr double kDesign = 1024;  // the artwork's side in design units
constexpr double kTile = 824;
constexpr double kTileRadius = 185;

// The whole text as one decimal number: no blanks, a "+" allowed before it.
std::optional<double> strictNumber(const QString& text) {
    // std::from_chars takes a minus but no plus, so a single leading plus is removed first. "+-5"
    // keeps its plus and is refused, where it would otherwise pass as -5.
    QByteArray bytes = text.toUtf8();
    if (bytes.startsWith('+') && !bytes.startsWith("+-") && !bytes.startsWith("++")) bytes.remove(0, 1);
    double value = 0;
    const char* end = bytes.constData() + bytes.size();
    const auto [stop, error] = std::from_chars(bytes.constData(), end, value);
    // Stopping short of the end means something followed the number, as in "12px". A lone "+" is
    // empty by now and is refused as well.
    if (bytes.isEmpty() || error != std::errc() || stop != end) return std::nullopt;
    return value;
}

double numberOr(const QProcessEnvironment& environment, const char* name, double fallback) {
    // An unset variable and one that is no number both give the fallback, without a message.
    if (!environment.contains(QLatin1String(name))) return fallback;
    return strictNumber(environment.value(QLatin1String(name))).value_or(fallback);
}

}  // namespace

quillaro::Result<IconOptions> IconOptions::fromEnvironment(const QProcessEnvironment& environment) {
    IconOptions options;
    options.canvas = numberOr(environment, "QV_ICON_SIZE", options.canvas);
    options.shift = numberOr(environment, "QV_ICON_DY", options.shift);
    options.time = numberOr(environment, "QV_ICON_T", options.time);
    if (environment.contains(QStringLiteral("QV_ICON_ANIM")))
        options.animation = environment.value(QStringLiteral("QV_ICON_ANIM")).toStdString();
    if (environment.contains(QStringLiteral("QV_ICON_PIXELS"))) {
        const QString text = environment.value(QStringLiteral("QV_ICON_PIXELS"));
        const auto pixels = strictNumber(text);
        // Unlike the numbers above, a bad size is an error and not replaced by the default. NaN
        // fails the comparison with its floor, and infinity fails the upper limit.
        if (!pixels || *pixels != std::floor(*pixels) || *pixels < 16 || *pixels > 4096)
            return quillaro::Error{"QV_ICON_PIXELS must be a whole number from 16 to 4096, not \"" + text.toStdString() +
                                   "\"."};
        options.pixels = int(*pixels);
    }
    return options;
}

namespace IconRender {

QImage render(const quillaro::AvatarPlayer& player, const IconOptions& options) {
    QImage image(options.pixels, options.pixels, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, and the area around the tile is never painted opaque,
    // so it must be cleared.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // From here on 1024 units span the picture: at 512 pixels the tile's 824 units cover 412.
    painter.scale(options.pixels / kDesign, options.pixels / kDesign);

    // Leaves 100 units free on each side of the tile, which gives the shadow room.
    const double inset = (kDesign - kTile) / 2;
    const QPainterPath tile = continuousRoundedRect(QRectF(inset, inset, kTile, kTile), kTileRadius);
    // Drawn before the tile, which then covers all of the shadow but its rim; the offset pushes it
    // 10 units down.
    paintBlurredShadow(painter, tile, QColor::fromRgbF(0, 0, 0, 0.28f), 18, QPointF(0, 10));
    painter.fillPath(tile, Palette::cream());

    // The mascot's square stays centred; only its drawing moves down by the shift.
    painter.translate((kDesign - options.canvas) / 2, (kDesign - options.canvas) / 2 + options.shift);
    const MascotFrame frame = stillFrame(player.pose(options.animation, options.time), MascotBody::ink(), 0, 0);
    // Draws from the origin moved above: a canvas of 600 with a shift of 20 starts at 212 across
    // and 232 down.
    paintMascot(painter, QSizeF(options.canvas, options.canvas), MascotArt::layout(player.definition()), frame);
    return image;
}

// The picture is encoded in memory first, so a failed encoding leaves the target file untouched.
quillaro::Status write(const QImage& image, const QString& path) {
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG")) return quillaro::Error{"the picture could not be encoded as PNG"};
    return quillaro::writeFileAtomically(path.toStdString(), std::string_view(png.constData(), size_t(png.size())),
                                         0644);
}

}  // namespace IconRender

int runIconExport(const QProcessEnvironment& environment) {
    const QString path = environment.value(QStringLiteral("QV_ICON"));
    // Checked before the player is made, so a bad size ends the export with nothing loaded or
    // drawn.
    const auto options = IconOptions::fromEnvironment(environment);
    if (!options) {
        std::fprintf(stderr, "Quillaro: %s\n", options.error().message.c_str());
        return 1;
    }
    const QImage image = IconRender::render(AvatarStore::player(), *options);
    if (const auto written = IconRender::write(image, path); !written) {
        const auto& error = written.error();
        // A system error code, when there is one, is printed as the system's own text; the
        // encoding failure is described by its message.
        std::fprintf(stderr, "Quillaro: cannot write the icon to \"%s\": %s.\n", path.toLocal8Bit().constData(),
                     error.code ? std::strerror(error.code) : error.message.c_str());
        return 1;
    }
    return 0;
}

}  // namespace quillaro::app
