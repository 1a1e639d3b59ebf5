// Holds one page and swaps pages with the panel's slide: the new page fades
// in from 36 points to the right (forward) or left (back) while the old one,
// kept as a picture, fades out the other way; or both only fade (reduce
// motion, the chat beside the expanded list).
#pragma once

#include <QPixmap>
#include <QPointer>
#include <QWidget>

#include "app/kit/animation.h"
#include "app/kit/animator.h"

class QGraphicsOpacityEffect;

namespace quillaro::app {

class PageStage : public QWidget {
public:
    static constexpr double kShift = 36;

    explicit PageStage(QWidget* parent = nullptr, const quillaro::Clock* clock = nullptr);

    enum class Entrance { instant, fade, fromRight, fromLeft };

    // Takes the page, in place of the one shown.
    void setPage(QWidget* page, Entrance entrance, const Animation& animation = Motion::move);
    // Drops the page at once.
    void clear();
    QWidget* page() const { return page_; }
    bool sliding() const { return progress_.moving(animator_.now()); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void place();

    Animator animator_;
    AnimatedValue progress_{1};
    QPointer<QWidget> page_;
    QGraphicsOpacityEffect* fade_ = nullptr;
    QPixmap leaving_;
    double direction_ = 1;  // +1 forward
    bool shifts_ = true;
};

}  // namespace quillaro::app
