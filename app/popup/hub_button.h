// HubButton: the round button beside the popup's bar and at the centre of
// the ring. A click shows or hides the ring; its chevron takes the selected
// entry's colour while the ring is open; an amber dot on its rim says a chat
// needs the user; and it kicks (the chevron jumps right, the disc squeezes,
// both spring back) whenever the popup's navigation moves. The widget leaves
// a margin around the disc for its shadows; the disc is centred in it. A
// press in that margin is not the hub's: it goes, with the moves and the
// release after it, to what lies below there (the bar's end, which keeps the
// popup and drags it; the canvas elsewhere).
#pragma once

#include <QColor>
#include <QPointer>

#include <optional>

#include "app/kit/pressable_button.h"
#include "app/popup/hub_look.h"

namespace quillaro::app {

class HubButton : public PressableButton {
    Q_OBJECT
public:
    static constexpr double margin = 20;  // room for the soft shadow

    explicit HubButton(QWidget* parent = nullptr, const quillaro::Clock* clock = nullptr);

    QSize sizeHint() const override;

    void setOpen(bool open);
    void setTint(std::optional<QColor> tint);
    void setAttention(bool attention);
    void setScheme(quillaro::app::ColorScheme scheme);
    // Plays the kick; a kick during the spring back starts again from the jump.
    void kick();
    // Grows in from half size and fades in (1), or the reverse (0).
    void setEntrance(double shown, const Animation& animation);

    double nudgeNow() const { return nudge_.value(now()); }
    double squeezeNow() const { return squeeze_.value(now()); }

protected:
    void paintContent(QPainter& painter, double hover) override;
    bool hitButton(const QPoint& pos) const override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QWidget* widgetBelow(QPointF pos);
    void passOn(QMouseEvent* event);

    void refreshTexts();
    QRectF disc() const;

    quillaro::app::HubState state_;
    AnimatedValue openness_;  // 0 closed, 1 open: the chevron's colour
    AnimatedValue dot_;       // the attention dot's presence
    AnimatedValue nudge_;     // the chevron's offset to the right
    AnimatedValue squeeze_;   // 1 fully squeezed
    AnimatedValue entrance_{1};
    QPointer<QWidget> passedTo_;  // what takes the press held in the margin
};

}  // namespace quillaro::app
