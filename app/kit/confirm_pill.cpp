/*
 * Draws a button whose whole look follows one number, arm_, running from 0 at rest to 1 when
 * armed. A click goes to state_, which decides whether it arms or confirms; its onChange then
 * picks the movement of arm_, and the action runs only when the tap confirmed. Each animation
 * frame may change sizeHint, which asks the layout for a new width, while paintContent blends
 * fill, ink and titles from the same number.
 */
#include "app/kit/confirm_pill.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

#include "app/kit/icon_set.h"
#include "app/look/color_mix.h"
#include "app/look/continuous_corners.h"
#include "app/look/fonts.h"

namespace quillaro::app {

namespace {

constexpr double kPillSymbolSize = 9.5;
constexpr double kSpacing = 5;
constexpr double kPadding = 10;
constexpr double kSwell = 0.04;

QFont titleFont() { return uiFont(11, QFont::DemiBold); }
double textWidth(const QString& text) { return text.isEmpty() ? 0 : QFontMetricsF(titleFont()).horizontalAdvance(text); }

}  // namespace

ConfirmPill::ConfirmPill(Look look, std::function<void()> action, QWidget* parent, quillaro::app::Scheduler* scheduler,
                         const quillaro::Clock* clock)
    : PressableButton(1.0, 0, parent, clock),
      look_(std::move(look)),
      action_(std::move(action)),
      state_(scheduler ? *scheduler : quillaro::app::QtScheduler::shared()) {
    setToolTip(look_.help);
    setAccessibleName(look_.title);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    state_.onChange = [this](quillaro::app::ConfirmPillState::Change change) {
        using Change = quillaro::app::ConfirmPillState::Change;
        // The state has changed by the time this runs, so armed() already gives the new answer.
        setAccessibleName(state_.armed() ? look_.confirmTitle : look_.title);
        switch (change) {
            case Change::armed: animator().animate(arm_, 1, armMotion()); break;
            case Change::expired: animator().animate(arm_, 0, disarmMotion()); break;
            case Change::confirmed: animator().set(arm_, 0); break;
        }
        updateGeometry();
    };
    // The width follows the movement frame by frame.
    connect(&animator(), &Animator::frame, this, [this] {
        // The hint is in whole pixels, so frames that do not change it leave the layout alone.
        if (const QSize hint = sizeHint(); hint != lastHint_) {
            lastHint_ = hint;
            updateGeometry();
        }
    });
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (state_.tap() && action_) action_();
    });
}

QSize ConfirmPill::sizeHint() const {
    // Held at 0 from below, so the pill never gets narrower than at rest, but free to pass 1, so
    // the width overshoots with the spring. A compact pill with an armed width of 110 is 26 + 84 *
    // 0.5 = 68 wide halfway.
    const double amount = std::max(0.0, armAmount());
    const double symbol = IconSet::side(kPillSymbolSize);
    const double rest = look_.compact ? 26 : symbol + kSpacing + textWidth(look_.title) + 2 * kPadding;
    const double armed = symbol + kSpacing + textWidth(look_.confirmTitle) + 2 * kPadding;
    return {int(std::ceil(rest + (armed - rest) * amount)), look_.compact ? 26 : 24};
}

void ConfirmPill::paintContent(QPainter& p, double) {
    const double amount = armAmount();
    // Colours and opacities need 0 to 1; the swell alone uses the unclamped amount.
    const double shown = std::clamp(amount, 0.0, 1.0);
    const QRectF box(0, 0, width(), height());
    p.translate(box.center());
    p.scale(1 + kSwell * amount, 1 + kSwell * amount);
    p.translate(-box.center());
    QColor fill = look_.tone;
    fill.setAlphaF(float(0.14 + 0.86 * shown));
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawPath(continuousCapsule(box));

    const QColor ink = mixColors(look_.tone, Qt::white, shown);
    const double side = IconSet::side(kPillSymbolSize);
    // The resting title gives way to the question; the compact form has none at rest.
    const QString rest = look_.compact ? QString() : look_.title;
    // Symbol, gap and text are centred as one group, so the text's width is blended too: titles of
    // 40 and 100 take 70 halfway.
    const double text = textWidth(rest) + (textWidth(look_.confirmTitle) - textWidth(rest)) * shown;
    const double gap = rest.isEmpty() ? kSpacing * shown : kSpacing;
    double x = (box.width() - side - gap - text) / 2;
    IconSet::paint(p, look_.symbol, QRectF(x, (box.height() - side) / 2, side, side), kPillSymbolSize, ink, QFont::Bold);
    x += side + gap;
    // During the widening the question can be longer than the room for it; the clip cuts it off
    // short of the right edge, by the full padding once armed.
    p.setClipRect(box.adjusted(0, 0, -kPadding * shown, 0));
    p.setFont(titleFont());
    for (const auto& [title, alpha] : {std::pair{rest, 1 - shown}, std::pair{look_.confirmTitle, shown}}) {
        if (title.isEmpty() || alpha <= 0) continue;
        QColor color = ink;
        color.setAlphaF(float(ink.alphaF() * alpha));
        p.setPen(color);
        p.drawText(QRectF(x, 0, textWidth(title) + 1, box.height()), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, title);
    }
}

}  // namespace quillaro::app
