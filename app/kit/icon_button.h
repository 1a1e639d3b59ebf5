// A small round button showing one symbol, with a tooltip and an active look
// for toggles that are on. Its circle and symbol fade in over 0.12 s under
// the pointer; a press shrinks it to 0.9.
#pragma once

#include "app/kit/pressable_button.h"

namespace quillaro::app {

class IconButton : public PressableButton {
public:
    IconButton(const QString& symbol, const QString& help, bool active = false, QWidget* parent = nullptr,
               const quillaro::Clock* clock = nullptr);

    void setSymbol(const QString& symbol);
    void setActive(bool active);
    bool active() const { return active_; }

    QSize sizeHint() const override { return {26, 26}; }

protected:
    void paintContent(QPainter& painter, double hover) override;
    bool hitButton(const QPoint& pos) const override;

private:
    QString symbol_;
    bool active_;
};

}  // namespace quillaro::app
