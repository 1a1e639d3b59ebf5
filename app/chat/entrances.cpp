/*
 * Keeps the progress of each entrance by key, apart from the widgets, so a rebuilt view can pick
 * it up again. The order is start(), then dress() for each new view, then settle() once entrances
 * have finished.
 */
#include "app/chat/entrances.h"

#include "app/chat/look_effect.h"
#include "app/kit/animator.h"

namespace quillaro::app {

void Entrances::start(const QString& key, const Animation& animation) {
    Entry& entry = entries_[key];
    entry.progress.set(0);
    animator_.animate(entry.progress, 1, animation);
}

void Entrances::dress(const QString& key, QWidget* view, ChatMotion::Transition transition, double travel) {
    auto found = entries_.find(key);
    if (found == entries_.end() || !found->second.progress.moving(animator_.now())) return;
    found->second.view = view;
    // A std::map never moves its entries, so this pointer holds until settle() erases the entry.
    const AnimatedValue* progress = &found->second.progress;
    view->setGraphicsEffect(new LookEffect(
        [this, progress, transition, travel] {
            return ChatMotion::look(transition, progress->value(animator_.now()), travel);
        },
        view));
}

bool Entrances::moving(const QString& key) const {
    auto found = entries_.find(key);
    return found != entries_.end() && found->second.progress.moving(animator_.now());
}

void Entrances::settle() {
    const double now = animator_.now();
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (it->second.progress.moving(now)) {
            ++it;
            continue;
        }
        // This deletes the effect, which reads the entry's progress, so it must come before the
        // erase. The view is null if a rebuild has destroyed it.
        if (it->second.view) it->second.view->setGraphicsEffect(nullptr);
        it = entries_.erase(it);
    }
}

}  // namespace quillaro::app
