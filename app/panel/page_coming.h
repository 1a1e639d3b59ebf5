// A dashboard card pressed says which page it will open once its press has
// played, up through its parents: the panel that holds it builds that page
// meanwhile, out of sight, so that the page's growth starts at once.
#pragma once

#include <QEvent>

#include "app/store/view_types.h"

class QWidget;

namespace quillaro::app {

class PageComing : public QEvent {
public:
    explicit PageComing(const Route& route) : QEvent(type()), route_(route) {}

    static QEvent::Type type();
    const Route& route() const { return route_; }

private:
    Route route_;
};

// Sends PageComing for `route` to `from`'s parents, nearest first, until one
// accepts it.
void announcePage(QWidget& from, const Route& route);

}  // namespace quillaro::app
