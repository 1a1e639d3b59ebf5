// A small upper-case heading with an optional count, spread across the full
// width with the heading on the left: the groups of the chat lists.
#pragma once

#include <QWidget>
#include <optional>

namespace quillaro::app {

class SectionLabel : public QWidget {
public:
    SectionLabel(const QString& text, std::optional<int> count, QWidget* parent = nullptr);

    void setCount(std::optional<int> count);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
    std::optional<int> count_;
};

}  // namespace quillaro::app
