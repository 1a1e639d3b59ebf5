// OnboardingController: puts the onboarding on screen and takes it down.
// Each show() builds a fresh model over actions bound to the agent detector
// and the app store, opens the window on the pointer's screen, follows the
// global shortcut and starts the intro; when the model finishes it closes
// the window and records "onboardingV1Seen". The shell's windows call show()
// (start-up, "Replay onboarding", QV_ONBOARDING, a reopen).
#pragma once

#include <QObject>
#include <QPointer>
#include <QRectF>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include "app/mascot/mascot.h"
#include "app/onboarding/onboarding_model.h"
#include "app/onboarding/shortcut_beat.h"
#include "app/shell/quillaro_model.h"

namespace quillaro::app {
class OnboardingWindow;
class Screens;
class Tray;
class UserDefaults;
class AgentStates;

class OnboardingController : public QObject {
    Q_OBJECT
public:
    struct Services {
        QuillaroModel& app;
        UserDefaults& defaults;
        Screens& screens;
        quillaro::app::InterfaceSounds& sounds;
        quillaro::app::Scheduler& scheduler;
        std::filesystem::path home;  // where the agents are looked for
        // The desktop asks for reduced motion now.
        std::function<bool()> reduceMotion;
        // The desktop's tray, toward whose icon the closing card shrinks
        // (the top centre when there is none or it does not say where).
        Tray* tray = nullptr;
        // What the shortcut step shows of the recorder; the keys of the
        // current shortcut when not given.
        ShortcutSource shortcut;
        Mascot::Sources faces;
    };

    explicit OnboardingController(Services services, QObject* parent = nullptr);
    ~OnboardingController() override;

    // Opens the onboarding from its start; an open one is taken down first
    // without being recorded as seen.
    void show();
    bool isShown() const { return window_ != nullptr; }
    OnboardingWindow* window() const { return window_.get(); }
    quillaro::app::OnboardingModel* model() const { return model_.get(); }

private:
    void close(bool markSeen);
    quillaro::app::OnboardingActions makeActions();
    // The tray icon's frame in the bottom-left space, when the tray tells it.
    std::optional<QRectF> trayFrame() const;

    Services services_;
    // The application's recorder observer from before the onboarding showed; it is told too.
    std::function<void(QuillaroModel::ShortcutEvent, const QString&)> outerObserver_;
    std::unique_ptr<OnboardingWindow> window_;
    std::unique_ptr<quillaro::app::OnboardingModel> model_;
};

}  // namespace quillaro::app
