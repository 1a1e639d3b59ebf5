#include "app/mascot/menu_bar_icon.h"

#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

#include "app/mascot/mascot_art.h"
#include "core/avatar/avatar_player.h"

using quillaro::AvatarDefinition;

namespace {

constexpr double kHeight = 18;

// The figure's measures in definition units and its scale to pixels.
struct Fit {
    QPainterPath body;
    const AvatarDefinition::Node* node = nullptr;  // the first node, drawn alone
    double nodeCenterY = 0;
    double top = 0;
    double scale = 1;
    double width = 0;  // W
    double height = 0;  // H
};

Fit fitOf(const AvatarDefinition& definition) {
    Fit fit;
    const auto& primary = definition.body.primary;
    fit.width = primary.width;
    fit.height = primary.height;
    fit.body = MascotArt::bodyPath(primary);
    // The box of the path with its control points, as the icon was first drawn.
    const double minY = fit.body.controlPointRect().top();
    fit.top = minY;
    if (!definition.body.nodes.empty()) {
        fit.node = &definition.body.nodes.front();
        const double nh = fit.node->surface.height;
        fit.nodeCenterY = minY + 12 - nh / 2;
        fit.top = std::min(fit.nodeCenterY - nh / 2, minY);
    }
    fit.scale = 17 / (primary.height / 2 - fit.top);
    return fit;
}

constexpr double kBadgeHeight = 10;

QString badgeText(int count) { return count > 9 ? QStringLiteral("9+") : QString::number(count); }

QFont badgeFont() {
    QFont font = QGuiApplication::font();
    font.setPixelSize(8);
    font.setBold(true);
    return font;
}

double badgeWidth(int count) {
    return std::max(kBadgeHeight, QFontMetricsF(badgeFont()).horizontalAdvance(badgeText(count)) + 4);
}

// A badge wider than one digit widens the picture rather than cover the figure.
QSize sizeOf(const Fit& fit, const MenuBarIcon::Look& look) {
    const int figure = int(std::ceil(fit.width * fit.scale));
    int width = (look.attention ? 5 : 1) + figure;
    if (look.attention && look.count > 0)
        width = std::max(width, figure + 5 - int(kBadgeHeight) + int(std::ceil(badgeWidth(look.count))));
    return QSize(width, int(kHeight));
}

QPainterPath roundedRect(const QRectF& rect) {
    QPainterPath path;
    const double radius = std::min(rect.width(), rect.height()) / 2;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

void cutEyes(QPainter& painter, const quillaro::AvatarPose& pose, double height) {
    painter.setCompositionMode(QPainter::CompositionMode_Clear);
    for (const auto& [eye, side] : {std::pair{&pose.left, -1.0}, std::pair{&pose.right, 1.0}}) {
        painter.save();
        painter.translate(side * pose.spacing / 2 + eye->x, 0.14 * height + eye->y);
        painter.rotate(eye->angle);
        painter.fillPath(roundedRect(QRectF(-eye->width / 2, -eye->height / 2, eye->width, eye->height)), Qt::black);
        painter.restore();
    }
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

// The count on an ink badge at the top right, its digits and a thin ring
// around it cut out.
void paintBadge(QPainter& painter, int count, const QColor& ink, double imageWidth) {
    const double width = badgeWidth(count);
    const QRectF badge(imageWidth - width, 0, width, kBadgeHeight);
    painter.setCompositionMode(QPainter::CompositionMode_Clear);
    painter.fillPath(roundedRect(badge.adjusted(-1, -1, 1, 1)), Qt::black);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.fillPath(roundedRect(badge), ink);
    QPainterPath digits;
    digits.addText(0, 0, badgeFont(), badgeText(count));
    painter.setCompositionMode(QPainter::CompositionMode_Clear);
    painter.fillPath(digits.translated(badge.center() - digits.boundingRect().center()), Qt::black);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

}  // namespace

namespace MenuBarIcon {

QSize size(const quillaro::AvatarPlayer& player, const Look& look) { return sizeOf(fitOf(player.definition()), look); }

QImage image(const quillaro::AvatarPlayer& player, const Look& look, qreal ratio) {
    const AvatarDefinition& definition = player.definition();
    const Fit fit = fitOf(definition);
    const QSize logical = sizeOf(fit, look);
    QImage out(logical * ratio, QImage::Format_ARGB32_Premultiplied);
    out.setDevicePixelRatio(ratio);
    out.fill(Qt::transparent);

    QPainter painter(&out);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.save();
    // The figure from 0.5 below the top to 0.5 above the bottom.
    painter.translate((look.attention ? 0 : 0.5) + fit.width * fit.scale / 2, 0.5);
    painter.scale(fit.scale, fit.scale);
    painter.translate(0, -fit.top);
    painter.fillPath(fit.body, look.ink);
    if (fit.node) {
        // The node's offset is scaled down: whole, it would tip the small figure over.
        const double nw = fit.node->surface.width, nh = fit.node->surface.height;
        painter.fillPath(roundedRect(QRectF(0.4 * MascotArt::nodeX(*fit.node) - nw / 2, fit.nodeCenterY - nh / 2, nw, nh)),
                         look.ink);
    }
    // An accepted definition may lack the surprised face: the player falls back to "neutral".
    cutEyes(painter, player.poseOf(look.attention ? "surprised-wide-left" : "neutral"), fit.height);
    painter.restore();

    if (look.attention) {
        if (look.count > 0) {
            paintBadge(painter, look.count, look.ink, logical.width());
        } else {
            QPainterPath dot;
            dot.addEllipse(QRectF(logical.width() - 5.5, 0.5, 5, 5));
            painter.fillPath(dot, look.ink);
        }
    }
    return out;
}

QIcon icon(const quillaro::AvatarPlayer& player, const Look& look) {
    QIcon out;
    for (const qreal ratio : {1.0, 2.0}) out.addPixmap(QPixmap::fromImage(image(player, look, ratio)));
    return out;
}

QColor inkFor(const QColor& panel) { return panel.lightnessF() < 0.5 ? QColor(Qt::white) : QColor(Qt::black); }

}  // namespace MenuBarIcon
