#include "app/panel/settings_illustration.h"

#include <QMouseEvent>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

#include "app/kit/hover_tracker.h"
#include "app/kit/icon_set.h"
#include "app/kit/wrapped_lines.h"
#include "app/look/color_mix.h"
#include "app/look/continuous_corners.h"
#include "app/look/fonts.h"
#include "app/look/lerp.h"
#include "app/look/palette.h"
#include "app/look/picture.h"
#include "app/panel/home_colors.h"
#include "app/panel/home_shadow.h"
#include "app/store/settings_mirrors.h"

namespace quillaro::app {

using HomeColors::black;
using HomeColors::white;

namespace {

constexpr double kRowHeight = 32, kRowSpacing = 6, kStackPadding = 10;
// The rows reach nearer the well's sides, and their insides nearer theirs,
// than the stack's 10 and the row's 10 would let them, so that the longest
// title, "Pointer highlight", stays on one line in the panel's settings card
// (its well 163 wide).
constexpr double kStackSide = 4, kRowMargin = 8, kSwitchMargin = 6, kIconGap = 6;
constexpr double kSwitchWidth = 32, kSwitchHeight = 18, kKnob = 14;

}  // namespace

SwitchRow::SwitchRow(const QString& symbol, const QString& title, int order, HomeSources sources, QWidget* parent)
    : QAbstractButton(parent),
      symbol_(symbol),
      title_(title),
      order_(order),
      sources_(sources.resolved()),
      animator_(this, sources_.clock) {
    setCheckable(true);  // reads as a switch to assistive tools
    setAccessibleName(title);
    onHoverAlways(this, [this](bool inside) {
        if (inside != hovering()) animator_.animate(hover_, inside ? 1 : 0, Animation::spring(0.3, 0.85));
    });
    // A click or the keyboard; the store decides the value, the row shows what it publishes.
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (onToggle) onToggle(!value());
    });
    connect(&animator_, &Animator::frame, this, &SwitchRow::place);
}

void SwitchRow::setRest(const QRect& rest) {
    rest_ = rest;
    place();
}

// Rising in: 8 points lower until it has appeared (not under reduce motion).
void SwitchRow::place() {
    const double appear = std::clamp(appear_.value(animator_.now()), 0.0, 1.0);
    const int drop = sources_.reduceMotion() ? 0 : qRound(8 * (1 - appear));
    const QRect frame = rest_.translated(0, drop);
    if (frame != geometry()) setGeometry(frame);
}

void SwitchRow::setValue(bool on) {
    setChecked(on);
    if (on == value()) return;
    animator_.animate(value_, on ? 1 : 0, Animation::spring(0.28, 0.75));
    animator_.animate(ink_, on ? 1 : 0, Animation::easeOut(0.15));
}

void SwitchRow::setAppeared(bool appeared) {
    animator_.animate(appear_, appeared ? 1 : 0,
                      appeared ? Animation::easeOut(0.45).delayed(0.18 + order_ * 0.07) : Animation::easeOut(0.45));
    place();
}

// A title wider than its room wraps onto as many lines as the row's height
// holds, as a text without a line limit does; only what still does not fit
// is cut.
QString SwitchRow::shownTitle(const QFont& font, double width) const {
    const QFontMetricsF metrics(font);
    const int lines = std::max(1, int(height() / metrics.lineSpacing()));
    QStringList shown = wrappedLines(title_, font, width, lines);
    for (QString& line : shown) line = metrics.elidedText(line, Qt::ElideRight, width);
    return shown.join(QLatin1Char('\n'));
}

QRectF SwitchRow::switchRect() const {
    return QRectF(width() - kSwitchMargin - kSwitchWidth, (height() - kSwitchHeight) / 2, kSwitchWidth, kSwitchHeight);
}

void SwitchRow::paintEvent(QPaintEvent*) {
    const double now = animator_.now();
    const double appear = std::clamp(appear_.value(now), 0.0, 1.0);
    if (appear <= 0) return;
    QPainter p(this);
    p.setOpacity(appear);
    // At rest (unhovered, unpressed, its switch still) the row shows one of
    // its two values, so the entrance's frames, which only fade it, copy a
    // drawing of it (onto pixels: a device that records the drawing gets
    // the drawing).
    const bool moving = hover_.value(now) > 0 || pressing_.value(now) > 0 || value_.moving(now) || ink_.moving(now);
    if (moving || p.paintEngine()->type() != QPaintEngine::Raster) {
        paintRow(p, now);
        return;
    }
    const qreal ratio = pictureRatio(p);
    p.drawImage(QPointF(), resting_.get({width(), height(), ratio, value()}, size(), ratio,
                                        [&](QPainter& picture) { paintRow(picture, now); }));
}

void SwitchRow::paintRow(QPainter& p, double now) const {
    const double hover = hover_.value(now), on = std::clamp(value_.value(now), 0.0, 1.0);
    p.setRenderHint(QPainter::Antialiasing);
    // The hover grows the row by 2 % about its centre and gives it a soft shadow.
    const double scale = 1 + 0.02 * hover;
    p.translate(width() / 2.0, height() / 2.0);
    p.scale(scale, scale);
    p.translate(-width() / 2.0, -height() / 2.0);
    const QRectF box(0, 0, width(), height());
    const QPainterPath shape = continuousRoundedRect(box, 11);
    p.fillPath(shape, mixColors(HomeColors::card(), white(0.085), hover));
    p.setPen(QPen(white(lerp(0.07, 0.16, hover)), 1));
    p.drawPath(continuousRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 10.5));

    const QColor ink = mixColors(Palette::muted(), Palette::text(), std::clamp(ink_.value(now), 0.0, 1.0));
    IconSet::paint(p, symbol_, QRectF(kRowMargin, 0, 14, height()), 10, ink, QFont::DemiBold);
    const QFont titleFont = uiFont(11, QFont::Medium);
    p.setFont(titleFont);
    p.setPen(ink);
    const QRectF sw = switchRect();
    const double titleLeft = kRowMargin + 14 + kIconGap, titleWidth = sw.left() - 2 - titleLeft;
    p.drawText(QRectF(titleLeft, 0, titleWidth, height()), Qt::AlignLeft | Qt::AlignVCenter,
               shownTitle(titleFont, titleWidth));

    // The switch: the track turns green, the knob slides to the other end and
    // swells towards the middle while the button is held on it.
    p.setPen(Qt::NoPen);
    p.setBrush(mixColors(white(0.14), Palette::green(), on));
    p.drawPath(continuousRoundedRect(sw, kSwitchHeight / 2));
    const double grow = kKnob * (1 + 0.15 * pressing_.value(now));
    const double leadingX = sw.left() + 2, trailingX = sw.right() - 2;
    const double knobX = leadingX + (trailingX - kKnob - leadingX) * on;
    const bool growRight = on < 0.5;  // towards the middle of the track
    const QRectF knob(growRight ? knobX : knobX + kKnob - grow, sw.center().y() - grow / 2, grow, grow);
    p.setBrush(black(0.3));
    p.drawEllipse(knob.translated(0, 1));
    p.setBrush(Qt::white);
    p.drawEllipse(knob);
}

void SwitchRow::mousePressEvent(QMouseEvent* event) {
    if (switchRect().contains(event->position())) animator_.animate(pressing_, 1, Animation::easeOut(0.1));
    QAbstractButton::mousePressEvent(event);
}

void SwitchRow::mouseReleaseEvent(QMouseEvent* event) {
    animator_.animate(pressing_, 0, Animation::easeOut(0.1));
    QAbstractButton::mouseReleaseEvent(event);
}

SettingsIllustration::SettingsIllustration(quillaro::app::SettingsMirrors& settings, HomeSources sources,
                                           QWidget* parent)
    : QWidget(parent), settings_(settings) {
    struct Entry {
        const char* symbol;
        const char* title;
        std::function<void(bool)> write;
    };
    const Entry entries[] = {
        {"speaker.wave.2.fill", "Alert sound", [this](bool on) { settings_.setSoundEnabled(on); }},
        {"sparkles", "Pointer highlight", [this](bool on) { settings_.setGlowEnabled(on); }},
        // A failed change of the login item keeps the mirror as it was.
        {"power", "At login", [this](bool on) { (void)settings_.setLaunchAtLogin(on); }},
    };
    for (int i = 0; i < 3; ++i) {
        auto* row = new SwitchRow(QString::fromLatin1(entries[i].symbol), QString::fromLatin1(entries[i].title), i,
                                  sources, this);
        row->onToggle = entries[i].write;
        connect(&row->animator(), &Animator::frame, this, qOverload<>(&QWidget::update));
        rows_[static_cast<size_t>(i)] = row;
    }
    connect(&settings_, &quillaro::app::SettingsMirrors::changed, this, &SettingsIllustration::showValues);
    showValues();
}

void SettingsIllustration::showValues() {
    rows_[0]->setValue(settings_.soundEnabled());
    rows_[1]->setValue(settings_.glowEnabled());
    rows_[2]->setValue(settings_.launchAtLogin());
}

void SettingsIllustration::setAppeared(bool appeared) {
    for (SwitchRow* row : rows_) row->setAppeared(appeared);
}

void SettingsIllustration::resizeEvent(QResizeEvent*) {
    const double stack = 3 * kRowHeight + 2 * kRowSpacing;
    double y = std::max(kStackPadding, (height() - stack) / 2);
    for (SwitchRow* row : rows_) {
        row->setRest(QRectF(kStackSide, y, width() - 2 * kStackSide, kRowHeight).toRect());
        y += kRowHeight + kRowSpacing;
    }
}

// The hovered row's shadow, which reaches outside the row.
void SettingsIllustration::paintEvent(QPaintEvent*) {
    QPainter p(this);
    for (SwitchRow* row : rows_) {
        const double hover = row->hoverAmount();
        if (hover > 0.01) HomeShadow::paint(p, QRectF(row->geometry()), 11, black(0.4 * hover), 6, QPointF(0, 3));
    }
}

}  // namespace quillaro::app
