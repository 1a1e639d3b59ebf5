/*
 * Paints the bar's capsule at its current stage of growth, with shadows, fill, outline and grip,
 * and fades between accents. The setters store a value and ask for a repaint of the area covered
 * before and after the change, while an accent change leaves the repainting to the animator.
 * Painting reads everything back through lookNow and barRevealShape. The same shape gives the
 * painted area, so what is drawn and what is repainted stay in step.
 */
#include "app/popup/bar_surface.h"

#include <QPainter>

#include <algorithm>

#include "app/look/alpha_blur.h"
#include "app/look/color_mix.h"
#include "app/look/kept_shapes.h"
#include "app/popup/bar_look.h"
#include "app/popup/reveal_shape.h"
#include "app/popup/spotlight_layout.h"

namespace quillaro::app {

// The initialisers build on one another: accent_ reads theme_, and lastAccent_ copies accent_, so
// the order in which the members are declared matters. The bar starts fully grown with no fade
// running.
BarSurface::BarSurface(QWidget* parent, const quillaro::Clock* clock)
    : QWidget(parent), animator_(this, clock), from_(SpotlightLayout::bar), accent_(theme_.cardBorder()),
      lastAccent_(accent_), bar_(SpotlightLayout::bar) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
    resize(sizeHint());
    animator_.setArea([this] { return QRegion(paintedArea()); });
}

QRect BarSurface::paintedArea() const {
    // The glow spreads one and a half radii past the outline and drops below
    // it; the stroke stands half its width outside. Twice the radius and the
    // drop on every side hold all of it.
    const double reach = 2 * Bar::glowRadius + Bar::glowDrop + 2;
    const QRectF outline = barRevealShape(progress_, from_, bar_).path().boundingRect();
    return outline.adjusted(-reach, -reach, reach, reach).toAlignedRect() & rect();
}

void BarSurface::repaintChange() {
    const QRect now = paintedArea();
    // The old area is included so that a shrinking or moving bar wipes what it leaves behind.
    update(QRegion(covered_).united(now));
    covered_ = now;
}

void BarSurface::setGrowth(const QRectF& from, double progress) {
    if (from == from_ && progress == progress_) return;
    // Taken before progress_ changes, so grew() fires only on the step that reaches 1: 0.9 to 1
    // emits it, 1 to 1 with a new face does not. It is emitted last, so listeners see the new
    // state.
    const bool grewNow = progress >= 1 && !grown();
    from_ = from;
    progress_ = progress;
    repaintChange();
    if (grewNow) emit grew();
}

void BarSurface::setBarHeight(double height) {
    if (height == bar_.height()) return;
    // The top edge stays put; only the bottom moves.
    bar_.setHeight(height);
    repaintChange();
}

void BarSurface::setAccent(const QColor& accent) {
    if (accent == accent_) return;
    // A change midway starts from what shows.
    lastAccent_ = mixColors(lastAccent_, accent_, std::clamp(change_.value(animator_.now()), 0.0, 1.0));
    accent_ = accent;
    animator_.set(change_, 0);
    animator_.animate(change_, 1, Animation::easeOut(0.2));
}

BarLook BarSurface::lookNow() const {
    const double k = std::clamp(change_.value(animator_.now()), 0.0, 1.0);
    const BarLook to = barLook(accent_, dropTargeted_, theme_);
    if (k >= 1) return to;
    const BarLook from = barLook(lastAccent_, dropTargeted_, theme_);
    // The tight shadow does not depend on the accent, so the target's copy serves throughout. The
    // stroke width does: halfway from neutral to a highlight it is 1.0 + 0.6 * 0.5 = 1.3. Under a
    // dragged file both ends are blue and 2.4 wide, so the outline holds still.
    BarLook look = to;
    look.fill = mixColors(from.fill, to.fill, k);
    look.stroke = mixColors(from.stroke, to.stroke, k);
    look.strokeWidth = from.strokeWidth + (to.strokeWidth - from.strokeWidth) * k;
    look.glow = mixColors(from.glow, to.glow, k);
    return look;
}

void BarSurface::setDropTargeted(bool targeted) {
    if (targeted == dropTargeted_) return;
    dropTargeted_ = targeted;
    repaintChange();
}

void BarSurface::setGripShown(double opacity) {
    if (opacity == grip_) return;
    grip_ = opacity;
    repaintChange();
}

void BarSurface::setScheme(ColorScheme scheme) {
    if (scheme == theme_.scheme) return;
    // The neutral accent follows the scheme.
    if (accent_ == theme_.cardBorder()) accent_ = SpotTheme{scheme}.cardBorder();
    if (lastAccent_ == theme_.cardBorder()) lastAccent_ = SpotTheme{scheme}.cardBorder();
    theme_ = SpotTheme{scheme};
    repaintChange();
}

void BarSurface::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const BarLook look = lookNow();
    const RoundedOutline outline = barRevealShape(progress_, from_, bar_);
    const QPainterPath shape = outline.path();
    paintBlurredShadow(painter, shape, look.glow, Bar::glowRadius, {0, Bar::glowDrop});
    paintBlurredShadow(painter, shape, look.tightShadow, 2, {0, 1});
    // The fill stays while the outline takes a new accent.
    paintKeptShape(painter, shape, look.fill);
    QPen stroke(look.stroke, look.strokeWidth);
    stroke.setMiterLimit(10);
    paintKeptShape(painter, shape, Qt::transparent, stroke);

    if (grip_ <= 0) return;
    // Two dots wide, three high, in the text colour at half strength.
    painter.setOpacity(grip_);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fadedBy(theme_.primaryText(), 0.5));
    const QPointF c = SpotlightLayout::gripCentre(bar_);
    // 2.88 + 3.24 = 6.12 between dot centres: columns at 3.06 either side of the centre, rows at
    // -6.12, 0 and 6.12.
    const double pitch = Bar::gripDot + Bar::gripSpacing;
    for (int row = -1; row <= 1; ++row)
        for (double col : {-0.5, 0.5})
            painter.drawEllipse(c + QPointF(col * pitch, row * pitch), Bar::gripDot / 2, Bar::gripDot / 2);
}

}  // namespace quillaro::app
