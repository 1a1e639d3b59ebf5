/*
 * Paints the greeting and places its one button, each with its own 0-to-1 reveal value. The
 * model's changes reach follow(), which animates the matching value or jumps to it. The two texts
 * are drawn from their values at paint time, while placeButton() applies the third to the button
 * on each animator frame. Pressing the button sends the model on to the agents step.
 */
#include "app/onboarding/hello_beat.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

#include "app/look/fonts.h"
#include "app/look/palette.h"
#include "app/onboarding/beat_motion.h"
#include "app/onboarding/soft_focus.h"

namespace quillaro::app {

namespace {

// Centred lines, `gap` points apart beyond the font's own line spacing.
void drawLines(QPainter& p, const QRectF& box, const QStringList& lines, double gap) {
    QFontMetricsF metrics(p.font());
    double y = box.top();
    for (const QString& line : lines) {
        p.drawText(QRectF(box.left(), y, box.width(), metrics.height()), Qt::AlignHCenter | Qt::AlignTop, line);
        y += metrics.lineSpacing() + gap;
    }
}

// A revealed text: opaque, sharp and in place; hidden: transparent, blurred
// by 6 points and 10 points lower.
void drawRevealed(QPainter& p, double shown, const QRectF& box, const QStringList& lines, double gap = 0) {
    // Halfway, at 0.5, the text is half opaque, 5 points low and blurred by 3. Opacity and blur
    // are clamped, but the offset is not, so a value above 1 lifts the text slightly past its
    // place.
    if (shown <= 0.001) return;
    p.save();
    p.setOpacity(p.opacity() * std::clamp(shown, 0.0, 1.0));
    const QRectF place = box.translated(0, 10 * (1 - shown));
    const double blur = 6 * (1 - std::clamp(shown, 0.0, 1.0));
    const double ratio = p.device()->devicePixelRatioF();
    // The test is in device pixels: at ratio 1 the text is drawn directly from about 0.83 on, at
    // ratio 2 from about 0.92.
    if (blur * ratio < 1) {  // too faint to see
        drawLines(p, place, lines, gap);
        p.restore();
        return;
    }
    // Room for the blur to spread without being cut at the picture's edge: a blur of 3 gives 5
    // points on each side, taken off again when the picture is placed.
    const double margin = std::ceil(1.5 * blur);
    QImage picture((place.size() + QSizeF(2 * margin, 2 * margin)).toSize() * ratio, QImage::Format_ARGB32_Premultiplied);
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::transparent);
    {
        // The inner scope ends this painter before the picture is blurred. The fade is left to the
        // outer painter, so it is applied once.
        QPainter text(&picture);
        text.setRenderHint(QPainter::TextAntialiasing);
        text.setFont(p.font());
        text.setPen(p.pen());
        drawLines(text, QRectF(margin, margin, place.width(), place.height()), lines, gap);
    }
    p.drawImage(place.topLeft() - QPointF(margin, margin), softFocus(picture, blur * ratio));
    p.restore();
}

}  // namespace

// The values start as the model has them, so parts already revealed stand there without an
// animation.
HelloBeat::HelloBeat(OnboardingModel& model, const quillaro::Clock& clock, QWidget* parent)
    : QWidget(parent), model_(model), animator_(this, &clock), title_(model.titleShown()),
      subtitle_(model.subtitleShown()), button_(model.primaryShown()) {
    resize(540, 372);
    go_ = new ObButton(QStringLiteral("Let's go"), onboarding::ButtonStyle::primary, this);
    connect(go_, &QAbstractButton::clicked, this, [this] {
        model_.press();
        model_.go(OnboardingStep::agents);
    });
    connect(&animator_, &Animator::frame, this, &HelloBeat::placeButton);
    placeButton();
}

void HelloBeat::follow(const OnboardingChange& change) {
    using Field = OnboardingChange::Field;
    switch (change.field) {
        case Field::titleShown: quillaro::app::follow(animator_, title_, model_.titleShown(), change.animation); break;
        case Field::subtitleShown: quillaro::app::follow(animator_, subtitle_, model_.subtitleShown(), change.animation); break;
        case Field::primaryShown: quillaro::app::follow(animator_, button_, model_.primaryShown(), change.animation); break;
        case Field::reset:
            animator_.set(title_, model_.titleShown());
            animator_.set(subtitle_, model_.subtitleShown());
            animator_.set(button_, model_.primaryShown());
            break;
        // Other fields touch nothing here, so the button is not placed again.
        default: return;
    }
    placeButton();
}

// In a height of 372 the button rises from 306 to 296 as it is revealed. Enabled follows the model
// and not the animation, so a button fading out can no longer be pressed.
void HelloBeat::placeButton() {
    double shown = button_.value(animator_.now());
    auto size = go_->sizeHint();
    go_->setGeometry((width() - size.width()) / 2, height() - 34 - 42 + static_cast<int>(10 * (1 - shown)), size.width(), 42);
    go_->setShown(shown);
    go_->setVisible(shown > 0.01);
    go_->setEnabled(model_.primaryShown());
}

void HelloBeat::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    auto now = animator_.now();
    auto title = uiFont(32, QFont::DemiBold);
    title.setLetterSpacing(QFont::AbsoluteSpacing, -0.7);
    p.setFont(title);
    p.setPen(Palette::text());
    drawRevealed(p, title_.value(now), QRectF(0, 196, width(), 40), {QStringLiteral("Hi, I'm Quillaro.")});
    p.setFont(uiFont(15));
    QColor sub = Palette::text();
    // This alpha stays in the pen and multiplies with the reveal: at 0.5 the subtitle is drawn at
    // 0.31.
    sub.setAlphaF(0.62f);
    p.setPen(sub);
    drawRevealed(p, subtitle_.value(now), QRectF(0, 246, width(), 44),
                 {QStringLiteral("I keep an eye on your coding agents,"), QStringLiteral("so you don't have to.")}, 3);
}

}  // namespace quillaro::app
