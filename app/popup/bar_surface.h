// BarSurface: the spotlight bar's capsule on the canvas, grown from the
// intro's face as `progress` goes from 0 to 1: filled, outlined in the accent,
// with its glow and tight shadows, and the six-dot grip once the intro is
// over. It draws in canvas coordinates and takes no clicks; a change repaints
// only what the bar covers with its glow, a band across the canvas.
#pragma once

#include <QColor>
#include <QRectF>
#include <QWidget>

#include "app/kit/animator.h"
#include "app/popup/bar_look.h"
#include "app/popup/spot_theme.h"

namespace quillaro::app {

class BarSurface : public QWidget {
    Q_OBJECT
public:
    explicit BarSurface(QWidget* parent = nullptr, const quillaro::Clock* clock = nullptr);

    QSize sizeHint() const override { return {891, 409}; }

    // The face the bar grows out of, and how far it has grown.
    void setGrowth(const QRectF& from, double progress);
    // The outline as drawn has become the bar.
    bool grown() const { return progress_ >= 1; }
    // The bar's height once grown (a longer permission request makes it taller).
    void setBarHeight(double height);
    // A new accent: the fill, outline and glow pass to it over 0.2 s.
    void setAccent(const QColor& accent);
    // The look as painted now, part of the way from the last accent.
    quillaro::app::BarLook lookNow() const;
    void setDropTargeted(bool targeted);
    void setGripShown(double opacity);
    void setScheme(quillaro::app::ColorScheme scheme);
    // The canvas the bar covers now, its glow and shadows included.
    QRect paintedArea() const;

signals:
    // The outline has just become the bar: what waits for it may come in.
    void grew();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // Repaints what the bar covered when last asked and what it covers now.
    void repaintChange();

    quillaro::app::SpotTheme theme_;
    Animator animator_;
    QRectF from_;
    double progress_ = 1;
    QColor accent_;
    QColor lastAccent_;  // the one the bar is leaving
    AnimatedValue change_{1};
    bool dropTargeted_ = false;
    double grip_ = 1;
    QRectF bar_;
    QRect covered_;  // what the last repaint asked for covered
};

}  // namespace quillaro::app
