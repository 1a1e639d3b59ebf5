// OnboardingView: the window's whole content — the glass card sized for the
// step with its shadows, the step's view in it, the mascot at its spot and mood, the sound
// toggle, the intro over everything while it plays. Escape finishes,
// Return presses the step's primary button; Tab and Shift+Tab move the focus
// ring through the step's controls and then the sound toggle, and Space or
// Return presses the one it is on. Everything shown is the model's.
#pragma once

#include <QPointer>
#include <QWidget>

#include <optional>
#include <vector>

#include "app/kit/animator.h"
#include "app/mascot/mascot.h"
#include "app/onboarding/card_shadow.h"
#include "app/onboarding/onboarding_intro.h"
#include "app/onboarding/onboarding_model.h"
#include "app/onboarding/onboarding_rules.h"
#include "app/onboarding/shortcut_beat.h"
#include "app/onboarding/entering_card.h"

namespace quillaro::app {

class AgentsBeat;
class HelloBeat;
class IconButton;
class KeyboardNavigation;
class ObButton;

class ReadyBeat;

class OnboardingView : public QWidget {
public:
    struct Parts {
        quillaro::app::InterfaceSounds& sounds;
        quillaro::app::Scheduler& scheduler;
        const quillaro::Clock& clock;  // the intro's and the animations' time
        Mascot::Sources faces;
        ShortcutSource shortcut;
        // Whether the desktop shows our tray item; the last step says where Quillaro is found without one.
        std::function<bool()> trayShown;
    };

    OnboardingView(quillaro::app::OnboardingModel& model, Parts parts, QWidget* parent = nullptr);

    QWidget* card() const { return card_; }
    QWidget* beat() const { return beat_; }
    // The step's view going out while the next comes in, if one is.
    QWidget* leavingBeat() const { return leaving_; }
    OnboardingIntro* intro() const { return intro_; }
    Mascot* mascot() const { return mascot_; }
    // The card's look while it is drawn as a picture (growing in, shrinking
    // away), as of the last frame; none at rest.
    const std::optional<quillaro::app::onboarding::CardLook>& cardPicture() const { return pictured_; }
    // The application's shortcut or its recorder changed.
    void shortcutChanged();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void follow(const quillaro::app::OnboardingChange& change);
    void showStep(const std::optional<Animation>& entrance = std::nullopt);
    void layoutCard();
    // Moves the card to the size of the step as its beat holds it now.
    void fitCard(const std::optional<Animation>& animation);
    quillaro::app::onboarding::MascotSpot mascotSpotNow() const;
    void showIntro(bool playing);
    ObButton* primaryButton() const;
    void watchPointer(QWidget* widget);
    void dropLeaving();
    void prepareCard(qreal ratio);
    EnteringCard::Look enteringLook(const quillaro::app::onboarding::CardLook& look) const;

    quillaro::app::OnboardingModel& model_;
    Parts parts_;
    Animator animator_;
    AnimatedValue width_, height_, shown_, closing_, eyes_;
    AnimatedValue entered_{1};  // the step's view coming in: 0 … 1
    AnimatedValue left_{1};     // the old step's view going out: 0 … 1
    quillaro::app::onboarding::MascotSpot fromSpot_;    // where the mascot moves from
    quillaro::app::onboarding::MascotSpot placedSpot_;  // where it was drawn last
    QWidget* card_;
    // The card as a picture while it grows in or shrinks away, else none.
    std::optional<quillaro::app::onboarding::CardLook> pictured_;
    // Its look a frame later, if it is still a picture then.
    std::optional<quillaro::app::onboarding::CardLook> nextPictured_;
    CardShadow shadow_;
    EnteringCard entering_;
    std::vector<qreal> preparedRatios_;  // the card's pictures are made for these
    QWidget* beat_ = nullptr;
    QPointer<QWidget> leaving_;
    Mascot* mascot_;
    IconButton* sound_;
    KeyboardNavigation* keyboard_ = nullptr;
    QPointer<OnboardingIntro> intro_;
};

}  // namespace quillaro::app
