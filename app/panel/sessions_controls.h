// The sessions page's filter buttons: a tab with its count, and an agent
// chip (agent dot, label, count). Both are capsules that light up when
// selected; the page decides what a click selects.
#pragma once

#include <QColor>
#include <optional>

#include "app/kit/pressable_button.h"

class TabButton : public PressableButton {
public:
    TabButton(const QString& title, QWidget* parent = nullptr);

    void setCount(int count);
    void setSelected(bool selected);
    QSize sizeHint() const override;

protected:
    void paintContent(QPainter& painter, double hover) override;

private:
    QString title_;
    int count_ = 0;
    bool selected_ = false;
};

class AgentChip : public PressableButton {
public:
    // dot: the agent's colour; none for the "All" chip.
    AgentChip(const QString& label, std::optional<QColor> dot, QWidget* parent = nullptr);

    void setCount(int count);
    void setSelected(bool selected);
    bool selected() const { return selected_; }
    QSize sizeHint() const override;

protected:
    void paintContent(QPainter& painter, double hover) override;

private:
    QString label_;
    std::optional<QColor> dot_;
    int count_ = 0;
    bool selected_ = false;
};
