// ObButton: the onboarding's pill button, 42 points high, in three styles.
// It plays no sound itself; callers press() the model in their action.
#pragma once

#include "app/kit/pressable_button.h"
#include "app/onboarding/onboarding_rules.h"

class ObButton : public PressableButton {
public:
    ObButton(const QString& title, quillaro::app::onboarding::ButtonStyle style, QWidget* parent = nullptr);

    void setStyle(quillaro::app::onboarding::ButtonStyle style);
    quillaro::app::onboarding::ButtonStyle style() const { return style_; }
    QSize sizeHint() const override;

protected:
    void paintContent(QPainter& painter, double hover) override;

private:
    quillaro::app::onboarding::ButtonStyle style_;
};
