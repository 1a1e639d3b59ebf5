/*
 * A widget fixed to one pixel across and expanding along its length, filled with faint white.
 */
#include "app/kit/hairline.h"

#include <QPainter>

namespace quillaro::app {

Hairline::Hairline(bool vertical, QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TranslucentBackground);
    if (vertical) {
        setFixedWidth(1);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    } else {
        setFixedHeight(1);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
}

void Hairline::paintEvent(QPaintEvent*) {
    // 255 * 0.07 is 17.85, which rounds to an alpha of 18.
    QPainter(this).fillRect(rect(), QColor(255, 255, 255, qRound(255 * 0.07)));
}

}  // namespace quillaro::app
