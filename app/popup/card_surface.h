// CardSurface: the panel card's dark surface as it grows out of the intro's
// face, the outline of revealShape filled with the palette's surface and
// edged in faint white. The card's content is masked by the same outline
// (maskFor), so it shows only inside it. It takes no clicks.
#pragma once

#include <QRectF>
#include <QRegion>
#include <QWidget>

class CardSurface : public QWidget {
    Q_OBJECT
public:
    explicit CardSurface(QWidget* parent = nullptr);

    // The face the card grows out of, and how far it has grown.
    void setGrowth(const QRectF& from, double progress);
    // The outline as a region of a widget of `size`, for the content's mask.
    QRegion maskFor(QSize size) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QRectF from_;
    double progress_ = 1;
};
