#include "app/settings/flow_chips.h"

#include <utility>

#include "app/settings/flow_layout.h"
#include "app/settings/removable_chip.h"

FlowChips::FlowChips(std::function<void(const QString&)> onRemove, QWidget* trailing, QWidget* parent)
    : QWidget(parent), onRemove_(std::move(onRemove)), layout_(new FlowLayout(6, this)) {
    layout_->addWidget(trailing);
}

void FlowChips::setItems(const QStringList& items) {
    if (items == items_) return;
    items_ = items;
    for (RemovableChip* chip : std::exchange(chips_, {})) {
        layout_->removeWidget(chip);
        // Deleted later: the press that removed a chip may still be on its button's stack.
        chip->hide();
        chip->setParent(nullptr);
        chip->deleteLater();
    }
    QLayoutItem* trailing = layout_->takeAt(layout_->count() - 1);
    for (const QString& text : items) {
        auto* chip = new RemovableChip(text, [this, text] { onRemove_(text); }, this);
        chips_.append(chip);
        layout_->addWidget(chip);
    }
    layout_->addItem(trailing);
    updateGeometry();
}
