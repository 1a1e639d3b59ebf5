/*
 * Shows a number of minutes between two buttons and reports presses through a callback. A press
 * leaves minutes_ alone and only asks for a value; the display follows when setMinutes is called.
 */
#include "app/settings/minutes_stepper.h"

#include <QHBoxLayout>
#include <QPainter>

#include <algorithm>

#include "app/kit/animation.h"
#include "app/kit/icon_button.h"
#include "app/look/continuous_corners.h"
#include "app/look/fonts.h"
#include "app/look/palette.h"
#include "app/settings/changing_text.h"

namespace quillaro::app {

MinutesStepper::MinutesStepper(std::function<void(int)> change, const quillaro::Clock* clock, QWidget* parent)
    : QWidget(parent), change_(std::move(change)), minus_(new IconButton("minus", "Shorter")),
      value_(new ChangingText(uiFont(11.5, QFont::Medium), 8, Qt::AlignHCenter, clock)),
      plus_(new IconButton("plus", "Longer")) {
    value_->setColor(Palette::text());
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    // A floor under the width, so that short values don't draw the buttons together.
    value_->setMinimumWidth(44);
    layout->addWidget(minus_);
    layout->addWidget(value_);
    layout->addWidget(plus_);
    // The request is held to the range here: at 1, minus could ask for nothing below 1.
    connect(minus_, &QAbstractButton::clicked, this, [this] { change_(std::max(minutes_ - 1, kLeast)); });
    connect(plus_, &QAbstractButton::clicked, this, [this] { change_(std::min(minutes_ + 1, kMost)); });
    // Gives the text and both buttons a valid state before the owner sets a value.
    setMinutes(kLeast);
}

// Takes the value as given, without clamping: 12 would read "12 min" with plus disabled, and minus
// would then ask for 11.
void MinutesStepper::setMinutes(int minutes) {
    minutes_ = minutes;
    value_->setText(QString("%1 min").arg(minutes), Motion::snappy);
    minus_->setEnabled(minutes > kLeast);
    plus_->setEnabled(minutes < kMost);
}

QString MinutesStepper::valueText() const { return value_->text(); }

void MinutesStepper::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, int(0.05 * 255)));
    p.drawPath(continuousCapsule(QRectF(rect())));
}

}  // namespace quillaro::app
