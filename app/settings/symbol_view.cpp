/*
 * Draws one icon in a widget of fixed size, and sets such a widget beside wrapping text to form a
 * note.
 */
#include "app/settings/symbol_view.h"

#include <QHBoxLayout>
#include <QPainter>

#include <cmath>

#include "app/kit/icon_set.h"
#include "app/look/fonts.h"
#include "app/settings/page_label.h"

namespace quillaro::app {

SymbolView::SymbolView(const QString& symbol, double size, const QColor& color, QFont::Weight weight, QWidget* parent)
    : QWidget(parent), symbol_(symbol), size_(size), color_(color), weight_(weight) {
    // With both directions fixed, a layout gives the widget exactly what sizeHint() asks for.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize SymbolView::sizeHint() const {
    // Rounded up so that the icon's edge isn't cut: a side of 16.2 gives 17 px.
    const int side = int(std::ceil(IconSet::side(size_)));
    return {side, side};
}

void SymbolView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    IconSet::paint(p, symbol_, QRectF(rect()), size_, color_, weight_);
}

QWidget* symbolNote(const QString& symbol, const QString& text, double size, const QColor& color, QWidget* parent) {
    auto* note = new QWidget(parent);
    auto* layout = new QHBoxLayout(note);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(5);
    layout->addWidget(new SymbolView(symbol, size, color), 0, Qt::AlignTop);
    auto* label = pageLabel(text, uiFont(size), color, true);
    // The name lets code that holds only the note reach the label through findChild().
    label->setObjectName("text");
    layout->addWidget(label, 1);
    return note;
}

}  // namespace quillaro::app
