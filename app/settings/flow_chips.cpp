/*
 * Lays out one chip per entry ahead of a trailing widget and animates from one list to the next.
 * setItems notes the old positions, reuses chips by text, rebuilds the layout and then has slide()
 * move each displaced widget back to where it stood. The animator's frames call slide() again,
 * which closes those offsets and disposes of chips that have finished leaving.
 */
#include "app/settings/flow_chips.h"

#include <cmath>
#include <utility>

#include "app/kit/flow_layout.h"
#include "app/settings/removable_chip.h"

namespace quillaro::app {

FlowChips::FlowChips(std::function<void(const QString&)> onRemove, QWidget* trailing, const quillaro::Clock* clock,
                     QWidget* parent)
    : QWidget(parent), onRemove_(std::move(onRemove)), clock_(clock), animator_(this, clock),
      layout_(new FlowLayout(6, this)) {
    layout_->addWidget(trailing);
    connect(&animator_, &Animator::frame, this, &FlowChips::slide);
}

void FlowChips::setItems(const QStringList& items, const Animation& animation) {
    if (items == items_) return;
    items_ = items;
    const bool animated = isVisible();
    // Where everything stands before the change.
    std::map<QWidget*, QPoint> before;
    for (int i = 0; i < layout_->count(); ++i)
        if (QWidget* widget = layout_->itemAt(i)->widget()) before[widget] = widget->pos();

    // Chips keep their identity by text (equal texts in order).
    QList<RemovableChip*> old = std::exchange(chips_, {});
    for (const QString& text : items) {
        // A match is taken out of `old`, so each chip serves one entry: going from "a" to "a", "a"
        // keeps the first and makes a second. Chips in leaving_ aren't searched, so a text added
        // back while its chip shrinks gets a new one.
        auto kept = std::find_if(old.begin(), old.end(), [&](RemovableChip* chip) { return chip->text() == text; });
        if (kept != old.end()) {
            chips_.append(*kept);
            old.erase(kept);
            continue;
        }
        auto* chip = new RemovableChip(text, [this, text] { onRemove_(text); }, clock_, this);
        if (animated) chip->setPresent(true, animation);
        chips_.append(chip);
    }
    // The trailing item is last after the constructor and after each rebuild, which is what lets
    // it be taken by position. Deleting the other items leaves their widgets alive.
    QLayoutItem* trailing = layout_->takeAt(layout_->count() - 1);
    while (QLayoutItem* item = layout_->takeAt(0)) delete item;
    for (RemovableChip* chip : chips_) {
        layout_->addWidget(chip);
        chip->show();
    }
    layout_->addItem(trailing);
    for (RemovableChip* chip : old) {
        // Out of the flow, it shrinks away where it stood; the press that removed it may still be on its stack.
        if (animated) {
            chip->setPresent(false, animation);
            leaving_.append(chip);
        } else {
            chip->hide();
            chip->setParent(nullptr);
            chip->deleteLater();
        }
    }
    updateGeometry();
    if (!animated) return;

    // The others slide from where they stood to their new places.
    layout_->activate();
    // Places the widgets now, since the loop below reads their new positions from pos().
    layout_->setGeometry(layout_->geometry());
    // Offsets of an interrupted slide can go: `before` holds the positions reached midway, so the
    // new slide goes on from there.
    slides_.clear();
    // A chip moving from x 80 to x 20 gets an offset of 60 and stands at x 50 when slide_ is 0.5.
    // New chips aren't in `before` and don't slide.
    for (const auto& [widget, was] : before)
        if (layout_->indexOf(widget) >= 0 && widget->pos() != was) slides_[widget] = {widget->pos(), was - widget->pos()};
    animator_.set(slide_, 1);
    animator_.animate(slide_, 0, animation);
    // Puts the widgets back at their old places at once, without waiting for a frame, so they
    // don't flash at the new ones.
    slide();
}

void FlowChips::slide() {
    const double now = animator_.now();
    for (auto it = leaving_.begin(); it != leaving_.end();) {
        if (!(*it)->gone()) {
            ++it;
            continue;
        }
        (*it)->hide();
        (*it)->deleteLater();
        it = leaving_.erase(it);
    }
    if (slides_.empty()) return;
    const double left = slide_.value(now);
    for (const auto& [widget, slide] : slides_)
        if (layout_->indexOf(widget) >= 0) widget->move(slide.to + (QPointF(slide.from) * left).toPoint());
    if (!slide_.moving(now)) slides_.clear();
}

}  // namespace quillaro::app
