// ScaledStage: shows a widget of a fixed size drawn smaller, to fit the
// stage's own size, on a screen too small for it. The widget keeps its own
// coordinates: clicks, the wheel, hovering, keys, focus and dropped files
// reach it as if it were shown whole.
#pragma once

#include <QGraphicsView>
#include <QPointF>
#include <QPointer>

class QGraphicsProxyWidget;

namespace quillaro::app {

class ScaledStage : public QGraphicsView {
    Q_OBJECT
public:
    explicit ScaledStage(QWidget* parent = nullptr);

    // Takes `content` from its parent, at `size`, until `release`. The
    // keyboard stays with the control inside it that had it.
    void hold(QWidget* content, QSize size);
    // Gives the content to `parent` (none when null), hidden; `shown`, it
    // shows there with the keyboard where it was.
    QWidget* release(QWidget* parent = nullptr, bool shown = false);
    QWidget* content() const { return content_; }
    // How much smaller than its own size the content is drawn.
    double scale() const;
    // Where the pointer was on the screen at the mouse event being passed on.
    // The content is told a place figured from where the window was last
    // asked to go, which runs ahead of the window manager while it moves.
    QPointF pointer() const { return pointer_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool viewportEvent(QEvent* event) override;

private:
    void fit();

    QGraphicsProxyWidget* proxy_ = nullptr;
    QPointer<QWidget> content_;
    QPointF pointer_;
};

}  // namespace quillaro::app
