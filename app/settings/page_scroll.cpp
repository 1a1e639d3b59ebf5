/*
 * Fills a page with a frameless scroll area and returns the column inside it, to which the caller
 * adds its groups.
 */
#include "app/settings/page_scroll.h"

#include <QScrollArea>
#include <QVBoxLayout>

namespace quillaro::app {

QVBoxLayout* scrollingColumn(QWidget* page, int spacing) {
    auto* outer = new QVBoxLayout(page);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    // The content follows the viewport's width, so wrapping rows reflow when the page is resized.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    outer->addWidget(scroll);

    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(spacing);
    scroll->setWidget(content);
    // Must come after setWidget, which turns the content's background filling on.
    content->setAutoFillBackground(false);  // the panel's surface shows through
    return column;
}

}  // namespace quillaro::app
