// MessageBlock: the head of the cards under the bar that speak for an agent
// (the reply card, the request card): an accent bar beside a line saying who
// speaks, over what they said in a few lines.
#pragma once

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QStringList>

#include "app/popup/spot_theme.h"

class QPainter;

namespace quillaro::app::MessageBlock {

QFont headerFont();
QFont messageFont();
// The gap between the block and what follows it in its card.
inline constexpr double spacing = 8.1;

// Where its lines start in a card whose padded inside is `inner`.
double textLeft(const QRectF& inner);
// Its height, with room for `lines` lines of `font`.
double height(int lines, const QFont& font);
// Paints it at the top of `inner`, with room for `room` lines of `font`.
void paint(QPainter& painter, const QRectF& inner, const QColor& accent, const QString& header,
           const QStringList& lines, const QFont& font, int room, const SpotTheme& theme);

}  // namespace quillaro::app::MessageBlock
