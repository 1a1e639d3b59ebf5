// The sessions page's filter buttons: a tab with its count, and an agent
// chip (agent dot, label, count). Both are capsules that light up when
// selected, the colours moving with the kit's snappy spring; the page decides
// what a click selects.
#pragma once

#include <QColor>
#include <optional>

#include "app/kit/pressable_button.h"

namespace quillaro::app {

class TabButton : public PressableButton {
public:
    TabButton(const QString& title, QWidget* parent = nullptr, const quillaro::Clock* clock = nullptr);

    void setCount(int count);
    // animated: the look moves over to the new state; else it changes at once.
    void setSelected(bool selected, bool animated);
    bool selected() const { return selection_.target() == 1; }
    // How far the selected look has come in at `now`, 0 to 1.
    double selection(double now) const;
    QSize sizeHint() const override;

protected:
    void paintContent(QPainter& painter, double hover) override;

private:
    QString title_;
    int count_ = 0;
    AnimatedValue selection_;
};

class AgentChip : public PressableButton {
public:
    // dot: the agent's colour; none for the "All" chip.
    AgentChip(const QString& label, std::optional<QColor> dot, QWidget* parent = nullptr,
              const quillaro::Clock* clock = nullptr);

    void setCount(int count);
    void setSelected(bool selected, bool animated);
    bool selected() const { return selection_.target() == 1; }
    double selection(double now) const;
    QSize sizeHint() const override;

protected:
    void paintContent(QPainter& painter, double hover) override;

private:
    QString label_;
    std::optional<QColor> dot_;
    int count_ = 0;
    AnimatedValue selection_;
};

}  // namespace quillaro::app
