/*
 * Lets a view fade or move away after the real widget is gone. leave() takes a picture of the
 * view, lays it over the same spot on the layer and animates its progress from 1 to 0; each
 * repaint turns that progress into opacity, offset and scale. settle() deletes the pictures whose
 * animation has ended.
 */
#include "app/chat/leaving_views.h"

#include <QPainter>

#include <cmath>

#include "app/kit/animator.h"

namespace quillaro::app {

class LeavingViews::Picture : public QWidget {
public:
    Picture(QWidget* layer, const QRect& where, QPixmap pixmap, ChatMotion::Transition transition, double travel,
            Animator& animator)
        : QWidget(layer), pixmap_(std::move(pixmap)), transition_(transition), travel_(travel), animator_(animator) {
        setObjectName(QStringLiteral("leaving"));
        // Clicks pass through to what lies beneath while the picture fades.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        // Room below for a move away downwards.
        setGeometry(where.adjusted(0, 0, 0, int(std::ceil(travel))));
        // Progress starts at 1, fully in place, so that the animation to 0 plays the transition
        // backwards.
        progress_.set(1);
        show();
        raise();
    }

    AnimatedValue& progress() { return progress_; }
    bool gone() const { return !progress_.moving(animator_.now()); }

protected:
    void paintEvent(QPaintEvent*) override {
        const ChatMotion::Look look = ChatMotion::look(transition_, progress_.value(animator_.now()), travel_);
        if (look.opacity <= 0) return;
        QPainter p(this);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.setOpacity(look.opacity);
        const QSizeF size = pixmap_.deviceIndependentSize();
        // The anchor is a fraction of the picture's size. With anchor (0.5, 1) on a 100 by 40
        // picture the pivot is (50, 40); at scale 0.9 the top left corner lands on (5, 4) and the
        // pivot stays put.
        const QPointF pivot(look.anchor.x() * size.width(), look.anchor.y() * size.height());
        p.translate(look.offset);
        p.translate(pivot);
        p.scale(look.scale, look.scale);
        p.translate(-pivot);
        p.drawPixmap(QPointF(0, 0), pixmap_);
    }

private:
    QPixmap pixmap_;
    ChatMotion::Transition transition_;
    double travel_;
    Animator& animator_;
    AnimatedValue progress_;
};

LeavingViews::~LeavingViews() {
    // The layer is the pictures' Qt parent and may have deleted them already; the pointer is then
    // null and the delete does nothing.
    for (auto& picture : pictures_) delete picture.data();
}

void LeavingViews::leave(QWidget* view, QWidget* layer, ChatMotion::Transition transition, const Animation& animation,
                         double travel) {
    // A view that isn't on screen has no place to leave from, and an empty one gives no picture.
    if (!view || !view->isVisible() || view->size().isEmpty()) return;
    const QRect where(view->mapTo(layer, QPoint(0, 0)), view->size());
    // The view alone on a clear picture: no window background behind it.
    const qreal ratio = view->devicePixelRatioF();
    // Sized in device pixels to stay sharp: at ratio 2 a 100 by 40 view gives 200 by 80 pixels,
    // still drawn as 100 by 40.
    QPixmap pixmap(view->size() * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    view->render(&pixmap, QPoint(), QRegion(), QWidget::DrawChildren);
    auto* picture = new Picture(layer, where, std::move(pixmap), transition, travel, animator_);
    animator_.animate(picture->progress(), 0, animation);
    pictures_.push_back(picture);
}

void LeavingViews::settle() {
    std::erase_if(pictures_, [](const QPointer<Picture>& picture) {
        // A picture that went with its layer only needs its entry dropped.
        if (!picture) return true;
        if (!picture->gone()) return false;
        delete picture.data();
        return true;
    });
}

}  // namespace quillaro::app
