// IntroFace: the mascot's face as the opening intro moves it. It fills its
// parent (the card or the popup's canvas) without taking clicks and keeps the
// face in the rectangle, scale and shadow that IntroLook gives for the phase,
// moving there with the animation of the phase's step. The face casts its
// shadow itself, so the shadow follows its outline.
#pragma once

#include <QWidget>

#include "app/kit/animator.h"
#include "app/mascot/mascot.h"
#include "app/popup/intro_look.h"

namespace quillaro::app {

class IntroFace : public QWidget {
    Q_OBJECT
public:
    explicit IntroFace(Mascot::Sources sources = {}, const quillaro::Clock* clock = nullptr, QWidget* parent = nullptr);

    // Moves the face to `face` with `animation` (at once when `animated` is false).
    void setFace(const quillaro::app::IntroLook::Face& face, const Animation& animation, bool animated = true);
    void setMood(MascotMood mood) { mascot_->setMood(mood); }
    Mascot& mascot() { return *mascot_; }

protected:
    // Shown in a cut window or not: the shadow is known from here.
    void showEvent(QShowEvent* event) override;

private:
    // The face's rectangle as drawn now: scaled about its anchor.
    QRectF drawn() const;
    void follow();

    Animator animator_;
    Mascot* mascot_;
    quillaro::app::IntroLook::Face face_;
    AnimatedValue x_, y_, width_, height_, scale_, shadow_;
};

}  // namespace quillaro::app
