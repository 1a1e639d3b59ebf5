// One quick-reply chip: its text on a faint capsule, 24 px high, and a small
// remove button that shows while the pointer is over the chip.
#pragma once

#include <QWidget>

#include <functional>

class QAbstractButton;
class QLabel;
class PressableButton;

class RemovableChip : public QWidget {
public:
    RemovableChip(const QString& text, std::function<void()> remove, QWidget* parent = nullptr);
    QString text() const;
    bool hovering() const { return hovering_; }
    QAbstractButton* removeButton() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void setHovering(bool hovering);

    QLabel* label_;
    PressableButton* remove_;
    bool hovering_ = false;
};
