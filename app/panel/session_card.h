// SessionCard: one chat on the home dashboard's Sessions card: its agent's
// small face (with a breathing ring while it works or waits for the user),
// title and project, a status badge and how long it has been quiet (counting
// up: changed digits roll). A working chat has a sheen gliding along the
// card's bottom edge. Hover lifts it; a click shows the press for 0.09 s and
// then opens the chat. The ring and sheen stop with the dashboard's quiet
// faces and under reduce motion. Cards glide to new places in the column,
// rise in from its bottom and fade out.
#pragma once

#include <QWidget>

#include <functional>

#include "app/kit/animator.h"
#include "app/kit/keyboard_navigation.h"
#include "app/kit/rolling_text.h"
#include "app/panel/home_face_veil.h"
#include "app/panel/home_sources.h"
#include "app/panel/session_card_style.h"
#include "app/panel/stable_face.h"
#include "app/store/view_types.h"

namespace quillaro::app {

class SessionCard : public QWidget, public KeyActivated {
public:
    static constexpr double height = 48;

    SessionCard(const quillaro::app::Session& session, int order, HomeSources sources, QWidget* parent);

    const quillaro::app::Session& session() const { return session_; }
    // How long the chat has been quiet; a new figure rolls in, counting up.
    const RollingText& timeText() const { return time_; }
    void setSession(const quillaro::app::Session& session, int order);
    void setHovered(bool hovered, bool dimmed);
    void setAppeared(bool appeared);
    // The card's resting frame; hover and entrance move it from there. A
    // move within the column glides there with the list's spring.
    void setRest(const QRectF& rest, bool glide);
    // A card new to the column rises in from `bottom` while it fades in.
    void enterFrom(double bottom);
    // Fades out and deletes itself once gone.
    void leave();
    bool leaving() const { return leaving_; }
    // Where the card's top rests and how far it has come into the column (0
    // to 1; fading when it leaves) at `now`.
    double restTopAt(double now) const { return top_.value(now); }
    double insertionAt(double now) const;
    static Animation listMove(bool reduceMotion);
    bool pressed() const { return pressed_.target() == 1; }
    bool looping() const { return animator_.running(); }
    Animator& animator() { return animator_; }
    // The shadow, painted by the column beneath the card.
    void paintShadow(QPainter& painter) const;

    std::function<void()> open;
    // Return or Space with the focus ring on the card: pressed as a click.
    void activate() override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;

private:
    void updateLook();
    void updateMotion();
    void place();

    quillaro::app::Session session_;
    int order_;
    HomeSources sources_;
    SessionCardStyle style_;
    Animator animator_;
    StableFace* face_ = nullptr;
    FaceVeil* veil_ = nullptr;
    QRectF rest_;
    AnimatedValue top_;
    AnimatedValue hover_, dim_, pressed_, appear_;
    AnimatedValue insertion_{1};
    RollingText time_;
    bool leaving_ = false;
};

}  // namespace quillaro::app
