#include "app/mascot/menu_bar_icon.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "app/look/continuous_corners.h"
#include "app/look/fonts.h"
#include "app/look/palette.h"
#include "app/mascot/mascot_body.h"
#include "app/mascot/mascot_drawing.h"
#include "app/mascot/mascot_frame.h"
#include "core/avatar/avatar_player.h"

namespace quillaro::app {

namespace {

constexpr double kBesideCount = 0.68;

QString badgeText(int count) { return count > 9 ? QStringLiteral("9+") : QString::number(count); }

// The outline's width around the figure and the badge.
double outlineOf(int side) { return std::max(1.0, side / 16.0); }

// The amber dot, or the badge with the count in dark digits, at the top right.
void paintAttention(QPainter& painter, const MenuBarIcon::Look& look, double side, double outline) {
    const double height = std::round(side * (look.count > 0 ? 0.46 : 0.34));
    QFont font = uiFont(height * 0.76, QFont::Bold);
    const double width =
        look.count > 0 ? std::max(height, QFontMetricsF(font).horizontalAdvance(badgeText(look.count)) + height * 0.3)
                       : height;
    const QRectF badge(side - outline - width, outline, width, height);
    const QPainterPath shape = continuousRoundedRect(badge, height / 2);
    painter.fillPath(shape, Palette::amber());
    if (look.count <= 0) return;
    QPainterPath digits;
    digits.addText(0, 0, font, badgeText(look.count));
    painter.fillPath(digits.translated(badge.center() - digits.boundingRect().center()), Palette::surface());
}

}  // namespace

namespace MenuBarIcon {

QImage image(const quillaro::AvatarPlayer& player, const Look& look, int side, qreal ratio) {
    const double outline = outlineOf(side);
    QImage figure(QSize(side, side) * ratio, QImage::Format_ARGB32_Premultiplied);
    figure.setDevicePixelRatio(ratio);
    figure.fill(Qt::transparent);
    {
        QPainter painter(&figure);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.save();
        // A count's badge takes the top right: the figure stands smaller at the
        // bottom left, its head clear of the badge.
        const double room = (side - 2 * outline) * (look.attention && look.count > 0 ? kBesideCount : 1);
        painter.translate(outline, side - outline - room);
        // An accepted definition may lack the surprised face: the player falls back to "neutral".
        const MascotFrame frame =
            stillFrame(player.poseOf(look.attention ? "surprised-wide-left" : "neutral"), MascotBody::ink(), 0, 0);
        paintMascot(painter, QSizeF(room, room), MascotArt::layout(player.definition()), frame);
        painter.restore();
        if (look.attention) paintAttention(painter, look, side, outline);
    }

    // The outline: the figure's shape in cream, around a small circle, under the figure.
    QImage halo = figure;
    {
        QPainter tint(&halo);
        tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
        tint.fillRect(QRectF(0, 0, side, side), Palette::cream());
    }
    QImage out(figure.size(), QImage::Format_ARGB32_Premultiplied);
    out.setDevicePixelRatio(ratio);
    out.fill(Qt::transparent);
    QPainter painter(&out);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    for (int i = 0; i < 16; ++i) {
        const double angle = i * std::numbers::pi / 8;
        painter.drawImage(QPointF(outline * std::cos(angle), outline * std::sin(angle)), halo);
    }
    painter.drawImage(QPointF(0, 0), figure);
    return out;
}

QIcon icon(const quillaro::AvatarPlayer& player, const Look& look) {
    QIcon out;
    // Trays ask in device pixels; one picture drawn for each size keeps the small ones sharp.
    for (const int side : {16, 22, 24, 32, 44, 48, 64}) out.addPixmap(QPixmap::fromImage(image(player, look, side, 1)));
    return out;
}

}  // namespace MenuBarIcon

}  // namespace quillaro::app
