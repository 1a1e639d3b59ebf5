#include "app/mascot/menu_bar_icon.h"

#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <algorithm>
#include <cmath>
#include <map>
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

// With a count the figure stands smaller at the bottom left, at most and at
// least this share of the icon: the badge takes the top right, where the
// figure narrows to its head, and cuts into its shoulder with a ring of the
// outline's cream.
constexpr double kBesideCount = 0.86;
constexpr double kLeastBesideCount = 0.68;

QString badgeText(int count) { return count > 9 ? QStringLiteral("9+") : QString::number(count); }

// The outline's width around the figure and the badge.
double outlineOf(int side) { return std::max(1.0, side / 16.0); }

// The small icons a tray gives: 16 to 24 pixels (20 on a panel at 1.5 times).
bool smallIcon(double pixels) { return pixels <= 24; }

// How tall the count's digits stand, in the picture's pixels: a quarter of a
// large icon, and on the small ones at least 8 pixels, or on the smallest
// the whole pixels of nearly half of it, so that they read there too.
double digitsHeight(double pixels) { return std::max(pixels * 0.25, std::min(8.0, std::floor(pixels * 0.44))); }

// The badge's height in the picture's pixels: its digits with a little room
// above and below (a pixel on a small icon, whose mascot needs the rest),
// and never less than it had on a large icon.
double badgeHeight(double pixels) {
    const double digits = digitsHeight(pixels);
    const double room = smallIcon(pixels) ? 1 : std::max(1.5, digits * 0.2);
    return std::max(std::round(pixels * 0.46), std::ceil(digits + 2 * room));
}

// The amber dot, or the badge with the count in dark digits, at the top
// right. Sizes in logical pixels; `ratio` device pixels to each.
struct Attention {
    QRectF badge;
    QPainterPath digits;  // about the origin; empty for the dot
};

Attention attentionOf(const MenuBarIcon::Look& look, double side, double outline, qreal ratio) {
    const double pixels = side * ratio;
    const double height = look.count > 0 ? badgeHeight(pixels) / ratio : std::round(side * 0.34);
    QPainterPath digits;
    if (look.count > 0) {
        // Drawn at a size, then scaled so that the digits stand exactly as tall as wanted.
        digits.addText(0, 0, uiFont(100, QFont::Bold), badgeText(look.count));
        const double scale = digitsHeight(pixels) / ratio / digits.boundingRect().height();
        digits = QTransform::fromScale(scale, scale).map(digits);
    }
    const double width = look.count > 0 ? std::max(height, digits.boundingRect().width() + height * 0.45) : height;
    // On whole device pixels: the digits' flat edges stay sharp on a small icon.
    const auto snap = [ratio](double v) { return std::round(v * ratio) / ratio; };
    return {QRectF(snap(side - outline - width), snap(outline), width, height), digits};
}

void paintAttention(QPainter& painter, const Attention& attention, double outline, qreal ratio) {
    const QRectF& badge = attention.badge;
    const bool count = !attention.digits.isEmpty();
    // The ring cuts a round badge out of the figure's shoulder beneath it; a
    // wide one reaches over the head, which shows at its lower corner.
    if (count && badge.width() <= badge.height()) {
        const QRectF ring = badge.adjusted(-outline, -outline, outline, outline);
        painter.fillPath(continuousRoundedRect(ring, ring.height() / 2), Palette::cream());
    }
    painter.fillPath(continuousRoundedRect(badge, badge.height() / 2), Palette::amber());
    if (count) {
        const auto snap = [ratio](double v) { return std::round(v * ratio) / ratio; };
        const QPointF shift = badge.center() - attention.digits.boundingRect().center();
        painter.fillPath(attention.digits.translated(snap(shift.x()), snap(shift.y())), Palette::surface());
    }
}

// The share of the icon the figure stands in beside a count's badge: as
// large as keeps its head (the middle of its room, at the bottom left)
// clear of the badge's ring, within the old share, which a wide badge or
// the smallest icons still give, and the largest.
double besideCount(const Attention& attention, double side, double outline, qreal ratio) {
    const double pixels = side * ratio;
    const double least = std::min(kLeastBesideCount, 1.18 - badgeHeight(pixels) / pixels);
    const double clear = 2 * (attention.badge.left() - 2 * outline) / (side - 2 * outline);
    return std::clamp(clear, least, kBesideCount);
}

// A picture drawn for each size it is asked for: a tray of 20 pixels gets
// one of 20, never one of 22 shrunk. The player outlives the icon.
class TrayIconEngine : public QIconEngine {
public:
    TrayIconEngine(const quillaro::AvatarPlayer& player, MenuBarIcon::Look look) : player_(player), look_(look) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode, QIcon::State) override {
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatio() : 1.0;
        const int pixels = int(std::lround(std::min(rect.width(), rect.height()) * ratio));
        if (pixels <= 0) return;
        const QSizeF side(pixels / ratio, pixels / ratio);
        painter->drawImage(QRectF(QPointF(rect.center()) - QPointF(side.width(), side.height()) / 2, side),
                           picture(pixels));
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode, QIcon::State) override {
        const int pixels = std::min(size.width(), size.height());
        return pixels > 0 ? QPixmap::fromImage(picture(pixels)) : QPixmap();
    }
    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override {
        QList<QSize> sizes;
        for (const int side : {16, 20, 22, 24, 32, 44, 48, 64}) sizes << QSize(side, side);
        return sizes;
    }
    QIconEngine* clone() const override { return new TrayIconEngine(player_, look_); }
    QString key() const override { return QStringLiteral("quillaro-tray"); }

private:
    const QImage& picture(int pixels) {
        auto [found, added] = pictures_.try_emplace(pixels);
        if (added) found->second = MenuBarIcon::image(player_, look_, pixels, 1);
        return found->second;
    }

    const quillaro::AvatarPlayer& player_;
    MenuBarIcon::Look look_;
    std::map<int, QImage> pictures_;
};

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
        const Attention attention = attentionOf(look, side, outline, ratio);
        const bool count = look.attention && look.count > 0;
        const double room = (side - 2 * outline) * (count ? besideCount(attention, side, outline, ratio) : 1);
        painter.translate(outline, side - outline - room);
        // An accepted definition may lack the surprised face: the player falls back to "neutral".
        const MascotFrame frame =
            stillFrame(player.poseOf(look.attention ? "surprised-wide-left" : "neutral"), MascotBody::ink(), 0, 0);
        paintMascot(painter, QSizeF(room, room), MascotArt::layout(player.definition()), frame);
        painter.restore();
        if (look.attention) paintAttention(painter, attention, outline, ratio);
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

QIcon icon(const quillaro::AvatarPlayer& player, const Look& look) { return QIcon(new TrayIconEngine(player, look)); }

}  // namespace MenuBarIcon

}  // namespace quillaro::app
