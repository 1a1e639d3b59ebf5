/*
 * Keeps the onboarding's state and turns each user action into field writes, sounds and timed
 * steps. go() raises the generation, which drops what the previous step still had waiting, and
 * then starts the scan or the ready rows under the new one. Connections and the finish action go
 * to the scheduler directly, so they outlive a step change and check only that the model still
 * exists. Detected agents, connection answers and hook doubts come from the callbacks in actions_,
 * several of which are tested for being unset before use.
 */
#include "app/onboarding/onboarding_model.h"

#include <QPointer>

#include <algorithm>

#include "app/platform/user_defaults.h"

namespace quillaro::app {

namespace {

using Kind = SoundSynth::Name::Kind;

constexpr std::string_view kInterfaceSoundsKey = "interfaceSounds";
// Just longer than the 0.95 s fill that connect() announces, so the bar reaches its end before the
// result replaces it.
constexpr double kConnectShownAfter = 0.98;
// How often the agents step looks for the agents again once its scan has
// shown them: an agent installed while it shows turns up about as soon as
// the user looks back.
constexpr double kLookAgainEvery = 2.0;

// Agents sound from left to right in the order of AgentKind.
float panOf(AgentKind agent) { return 0.35f * static_cast<float>(agent) - 0.5f; }

}  // namespace

OnboardingModel::OnboardingModel(OnboardingActions actions, Environment environment, QObject* parent)
    : QObject(parent),
      actions_(std::move(actions)),
      sounds_(environment.sounds),
      scheduler_(environment.scheduler),
      clock_(environment.clock),
      defaults_(environment.defaults),
      reduceMotion_(environment.reduceMotion),
      soundOn_(environment.defaults.boolValue(kInterfaceSoundsKey, true)) {
    // Each agent needs an entry from the start, because bot() and agentsIn() read the map with
    // at(), which throws for an absent key.
    for (auto agent : kAllAgents) bots_[agent] = BotState::hidden;
}

// Runs `step` after `delay` seconds if the model is alive and the generation is still the one
// current at this call. The steps capture a bare `this`, which only the `self` test makes valid. A
// delay of zero or less runs the step before after() returns, with no scheduler involved.
void OnboardingModel::after(double delay, std::function<void()> step) {
    if (delay <= 0) {
        step();
        return;
    }
    QPointer<OnboardingModel> self(this);
    scheduler_.after(delay, [self, generation = generation_, step = std::move(step)] {
        if (self && self->generation_ == generation) step();
    });
}

void OnboardingModel::play(SoundSynth::Name name, float volume, float pan, double delay) {
    sounds_.play(name, volume, pan, delay);
}

std::optional<Animation> OnboardingModel::animated(const Animation& full) const {
    return reduceMotion_ ? Animation::easeOut(0.15) : full;
}

// The field is written before this is called, since a directly connected slot runs inside the emit
// and reads the new value from the model.
void OnboardingModel::notify(Field field, std::optional<Animation> animation, std::optional<AgentKind> agent) {
    emit changed(OnboardingChange{field, agent, std::move(animation)});
}

void OnboardingModel::setBot(AgentKind agent, BotState state, const Animation& animation) {
    bots_[agent] = state;
    notify(Field::bots, animated(animation), agent);
}

// Sends no notification of its own; both callers follow it with Field::reset, which stands for all
// these writes.
void OnboardingModel::resetCard() {
    step_ = OnboardingStep::hello;
    cardShown_ = eyesOpen_ = titleShown_ = subtitleShown_ = primaryShown_ = closing_ = false;
}

// The parameter only chooses between the intro and the card, while the animations follow
// reduceMotion_. On the intro path the card stays hidden until begin() is called separately.
void OnboardingModel::startIntro(bool reduceMotion) {
    if (reduceMotion) {
        begin();
        return;
    }
    ++generation_;
    resetCard();
    notify(Field::reset);
    introPlaying_ = true;
    notify(Field::introPlaying);
}

// Raising the generation first makes a repeated begin() drop the reveals of the earlier one, so
// two timelines never mix. introPlaying_ is left alone, so starting the card does not by itself
// end the intro.
void OnboardingModel::begin() {
    ++generation_;
    resetCard();
    for (auto agent : kAllAgents) bots_[agent] = BotState::hidden;
    progress_.clear();
    failed_.clear();
    revealDone_ = shortcutTried_ = false;
    readyRows_ = 0;
    readyAgents_.clear();
    notify(Field::reset);
    play(Kind::wake, 1.0f);
    play(Kind::whoosh, 0.45f);

    // The short delay keeps the reveal out of this call: with 0, after() would run it here,
    // straight after the reset.
    after(0.02, [this] {
        cardShown_ = true;
        notify(Field::cardShown, animated(Animation::spring(0.62, 0.78)));
    });
    after(0.62, [this] {
        eyesOpen_ = true;
        notify(Field::eyesOpen, animated(Animation::spring(0.3, 0.45)));
        play(Kind::eyesOpen, 1.0f);
    });
    after(1.2, [this] {
        titleShown_ = true;
        notify(Field::titleShown, animated(Animation::easeOut(0.5)));
        play(SoundSynth::Name::note(3), 0.5f);
    });
    after(1.75, [this] {
        subtitleShown_ = true;
        notify(Field::subtitleShown, animated(Animation::easeOut(0.55)));
    });
    after(2.15, [this] {
        primaryShown_ = true;
        notify(Field::primaryShown, animated(Motion::land));
        play(Kind::pop, 0.5f);
    });
}

// The generation must rise before startScan() and showReady(), whose timers would otherwise be
// dropped along with the old step's. Going to the step already shown starts it afresh.
void OnboardingModel::go(OnboardingStep step) {
    ++generation_;
    play(Kind::whoosh, 0.4f);
    step_ = step;
    notify(Field::step, animated(Motion::move));
    if (step == OnboardingStep::agents) startScan();
    if (step == OnboardingStep::ready) showReady();
}

void OnboardingModel::press() { play(Kind::tick, 0.9f); }

void OnboardingModel::finish() {
    press();
    ++generation_;
    play(Kind::whoosh, 0.6f);
    closing_ = true;
    // Picks its own reduced animation instead of using animated(). Either way the motion ends 0.05
    // s before the finish action: 0.55 s against 0.6 s, or 0.2 s against 0.25 s.
    notify(Field::closing,
           reduceMotion_ ? Animation::easeOut(0.2) : Animation::timingCurve(0.5, 0, 0.9, 0.4, 0.55));
    // Not tied to the generation: every finish() ends the showing.
    QPointer<OnboardingModel> self(this);
    scheduler_.after(reduceMotion_ ? 0.25 : 0.6, [self] {
        if (self && self->actions_.finish) self->actions_.finish();
    });
}

void OnboardingModel::toggleSound() {
    soundOn_ = !soundOn_;
    defaults_.setBool(kInterfaceSoundsKey, soundOn_);
    notify(Field::soundOn);
    // Turning the sound on is confirmed by a pop; turning it off plays nothing.
    if (soundOn_) play(Kind::pop, 0.7f);
}

// The gaze runs from -1 to 1 on both axes: a pointer 110 to the right of `origin` gives 110 / 220
// = 0.5, and from 220 on it stays at 1. A pointer that has left brings the eyes back to the
// centre.
void OnboardingModel::lookToward(std::optional<QPointF> point, QPointF origin) {
    if (reduceMotion_) return;
    if (!point) {
        gaze_ = {0, 0};
    } else {
        gaze_ = {std::clamp((point->x() - origin.x()) / 220.0, -1.0, 1.0),
                 std::clamp((point->y() - origin.y()) / 180.0, -1.0, 1.0)};
    }
    notify(Field::gaze, Animation::easeOut(0.22));
}

void OnboardingModel::setIntroPlaying(bool playing) {
    introPlaying_ = playing;
    notify(Field::introPlaying);
}

void OnboardingModel::setCloseAnchor(QPointF anchor) {
    closeAnchor_ = anchor;
    notify(Field::closeAnchor);
}

bool OnboardingModel::codexAwaitsTrust() const {
    // Without a heardFrom action nothing counts as heard, so a connected Codex is then reported as
    // waiting.
    return bot(AgentKind::codex) == BotState::connected && !(actions_.heardFrom && actions_.heardFrom(AgentKind::codex));
}

double OnboardingModel::progress(AgentKind agent) const {
    auto found = progress_.find(agent);
    return found == progress_.end() ? 0.0 : found->second;
}

std::vector<AgentKind> OnboardingModel::agentsIn(BotState state) const {
    std::vector<AgentKind> agents;
    for (auto agent : kAllAgents)
        if (bots_.at(agent) == state) agents.push_back(agent);
    return agents;
}

// Agents scan

void OnboardingModel::startScan() {
    // Detection is read once here and the tiles are revealed from it on a timetable, so the timing
    // of the show does not depend on the answers. Clearing first leaves no entry for an agent that
    // has gone since the last visit.
    detected_.clear();
    if (actions_.detect)
        for (auto& entry : actions_.detect()) detected_[entry.kind] = entry;
    notify(Field::detected);
    revealDone_ = false;
    notify(Field::revealDone);
    for (auto agent : kAllAgents) {
        // The agent's number staggers its tile: number 2 starts scanning at 0.35 + 0.26 = 0.61 s
        // and shows its result at 1.55 + 0.32 = 1.87 s.
        auto i = static_cast<int>(agent);
        after(0.35 + 0.13 * i, [this, agent, i] {
            setBot(agent, BotState::scanning, Animation::spring(0.42, 0.62));
            play(SoundSynth::Name::note(i), 0.7f, panOf(agent));
        });
        after(1.55 + 0.16 * i, [this, agent] { showScanResult(agent); });
    }
    // The repeated look starts only from here, so each scan has a single chain of them, the first
    // at 2.29 + 2 = 4.29 s.
    after(2.29, [this] {
        revealDone_ = true;
        notify(Field::revealDone, animated(Motion::land));
        lookAgainLater();
    });
}

// The order of the tests decides: an agent that is not installed shows as missing even if its
// hooks are connected, and a doubt is asked about only when isConnected does not say yes. An
// installed agent, not connected, with its hooks turned off gives hooksOff; with no doubt it gives
// found.
BotState OnboardingModel::scannedState(AgentKind agent) const {
    auto entry = detected_.find(agent);
    bool installed = entry != detected_.end() && entry->second.installed;
    // Asked now, so a hook connected meanwhile shows as connected.
    return !installed ? BotState::missing
           : (actions_.isConnected && actions_.isConnected(agent)) ? BotState::connected
                                                                    : inDoubt(agent).value_or(BotState::found);
}

void OnboardingModel::showScanResult(AgentKind agent) {
    const BotState state = scannedState(agent);
    setBot(agent, state, Animation::spring(0.38, 0.6));
    if (state != BotState::missing) play(SoundSynth::Name::of(Kind::pop), 0.6f, panOf(agent));
}

void OnboardingModel::lookAgainLater() { after(kLookAgainEvery, [this] { lookAgain(); }); }

// The next look is set only once this one is answered, so a slow readConnections delays the chain
// instead of piling up looks.
void OnboardingModel::lookAgain() {
    // Told within the step that asked: a step left meanwhile drops the answer.
    auto answered = [self = QPointer<OnboardingModel>(this), generation = generation_] {
        // Returning here also ends the chain, as nothing sets another look; the next scan starts a
        // new one.
        if (!self || self->generation_ != generation) return;
        std::map<AgentKind, DetectedAgent> detected;
        if (self->actions_.detect)
            for (auto& entry : self->actions_.detect()) detected[entry.kind] = entry;
        // An unchanged result sends no notification, so a quiet look every two seconds causes no
        // redraw.
        if (detected != self->detected_) {
            self->detected_ = std::move(detected);
            self->notify(Field::detected);
        }
        for (auto agent : kAllAgents) {
            const BotState was = self->bots_.at(agent);
            // A tile being connected, or one that failed to, is the user's doing: it stays.
            if (was == BotState::hidden || was == BotState::scanning || was == BotState::connecting ||
                self->failed_.contains(agent))
                continue;
            // Reads detected_, so it has to come after the new result is stored above.
            const BotState now = self->scannedState(agent);
            if (now == was) continue;
            self->setBot(agent, now, Animation::spring(0.38, 0.6));
            if (was == BotState::missing) self->play(SoundSynth::Name::of(Kind::pop), 0.6f, panOf(agent));
        }
        self->lookAgainLater();
    };
    if (actions_.readConnections) actions_.readConnections(std::move(answered));
    else answered();
}

// Connecting

void OnboardingModel::connect(AgentKind agent) {
    // Only a found or failed tile can be connected. The failure mark is erased at once and the
    // state becomes connecting, so a second tap during the attempt stops here.
    if (bots_.at(agent) != BotState::found && !failed_.contains(agent)) return;
    failed_.erase(agent);
    notify(Field::failed, std::nullopt, agent);
    setBot(agent, BotState::connecting, Animation::spring(0.3, 0.7));
    // The value is the target of an animation, not measured progress. Writing 0 with no animation
    // first empties the bar, so a retry fills it again instead of finding it already at 1.
    progress_[agent] = 0;
    notify(Field::progress, std::nullopt, agent);
    progress_[agent] = 1;
    notify(Field::progress, Animation::easeInOut(0.95), agent);
    play(Kind::tick, 0.8f);
    play(SoundSynth::Name::note(0), 0.5f, 0, 0.25);
    play(SoundSynth::Name::note(2), 0.55f, 0, 0.55);

    // The result shows no sooner than 0.98 s after the tap, so the progress
    // bar is seen filling; a step change does not cancel it.
    auto start = clock_.now();
    QPointer<OnboardingModel> self(this);
    auto done = [self, agent, start](bool ok) {
        if (!self) return;
        // The elapsed time is read in a scheduled step, not in the caller of `done`. An answer at
        // 0.3 s waits another 0.68 s; one at 2 s waits 0. The model may be destroyed during either
        // wait, so `self` is tested again after each.
        self->scheduler_.after(0, [self, agent, start, ok] {
            if (!self) return;
            auto wait = std::max(0.0, kConnectShownAfter - (self->clock_.now() - start));
            self->scheduler_.after(wait, [self, agent, ok] {
                if (self) self->showConnection(agent, ok);
            });
        });
    };
    // With no connect action the attempt counts as a failure and still takes the full 0.98 s to
    // show.
    if (actions_.connect) actions_.connect(agent, done);
    else done(false);
}

void OnboardingModel::showConnection(AgentKind agent, bool ok) {
    if (!ok) {
        // The mark goes in before the tile returns to found, so the redraw can already tell a
        // failed tile from a fresh one. Being found again, the agent is also included the next
        // time all found agents are connected.
        failed_.insert(agent);
        notify(Field::failed, std::nullopt, agent);
        setBot(agent, BotState::found, Motion::land);
        // A counter rather than a flag, so a second failure is a new value too; a rejected
        // shortcut raises the same one.
        ++shakes_;
        notify(Field::shakes);
        play(Kind::error, 1.0f);
        return;
    }
    // Connected, but the agent's own settings may keep the hooks from running.
    setBot(agent, inDoubt(agent).value_or(BotState::connected), Animation::spring(0.42, 0.55));
    play(Kind::snap, 1.0f);
    play(SoundSynth::Name::of(Kind::success), 0.8f, 0, 0.05);
}

std::optional<BotState> OnboardingModel::inDoubt(AgentKind agent) const {
    using Doubt = OnboardingActions::Doubt;
    // No hooksInDoubt action means no doubt, and the agent is then taken at its word.
    switch (actions_.hooksInDoubt ? actions_.hooksInDoubt(agent) : Doubt::none) {
        case Doubt::none: return std::nullopt;
        case Doubt::turnedOff: return BotState::hooksOff;
        case Doubt::cannotTell: return BotState::cannotTell;
    }
    return std::nullopt;
}

void OnboardingModel::connectAllFound() {
    press();
    // The list is copied before any connection starts, because connect() takes agents out of the
    // found state. Three agents start at 0, 0.3 and 0.6 s, and one tapped in the meantime is
    // turned away by the test in connect().
    auto found = foundAgents();
    QPointer<OnboardingModel> self(this);
    for (size_t n = 0; n < found.size(); ++n)
        scheduler_.after(0.3 * static_cast<double>(n), [self, agent = found[n]] {
            if (self) self->connect(agent);
        });
}

// Shortcut and ready

void OnboardingModel::handleShortcut(ShortcutEvent event) {
    switch (event) {
        case ShortcutEvent::keyPressed: play(Kind::key, 0.8f); return;
        case ShortcutEvent::accepted:
            play(Kind::success, 0.8f);
            // A new shortcut is yet to be tried: the step asks for it again.
            if (shortcutTried_) {
                shortcutTried_ = false;
                notify(Field::shortcutTried, animated(Animation::spring(0.5, 0.7)));
            }
            return;
        case ShortcutEvent::rejected:
            ++shakes_;
            notify(Field::shakes);
            play(Kind::error, 1.0f);
            return;
    }
}

void OnboardingModel::hotkeyUsed() {
    // Use of the shortcut counts only on its own step and until it is confirmed. Leaving the step
    // within the 1.1 s drops the confirmation, as after() ties it to the generation.
    if (step_ != OnboardingStep::shortcut || shortcutTried_) return;
    after(1.1, [this] {
        shortcutTried_ = true;
        notify(Field::shortcutTried, animated(Animation::spring(0.5, 0.7)));
        play(Kind::success, 1.0f);
    });
}

void OnboardingModel::showReady() {
    readyRows_ = 0;
    notify(Field::readyRows);
    // The tiles alone miss agents connected before this showing, or whose
    // scan was left early: the store's states count too.
    std::set<AgentKind> connected;
    // The set merges an agent reported by both sources into one entry and puts the names in
    // AgentKind order.
    for (auto agent : connectedAgents()) connected.insert(agent);
    if (actions_.connectedNow)
        for (auto agent : actions_.connectedNow()) connected.insert(agent);
    readyAgents_.assign(connected.begin(), connected.end());
    notify(Field::readyAgents);
    after(0.45, [this] { play(Kind::swell, 1.0f); });
    // The rows appear at 0.7, 0.98, 1.26 and 1.54 s. The count of 4 must match the number of rows
    // readyRows() returns, or some would never be revealed.
    for (int n = 1; n <= 4; ++n)
        after(0.7 + 0.28 * (n - 1), [this, n] {
            readyRows_ = n;
            notify(Field::readyRows, animated(Animation::spring(0.45, 0.7)));
            play(SoundSynth::Name::note(n + 1), 0.55f);
        });
}

}  // namespace quillaro::app
