// PreviewView: the image preview's window. The picture in its box with
// rounded corners, a thin light border and a soft shadow, and two round
// buttons over its top right corner: open the file in the desktop's default
// application, and close. A click anywhere else closes it too. It grows from
// 0.94 to full size as it comes in.
#pragma once

#include <QImage>
#include <QWidget>

#include "app/kit/animated_value.h"
#include "app/kit/animator.h"

namespace quillaro::app {

class PreviewView : public QWidget {
    Q_OBJECT
public:
    static constexpr double buttonSide = 26;

    PreviewView(QImage image, QSizeF box, const quillaro::Clock* clock = nullptr, QWidget* parent = nullptr);

    // The entry: the picture grows in.
    void enter();

    QRectF boxRect() const;
    QRectF openButton() const;
    QRectF closeButton() const;

signals:
    void openRequested();
    void closeRequested();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;

private:
    void paintButton(QPainter& painter, const QRectF& button, const QString& symbol) const;

    QImage image_;
    QSizeF box_;
    Animator animator_;
    AnimatedValue scale_{1};
};

}  // namespace quillaro::app
