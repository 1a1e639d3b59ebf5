// A dashboard card's click: the card dips, and after `delay` it comes back up
// and acts, so the press shows before the page changes. The page it `opens`
// is announced at once (PageComing), to be built while the press plays.
// Nothing happens once the card is gone.
#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>

#include "app/base/scheduler.h"
#include "app/kit/animated_value.h"
#include "app/kit/animation.h"
#include "app/kit/animator.h"
#include "app/panel/page_coming.h"

namespace quillaro::app {

inline void pressThenAct(QWidget* card, Animator& animator, AnimatedValue& pressed,
                         quillaro::app::Scheduler& scheduler, double delay, const Route& opens,
                         std::function<void()> act) {
    animator.animate(pressed, 1, Animation::easeOut(0.12));
    QPointer<QWidget> alive(card);
    scheduler.after(delay, [alive, &animator, &pressed, act = std::move(act)] {
        if (!alive) return;
        animator.animate(pressed, 0, Animation::easeOut(0.12));
        act();
    });
    // Once the act is timed: the page's building runs within the press, not before it.
    announcePage(*card, opens);
}

}  // namespace quillaro::app
