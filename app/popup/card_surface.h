// CardSurface: the panel card's dark surface as it grows out of the intro's
// face, the outline of revealShape filled with the palette's surface and
// edged in faint white. The card's content is cut to the same outline
// (outlineFor, antialiased) and takes clicks only inside it (maskFor). It
// takes no clicks itself.
#pragma once

#include <QPainterPath>
#include <QRectF>
#include <QRegion>
#include <QWidget>

namespace quillaro::app {

class CardSurface : public QWidget {
    Q_OBJECT
public:
    explicit CardSurface(QWidget* parent = nullptr);

    // The face the card grows out of, and how far it has grown.
    void setGrowth(const QRectF& from, double progress);
    void setOpacity(double opacity);
    // The outline in a widget of `size`.
    QPainterPath outlineFor(QSize size) const;
    // The radius of its corners.
    double cornerFor(QSize size) const;
    // The pixels the outline touches, for the content's mask: a pixel wider
    // all round, so the mask never cuts into the outline's smooth edge.
    QRegion maskFor(QSize size) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QRectF from_;
    double progress_ = 1;
    double opacity_ = 1;
};

}  // namespace quillaro::app
