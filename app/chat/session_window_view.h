// SessionWindowView: the whole content of a chat's own floating window: the
// chat's page in its standalone form (Close, no Back) on a rounded dark card
// with a faint white border, a dark plate behind it and a 12 px margin for
// its shadow, 444 × 644 in all where the screen has room (else its window's
// size). The card's top bar drags the window. When first shown the card,
// plate and shadow with it, grows out of `anchor` (the point it was opened
// from, in unit coordinates of the view) from 45 % of its size while it
// fades in (comes in whole where its window is cut, with no compositor to
// fade it); under reduce motion it only fades in. As its window closes it
// fades out on its own. The shell's session-window frame makes the window
// (frameless, translucent, floating) and sets this as its only child; it
// closes the window when onClose is called.
#pragma once

#include <QPointF>
#include <QWidget>

#include "app/base/scheduler.h"
#include "app/chat/chat_motion.h"
#include "app/chat/session_detail.h"
#include "app/kit/animator.h"

class QPainter;

namespace quillaro::app {
class MotionGate;
class OutlineCut;

class SessionWindowView : public QWidget {
public:
    static constexpr QSize windowSize{444, 644};
    static constexpr int margin = 12;
    static constexpr double radius = 22;

    SessionWindowView(quillaro::app::ChatServices services, const quillaro::UUID& id, QPointF anchor = {0.5, 0.5},
                      QWidget* parent = nullptr);
    ~SessionWindowView() override;

    SessionDetail* detail() const { return detail_; }
    std::function<void()>& onClose() { return detail_->onClose; }
    // The look of the card with its plate and shadow at the animator's now,
    // its anchor in the view's unit coordinates (identity once it has come in).
    ChatMotion::Look cardLook() const;
    // Fades the card out over `seconds`, as its window closes.
    void leave(double seconds);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void appear();
    void wearLook();
    QRectF cardRect() const;
    // The shadow and plate behind the card, moving with it.
    void paintBacking(QPainter& painter);

    MotionGate& gate_;
    quillaro::app::Scheduler& scheduler_;
    QPointF anchor_;
    // The card, its plate and its shadow: one picture while it comes in or goes.
    QWidget* stage_;
    QWidget* card_;
    SessionDetail* detail_;
    OutlineCut* cut_;  // over the detail
    QWidget* border_;
    QWidget* backing_;  // over the card
    Animator animator_;
    AnimatedValue shown_{0};
    AnimatedValue leaving_{1};  // 1 until the window closes
    bool appeared_ = false;
    // The entrance's steps: a window closed within its first moments goes
    // before they run.
    quillaro::app::Scheduler::Handle appearing_ = 0, shownBy_ = 0;
};

}  // namespace quillaro::app
