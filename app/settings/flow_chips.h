// A wrapping list of removable text chips, one per entry in order, followed
// by one trailing view on the last row when it fits there. Shown, a change of
// the entries moves: new chips grow in, removed ones shrink away where they
// stood, and the others slide to their new places (the spring given to
// setItems).
#pragma once

#include <QStringList>
#include <QWidget>

#include <functional>
#include <map>
#include <optional>

#include "app/kit/animator.h"

namespace quillaro::app {

class FlowLayout;
class RemovableChip;

class FlowChips : public QWidget {
public:
    // `trailing` is placed after the chips and stays there across setItems.
    FlowChips(std::function<void(const QString&)> onRemove, QWidget* trailing, const quillaro::Clock* clock = nullptr,
              QWidget* parent = nullptr);
    void setItems(const QStringList& items, const Animation& animation = Motion::move);
    QStringList items() const { return items_; }
    QList<RemovableChip*> chips() const { return chips_; }
    // Chips removed from the entries and still shrinking away.
    QList<RemovableChip*> leavingChips() const { return leaving_; }

private:
    void slide();

    std::function<void(const QString&)> onRemove_;
    const quillaro::Clock* clock_;
    Animator animator_;
    FlowLayout* layout_;
    QStringList items_;
    QList<RemovableChip*> chips_;
    QList<RemovableChip*> leaving_;
    struct Slide {
        QPoint to;    // its new place
        QPoint from;  // where it stood, as an offset from `to`; closes as `slide_` runs from 1 to 0
    };
    std::map<QWidget*, Slide> slides_;
    AnimatedValue slide_;
};

}  // namespace quillaro::app
