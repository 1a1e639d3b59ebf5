// ObButton: the onboarding's pill button, 42 points high, in three styles.
// It plays no sound itself; callers press() the model in their action.
#pragma once

#include <QPointer>

#include "app/kit/pressable_button.h"
#include "app/onboarding/onboarding_rules.h"

namespace quillaro::app {

class ButtonGlow;

class ObButton : public PressableButton {
public:
    ObButton(const QString& title, quillaro::app::onboarding::ButtonStyle style, QWidget* parent = nullptr);
    ~ObButton() override;

    void setStyle(quillaro::app::onboarding::ButtonStyle style);
    quillaro::app::onboarding::ButtonStyle style() const { return style_; }
    QSize sizeHint() const override;
    // The width of a button with this title in this style.
    static int widthFor(const QString& title, quillaro::app::onboarding::ButtonStyle style);
    // The primary button's cream glow, 0.1 at rest and 0.25 hovered; none for the others.
    double glowOpacity() const;
    // How far it has come in (0 … 1): from transparent at `fromScale` of its
    // size about its centre. Its place is its owner's.
    void setShown(double shown, double fromScale = 0.85);
    double shown() const { return shown_; }
    // Also before the parent shows, when no hide or show event comes: the glow goes with the button.
    void setVisible(bool visible) override;

protected:
    void paintContent(QPainter& painter, double hover) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void placeGlow();

    quillaro::app::onboarding::ButtonStyle style_;
    double glowHover_ = 0;
    double shown_ = 1;
    double fromScale_ = 0.85;
    // Drawn beside the button, under it, by its parent: a graphics effect
    // here would nest inside the step's fade, which Qt cannot draw.
    QPointer<ButtonGlow> glow_;
};

}  // namespace quillaro::app
