// A wrapping list of removable text chips, one per entry in order, followed
// by one trailing view on the last row when it fits there.
#pragma once

#include <QStringList>
#include <QWidget>

#include <functional>

class FlowLayout;
class RemovableChip;

class FlowChips : public QWidget {
public:
    // `trailing` is placed after the chips and stays there across setItems.
    FlowChips(std::function<void(const QString&)> onRemove, QWidget* trailing, QWidget* parent = nullptr);
    void setItems(const QStringList& items);
    QStringList items() const { return items_; }
    QList<RemovableChip*> chips() const { return chips_; }

private:
    std::function<void(const QString&)> onRemove_;
    FlowLayout* layout_;
    QStringList items_;
    QList<RemovableChip*> chips_;
};
