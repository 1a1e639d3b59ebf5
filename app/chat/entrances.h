// Entrances: the views of a rebuilt list that are on their way in, by key.
// A view rebuilt while it comes in keeps its progress (its key holds it), so
// a rebuild never restarts or cuts a fade. Each view on its way in wears a
// LookEffect read from the clock; once in place it draws as is again.
#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <map>

#include "app/chat/chat_motion.h"
#include "app/kit/animated_value.h"

namespace quillaro::app {

class Animator;

class Entrances {
public:
    explicit Entrances(Animator& animator) : animator_(animator) {}

    // `key` starts coming in now.
    void start(const QString& key, const Animation& animation);
    // Puts the look of `key` on its (new) view while it comes in.
    void dress(const QString& key, QWidget* view, ChatMotion::Transition transition, double travel = 0);
    bool moving(const QString& key) const;
    // Lets the views that are in place draw as they are.
    void settle();

private:
    struct Entry {
        AnimatedValue progress{0};
        QPointer<QWidget> view;
    };

    Animator& animator_;
    std::map<QString, Entry> entries_;
};

}  // namespace quillaro::app
