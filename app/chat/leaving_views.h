// LeavingViews: pictures of the views a rebuilt list no longer holds, drawn
// where they stood and played backwards through their transition (faded,
// scaled or moved away) over the new content, then dropped. The list itself
// closes up at once; only the picture goes.
#pragma once

#include <QPixmap>
#include <QPointer>
#include <QWidget>

#include <vector>

#include "app/chat/chat_motion.h"
#include "app/kit/animated_value.h"

namespace quillaro::app {

class Animator;

class LeavingViews {
public:
    explicit LeavingViews(Animator& animator) : animator_(animator) {}
    ~LeavingViews();

    // Takes a picture of `view` (a child of `layer`) and lets it go away there.
    void leave(QWidget* view, QWidget* layer, ChatMotion::Transition transition, const Animation& animation,
               double travel = 0);
    // Drops the pictures that are gone.
    void settle();
    size_t count() const { return pictures_.size(); }

private:
    class Picture;

    Animator& animator_;
    std::vector<QPointer<Picture>> pictures_;
};

}  // namespace quillaro::app
