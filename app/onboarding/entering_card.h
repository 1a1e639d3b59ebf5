// EnteringCard: the onboarding card while it grows in or shrinks away, out
// of focus, scaled and faded over its shadows. Each frame renders the card
// (widgets paint on the GUI thread only) and keeps its picture while it
// stays the same, as it does while the card comes in: the blur of the next
// frame is then worked out on the painting pool's thread while the GUI
// thread waits for that frame, and the frame only scales a finished picture
// into place. A picture that changed is blurred at once.
#pragma once

#include <QImage>
#include <QPointF>

#include <memory>
#include <optional>

#include "app/look/frames_ahead.h"
#include "app/onboarding/card_shadow.h"
#include "app/onboarding/onboarding_rules.h"
#include "app/onboarding/soft_render.h"

class QPainter;
class QWidget;

namespace quillaro::app {

class EnteringCard {
public:
    struct Look {
        onboarding::CardLook card;
        QPointF anchor;  // the point it is scaled about, in the view
    };

    // `shadow`: the card's shadows, also drawn while it rests. `radius`: its
    // corners'. `mostBlur`: the widest blur it takes, in points.
    EnteringCard(CardShadow& shadow, double radius, qreal mostBlur);

    // Paints `card` (a hidden child of the view, where it rests) as `look`
    // has it through the view's `painter`; then starts blurring it for
    // `next`, the frame after, if there is one.
    void paint(QPainter& painter, QWidget& card, const Look& look, const std::optional<Look>& next);
    // Makes the card's pictures at `ratio` before its first frame: as blurred
    // as `blur` and sharp.
    void warm(QWidget& card, qreal ratio, qreal blur);
    // Only starts blurring the card for `next` at `ratio`: it is not in sight yet.
    void prepare(QWidget& card, qreal ratio, const Look& next);
    // The card rests: its pictures go.
    void drop();

private:
    struct Blur {
        int version;  // of the card's picture
        double blur;
        bool operator==(const Blur&) const = default;
    };
    struct Blurred {
        std::optional<Blur> blur;
        QImage image;
    };

    // The card's picture blurred for this frame.
    const QImage& blurred(const SoftRender::Picture& picture, double blur);
    void blurAhead(const SoftRender::Picture& picture, double blur);

    CardShadow& shadow_;
    double radius_;
    SoftRender soft_;
    // Shared with the job blurring into `ahead_`.
    std::shared_ptr<Blurred> shown_ = std::make_shared<Blurred>();
    std::shared_ptr<Blurred> ahead_ = std::make_shared<Blurred>();
    PoolJob job_;
    std::optional<Blur> blurring_;  // what the job blurs, until it is shown
};

}  // namespace quillaro::app
