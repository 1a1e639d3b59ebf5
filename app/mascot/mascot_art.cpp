#include "app/mascot/mascot_art.h"

#include "app/look/continuous_corners.h"

#include "app/mascot/life_motion.h"
#include "app/mascot/path_arcs.h"

#include <QPainterPathStroker>
#include <QPen>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <string_view>

namespace quillaro::app {

using quillaro::AvatarDefinition;

namespace MascotArt {

QPainterPath bodyPath(const AvatarDefinition::Primary& primary) {
    const double w = primary.width, h = primary.height;
    const double base = std::max(primary.baseRoundness * 70, 1.0);
    const double tip = std::max(primary.tipRoundness * 70, 1.0);
    QPainterPath path(QPointF(0, h / 2));
    arcToTangent(path, {w / 2, h / 2}, {0, -h / 2}, base);
    arcToTangent(path, {0, -h / 2}, {-w / 2, h / 2}, tip);
    arcToTangent(path, {-w / 2, h / 2}, {w / 2, h / 2}, base);
    path.closeSubpath();
    return path;
}

double nodeX(const AvatarDefinition::Node& node) { return node.position.empty() ? 0 : node.position.front(); }

namespace {

// The box the figure reaches in any live frame. The body turns, breathes
// and wobbles about the middle of its base, which bobs and sways; the
// capsules slide sideways as the head turns.
QRectF liveReach(const Layout& layout, const AvatarDefinition& definition) {
    QPainterPath figure = layout.body;
    for (const Capsule& capsule : layout.capsules) {
        const auto& surface = capsule.node.surface;
        figure.addRect(QRectF(nodeX(capsule.node) - surface.width / 2, capsule.centerY - surface.height / 2,
                              surface.width, surface.height));
    }
    double headRoll = 0;
    for (const auto& [name, expression] : definition.expressions) headRoll = std::max(headRoll, std::abs(expression.head.z));
    const double turn = LifeMotion::tilt + LifeMotion::roll * headRoll;
    const double grow = 1 + LifeMotion::breath;
    const QSizeF scales[] = {{1, 1}, {grow * (1 + 0.6 * LifeMotion::deepestSquash()), grow * (1 + LifeMotion::deepestStretch())}};
    QRectF reach;
    for (const double angle : {-turn, 0.0, turn})
        for (const QSizeF& scale : scales) {
            QTransform body;
            body.translate(0, layout.bottom);
            body.rotate(angle);
            body.scale(scale.width(), scale.height());
            body.translate(0, -layout.bottom);
            reach |= body.map(figure).boundingRect();
        }
    // The head turned fully slides the capsules 9 units; the base shakes and drifts.
    const double sideways = 9 + LifeMotion::shake + LifeMotion::driftX;
    const double upAndDown = LifeMotion::bob + LifeMotion::driftY;
    return reach.adjusted(-sideways, -upAndDown, sideways, upAndDown);
}

}  // namespace

Layout layout(const AvatarDefinition& definition) {
    Layout out;
    out.primary = definition.body.primary;
    out.body = bodyPath(out.primary);
    // As a pen of that width strokes it, kept to the body.
    out.rim = QPainterPathStroker(QPen(Qt::black, kRimWidth)).createStroke(out.body).intersected(out.body);
    const double minY = out.body.boundingRect().top();
    double top = minY;
    out.capsules.reserve(definition.body.nodes.size());
    for (const auto& node : definition.body.nodes) {
        // Every capsule's lower edge lies 12 units below the top of the body.
        const double centerY = minY + 12 - node.surface.height / 2;
        top = std::min(top, centerY - node.surface.height / 2);
        const double w = node.surface.width, h = node.surface.height;
        const QPainterPath shape = continuousCapsule(QRectF(-w / 2, -h / 2, w, h));
        out.capsules.push_back(
            {node, centerY, shape, QPainterPathStroker(QPen(Qt::black, kOutlineWidth)).createStroke(shape)});
    }
    out.bottom = out.primary.height / 2;
    out.k = 100 / std::max(out.primary.width, out.bottom - top);
    out.centerY = (out.bottom + top) / 2;
    const QRectF reach = liveReach(out, definition);
    out.live = {100 / std::max(reach.width(), reach.height()), reach.center()};
    return out;
}

namespace {

std::string_view trimBlanks(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    return text;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// An unsigned number in base 16 read the strict way: digits only after an
// optional sign, "+" accepted, "-" only for zero.
std::optional<uint32_t> parseHex(std::string_view digits) {
    bool negative = false;
    if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) {
        negative = digits.front() == '-';
        digits.remove_prefix(1);
    }
    if (digits.empty()) return std::nullopt;
    uint32_t value = 0;
    for (char c : digits) {
        const int digit = hexDigit(c);
        if (digit < 0) return std::nullopt;
        value = value * 16 + uint32_t(digit);  // at most six digits: no overflow
    }
    if (negative && value != 0) return std::nullopt;
    return value;
}

}  // namespace

std::optional<QColor> color(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    std::string_view body = trimBlanks(*text);
    if (body.empty() || body.front() != '#') return std::nullopt;
    body.remove_prefix(1);
    // Six bytes: a text of six characters with any outside ASCII is never hexadecimal.
    if (body.size() != 6) return std::nullopt;
    const auto value = parseHex(body);
    if (!value) return std::nullopt;
    return QColor::fromRgb(int((*value >> 16) & 255), int((*value >> 8) & 255), int(*value & 255));
}

QColor blend(const QColor& a, const QColor& b, double t) {
    const auto rgb = [](const QColor& c) { return c.spec() == QColor::ExtendedRgb ? c : c.toRgb(); };
    const QColor from = rgb(a), to = rgb(b);
    const auto mix = [t](float x, float y) { return float(x + t * (y - x)); };
    // Extended sRGB keeps channels outside 0…1 when t leaves 0…1.
    return QColor::fromRgbF(mix(from.redF(), to.redF()), mix(from.greenF(), to.greenF()), mix(from.blueF(), to.blueF()));
}

QColor eyeColor() { return QColor::fromRgbF(0.975f, 0.965f, 0.94f); }

}  // namespace MascotArt

}  // namespace quillaro::app
