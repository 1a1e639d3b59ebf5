/*
 * Draws a small capsule with a clipboard symbol, a label made from the pasted text's line count,
 * and a cross button. The model's change signal leads to a refresh, which measures the label,
 * fixes the widget's size and places the button; painting then repeats the same offsets. A click
 * on the cross goes straight to the model, and nothing here hides the chip.
 */
#include "app/popup/pasted_chip.h"

#include <QPainter>

#include <cmath>

#include "app/kit/icon_set.h"
#include "app/look/fonts.h"
#include "app/popup/card_texts.h"
#include "app/popup/popup_card_look.h"

namespace quillaro::app {

namespace {

constexpr double padding = 9;
constexpr double spacing = 5.4;
constexpr double symbolSize = 9;
constexpr double closeSize = 7.2;

// Shared by measuring and painting, so the width reserved for the label matches the text drawn.
QFont labelFont() { return uiFont(10.35, QFont::Medium); }

}  // namespace

PastedChip::PastedChip(PopupModel& model, QWidget* parent, const quillaro::Clock* clock)
    : QWidget(parent), model_(model), remove_(new PopupButton(1, 0, this, clock)) {
    setAttribute(Qt::WA_TranslucentBackground);
    remove_->setToolTip(QStringLiteral("Remove the pasted text"));
    remove_->setAccessibleName(QStringLiteral("Remove the pasted text"));
    const int side = int(std::ceil(IconSet::side(closeSize)));
    // Must be set before the first refresh, which adds the button's width to the chip's.
    remove_->setFixedSize(side, int(kHeight));
    // Reads the theme at each paint, so a scheme change needs only a repaint.
    remove_->setPaint([this](QPainter& p, const QRectF& rect, double) {
        IconSet::paint(p, QStringLiteral("xmark"), rect, closeSize, fadedBy(theme_.primaryText(), 0.85), QFont::Bold);
    });
    connect(remove_, &QAbstractButton::clicked, this, [this] { model_.removePasted(); });
    connect(&model_, &PopupModel::changed, this, &PastedChip::refresh);
    refresh();
}

void PastedChip::setScheme(ColorScheme scheme) {
    theme_ = SpotTheme{scheme};
    remove_->update();
    update();
}

void PastedChip::refresh() {
    // With nothing pasted, the last label and size stay.
    if (!model_.pasted()) return;
    const QString label = CardTexts::pastedLabel(model_.pastedLines());
    // Another block with the same line count needs no new layout.
    if (label == label_ && width() > 0) return;
    label_ = label;
    const double labelWidth = QFontMetricsF(labelFont()).horizontalAdvance(label_);
    const double width = 2 * padding + IconSet::side(symbolSize) + spacing + labelWidth + spacing + remove_->width();
    setFixedSize(int(std::ceil(width)), int(kHeight));
    remove_->move(int(std::lround(width - padding - remove_->width())), 0);
    update();
}

void PastedChip::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    PopupCard::paintCapsule(p, QRectF(0, 0, width(), kHeight), theme_.controlFill());
    const QColor ink = fadedBy(theme_.primaryText(), 0.85);
    const double side = IconSet::side(symbolSize);
    IconSet::paint(p, QStringLiteral("doc.on.clipboard"), QRectF(padding, (kHeight - side) / 2, side, side), symbolSize,
                   ink, QFont::Medium);
    p.setFont(labelFont());
    p.setPen(ink);
    p.drawText(QRectF(padding + side + spacing, 0, width(), kHeight), Qt::AlignLeft | Qt::AlignVCenter, label_);
}

}  // namespace quillaro::app
