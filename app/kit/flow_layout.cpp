/*
 * Rows come from one greedy pass, arrange, which sizeHint, heightForWidth and setGeometry share,
 * so the height asked for a width matches the rows later placed at it. They pass it the size hints
 * of the non-empty items, and row indices count within that filtered list, not within items_. The
 * layout owns its items until takeAt hands one out.
 */
#include "app/kit/flow_layout.h"

#include <QWidget>

#include <cmath>
#include <limits>

namespace quillaro::app {

// Here x is where the next item would start, one spacing past the last one. With maxWidth 100,
// spacing 10 and widths 40, 50, 30, the second item ends at exactly 100 and stays; the third would
// end at 140 and opens a new row.
std::vector<FlowLayout::Row> FlowLayout::arrange(double maxWidth, const std::vector<QSizeF>& sizes, double spacing) {
    std::vector<Row> rows;
    Row row;
    double x = 0;
    auto close = [&] {
        // x already includes the spacing after the last item, which is no part of the row.
        row.width = x - spacing;
        rows.push_back(row);
    };
    for (int i = 0; i < int(sizes.size()); ++i) {
        const QSizeF size = sizes[size_t(i)];
        if (x > 0 && x + size.width() > maxWidth) {
            close();
            const double nextY = row.y + row.height + spacing;
            row = Row{};
            row.y = nextY;
            x = 0;
        }
        row.items.push_back(i);
        x += size.width() + spacing;
        row.height = std::max(row.height, size.height());
    }
    if (!row.items.empty()) close();
    return rows;
}

QSizeF FlowLayout::sizeThatFits(std::optional<double> proposedWidth, const std::vector<QSizeF>& sizes,
                                double spacing) {
    // Without a proposed width the limit is infinite, so everything lands in one row.
    const auto rows = arrange(proposedWidth.value_or(std::numeric_limits<double>::infinity()), sizes, spacing);
    double width = 0;
    for (const Row& row : rows) width = std::max(width, row.width);
    const double height = rows.empty() ? 0 : rows.back().y + rows.back().height;
    return {proposedWidth.value_or(width), height};
}

FlowLayout::FlowLayout(double spacing, QWidget* parent) : QLayout(parent), flowSpacing_(spacing) {
    // setGeometry places items from the bare rectangle and leaves no room for margins.
    setContentsMargins(0, 0, 0, 0);
}

// takeAt returns null once the list is empty, which ends the loop.
FlowLayout::~FlowLayout() {
    while (QLayoutItem* item = takeAt(0)) delete item;
}

void FlowLayout::addItem(QLayoutItem* item) { items_.append(item); }

QLayoutItem* FlowLayout::itemAt(int index) const {
    return index >= 0 && index < items_.size() ? items_[index] : nullptr;
}

QLayoutItem* FlowLayout::takeAt(int index) {
    return index >= 0 && index < items_.size() ? items_.takeAt(index) : nullptr;
}

std::vector<QLayoutItem*> FlowLayout::shownItems() const {
    std::vector<QLayoutItem*> shown;
    for (QLayoutItem* item : items_)
        if (!item->isEmpty()) shown.push_back(item);
    return shown;
}

std::vector<QSizeF> FlowLayout::sizesOf(const std::vector<QLayoutItem*>& items) {
    std::vector<QSizeF> sizes;
    for (QLayoutItem* item : items) sizes.push_back(QSizeF(item->sizeHint()));
    return sizes;
}

QSize FlowLayout::sizeHint() const {
    return sizeThatFits(std::nullopt, sizesOf(shownItems()), flowSpacing_).toSize();
}

QSize FlowLayout::minimumSize() const {
    // Any width will do: an item wider than the layout keeps its width and reaches past the edge.
    return {0, 0};
}

int FlowLayout::heightForWidth(int width) const {
    // Rounded up, so that a fractional spacing can't cost the last row a pixel.
    return int(std::ceil(sizeThatFits(double(width), sizesOf(shownItems()), flowSpacing_).height()));
}

void FlowLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    const auto shown = shownItems();
    const auto sizes = sizesOf(shown);
    for (const Row& row : arrange(rect.width(), sizes, flowSpacing_)) {
        // x stays fractional and is rounded per item, so rounding errors don't add up along a row.
        double x = rect.x();
        for (int index : row.items) {
            const QSizeF size = sizes[size_t(index)];
            shown[size_t(index)]->setGeometry(QRect(QPoint(int(std::lround(x)), rect.y() + int(std::lround(row.y))),
                                             size.toSize()));
            x += flowSpacing_ + size.width();
        }
    }
}

}  // namespace quillaro::app
