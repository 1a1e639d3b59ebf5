/*
 * Measures and paints one row of text: the upper-cased heading and, when there is a count, a
 * fainter number after it. sizeHint and paintEvent work from the same fonts, margins and gap, so a
 * change to the drawing has to be matched in the measuring or the row asks for the wrong size.
 */
#include "app/kit/section_label.h"

#include <QFontMetricsF>
#include <QPainter>
#include <cmath>

#include "app/look/fonts.h"
#include "app/look/palette.h"

namespace quillaro::app {

namespace {

constexpr double kSide = 6, kTop = 10, kBottom = 4, kGap = 6;

QFont headingFont() {
    QFont font = uiFont(9.5, QFont::DemiBold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.8);
    return font;
}

QFont countFont() { return uiFont(9.5, QFont::DemiBold); }

}  // namespace

SectionLabel::SectionLabel(const QString& text, std::optional<int> count, QWidget* parent)
    : QWidget(parent), text_(text), count_(count) {
    setAttribute(Qt::WA_TranslucentBackground);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void SectionLabel::setCount(std::optional<int> count) {
    if (count == count_) return;
    count_ = count;
    // The number is part of the width asked for, so the layout has to hear of a new count as well
    // as the painter.
    updateGeometry();
    update();
}

QSize SectionLabel::sizeHint() const {
    double width = 2 * kSide + QFontMetricsF(headingFont()).horizontalAdvance(text_.toUpper());
    if (count_) width += kGap + QFontMetricsF(countFont()).horizontalAdvance(QString::number(*count_));
    return {int(std::ceil(width)), int(std::ceil(kTop + QFontMetricsF(headingFont()).height() + kBottom))};
}

void SectionLabel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QRectF row(kSide, kTop, width() - 2 * kSide, height() - kTop - kBottom);
    const QString heading = text_.toUpper();
    const QFont font = headingFont();
    p.setFont(font);
    p.setPen(Palette::muted());
    p.drawText(row, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, heading);
    if (!count_) return;
    QColor faint = Palette::muted();
    faint.setAlphaF(0.6f);
    p.setFont(countFont());
    p.setPen(faint);
    // This is measured from the row's left edge, which already lies kSide in: a heading 50 wide
    // puts the number at 56 in the row, 62 in the widget.
    const double x = QFontMetricsF(font).horizontalAdvance(heading) + kGap;
    p.drawText(row.adjusted(x, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
               QString::number(*count_));
}

}  // namespace quillaro::app
