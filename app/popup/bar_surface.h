// BarSurface: the spotlight bar's capsule on the canvas, grown from the
// intro's face as `progress` goes from 0 to 1: filled, outlined in the accent,
// with its glow and tight shadows, and the six-dot grip once the intro is
// over. It draws in canvas coordinates and takes no clicks.
#pragma once

#include <QColor>
#include <QRectF>
#include <QWidget>

#include "app/popup/spot_theme.h"

class BarSurface : public QWidget {
    Q_OBJECT
public:
    explicit BarSurface(QWidget* parent = nullptr);

    QSize sizeHint() const override { return {891, 409}; }

    // The face the bar grows out of, and how far it has grown.
    void setGrowth(const QRectF& from, double progress);
    void setAccent(const QColor& accent);
    void setDropTargeted(bool targeted);
    void setGripShown(double opacity);
    void setScheme(quillaro::app::ColorScheme scheme);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    quillaro::app::SpotTheme theme_;
    QRectF from_;
    double progress_ = 1;
    QColor accent_;
    bool dropTargeted_ = false;
    double grip_ = 1;
};
