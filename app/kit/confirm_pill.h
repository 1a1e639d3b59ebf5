// ConfirmPill: the two-step button of an action that cannot be taken back.
// The first click arms it (filled with its colour, showing its question);
// a second click within 3 s runs the action; otherwise it disarms by itself.
// The compact form is a 26 px circle that widens only while armed. Arming
// springs (colour, width, text and a 1.04 swell together), disarming by
// itself eases out over 0.2 s, and a confirmed click snaps back.
#pragma once

#include <QColor>
#include <QString>

#include <functional>

#include "app/kit/animation.h"
#include "app/kit/confirm_pill_state.h"
#include "app/kit/pressable_button.h"

namespace quillaro::app {

class ConfirmPill : public PressableButton {
public:
    struct Look {
        QString symbol;
        QString title;
        QString confirmTitle;
        QColor tone;
        QString help;
        bool compact = false;
    };

    ConfirmPill(Look look, std::function<void()> action, QWidget* parent = nullptr,
                quillaro::app::Scheduler* scheduler = nullptr, const quillaro::Clock* clock = nullptr);

    // Arming springs; disarming by itself eases out.
    static Animation armMotion() { return Animation::spring(0.3, 0.7); }
    static Animation disarmMotion() { return Animation::easeOut(0.2); }

    bool armed() const { return state_.armed(); }
    // How far the armed look has come in at the animator's now: 0 unarmed, 1 armed.
    double armAmount() const { return arm_.value(now()); }
    QSize sizeHint() const override;

protected:
    void paintContent(QPainter& painter, double hover) override;

private:
    Look look_;
    std::function<void()> action_;
    quillaro::app::ConfirmPillState state_;
    AnimatedValue arm_;
    QSize lastHint_;
};

}  // namespace quillaro::app
