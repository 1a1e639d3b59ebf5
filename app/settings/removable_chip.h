// One quick-reply chip: its text on a faint capsule, 24 px high, and a small
// remove button that fades in, widening the chip, while the pointer is over
// it (0.12 s). A chip grows in from 0.8 as it fades in, and shrinks away the
// same way when removed. Drawn from values on the animator's clock.
#pragma once

#include <QWidget>

#include <functional>

#include "app/kit/animator.h"

class QAbstractButton;

namespace quillaro::app {
class ChipRemoveButton;

class RemovableChip : public QWidget {
public:
    RemovableChip(const QString& text, std::function<void()> remove, const quillaro::Clock* clock = nullptr,
                  QWidget* parent = nullptr);
    QString text() const { return text_; }
    bool hovering() const { return hover_.target() == 1; }
    QAbstractButton* removeButton() const;
    QSize sizeHint() const override;

    // Grows in (from 0.8 and transparent) or, with false, shrinks away.
    void setPresent(bool present, const Animation& animation);
    // 0 … 1 now: the scale runs from 0.8 and the opacity from 0 with it.
    double presence() const { return presence_.value(animator_.now()); }
    // The hover look now, 0 … 1.
    double hover() const { return hover_.value(animator_.now()); }
    // True once it has shrunk away.
    bool gone() const { return presence_.target() == 0 && !presence_.moving(animator_.now()); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void setHovering(bool hovering);
    void follow();

    QString text_;
    Animator animator_;
    AnimatedValue hover_, presence_{1};
    ChipRemoveButton* remove_;
};

}  // namespace quillaro::app
