/*
 * Centres a title and a detail in a column and paints a symbol above them. The two texts are
 * labels that the layout places; the symbol is no widget, so the column only keeps room for it and
 * paintEvent finds its place from the title's.
 */
#include "app/kit/empty_state.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "app/kit/icon_set.h"
#include "app/look/fonts.h"
#include "app/look/palette.h"

namespace quillaro::app {

namespace {

constexpr double kEmptySymbolSize = 20;

QLabel* label(const QFont& font, const QColor& color, QWidget* parent) {
    auto* l = new QLabel(parent);
    l->setTextFormat(Qt::PlainText);
    l->setFont(font);
    l->setAlignment(Qt::AlignHCenter);
    l->setWordWrap(true);
    QPalette palette = l->palette();
    palette.setColor(QPalette::WindowText, color);
    l->setPalette(palette);
    return l;
}

}  // namespace

EmptyState::EmptyState(const quillaro::app::EmptyStateText& text, QWidget* parent)
    : QWidget(parent),
      title_(label(uiFont(12.5, QFont::DemiBold), Palette::text(), this)),
      detail_(label(uiFont(11), Palette::muted(), this)) {
    setAttribute(Qt::WA_TranslucentBackground);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(8);
    // Equal stretches above and below keep the group in the middle at any height.
    column->addStretch(1);
    column->addSpacing(qRound(IconSet::side(kEmptySymbolSize)));
    column->addWidget(title_);
    column->addWidget(detail_);
    column->addStretch(1);
    // Comes last, since it fills the labels made above.
    setText(text);
}

void EmptyState::setText(const quillaro::app::EmptyStateText& text) {
    text_ = text;
    title_->setText(text.title);
    detail_->setText(text.detail);
    // The labels take care of their own texts; the symbol is painted by this widget, which has to
    // be asked.
    update();
}

void EmptyState::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double side = IconSet::side(kEmptySymbolSize);
    // The symbol sits in the spacing above the title.
    const double top = title_->geometry().top() - 8 - side;
    IconSet::paint(p, text_.symbol, QRectF((width() - side) / 2, top, side, side), kEmptySymbolSize, Palette::muted(),
                   QFont::Light);
}

}  // namespace quillaro::app
