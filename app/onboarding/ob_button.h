// ObButton: the onboarding's pill button, 42 points high, in three styles.
// It plays no sound itself; callers press() the model in their action.
#pragma once

#include "app/kit/pressable_button.h"
#include "app/onboarding/onboarding_rules.h"

class QGraphicsDropShadowEffect;

class ObButton : public PressableButton {
public:
    ObButton(const QString& title, quillaro::app::onboarding::ButtonStyle style, QWidget* parent = nullptr);

    void setStyle(quillaro::app::onboarding::ButtonStyle style);
    quillaro::app::onboarding::ButtonStyle style() const { return style_; }
    QSize sizeHint() const override;
    // The primary button's cream glow, 0.1 at rest and 0.25 hovered; none for the others.
    double glowOpacity() const;

protected:
    void paintContent(QPainter& painter, double hover) override;

private:
    void setGlow(double hover);

    quillaro::app::onboarding::ButtonStyle style_;
    QGraphicsDropShadowEffect* glow_ = nullptr;
};
