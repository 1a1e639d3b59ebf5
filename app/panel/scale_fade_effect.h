// Draws a widget faded and scaled about its centre, as the dashboard looks
// under a page that grows over it. Off (drawn as is) at opacity and scale 1.
#pragma once

#include <QGraphicsEffect>

class ScaleFadeEffect : public QGraphicsEffect {
public:
    explicit ScaleFadeEffect(QObject* parent = nullptr) : QGraphicsEffect(parent) {}

    void set(double opacity, double scale);
    double opacity() const { return opacity_; }
    double scale() const { return scale_; }

protected:
    void draw(QPainter* painter) override;

private:
    double opacity_ = 1;
    double scale_ = 1;
};
