/*
 * Paints one frame of the intro from back to front: rings, glow, central mascot, dots, then the
 * agents' figures. draw() keeps no state between frames; each part works out its own progress from
 * T, the scaled time, and adds its box to the area returned. The layout, tints and dots are built
 * on first use and then kept. The dots are picked from the same layout the mascot is drawn with,
 * which is why the burst starts in the mascot's shape.
 */
#include "app/onboarding/intro_art.h"

#include <QPainter>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "app/look/continuous_corners.h"
#include "app/mascot/avatar_store.h"
#include "app/mascot/mascot_art.h"
#include "app/mascot/mascot_drawing.h"
#include "app/mascot/mascot_frame.h"
#include "app/onboarding/agent_tint.h"

namespace quillaro::app {

namespace IntroArt {

namespace {

constexpr double pi = std::numbers::pi;
double clampUnit(double x) { return std::clamp(x, 0.0, 1.0); }
double smoothstep(double x) { return x * x * (3 - 2 * x); }
// Starts at 0, overshoots and settles at 1: at u = 0.25 it is 1 + 0.174 × 0.801, about 1.14.
double springy(double u) { return 1 - std::exp(-7 * u) * std::cos(10 * u); }
// floor, unlike truncation, keeps negative input in range too: -0.25 gives 0.75.
double fract(double v) { return v - std::floor(v); }
double radians(double degrees) { return degrees * pi / 180; }

// Kept as it was at the first call, so the figures and the dots share one layout.
const MascotArt::Layout& figureLayout() {
    static const auto layout = MascotArt::layout(AvatarStore::player().definition());
    return layout;
}

// Takes a point in figure units. Each capsule is centred on its node's x and its own centerY, with
// half its width as corner radius.
bool insideFigure(const MascotArt::Layout& layout, QPointF point) {
    if (layout.body.contains(point)) return true;
    for (const auto& capsule : layout.capsules) {
        if (capsule.node.position.empty()) continue;  // a node without a place has no capsule
        double w = capsule.node.surface.width, h = capsule.node.surface.height;
        const QPainterPath shape = continuousRoundedRect(QRectF(capsule.node.position[0] - w / 2, capsule.centerY - h / 2, w, h), w / 2);
        if (shape.contains(point)) return true;
    }
    return false;
}

// A circle's box, with a pixel for its smoothed edge (and `pen` for its outline).
QRectF circleBox(QPointF centre, double radius, double pen = 0) {
    // A ring of radius 75 with a 2.4 pen reaches 75 + 1.2 + 1 = 77.2 from its centre.
    const double reach = radius + pen / 2 + 1;
    return QRectF(centre.x() - reach, centre.y() - reach, 2 * reach, 2 * reach);
}

// A figure's box: its D × D area, with room for its outline and motion.
QRectF figureBox(QPointF topLeft, double side) {
    const double room = 0.15 * side + 2;
    return QRectF(topLeft, QSizeF(side, side)).adjusted(-room, -room, room, room);
}

void fillCircle(QPainter& p, QPointF centre, double radius, const QBrush& brush) {
    p.setPen(Qt::NoPen);
    p.setBrush(brush);
    p.drawEllipse(centre, radius, radius);
}

QColor faded(QColor color, double opacity) {
    color.setAlphaF(float(std::clamp(opacity, 0.0, 1.0)));
    return color;
}

// One figure in a D × D box at the painter's origin.
void drawFigure(QPainter& p, double side, const quillaro::AvatarPose& pose, const MascotBody& paint, double motion,
                double blink, QColor outline, double outlineAlpha, QColor rim, double rimAlpha) {
    // The outline and rim replace those the frame came with. Place and opacity are the caller's to
    // set on the painter beforehand.
    auto frame = figureFrame(pose, paint, motion, blink);
    frame.outlineColor = outline;
    frame.outlineAlpha = outlineAlpha;
    frame.rimColor = rim;
    frame.rimAlpha = rimAlpha;
    paintMascot(p, QSizeF(side, side), figureLayout(), frame);
}

}  // namespace

MascotFrame figureFrame(const quillaro::AvatarPose& pose, const MascotBody& paint, double motion, double blink) {
    auto frame = stillFrame(pose, paint, 0, 0);
    frame.open = blink;
    addLifeMotion(frame, motion);
    return frame;
}

const std::array<QColor, 4>& tints() {
    // The order matters: draw() indexes this list by agent number and by a dot's sector, both 0 …
    // 3.
    static const std::array<QColor, 4> list{agentTint(quillaro::AgentKind::claude), agentTint(quillaro::AgentKind::codex),
                                            agentTint(quillaro::AgentKind::cursor),
                                            agentTint(quillaro::AgentKind::antigravity)};
    return list;
}

const std::vector<Dot>& dots() {
    static const std::vector<Dot> list = [] {
        const auto& layout = figureLayout();
        std::vector<Dot> made;
        // A grid with 11 units between points, every second row shifted by half a step; only
        // points inside the figure become dots.
        for (double y = -230; y <= 140; y += 11) {
            int row = static_cast<int>((y + 230) / 11);
            double shift = row % 2 ? 5.5 : 0;
            for (double x = -135; x <= 135; x += 11) {
                QPointF point(x + shift, y);
                if (!insideFigure(layout, point)) continue;
                // The dot's running number seeds its reach and swirl, so the scatter looks random
                // yet comes out the same for the same layout and grid.
                double n = static_cast<double>(made.size() + 1);
                double angle = std::atan2(point.y() - layout.centerY, point.x());
                double h1 = std::sin(12.9898 * n + 78.233), h2 = std::sin(12.9898 * n + 156.466);
                // Quarters of the turn from -π: angle 0 gives 0.5 × 4 = 2, and π itself gives 4,
                // which the remainder brings back to 0.
                int sector = static_cast<int>(std::floor((angle + pi) / (2 * pi) * 4)) % 4;
                made.push_back({point.x(), point.y(), angle, fract(43758.5453 * h1) * 150 + 50,
                                (fract(43758.5453 * h2) - 0.5) * 1.4, sector});
            }
        }
        return made;
    }();
    return list;
}

QRectF draw(QPainter& p, QSizeF size, double t, bool cut) {
    // Uniting with a null rectangle gives the other one, so this grows from the first box, and
    // stays null when nothing is painted.
    QRectF painted;
    // How strongly a part that would show at `alpha` shows.
    const auto shown = [cut](double alpha) { return !cut ? alpha : alpha >= 0.5 ? 1.0 : 0.0; };
    const double T = t / 1.7;
    const QPointF c(size.width() / 2, size.height() / 2 - 10);
    const auto& player = AvatarStore::player();
    p.setRenderHint(QPainter::Antialiasing);

    // Rings of the agents that have arrived.
    double wobble = 0, flashAge = -1;
    QColor flashTint = Qt::white;
    for (int i = 0; i < 4; ++i) {
        // Time since agent i landed. Its flight below starts at 0.15 * i + 1 and lasts 0.55, so
        // landings run from T = 1.55 to 2.0; the two formulas must change together.
        double dt = T - ((0.15 * i + 1.0) + 0.55);
        if (dt <= 0) continue;
        // A damped swing that outlasts the ring. It peaks near 0.64 at dt = 0.057, which the
        // factor 0.09 below turns into a swell of almost 6%.
        wobble += std::exp(-7 * dt) * std::sin(22 * dt);
        // Later arrivals overwrite earlier ones, so the mascot's rim takes the newest colour.
        flashTint = tints()[size_t(i)];
        flashAge = dt;
        // Reaches 0 at dt = 0.417, when the radius is 75 + 240 × 0.417 = 175, the orbit the agents
        // came from.
        double a = shown(std::max(0.0, 0.75 - 1.8 * dt));
        if (a > 0) {
            p.setPen(QPen(faded(tints()[size_t(i)], a), 2.4));
            p.setBrush(Qt::NoBrush);
            double r = 75 + 240 * dt;
            p.drawEllipse(c, r, r);
            painted |= circleBox(c, r, 2.4);
        }
    }

    // Swell and glow.
    double g = clampUnit((T - 2.05) / 0.7);
    double s = std::max(0.0, T - 0.05 <= 0 ? 0.35 : 0.35 + 0.65 * springy(T - 0.05));
    double scale = (1 + 0.55 * (1 - std::pow(1 - g, 3))) * (1 + 0.09 * wobble) * s;
    // The mascot is fully in at T = 0.25 and gone again at g = 0.35, by when the dots stand in for
    // it.
    double m = shown(clampUnit(4 * T) * (1 - clampUnit(g / 0.35)));
    double glowRadius = 187.5 * scale;
    if (glowRadius > 0 && !cut) {
        QRadialGradient glow(c, glowRadius);
        glow.setColorAt(0, faded(Qt::white, 0.16 * clampUnit(T / 0.4) * (1 - g)));
        glow.setColorAt(1, Qt::transparent);
        fillCircle(p, c, glowRadius, glow);
        painted |= circleBox(c, glowRadius);
    }

    // The central mascot.
    if (m > 0.01) {
        p.save();
        p.setOpacity(m);
        double side = 150 * scale;
        p.translate(c.x() - side / 2, c.y() - side / 2);
        painted |= figureBox(QPointF(c.x() - side / 2, c.y() - side / 2), side);
        // The change from idle to excited runs from T = 1.5 to 2.0, ending as the last agent
        // lands.
        auto pose = quillaro::AvatarPose::mix(player.pose("idle", T), player.pose("excited", T),
                                              smoothstep(clampUnit(2 * (T - 1.5))));
        // Each landing lifts the rim to 0.95; it falls back to its resting 0.34 after about 0.47
        // units of T.
        double rim = flashAge >= 0 ? std::max(0.95 * std::exp(-2.2 * flashAge), 0.34) : 0.34;
        drawFigure(p, side, pose, MascotBody::ink(), T, player.blink("idle", T, 0), flashTint, 0.5 * rim, flashTint, rim);
        p.restore();
    }

    // The burst's dots.
    if (g > 0 && !dots().empty()) {
        const auto& layout = figureLayout();
        // The dots appear in place first, fly only from g = 0.3 and fade from 0.55, so the figure
        // is still recognisable as it breaks up.
        double a = clampUnit((g - 0.3) / 0.7);
        double fade = 1 - clampUnit((g - 0.55) / 0.45);
        // Uses the same scale as the mascot's side, so the dots stay on the figure while it
        // swells.
        double S = scale * layout.k * 1.5;
        double e = smoothstep(a);
        double r = (2.7 - 1.6 * e) * scale * 0.9;
        // With `cut` the dots show whole from g = 0.125 (4g = 0.5) to g = 0.775 (fade = 0.5). The
        // mascot goes at 0.175, so there is no gap between them.
        double o = shown(std::min(4 * g, 1.0) * fade);
        double mix = smoothstep(std::min(g / 0.35, 1.0));
        if (o > 0)
            for (const auto& dot : dots()) {
                double theta = dot.angle + e * dot.swirl;
                double d = e * dot.reach * 1.1;
                QPointF centre(c.x() + S * dot.x + d * std::cos(theta), c.y() + S * (dot.y - layout.centerY) + d * std::sin(theta));
                QColor tint = tints()[size_t(dot.sector)];
                // e reaches 0.2 at g of about 0.5, past the 0.35 where mix becomes 1, so skipping
                // the blend there causes no jump in colour.
                QColor colour = e >= 0.2 ? tint : MascotArt::blend(Qt::black, tint, mix);
                fillCircle(p, centre, r, faded(colour, o));
                painted |= circleBox(centre, r);
            }
    }

    // The agents' figures, with their trails and halos.
    for (int i = 0; i < 4; ++i) {
        double dt = T - (0.12 * i + 0.18);
        double pop = dt > 0 ? springy(dt) : 0;
        double flightStart = 0.15 * i + 1;
        // The power makes the flight start slowly: halfway through its time, q = 0.5, qe is only
        // about 0.22.
        double qe = std::pow(clampUnit((T - flightStart) / 0.55), 2.2);
        double q = clampUnit((T - flightStart) / 0.55);
        double base = 90.0 * i - 135;
        double phase = 1.4 * i;
        // Fades in over 0.2 after the figure pops up and out over the last tenth of its flight, so
        // it has vanished when its ring starts.
        double opacity = shown(clampUnit(dt / 0.2) * (1 - clampUnit((q - 0.9) / 0.1)));
        double side = 46 * pop * (1 - 0.7 * qe);
        if (opacity <= 0.01 || side <= 1) continue;
        QColor tint = tints()[size_t(i)];
        if (q > 0.02 && !cut)
            for (int j = 1; j <= 6; ++j) {
                // Six ghosts at the figure's own earlier places, up to 0.168 behind. The path
                // formulas here must match those for `at` below, or the trail leaves the path.
                double Tj = T - 0.028 * j;
                double qej = std::pow(clampUnit((Tj - flightStart) / 0.55), 2.2);
                double dir = radians(16 * Tj + base + 130 * qej);
                double Rj = 175 * (1 - qej);
                double f = 1 - j / 7.0;
                QPointF at(c.x() + Rj * std::cos(dir), c.y() + Rj * std::sin(dir) + 6 * (1 - qej) * std::sin(phase + 2.2 * Tj));
                fillCircle(p, at, 0.2 * side * f, faded(tint, 0.4 * f * opacity));
                painted |= circleBox(at, 0.2 * side * f);
            }
        double dir = radians(16 * T + base + 130 * qe);
        double R = 175 * (1 - qe);
        QPointF at(c.x() + R * std::cos(dir), c.y() + R * std::sin(dir) + 6 * std::sin(2.2 * T + phase) * (1 - qe));
        double halo = (1.5 + 0.12 * std::sin(3 * T + i)) * side;
        if (!cut) {
            QRadialGradient haloFill(at, halo);
            haloFill.setColorAt(0, faded(tint, 0.5 * opacity));
            haloFill.setColorAt(1, Qt::transparent);
            fillCircle(p, at, halo, haloFill);
            painted |= circleBox(at, halo);
        }
        p.save();
        p.setOpacity(opacity);
        p.translate(at.x() - side / 2, at.y() - side / 2);
        painted |= figureBox(QPointF(at.x() - side / 2, at.y() - side / 2), side);
        auto paint = MascotBody::tinted(tint);
        // The offsets by i keep the four figures from moving and blinking in step. Without a rim
        // of its own, a paint gets a white one.
        drawFigure(p, side, player.pose("playful", T + 0.9 * i), paint, T + i, player.blink("playful", T, i),
                   Qt::white, paint.rim ? 0.5 * paint.rimAlpha : 0.15, paint.rim.value_or(Qt::white),
                   paint.rim ? paint.rimAlpha : 0.3);
        p.restore();
    }
    return painted;
}

}  // namespace IntroArt

}  // namespace quillaro::app
