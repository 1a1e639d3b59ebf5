// OutlineCut: clears every pixel of a widget, its children's included, that
// lies outside an outline, with the outline's edge antialiased. A mask on the
// widget cuts on whole pixels and leaves stair steps; this layer, kept above
// the widget's children, is painted after them each frame and clears the
// rest through the window's alpha, so a rounded card shows smooth corners
// under a compositor. Without one the window's cut (WindowShape) reads the
// same alpha.
#pragma once

#include <QPainterPath>
#include <QWidget>

namespace quillaro::app {

class OutlineCut : public QWidget {
    Q_OBJECT
public:
    // A cut of `target`, living as its child; with no outline it cuts nothing.
    explicit OutlineCut(QWidget& target);

    // In the target's coordinates; an empty path leaves the target whole.
    void setOutline(const QPainterPath& outline);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QPainterPath outline_;
};

}  // namespace quillaro::app
