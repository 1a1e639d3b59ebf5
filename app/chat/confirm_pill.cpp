/*
 * Draws a button that asks before it acts: the first click arms it and shows the confirm title,
 * the second runs the action. Clicks go to state_, whose onChange comes back here to rename,
 * resize and repaint the pill. sizeHint() and paintContent() both read state_.armed(), so the size
 * and the drawing change together.
 */
#include "app/chat/confirm_pill.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

#include "app/kit/fonts.h"
#include "app/kit/icon_set.h"

namespace {

constexpr double kSymbolSize = 9.5;
constexpr double kSpacing = 5;
constexpr double kPadding = 10;

QFont titleFont() { return uiFont(11, QFont::DemiBold); }

}  // namespace

ConfirmPill::ConfirmPill(Look look, std::function<void()> action, QWidget* parent,
                         quillaro::app::Scheduler* scheduler)
    : PressableButton(1.0, 0, parent),
      look_(std::move(look)),
      action_(std::move(action)),
      state_(scheduler ? *scheduler : quillaro::app::QtScheduler::shared()) {
    setToolTip(look_.help);
    setAccessibleName(look_.title);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    state_.onChange = [this] {
        setAccessibleName(state_.armed() ? look_.confirmTitle : look_.title);
        // The two titles can differ in width and the size policy is fixed, so the layout must ask
        // sizeHint() again.
        updateGeometry();
        update();
    };
    connect(this, &QAbstractButton::clicked, this, [this] {
        // tap() is true only for the confirming click, and by then it has disarmed the pill, so
        // the action runs with the resting look already set.
        if (state_.tap() && action_) action_();
    });
}

QSize ConfirmPill::sizeHint() const {
    const bool armed = state_.armed();
    if (look_.compact && !armed) return {26, 26};
    const double symbol = IconSet::side(kSymbolSize);
    const double text = QFontMetricsF(titleFont()).horizontalAdvance(armed ? look_.confirmTitle : look_.title);
    return {int(std::ceil(symbol + kSpacing + text + 2 * kPadding)), look_.compact ? 26 : 24};
}

void ConfirmPill::paintContent(QPainter& p, double) {
    const bool armed = state_.armed();
    const QRectF box(0, 0, width(), height());
    QColor fill = look_.tone;
    if (!armed) fill.setAlphaF(0.14f);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(box, box.height() / 2, box.height() / 2);

    const QColor ink = armed ? QColor(Qt::white) : look_.tone;
    const double side = IconSet::side(kSymbolSize);
    if (look_.compact && !armed) {
        IconSet::paint(p, look_.symbol, box, kSymbolSize, ink, QFont::Bold);
        return;
    }
    const QString title = armed ? look_.confirmTitle : look_.title;
    const double textWidth = QFontMetricsF(titleFont()).horizontalAdvance(title);
    // Centres symbol, gap and title as one group: a side of 10 and a text of 60 hint a width of
    // 95, and x = (95 - 10 - 5 - 60) / 2 = 10, the padding.
    double x = (box.width() - side - kSpacing - textWidth) / 2;
    IconSet::paint(p, look_.symbol, QRectF(x, (box.height() - side) / 2, side, side), kSymbolSize, ink, QFont::Bold);
    x += side + kSpacing;
    p.setFont(titleFont());
    p.setPen(ink);
    p.drawText(QRectF(x, 0, textWidth + 1, box.height()), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, title);
}
