/*
 * Drives a page's growth and shrinking with one progress value, where 0 is the card and 1 the full
 * page area. Route changes arrive through routeChanged(), which either jumps by way of sync() or
 * animates, and listeners hear of it through onChange. One pending timer serves both the delayed
 * start and the delayed unmount, so each new step cancels the old one first. The TileReveal
 * functions turn the progress into shapes, colours and opacities and hold no state.
 */
#include "app/panel/page_reveal.h"

#include <algorithm>

#include "app/kit/animation.h"

namespace quillaro::app {

namespace {

bool isHome(const Route& route) { return route.page == Route::Page::home; }

Animation closing(bool reduceMotion) {
    return reduceMotion ? Animation::easeOut(0.15) : Animation::spring(0.5, 0.92);
}

Animation opening(bool reduceMotion) {
    return reduceMotion ? Animation::easeOut(0.15) : Animation::spring(0.6, 0.88);
}

}  // namespace

PageReveal::PageReveal(Scheduler& scheduler, const Clock& clock, OriginOf originOf)
    : scheduler_(scheduler), clock_(clock), originOf_(std::move(originOf)) {}

// The scheduled steps capture this, so none may outlive the object.
PageReveal::~PageReveal() { scheduler_.cancel(pending_); }

void PageReveal::sync(const Context& context) {
    route_ = context.route;
    if (!isHome(route_)) lastPage_ = route_;
    // A start or unmount left from an earlier route change would otherwise alter the state set
    // here.
    scheduler_.cancel(pending_);
    pending_ = 0;
    if (context.expanded) {
        pageOpen_ = false;
        reveal_.set(0);
    } else {
        revealFrom_ = originOf_(route_, bodySize_);
        pageOpen_ = !isHome(route_);
        reveal_.set(pageOpen_ ? 1 : 0);
    }
    changed();
}

void PageReveal::routeChanged(const Context& context) {
    if (context.expanded || context.routeInstant) {
        sync(context);
        return;
    }
    route_ = context.route;
    if (isHome(route_)) {
        // Already home with nothing mounted: no animation and no notification.
        if (!pageOpen_) return;
        reveal_.animate(0, closing(context.reduceMotion), clock_.now());
        scheduler_.cancel(pending_);
        pending_ = scheduler_.after(kUnmountDelay, [this] {
            pending_ = 0;
            if (!isHome(route_)) return;
            pageOpen_ = false;
            changed();
        });
        changed();
        return;
    }
    lastPage_ = route_;
    // From one page to another the container slides; the mask stays open.
    // A page left for home and picked again before it was unmounted grows
    // back instead of staying shrunk into its card.
    if (pageOpen_) {
        scheduler_.cancel(pending_);
        pending_ = 0;
        // The target is already 1 when one page follows another, and the growth is not restarted.
        // It is still 0 when the page was shrinking or its queued start was just cancelled.
        if (reveal_.target() != 1) reveal_.animate(1, opening(context.reduceMotion), clock_.now());
        changed();
        return;
    }
    revealFrom_ = originOf_(route_, bodySize_);
    reveal_.set(0);
    pageOpen_ = true;
    scheduler_.cancel(pending_);
    // Copied out because the context reference may be gone when the step runs.
    const bool reduceMotion = context.reduceMotion;
    // The clock is read inside the step, so the work listeners do in changed() below, at progress
    // 0, does not use up the animation's time.
    pending_ = scheduler_.after(0, [this, reduceMotion] {
        pending_ = 0;
        reveal_.animate(1, opening(reduceMotion), clock_.now());
        changed();
    });
    changed();
}

void PageReveal::changed() {
    if (onChange) onChange();
}

namespace TileReveal {

// Halfway from a card at (12, 4) sized 416 by 206 to an area of 440 by 484 at the origin, this
// gives (6, 2) sized 428 by 345.
QRectF rect(double p, const QRectF& f, const QRectF& r) {
    return {f.x() + p * (r.x() - f.x()), f.y() + p * (r.y() - f.y()), f.width() + p * (r.width() - f.width()),
            f.height() + p * (r.height() - f.height())};
}

// A spring passes its target; the radius stays within the card's.
double cornerRadius(double p) { return std::clamp(22 - 22 * p, 0.0, 22.0); }

double containerOpacity(double p) { return std::clamp(2 * (p - 0.3), 0.0, 1.0); }

// The starting colour repeats cardColor(), so the two must change together. The blend is complete
// at 0.9, before the growth ends.
QColor containerBackground(double p) {
    const double t = std::clamp(p / 0.9, 0.0, 1.0);
    return QColor::fromRgbF(static_cast<float>(0.105 - 0.032 * t), static_cast<float>(0.113 - 0.031 * t),
                            static_cast<float>(0.12 - 0.042 * t));
}

// At 0.5 the dashboard has opacity 0.3; it reaches 0 near 0.71, and max() holds it there.
double dashboardOpacity(bool pageOpen, double p) { return pageOpen ? std::max(0.0, 1 - 1.4 * p) : 1; }

double dashboardScale(bool pageOpen, double p) { return pageOpen ? 1 - 0.04 * p : 1; }

}  // namespace TileReveal

QColor cardColor() { return QColor::fromRgbF(0.105f, 0.113f, 0.12f); }

}  // namespace quillaro::app
