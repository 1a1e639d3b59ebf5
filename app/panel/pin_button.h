// The header's pin: leaning back 38° and grey when the card closes on an
// outside click, upright and amber in an amber ring when pinned open.
#pragma once

#include "app/kit/pressable_button.h"

namespace quillaro::app {

class PinButton : public PressableButton {
public:
    explicit PinButton(bool pinned, QWidget* parent = nullptr);

    void setPinned(bool pinned);
    bool pinned() const { return pinned_; }

protected:
    void paintContent(QPainter& painter, double hover) override;
    bool hitButton(const QPoint& pos) const override;

private:
    bool pinned_;
    AnimatedValue lean_;  // 1 leaning back, 0 upright
};

}  // namespace quillaro::app
