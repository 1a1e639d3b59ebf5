/*
 * Draws one line of text that hands over from an old string to a new one. setText keeps the
 * outgoing text and colour and runs change_ from 0 to 1; sizeHint and paintEvent both work from
 * that single value.
 */
#include "app/settings/changing_text.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace quillaro::app {

ChangingText::ChangingText(const QFont& font, double travel, Qt::Alignment alignment, const quillaro::Clock* clock,
                           QWidget* parent)
    : QWidget(parent), font_(font), travel_(travel), alignment_(alignment), animator_(this, clock) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void ChangingText::setText(const QString& text, const Animation& animation) {
    if (text == text_) return;
    old_ = std::exchange(text_, text);
    oldColor_ = color_;
    if (isVisible() && !old_.isEmpty()) {
        // Back to 0 first, so a change that arrives midway starts over, with the text that was
        // fading in now going out from full opacity.
        animator_.set(change_, 0);
        animator_.animate(change_, 1, animation);
    } else {
        animator_.set(change_, 1);
    }
    updateGeometry();
}

void ChangingText::setColor(const QColor& color) {
    color_ = color;
    update();
}

QSize ChangingText::sizeHint() const {
    QFontMetricsF metrics(font_);
    // While the change runs, the wider text sets the width, so that neither is cut off.
    const double width = std::max(metrics.horizontalAdvance(text_), progress() < 1 ? metrics.horizontalAdvance(old_) : 0);
    return {int(std::ceil(width)), int(std::ceil(metrics.height()))};
}

void ChangingText::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setFont(font_);
    const QRectF box(rect());
    const double done = std::clamp(progress(), 0.0, 1.0);
    const int flags = int(alignment_ | Qt::AlignVCenter);
    if (done < 1) {
        p.setOpacity(1 - done);
        p.setPen(oldColor_);
        p.drawText(box.translated(0, -travel_ * done), flags, old_);
    }
    p.setOpacity(done);
    p.setPen(color_);
    // With a travel of 8 and a quarter done, the old text stands 2 above its place at opacity 0.75
    // and this one 6 below at 0.25.
    p.drawText(box.translated(0, travel_ * (1 - done)), flags, text_);
}

}  // namespace quillaro::app
