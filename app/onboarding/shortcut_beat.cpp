/*
 * Shows the global shortcut and lets the user record another. refresh() is the centre: it pulls a
 * new ShortcutState from source_, then has updatePulse() and updateLine() derive the breathing and
 * the status line from it, and lays out the buttons. follow() starts the shake or glow for a model
 * change and then refreshes too, while the motion gate's signals only update the pulse.
 * paintEvent() changes none of that state: it reads state_, the two lines and the animated values
 * at the animator's current time.
 */
#include "app/onboarding/shortcut_beat.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainterPath>
#include <QPainter>

#include <cmath>
#include <map>
#include <tuple>

#include "app/kit/icon_set.h"
#include "app/look/alpha_blur.h"
#include "app/look/continuous_corners.h"
#include "app/look/fonts.h"
#include "app/look/motion_gate.h"
#include "app/look/palette.h"
#include "app/onboarding/beat_motion.h"
#include "app/onboarding/onboarding_rules.h"

namespace quillaro::app {

namespace {

constexpr double kAreaTop = 150;
constexpr double kCapGap = 12;

// capWidth() measures with this font and paintCap() draws with it, so a label fits the cap made
// for it.
QFont capFont(const QString& label) { return uiFont(label.size() <= 2 ? 26 : 17, QFont::DemiBold); }

// A soft light of the cap's shape, blurred once per size and colour.
struct CapLight {
    QImage image;
    double margin = 0;
};
const CapLight& capLight(QSizeF size, double ratio, const QColor& color, double radius) {
    // Shared by every cap and kept for the life of the program. Inserting into a std::map leaves
    // references to its other entries valid, so a returned light outlasts later calls.
    static std::map<std::tuple<int, int, double, QRgb, double>, CapLight> made;
    auto& light = made[{int(size.width()), int(size.height()), ratio, color.rgba(), radius}];
    if (light.image.isNull()) {
        // Room on each side for the blur to fade out: radius 8 gives 13 points, radius 16 gives
        // 25. Callers shift the picture by this margin to line it up with the cap.
        light.margin = std::ceil(1.5 * radius) + 1;
        // Sized in device pixels, then painted in points once the ratio is set: a 64 by 64 cap
        // with margin 13 at ratio 2 takes (64 + 26) * 2 = 180 pixels a side.
        light.image = QImage((QSizeF(size.width() + 2 * light.margin, size.height() + 2 * light.margin) * ratio).toSize(),
                             QImage::Format_ARGB32_Premultiplied);
        light.image.setDevicePixelRatio(ratio);
        light.image.fill(Qt::transparent);
        QPainter painter(&light.image);
        const QPainterPath shape = continuousRoundedRect(QRectF(QPointF(light.margin, light.margin), size), 17);
        paintBlurredShadow(painter, shape, color, radius, {});
    }
    return light;
}

void paintCap(QPainter& p, const QRectF& box, const QString& label, double glow) {
    // Its dark shadow gives way to the green glow as the shortcut is tried.
    const double ratio = p.device()->devicePixelRatioF();
    // Clamped because both opacities below are computed from it. At 0.25 the shadow is drawn at
    // 0.5 * 0.75 = 0.375 and the green at 0.55 * 0.25 = 0.1375.
    const double lit = std::clamp(glow, 0.0, 1.0);
    p.save();
    if (lit < 1) {
        const auto& shadow = capLight(box.size(), ratio, Qt::black, 8);
        p.setOpacity(0.5 * (1 - lit));
        p.drawImage(box.topLeft() + QPointF(0, 5) - QPointF(shadow.margin, shadow.margin), shadow.image);
    }
    if (lit > 0) {
        const auto& green = capLight(box.size(), ratio, Palette::green(), 16);
        p.setOpacity(0.55 * lit);
        p.drawImage(box.topLeft() - QPointF(green.margin, green.margin), green.image);
    }
    p.restore();
    p.setPen(Qt::NoPen);
    QLinearGradient body(box.topLeft(), box.bottomLeft());
    body.setColorAt(0, QColor::fromRgbF(0.2f, 0.2f, 0.2f));
    body.setColorAt(1, QColor::fromRgbF(0.12f, 0.12f, 0.12f));
    p.setBrush(body);
    p.drawPath(continuousRoundedRect(box, 17));
    QLinearGradient border(box.topLeft(), box.bottomLeft());
    border.setColorAt(0, QColor::fromRgbF(1, 1, 1, 0.28f));
    border.setColorAt(1, QColor::fromRgbF(1, 1, 1, 0.04f));
    p.setPen(QPen(QBrush(border), 1));
    p.setBrush(Qt::NoBrush);
    // Inset by half the pen's width so that the stroke's outer edge falls on the cap's edge; the
    // radius shrinks by the same half point.
    p.drawPath(continuousRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 16.5));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromRgbF(1, 1, 1, 0.18f));
    // A one-point highlight under the top edge, kept 14 points in from each side because the
    // corners curve away there.
    p.drawPath(continuousRoundedRect(QRectF(box.left() + 14, box.top() + 1, box.width() - 28, 1), 0.5));
    p.setPen(Palette::text());
    p.setFont(capFont(label));
    p.drawText(box, Qt::AlignCenter, label);
}

}  // namespace

double ShortcutBeat::capWidth(const QString& label) {
    double inset = label.size() <= 2 ? 0 : 14;
    // A long label 40 points wide gets 40 + 28 = 68; a single letter 20 wide still gets 64.
    return std::max(64.0, QFontMetricsF(capFont(label)).horizontalAdvance(label) + 2 * inset);
}

// shake_ and glow_ start at the model's present values, so a beat built after earlier rejections
// or a tried shortcut doesn't replay them.
ShortcutBeat::ShortcutBeat(OnboardingModel& model, ShortcutSource source, const quillaro::Clock& clock, QWidget* parent)
    : QWidget(parent), model_(model), source_(std::move(source)), animator_(this, &clock), shake_(3.0 * model.shakes()),
      glow_(model.shortcutTried()) {
    resize(560, 408);
    change_ = new ObButton(QStringLiteral("Change shortcut"), onboarding::ButtonStyle::secondary, this);
    continue_ = new ObButton(QStringLiteral("Continue"), onboarding::ButtonStyle::primary, this);
    connect(change_, &QAbstractButton::clicked, this, [this] {
        model_.press();
        if (source_.record) source_.record();
        // Reads the recorder's state back at once, so the caps, pill and button text follow the
        // click.
        refresh();
    });
    connect(continue_, &QAbstractButton::clicked, this, [this] {
        model_.press();
        model_.go(OnboardingStep::ready);
    });
    change_->setVisible(bool(source_.record));
    auto& gate = MotionGate::shared();
    connect(&gate, &MotionGate::movingChanged, this, [this] { updatePulse(); });
    connect(&gate, &MotionGate::reduceMotionChanged, this, [this] { updatePulse(); });
    // Runs last, as it needs both buttons. line_ is still empty here, so the first status line
    // appears without a fade.
    refresh();
}

void ShortcutBeat::updatePulse() {
    // The same three conditions are tested in pulse(); keep them alike, or frames would be
    // requested for a resting pill or withheld from a breathing one.
    breathing_ = state_.recording && !model_.reduceMotion() && !MotionGate::shared().paused();
    animator_.setSteady(breathing_);
    update();
}

double ShortcutBeat::pulse() const {
    if (!state_.recording || model_.reduceMotion() || MotionGate::shared().paused()) return 0;
    return onboarding::recordingPulse(animator_.now() - pillSince_);
}

void ShortcutBeat::follow(const OnboardingChange& change) {
    using Field = OnboardingChange::Field;
    // Each rejection is worth 3 units of travel, and the target is the running total: the second
    // one heads for 6.
    if (change.field == Field::shakes) animator_.animate(shake_, 3.0 * model_.shakes(), Animation::linear(0.4));
    if (change.field == Field::shortcutTried || change.field == Field::reset)
        quillaro::app::follow(animator_, glow_, model_.shortcutTried(), change.animation);
    refresh();
}

void ShortcutBeat::updateLine() {
    auto line = onboarding::shortcutStatus(state_.error, state_.notice, state_.recording, model_.shortcutTried());
    // Compared with what the last call saw, so it must come before the two assignments below.
    // Those in turn come before the early return, so that a step which leaves the line unchanged
    // isn't taken for a new one later.
    const bool stepChanged = state_.recording != lineRecording_ || model_.shortcutTried() != lineTried_;
    lineRecording_ = state_.recording;
    lineTried_ = model_.shortcutTried();
    if (line == line_) return;
    // A rejection while recording replaces the line at once.
    if (stepChanged && !line_.text.isEmpty()) {
        previousLine_ = line_;
        // Starts the new line from invisible; painting gives the old one the remaining opacity, so
        // at 0.25 the previous line is drawn at 0.75.
        animator_.set(lineIn_, 0);
        animator_.animate(lineIn_, 1, Animation::easeOut(0.2));
    } else {
        // At 1 the previous line isn't drawn at all, which also ends a fade still under way.
        animator_.set(lineIn_, 1);
    }
    line_ = line;
}

void ShortcutBeat::refresh() {
    // Saved before state_ is overwritten, so that only the start of a recording resets pillSince_;
    // refreshes during it leave the breathing rhythm alone.
    const bool wasRecording = state_.recording;
    state_ = source_.state ? source_.state() : ShortcutState{};
    // The pill starts breathing from rest each time it comes on screen.
    if (state_.recording && !wasRecording) pillSince_ = animator_.now();
    updatePulse();
    updateLine();
    // The text is set before sizeHint() is asked, since the button's width depends on it.
    change_->setText(state_.recording ? QStringLiteral("Cancel") : QStringLiteral("Change shortcut"));
    auto size = change_->sizeHint();
    change_->setGeometry(30, height() - 28 - 42, size.width(), 42);
    size = continue_->sizeHint();
    continue_->setGeometry(width() - 30 - size.width(), height() - 28 - 42, size.width(), 42);
    // Recording has to end or be cancelled before the user can move on.
    continue_->setEnabled(!state_.recording);
    update();
}

void ShortcutBeat::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    auto now = animator_.now();
    auto title = uiFont(21, QFont::DemiBold);
    title.setLetterSpacing(QFont::AbsoluteSpacing, -0.3);
    p.setFont(title);
    p.setPen(Palette::text());
    p.drawText(QRectF(98, 38, width() - 98, 28), Qt::AlignLeft | Qt::AlignTop, QStringLiteral("Call me from anywhere"));
    p.setFont(uiFont(12.5));
    p.setPen(Palette::muted());
    p.drawText(QRectF(98, 69, width() - 98, 18), Qt::AlignLeft | Qt::AlignTop,
               QStringLiteral("One shortcut opens me right at your cursor."));

    double shift = onboarding::shakeOffset(shake_.value(now));
    if (state_.recording) {
        paintPill(p, shift);
    } else {
        double total = 0;
        for (const auto& cap : state_.keycaps) total += capWidth(QString::fromStdString(cap)) + kCapGap;
        // The sum counts a gap after the last cap, which is taken off before centring: two
        // 64-point caps total 152, span 140, and start at 210 in a width of 560.
        double x = (width() - (total - kCapGap)) / 2 + shift;
        for (const auto& cap : state_.keycaps) {
            auto label = QString::fromStdString(cap);
            QRectF box(x, kAreaTop + 4, capWidth(label), 64);
            paintCap(p, box, label, glow_.value(now));
            x += box.width() + kCapGap;
        }
    }

    const double shown = std::clamp(statusLineShown(), 0.0, 1.0);
    if (shown < 1) paintStatus(p, previousLine_, 1 - shown);
    paintStatus(p, line_, shown);
}

void ShortcutBeat::paintStatus(QPainter& p, const onboarding::StatusLine& line, double opacity) {
    if (opacity <= 0.001) return;
    p.save();
    p.setOpacity(opacity);
    p.setFont(uiFont(13, QFont::Medium));
    QFontMetricsF metrics(p.font());
    // The icon's 14 points plus a gap of 5; icon and text are centred together as one row.
    double iconWidth = line.symbol.isEmpty() ? 0 : 19;
    double w = metrics.horizontalAdvance(line.text) + iconWidth;
    QRectF row((width() - w) / 2, kAreaTop + 72 + 18, w, 20);
    if (!line.symbol.isEmpty()) IconSet::paint(p, line.symbol, QRectF(row.left(), row.top(), 14, 20), 13, line.color);
    p.setPen(line.color);
    p.drawText(row.adjusted(iconWidth, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, line.text);
    p.restore();
}

void ShortcutBeat::paintPill(QPainter& p, double shift) {
    const auto text = QStringLiteral("Press your shortcut…");
    p.setFont(uiFont(17, QFont::Medium));
    // The 60 leaves 30 points on each side of the text.
    const double w = QFontMetricsF(p.font()).horizontalAdvance(text) + 60;
    const QRectF pill((width() - w) / 2 + shift, kAreaTop + 4, w, 64);
    const double breath = pulse();

    // The glow is the same each frame but for its strength: blurred once.
    constexpr double kGlowRadius = 14;
    const double margin = std::ceil(1.5 * kGlowRadius) + 1;
    const double ratio = devicePixelRatioF();
    const QSize glowSize = ((pill.size() + QSizeF(2 * margin, 2 * margin)) * ratio).toSize();
    // The size is in device pixels, so moving to a screen with another ratio also rebuilds the
    // glow.
    if (pillGlow_.size() != glowSize) {
        pillGlow_ = QImage(glowSize, QImage::Format_ARGB32_Premultiplied);
        pillGlow_.setDevicePixelRatio(ratio);
        pillGlow_.fill(Qt::transparent);
        QPainter glow(&pillGlow_);
        const QPainterPath shape = continuousRoundedRect(QRectF(margin, margin, pill.width(), pill.height()), 32);
        paintBlurredShadow(glow, shape, Palette::amber(), kGlowRadius, {});
    }
    p.save();
    // Never fully dark: the glow runs from 0.1 at rest to 0.35 at full breath, and the edge below
    // from 0.35 to 0.9.
    p.setOpacity(0.1 + 0.25 * breath);
    p.drawImage(pill.topLeft() - QPointF(margin, margin), pillGlow_);
    p.restore();

    QColor fill = Palette::amber();
    fill.setAlphaF(0.1f);
    QColor edge = Palette::amber();
    edge.setAlphaF(float(0.35 + 0.55 * breath));
    p.setBrush(fill);
    p.setPen(QPen(edge, 1.5));
    // Half of the 1.5-point pen is taken off each side and off the radius, so the stroke stays
    // within the pill.
    p.drawPath(continuousRoundedRect(pill.adjusted(0.75, 0.75, -0.75, -0.75), 31.25));
    p.setPen(Palette::text());
    p.drawText(pill, Qt::AlignCenter, text);
}

}  // namespace quillaro::app
