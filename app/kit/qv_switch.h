// The application's own on/off switch, 28 × 16: a capsule track (green when
// on) and a white knob that slides between the ends with the snappy spring,
// whoever changes the value, and swells slightly while the mouse button is
// held on it. Checkable: clicked() and toggled() report a flip by the user;
// setChecked() from the owner animates the same way. Disabled, it is faded.
#pragma once

#include <QAbstractButton>

#include "app/kit/animator.h"

namespace quillaro::app {

class QVSwitch : public QAbstractButton {
public:
    explicit QVSwitch(bool on = false, QWidget* parent = nullptr, const quillaro::Clock* clock = nullptr);

    QSize sizeHint() const override { return {28, 16}; }
    bool held() const { return held_.target() == 1; }

    // The knob's circle at the current moment, in the switch's coordinates.
    QRectF knobRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool hitButton(const QPoint& pos) const override;

private:
    void setHeld(bool held);

    Animator animator_;
    AnimatedValue position_;  // 0 at the leading end, 1 at the trailing end
    AnimatedValue held_;      // 1 while the mouse button is held on the switch
};

}  // namespace quillaro::app
