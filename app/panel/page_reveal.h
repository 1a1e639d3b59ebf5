// The panel's page state: whether a page is mounted over the dashboard and
// how far it has grown out of the dashboard card that leads to it. Opening a
// page from home grows it from that card (a spring to 1, started on the next
// turn of the GUI queue); returning home shrinks it back into the card and
// unmounts it 0.6 s later unless the route moved on meanwhile; moving between
// pages keeps it open (the page container slides instead). While the panel is
// expanded, or within the controller's instant window after it opened, the
// state jumps without animation. The view reads the values at paint time.
#pragma once

#include <QColor>
#include <QRectF>
#include <QSizeF>

#include <functional>

#include "app/base/scheduler.h"
#include "app/kit/animated_value.h"
#include "app/store/view_types.h"
#include "core/base/clock.h"

namespace quillaro::app {

class PageReveal {
public:
    // What the controller says when the route changes.
    struct Context {
        Route route;
        bool expanded = false;
        bool routeInstant = false;
        bool reduceMotion = false;
    };
    // The dashboard card a route's page grows from, for a page area of `size`.
    using OriginOf = std::function<QRectF(const Route& route, QSizeF size)>;

    static constexpr double kUnmountDelay = 0.6;

    // `clock` times the animation (the view's animator reads the same clock).
    PageReveal(Scheduler& scheduler, const Clock& clock, OriginOf originOf);
    ~PageReveal();
    PageReveal(const PageReveal&) = delete;
    PageReveal& operator=(const PageReveal&) = delete;

    // Puts the state in line with the route without animation.
    void sync(const Context& context);
    void routeChanged(const Context& context);
    // Moves the next reveal's origin, never an open page.
    void setBodySize(QSizeF size) { bodySize_ = size; }

    bool pageOpen() const { return pageOpen_; }
    double reveal() const { return reveal_.value(clock_.now()); }
    bool moving() const { return reveal_.moving(clock_.now()); }
    QRectF revealFrom() const { return revealFrom_; }
    // The page the container shows: the last page while the route is home.
    Route shown() const { return route_.page == Route::Page::home ? lastPage_ : route_; }
    QSizeF bodySize() const { return bodySize_; }

    // After every change of the state (the view repaints and runs its frames).
    std::function<void()> onChange;

private:
    void changed();

    Scheduler& scheduler_;
    const Clock& clock_;
    OriginOf originOf_;

    Route route_ = Route::home();
    bool pageOpen_ = false;
    AnimatedValue reveal_{0};
    QRectF revealFrom_;
    Route lastPage_ = Route::sessions();
    QSizeF bodySize_{440, 484};
    Scheduler::Handle pending_ = 0;
};

// How the layers look at a reveal progress.
namespace TileReveal {
// The mask: from the card `from` (radius 22) to the whole `rect` (square).
QRectF rect(double progress, const QRectF& from, const QRectF& rect);
double cornerRadius(double progress);
// The page container: invisible up to 0.3, opaque from 0.8.
double containerOpacity(double progress);
// Behind the container: from the dashboard cards' colour to the surface.
QColor containerBackground(double progress);
// The dashboard under an open page fades out by 1/1.4 and shrinks to 0.96.
double dashboardOpacity(bool pageOpen, double progress);
double dashboardScale(bool pageOpen, double progress);
}  // namespace TileReveal

// The dashboard cards' colour.
QColor cardColor();

}  // namespace quillaro::app
