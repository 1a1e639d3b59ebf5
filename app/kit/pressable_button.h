// The base of the kit's buttons: it tracks hover at all times (whichever
// window is active), applies the press effect with the button's own scale and
// repaints through its animator. A subclass paints its look in paintContent;
// hover and press come in as amounts from 0 to 1.
#pragma once

#include <QAbstractButton>

#include "app/kit/animator.h"
#include "app/kit/press_effect.h"

namespace quillaro::app {

class PressableButton : public QAbstractButton {
public:
    // hoverFade: seconds of the ease-out between looks; 0 changes at once.
    PressableButton(double pressScale, double hoverFade, QWidget* parent, const quillaro::Clock* clock = nullptr);

    bool hovering() const { return hover_.target() == 1; }
    // Looks again whether the pointer is over the button: a menu it opened
    // took the pointer, and the button heard nothing of it leaving.
    void recheckHover();

protected:
    // Draws the whole button (background included) at rest size; `hover` is
    // how far the hover look has come in.
    virtual void paintContent(QPainter& painter, double hover) = 0;

    void paintEvent(QPaintEvent* event) override;
    double now() const { return animator_.now(); }
    Animator& animator() { return animator_; }

private:
    void setHovering(bool hovering);

    Animator animator_;
    PressEffect press_;
    double hoverFade_;
    AnimatedValue hover_;
};

}  // namespace quillaro::app
