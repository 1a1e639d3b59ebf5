// OnboardingModel: the onboarding's state and timeline, one per showing. It
// holds the step, the first card's reveals, the agents' tiles and their
// connections, the shortcut's confirmation and the ready rows, and plays the
// interface sounds. Every timed reveal runs on the scheduler through after(),
// which a raised generation cancels; the views only read the fields and are
// told of each write, with the animation it should be shown with.
#pragma once

#include <QObject>
#include <QPointF>
#include <QSizeF>

#include <map>
#include <optional>
#include <set>
#include <vector>

#include "app/base/scheduler.h"
#include "app/kit/animation.h"
#include "app/onboarding/interface_sounds.h"
#include "app/onboarding/onboarding_actions.h"
#include "core/base/clock.h"

namespace quillaro::app {
class UserDefaults;

enum class OnboardingStep { hello, agents, shortcut, ready };

// `hooksOff`: the hooks are in place but the agent's own settings turn them
// off; `cannotTell`: in place, but whether they run can't be told (a file of
// the agent's that decides it can't be read).
enum class BotState { hidden, scanning, found, missing, connecting, connected, hooksOff, cannotTell };

// What the application's shortcut recorder reports while it records.
enum class ShortcutEvent { rejected, keyPressed, accepted };

// One write of a field: the views redraw it with `animation`, or at once
// when there is none. `agent` names the tile for bots and progress.
struct OnboardingChange {
    enum class Field {
        step, cardShown, eyesOpen, titleShown, subtitleShown, primaryShown, bots, progress, failed,
        detected, revealDone, shortcutTried, shakes, readyRows, readyAgents, gaze, closing,
        introPlaying, closeAnchor, soundOn, reset
    };
    Field field;
    std::optional<AgentKind> agent;
    std::optional<Animation> animation;
};

class OnboardingModel : public QObject {
    Q_OBJECT
public:
    struct Environment {
        InterfaceSounds& sounds;
        Scheduler& scheduler;
        const Clock& clock;
        UserDefaults& defaults;   // "interfaceSounds"
        bool reduceMotion = false;
    };

    OnboardingModel(OnboardingActions actions, Environment environment, QObject* parent = nullptr);

    // The particle intro (or, with reduced motion, the first card at once).
    void startIntro(bool reduceMotion);
    // The first card's timeline, from its reset state.
    void begin();
    void go(OnboardingStep step);
    void press();
    // Starts closing; the finish action follows 0.6 s later (0.25 s reduced).
    void finish();
    void toggleSound();
    // Where the pointer is (none when it left), relative to `origin`.
    void lookToward(std::optional<QPointF> point, QPointF origin);
    void connect(AgentKind agent);
    void connectAllFound();
    void handleShortcut(ShortcutEvent event);
    void hotkeyUsed();
    // Written by the view when the intro has ended, and by the controller.
    void setIntroPlaying(bool playing);
    void setCloseAnchor(QPointF anchor);

    OnboardingStep step() const { return step_; }
    bool cardShown() const { return cardShown_; }
    bool eyesOpen() const { return eyesOpen_; }
    bool titleShown() const { return titleShown_; }
    bool subtitleShown() const { return subtitleShown_; }
    bool primaryShown() const { return primaryShown_; }
    BotState bot(AgentKind agent) const { return bots_.at(agent); }
    // Codex is connected here but has run none of its hooks yet: it asks the
    // user to trust them first.
    bool codexAwaitsTrust() const;
    // 0 … 1; 0 for an agent never connected here.
    double progress(AgentKind agent) const;
    bool failed(AgentKind agent) const { return failed_.contains(agent); }
    const std::map<AgentKind, DetectedAgent>& detected() const { return detected_; }
    bool revealDone() const { return revealDone_; }
    bool shortcutTried() const { return shortcutTried_; }
    int shakes() const { return shakes_; }
    int readyRows() const { return readyRows_; }
    // The agents the ready step names: the tiles that ended connected and
    // the store's connected agents when the ready step began.
    const std::vector<AgentKind>& readyAgents() const { return readyAgents_; }
    QSizeF gaze() const { return gaze_; }
    bool closing() const { return closing_; }
    bool introPlaying() const { return introPlaying_; }
    QPointF closeAnchor() const { return closeAnchor_; }
    bool soundOn() const { return soundOn_; }
    bool reduceMotion() const { return reduceMotion_; }

    std::vector<AgentKind> foundAgents() const { return agentsIn(BotState::found); }
    std::vector<AgentKind> connectedAgents() const { return agentsIn(BotState::connected); }

signals:
    void changed(const quillaro::app::OnboardingChange& change);

private:
    // The state of an agent whose hooks are in place but may not run; none when they run.
    std::optional<BotState> inDoubt(AgentKind agent) const;
    using Field = OnboardingChange::Field;

    void after(double delay, std::function<void()> step);
    void play(SoundSynth::Name name, float volume, float pan = 0, double delay = 0);
    void play(SoundSynth::Name::Kind kind, float volume) { play(SoundSynth::Name::of(kind), volume); }
    // The animation of a change; every one becomes a 0.15 s ease-out with reduced motion.
    std::optional<Animation> animated(const Animation& full) const;
    void notify(Field field, std::optional<Animation> animation = std::nullopt,
                std::optional<AgentKind> agent = std::nullopt);
    void setBot(AgentKind agent, BotState state, const Animation& animation);
    void resetCard();
    void startScan();
    void showScanResult(AgentKind agent);
    // What the agent's tile shows after a scan now.
    BotState scannedState(AgentKind agent) const;
    // Looks for the agents again while the step shows: one installed,
    // removed or connected elsewhere meanwhile shows as it is now.
    void lookAgainLater();
    void lookAgain();
    void showConnection(AgentKind agent, bool ok);
    void showReady();
    std::vector<AgentKind> agentsIn(BotState state) const;

    OnboardingActions actions_;
    InterfaceSounds& sounds_;
    Scheduler& scheduler_;
    const Clock& clock_;
    UserDefaults& defaults_;
    bool reduceMotion_;
    int generation_ = 0;

    OnboardingStep step_ = OnboardingStep::hello;
    bool cardShown_ = false;
    bool eyesOpen_ = false;
    bool titleShown_ = false;
    bool subtitleShown_ = false;
    bool primaryShown_ = false;
    std::map<AgentKind, BotState> bots_;
    std::map<AgentKind, double> progress_;
    std::set<AgentKind> failed_;
    std::map<AgentKind, DetectedAgent> detected_;
    bool revealDone_ = false;
    bool shortcutTried_ = false;
    int shakes_ = 0;
    int readyRows_ = 0;
    std::vector<AgentKind> readyAgents_;
    QSizeF gaze_{0, 0};
    bool closing_ = false;
    bool introPlaying_ = false;
    QPointF closeAnchor_{0.5, 0};
    bool soundOn_ = true;
};

}  // namespace quillaro::app
