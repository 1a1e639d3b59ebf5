// A container layout that wraps its items into rows, left to right and top
// to bottom, like words in a paragraph: each item keeps its ideal size, items
// of a row are top-aligned and rows start at the leading edge. The rows are
// arranged anew in every pass from the items' current sizes; nothing is cached.
#pragma once

#include <QLayout>
#include <QList>

#include <optional>
#include <vector>

namespace quillaro::app {

class FlowLayout : public QLayout {
public:
    struct Row {
        std::vector<int> items;  // indices, in order
        double y = 0;            // top, from the top of the layout
        double width = 0;        // leading edge of the first item to trailing edge of the last
        double height = 0;       // the tallest item

        bool operator==(const Row&) const = default;
    };

    // Greedy rows: an item starts a new row only when the row has items and
    // it would reach past `maxWidth`; an item that starts a row always stays,
    // however wide it is.
    static std::vector<Row> arrange(double maxWidth, const std::vector<QSizeF>& sizes, double spacing);
    // The size the rows need: the proposed width when there is one, else the
    // widest row; the height down to the bottom of the last row.
    static QSizeF sizeThatFits(std::optional<double> proposedWidth, const std::vector<QSizeF>& sizes, double spacing);

    explicit FlowLayout(double spacing, QWidget* parent = nullptr);
    ~FlowLayout() override;

    void addItem(QLayoutItem* item) override;
    int count() const override { return int(items_.size()); }
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    Qt::Orientations expandingDirections() const override { return {}; }
    void setGeometry(const QRect& rect) override;

private:
    // Hidden widgets take no place.
    std::vector<QLayoutItem*> shownItems() const;
    static std::vector<QSizeF> sizesOf(const std::vector<QLayoutItem*>& items);

    double flowSpacing_;
    QList<QLayoutItem*> items_;
};

}  // namespace quillaro::app
