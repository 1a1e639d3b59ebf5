#include "app/mascot/mascot_drawing.h"

#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "app/look/continuous_corners.h"
#include "app/mascot/life_motion.h"

namespace quillaro::app {

namespace {

QColor withAlpha(QColor color, double alpha) {
    color.setAlphaF(float(std::clamp(alpha, 0.0, 1.0)));
    return color;
}

// A rectangle centred on the origin with fully rounded short sides.
QPainterPath capsule(double width, double height) {
    return continuousCapsule(QRectF(-width / 2, -height / 2, width, height));
}

}  // namespace

void paintMascot(QPainter& painter, const QSizeF& size, const MascotArt::Layout& layout, const MascotFrame& frame) {
    const double w = layout.primary.width, h = layout.primary.height;
    const auto& pose = frame.pose;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);

    // Fit: the figure's larger extent fills the smaller side, its middle at
    // the centre; a live face's reach in place of its extent.
    const MascotArt::Fit fitted = frame.live ? layout.live : MascotArt::Fit{layout.k, {0, layout.centerY}};
    const double fit = std::min(size.width(), size.height()) / 100 * fitted.k;
    painter.translate(size.width() / 2, size.height() / 2);
    painter.scale(fit, fit);
    painter.translate(-fitted.center);

    // Turning the head narrows the body and shifts the eyes and capsules apart.
    const double turn = std::min(std::abs(pose.head.y), 40.0);
    const double narrow = std::cos(0.8 * turn * std::numbers::pi / 180);
    const double shift = std::clamp(0.8 * pose.head.y, -18.0, 18.0);

    // The body frame: breathes, tilts, narrows and squashes about the middle of its base.
    painter.translate(frame.swayX, layout.bottom + frame.swayY);
    painter.rotate(LifeMotion::roll * pose.head.z + frame.tilt);
    painter.scale((1 + 0.6 * frame.squash) * frame.breath * narrow, frame.breath * (1 - frame.squash));
    painter.translate(0, -layout.bottom);

    QColor top = frame.paint.top, bottom = frame.paint.bottom, eyes = MascotArt::eyeColor();
    if (pose.colorAmount > 0.01) {
        if (const auto body = MascotArt::color(pose.bodyColor)) {
            top = MascotArt::blend(top, *body, 0.75 * pose.colorAmount);
            bottom = MascotArt::blend(bottom, *body, 0.75 * pose.colorAmount);
        }
        if (const auto eye = MascotArt::color(pose.eyeColor)) eyes = MascotArt::blend(eyes, *eye, pose.colorAmount);
    }

    // Capsules first, behind the body.
    for (const auto& item : layout.capsules) {
        const double sh = item.node.surface.height;
        painter.save();
        painter.translate(MascotArt::nodeX(item.node) - shift / 2, item.centerY);
        QLinearGradient fill(0, -sh / 2, 0, sh / 2);
        fill.setColorAt(0, top);
        fill.setColorAt(1, bottom);
        painter.fillPath(item.shape, fill);
        if (frame.outlineAlpha > 0) painter.fillPath(item.outline, withAlpha(frame.outlineColor, frame.outlineAlpha));
        painter.restore();
    }

    QLinearGradient bodyFill(-0.3 * w, -h / 2, 0.3 * w, h / 2);
    bodyFill.setColorAt(0, top);
    bodyFill.setColorAt(1, bottom);
    painter.fillPath(layout.body, bodyFill);

    // Sheen and rim stay inside the body.
    QRadialGradient sheen(QPointF(-0.18 * w, -0.22 * h), 0.7 * w);
    sheen.setColorAt(0, withAlpha(Qt::white, frame.paint.sheen));
    sheen.setColorAt(1, withAlpha(Qt::white, 0));
    painter.fillPath(layout.body, sheen);
    if (frame.rimAlpha > 0) {
        QLinearGradient rim(-0.2 * w, -h / 2, 0.2 * w, h / 2);
        rim.setColorAt(0, withAlpha(frame.rimColor, frame.rimAlpha));
        rim.setColorAt(0.5, withAlpha(frame.rimColor, 0.35 * frame.rimAlpha));
        rim.setColorAt(0.9, withAlpha(frame.rimColor, 0));
        painter.fillPath(layout.rim, rim);
    }

    // Eyes over the body, not clipped.
    const double raise = 0.14 * h - 1.4 * pose.head.x;
    const double lookX = frame.eyeJitter + 14 * frame.gaze.width() + shift;
    const double lookY = 9 * frame.gaze.height() + raise;
    for (const auto& [eye, side] : {std::pair{&pose.left, -1.0}, std::pair{&pose.right, 1.0}}) {
        painter.save();
        painter.translate(lookX + side * pose.spacing / 2 + eye->x, lookY + eye->y);
        painter.rotate(eye->angle);
        painter.scale(1, frame.open);
        painter.fillPath(capsule(eye->width, eye->height), eyes);
        painter.restore();
    }
    painter.restore();
}

}  // namespace quillaro::app
