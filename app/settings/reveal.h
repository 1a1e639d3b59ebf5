// Unfolds one widget in a column: opening, its height grows from nothing to
// the widget's own (in step with the fade) while it fades in, sliding down `offset` points into
// place; closing folds it away the same way and then hides. Everything shown
// is a function of the animator's clock, read at each frame.
#pragma once

#include <QWidget>

#include <optional>

#include "app/kit/animator.h"

namespace quillaro::app {

class Reveal : public QWidget {
public:
    explicit Reveal(double offset, const quillaro::Clock* clock = nullptr, QWidget* parent = nullptr);

    // Shows `content` (the one shown before goes at once), or with none folds
    // away what shows; without an animation the change is immediate.
    void setContent(QWidget* content, const std::optional<Animation>& animation);
    // What shows, or folds away, now; none once folded away.
    QWidget* content() const { return content_; }
    bool isOpen() const { return shown_.target() == 1; }
    // How far it has unfolded now: 0 … 1 (opacity and slide).
    double shown() const { return shown_.value(animator_.now()); }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void place();
    int naturalHeight() const;

    Animator animator_;
    double offset_;
    AnimatedValue shown_;  // 0 … 1: height, opacity and slide together
    QWidget* content_ = nullptr;
};

}  // namespace quillaro::app
