// Draws a widget faded and scaled about its centre, as the dashboard looks
// under a page that grows over it or a card while it is pressed or enters.
#pragma once

#include <QGraphicsEffect>

#include "app/look/effect_picture.h"

class QWidget;

namespace quillaro::app {

class ScaleFadeEffect : public QGraphicsEffect {
public:
    explicit ScaleFadeEffect(QWidget& view);

    void set(double opacity, double scale);
    double opacity() const { return opacity_; }
    double scale() const { return scale_; }

protected:
    void draw(QPainter* painter) override;

private:
    QWidget& view_;
    EffectPicture picture_;
    double opacity_ = 1;
    double scale_ = 1;
};

// Draws `view` at `opacity` and `scale` about its centre. A widget with an
// effect is rendered off screen on every paint, so the effect is there only
// while it changes something and is removed once the view is back at rest,
// unless `apart`: then the view keeps its own picture, so a child that clears
// pixels of it (OutlineCut) clears none beneath it.
void setScaleFade(QWidget& view, double opacity, double scale = 1, bool apart = false);

}  // namespace quillaro::app
