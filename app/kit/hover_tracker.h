// Reports the pointer over a view at all times, whichever window has the
// keyboard and whichever application is active: the position on entering and
// on every move inside (children included), nothing once on leaving. Buttons
// and rows use onHoverAlways for their hover looks; the popup follows the
// position itself.
#pragma once

#include <QObject>
#include <QPointF>
#include <functional>
#include <optional>

class QWidget;

namespace quillaro::app {

class HoverTracker : public QObject {
public:
    using OnMove = std::function<void(std::optional<QPointF>)>;

    // Owned by the view; replaces nothing the view itself does with the events.
    // Made from the view's own constructor or later.
    HoverTracker(QWidget* view, OnMove onMove);

    void setOnMove(OnMove onMove) { onMove_ = std::move(onMove); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* view_;
    OnMove onMove_;
    bool viewIsSubclass_;
};

// The view reports true on entering and on every move inside, false on leaving.
HoverTracker* onHoverAlways(QWidget* view, std::function<void(bool)> action);

}  // namespace quillaro::app
