// The card look of a group of rows on both pages: a faint rounded plate with
// a faint inner border. Rows and dividers go into its column with no spacing.
#pragma once

#include <QWidget>

class QVBoxLayout;

namespace quillaro::app {

class GroupCard : public QWidget {
public:
    explicit GroupCard(QWidget* parent = nullptr);
    QVBoxLayout* column() const { return column_; }
    // A divider between two rows: a hairline inset `inset` from the leading edge.
    void addDivider(double inset);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QVBoxLayout* column_;
};

}  // namespace quillaro::app
