/*
 * Draws the settings page's small controls by hand and works out their sizes. The buttons override
 * sizeHint() and paintContent() as a pair: both take the same fonts, insets and gaps, so a number
 * changed in one has to change in the other or the text is cut off or sits wrong. Setters such as
 * setShown() and setDimmed() only store state and ask for a repaint; painting reads that state
 * afresh. FieldCapsule is a plain widget that paints a background behind a field it adopts.
 */
#include "app/settings/settings_controls.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

#include "app/kit/icon_set.h"
#include "app/kit/key_hint.h"
#include "app/look/continuous_corners.h"
#include "app/look/fonts.h"
#include "app/look/palette.h"

namespace quillaro::app {

namespace {

// The alpha is a fraction from 0 to 1, rounded to Qt's 0 to 255 scale: 0.06 gives 15.3, so 15.
QColor white(double alpha) { return QColor(255, 255, 255, int(std::lround(alpha * 255))); }

// Replaces the alpha instead of multiplying it: a colour already at 0.5 faded by 0.5 stays at 0.5.
// The colour is a copy, so the caller's own is untouched.
QColor faded(QColor color, double alpha) {
    color.setAlphaF(float(alpha));
    return color;
}

const QString kRecording = QString("Press keys\u2026");

}  // namespace

ShortcutButton::ShortcutButton(QWidget* parent) : PressableButton(0.96, 0, parent) {
    setFixedHeight(24);
    setToolTip("Record a new shortcut");
}

// The caps are kept while recording, though only the prompt is drawn then. The width depends on
// both arguments, so the layout is told as well as the painter. The button's text follows too, as
// in "Ctrl+K", but painting doesn't read it.
void ShortcutButton::setShown(const QStringList& keycaps, bool recording) {
    keycaps_ = keycaps;
    recording_ = recording;
    setText(recording ? kRecording : keycaps.join("+"));
    updateGeometry();
    update();
}

QSize ShortcutButton::sizeHint() const {
    // 6 points at either end; painting starts its first cap at x = 6. Two caps 20 wide come to 12
    // + 40 + 4 = 56.
    double width = 12;
    if (recording_) {
        width += QFontMetricsF(uiFont(11, QFont::Medium)).horizontalAdvance(kRecording);
    } else {
        for (const QString& cap : keycaps_) width += KeyHint::sizeFor(cap).width();
        // There is one gap fewer than caps; the max keeps an empty list from taking 4 off the
        // width.
        width += 4 * std::max<qsizetype>(0, keycaps_.size() - 1);
    }
    return {int(std::ceil(width)), 24};
}

void ShortcutButton::paintContent(QPainter& p, double) {
    p.setRenderHint(QPainter::Antialiasing);
    // A 1-wide pen straddles its path, so half a point inwards keeps the whole stroke inside the
    // widget and on whole pixels.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setBrush(white(recording_ ? 0.08 : 0.04));
    p.setPen(QPen(recording_ ? faded(Palette::amber(), 0.6) : white(0.06), 1));
    p.drawPath(continuousRoundedRect(box, 7));
    if (recording_) {
        p.setFont(uiFont(11, QFont::Medium));
        p.setPen(Palette::amber());
        p.drawText(rect(), Qt::AlignCenter, kRecording);
        return;
    }
    double x = 6;
    for (const QString& cap : keycaps_) {
        const QSizeF size = KeyHint::sizeFor(cap);
        KeyHint::paint(p, QRectF(QPointF(x, (height() - size.height()) / 2), size), cap, true);
        x += size.width() + 4;
    }
}

AddButton::AddButton(QWidget* parent) : PressableButton(0.96, 0, parent) {
    setText("Add");
    setFixedHeight(24);
}

QSize AddButton::sizeHint() const {
    const double text = QFontMetricsF(uiFont(11, QFont::Medium)).horizontalAdvance("Add");
    // 10 at either end, the icon, a gap of 4 and the word, laid out in that order by
    // paintContent().
    return {int(std::ceil(20 + IconSet::side(11) + 4 + text)), 24};
}

void AddButton::paintContent(QPainter& p, double) {
    p.setRenderHint(QPainter::Antialiasing);
    QPen dashed(white(0.12), 1, Qt::CustomDashLine, Qt::FlatCap, Qt::MiterJoin);
    // Dash lengths count in pen widths; at width 1 that is 3 on, 3 off.
    dashed.setDashPattern({3, 3});
    p.setPen(dashed);
    p.setBrush(Qt::NoBrush);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.drawPath(continuousCapsule(box));
    const double side = IconSet::side(11);
    IconSet::paint(p, "plus", QRectF(10, (height() - side) / 2, side, side), 11, Palette::muted(), QFont::Medium);
    p.setFont(uiFont(11, QFont::Medium));
    p.setPen(Palette::muted());
    p.drawText(QRectF(10 + side + 4, 0, width(), height()), Qt::AlignLeft | Qt::AlignVCenter, "Add");
}

FieldCapsule::FieldCapsule(QWidget* field, QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TranslucentBackground);
    field->setParent(this);
    field->setFixedSize(kField);
    setFixedSize(kField.width() + 2 * kSide, 24);
    // height() is read here, so the fixed size has to be set first: (24 - 18) / 2 puts the field 3
    // down.
    field->move(kSide, (height() - kField.height()) / 2);
}

void FieldCapsule::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(white(0.06));
    p.drawPath(continuousCapsule(QRectF(rect())));
}

TextButton::TextButton(const QString& title, const QFont& font, const QColor& color, QWidget* parent)
    : PressableButton(0.96, 0, parent), font_(font), color_(color) {
    setText(title);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize TextButton::sizeHint() const {
    const QFontMetricsF metrics(font_);
    return {int(std::ceil(metrics.horizontalAdvance(text()))) + 2, int(std::ceil(metrics.height()))};
}

void TextButton::paintContent(QPainter& p, double) {
    p.setFont(font_);
    // A disabled title is drawn at half opacity, whatever alpha its colour came with.
    p.setPen(isEnabled() ? color_ : faded(color_, 0.5));
    p.drawText(rect(), Qt::AlignCenter, text());
}

LegendItem::LegendItem(const QString& label, const QColor& color, QWidget* parent)
    : PressableButton(0.96, 0, parent), color_(color) {
    setText(label);
    setToolTip("Preview this alert");
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize LegendItem::sizeHint() const {
    const QFontMetricsF metrics(uiFont(10.5));
    // The text starts at 14 when painted, and the width allows 16 beside it, which leaves 2 spare
    // on the right.
    return {int(std::ceil(7 + 5 + metrics.horizontalAdvance(text()))) + 4, int(std::ceil(metrics.height())) + 4};
}

void LegendItem::setDimmed(bool dimmed) {
    dimmed_ = dimmed;
    update();
}

void LegendItem::paintContent(QPainter& p, double) {
    p.setRenderHint(QPainter::Antialiasing);
    // Set before anything is drawn, so the glow, the dot and the label dim together.
    p.setOpacity(dimmed_ ? 0.4 : 1.0);
    const QPointF centre(5.5, height() / 2.0);
    // The gradient's radius equals the ellipse's, so the glow reaches full transparency just at
    // its edge, x = 12, short of the label at 14. The solid dot goes on top afterwards.
    QRadialGradient glow(centre, 6.5);
    glow.setColorAt(0, faded(color_, 0.8));
    glow.setColorAt(1, faded(color_, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(glow);
    p.drawEllipse(centre, 6.5, 6.5);
    p.setBrush(color_);
    p.drawEllipse(centre, 3.5, 3.5);
    p.setFont(uiFont(10.5));
    p.setPen(Palette::muted());
    p.drawText(QRectF(14, 0, width() - 14, height()), Qt::AlignLeft | Qt::AlignVCenter, text());
}

}  // namespace quillaro::app
