/*
 * Sizes and paints a one-line capsule that holds a left chevron and a label. The label drives the
 * width: setScope stores the text and fixes the widget to a size measured from it, and
 * paintContent works out the same capsule width again and centres the capsule in the widget. The
 * colours come from a theme that setScheme replaces.
 */
#include "app/popup/scope_chip.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

#include "app/kit/icon_set.h"
#include "app/look/alpha_blur.h"
#include "app/look/continuous_corners.h"
#include "app/look/fonts.h"
#include "app/popup/spotlight_layout.h"

namespace quillaro::app {

namespace {

constexpr double scopePadding = 9.9;
constexpr double scopeSpacing = 4.5;
constexpr double chevronSize = 8.1;

QFont labelFont() { return uiFont(9.9, QFont::Medium); }

}  // namespace

ScopeChip::ScopeChip(QWidget* parent, const quillaro::Clock* clock) : PressableButton(0.95, 0, parent, clock) {
    setToolTip(SpotlightLayout::scopeChipHelp);
}

void ScopeChip::setScope(Agent agent, int chatsInScope) {
    setText(SpotlightLayout::scopeChipText(agent, chatsInScope));
    setAccessibleName(text());
    // sizeHint measures text(), so this has to come after setText; otherwise the previous label's
    // width would be fixed.
    setFixedSize(sizeHint());
    update();
}

void ScopeChip::setScheme(ColorScheme scheme) {
    theme_ = SpotTheme{scheme};
    update();
}

double ScopeChip::capsuleWidth() const {
    // Padding, chevron, gap, label, padding: paintContent places the pieces by the same constants
    // and font, so both have to change together.
    return 2 * scopePadding + IconSet::side(chevronSize) + scopeSpacing + QFontMetricsF(labelFont()).horizontalAdvance(text());
}

QSize ScopeChip::sizeHint() const {
    // Rounded up so that no fraction of the capsule is cut: 23.4 + 2 * 8 = 39.4 gives a height of
    // 40.
    return {int(std::ceil(capsuleWidth() + 2 * margin)), int(std::ceil(capsuleHeight + 2 * margin))};
}

void ScopeChip::paintContent(QPainter& painter, double) {
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF capsule(QRectF(rect()).center() - QPointF(capsuleWidth() / 2, capsuleHeight / 2),
                         QSizeF(capsuleWidth(), capsuleHeight));
    const QPainterPath shape = continuousRoundedRect(capsule, capsuleHeight / 2);
    paintBlurredShadow(painter, shape, fadedBy(theme_.shadowColor(), 0.5), 4.5, {0, 1.8});
    painter.fillPath(shape, theme_.cardFill());
    painter.setPen(QPen(theme_.cardBorder(), 1));
    // A pen 1 wide straddles its path, so the path moves in by 0.5 and the radius drops from 11.7
    // to 11.2, which keeps the border within the fill.
    painter.drawPath(continuousRoundedRect(capsule.adjusted(0.5, 0.5, -0.5, -0.5), capsuleHeight / 2 - 0.5));

    const QColor ink = fadedBy(theme_.primaryText(), 0.85);
    const double side = IconSet::side(chevronSize);
    const QRectF chevron(capsule.left() + scopePadding, capsule.center().y() - side / 2, side, side);
    IconSet::paint(painter, QStringLiteral("chevron.left"), chevron, chevronSize, ink, QFont::Bold);
    painter.setFont(labelFont());
    painter.setPen(ink);
    // The width left here works out to the label's measured width.
    painter.drawText(QRectF(chevron.right() + scopeSpacing, capsule.top(),
                            capsule.right() - scopePadding - chevron.right() - scopeSpacing, capsuleHeight),
                     Qt::AlignLeft | Qt::AlignVCenter, text());
}

}  // namespace quillaro::app
