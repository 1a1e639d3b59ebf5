/*
 * Measures and paints an accent bar with a header and message lines beside it; painting takes its
 * height and left edge from the same functions a card can use to reserve the space.
 */
#include "app/popup/message_block.h"

#include <QPainter>

#include "app/look/continuous_corners.h"
#include "app/look/fonts.h"

namespace quillaro::app::MessageBlock {

namespace {

constexpr double accentWidth = 2.7;
constexpr double headerSpacing = 1.8;

}  // namespace

QFont headerFont() { return uiFont(9.45, QFont::Medium); }
QFont messageFont() { return uiFont(11.25); }

double textLeft(const QRectF& inner) { return inner.left() + accentWidth + spacing; }

double height(int lines, const QFont& font) {
    return QFontMetricsF(headerFont()).height() + headerSpacing + lines * QFontMetricsF(font).lineSpacing();
}

void paint(QPainter& p, const QRectF& inner, const QColor& accent, const QString& header, const QStringList& lines,
           const QFont& font, int room, const SpotTheme& theme) {
    // The bar is as tall as `room` lines, however many are given, so it keeps its size under a
    // short message.
    p.fillPath(continuousRoundedRect(QRectF(inner.left(), inner.top(), accentWidth, height(room, font)), 1.5), accent);
    const QFontMetricsF head(headerFont());
    const double left = textLeft(inner);
    p.setFont(headerFont());
    p.setPen(theme.secondaryText());
    p.drawText(QPointF(left, inner.top() + head.ascent()), head.elidedText(header, Qt::ElideRight, inner.right() - left));

    const QFontMetricsF metrics(font);
    p.setFont(font);
    p.setPen(theme.primaryText());
    double baseline = inner.top() + head.height() + headerSpacing + metrics.ascent();
    // Only the header is elided here. These lines are drawn as they come, without a stop at
    // `room`, so they must already fit the width and the count.
    for (const QString& line : lines) {
        p.drawText(QPointF(left, baseline), line);
        baseline += metrics.lineSpacing();
    }
}

}  // namespace quillaro::app::MessageBlock
