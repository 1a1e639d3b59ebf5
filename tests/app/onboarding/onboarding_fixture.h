// An onboarding model on a virtual clock, with fake actions, its sounds and
// its changes written down as lines with their times ("0.62 note(3) 0.50").
#pragma once

#include <QString>

#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/onboarding/onboarding_model.h"
#include "app/platform/fake/fake_user_defaults.h"

namespace quillaro::app {

inline std::string soundLabel(const SoundSynth::Name& name) {
    static const char* kinds[] = {"note", "wake", "eyesOpen", "pop", "tick", "snap",
                                  "success", "error", "whoosh", "swell", "key"};
    std::string label = kinds[static_cast<int>(name.kind)];
    if (name.kind == SoundSynth::Name::Kind::note) label += "(" + std::to_string(name.noteIndex) + ")";
    return label;
}

inline std::string fixed(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", value + 0.0);
    return text;
}

struct RecordingSounds : InterfaceSounds {
    explicit RecordingSounds(const Clock& c, Date s) : clock(c), start(s) {}
    void play(SoundSynth::Name name, float volume, float pan, double after) override {
        std::string line = fixed(clock.now() - start) + " " + soundLabel(name) + " " + fixed(volume);
        if (pan != 0) line += " pan " + fixed(pan);
        if (after != 0) line += " after " + fixed(after);
        played.push_back(line);
    }
    const Clock& clock;
    Date start;
    std::vector<std::string> played;
};

struct OnboardingFixture {
    explicit OnboardingFixture(bool reduceMotion = false) {
        actions.detect = [this] { return agents; };
        actions.isConnected = [this](AgentKind agent) { return hooked[agent]; };
        actions.hooksInDoubt = [this](AgentKind agent) { return doubts[agent]; };
        actions.connect = [this](AgentKind agent, std::function<void(bool)> done) {
            connectCalls.push_back(fixed(clock.now() - start) + " " + std::string(rawValue(agent)));
            pending[agent] = std::move(done);
        };
        actions.connectedNow = [this] {
            std::vector<AgentKind> connected;
            for (auto [agent, on] : hooked)
                if (on) connected.push_back(agent);
            return connected;
        };
        actions.finish = [this] { finished.push_back(fixed(clock.now() - start)); };
        actions.heardFrom = [this](AgentKind agent) { return heard.contains(agent); };
        model = std::make_unique<OnboardingModel>(
            actions, OnboardingModel::Environment{sounds, scheduler, clock, defaults, reduceMotion});
        QObject::connect(model.get(), &OnboardingModel::changed, [this](const OnboardingChange& change) {
            changes.push_back({clock.now() - start, change});
        });
    }

    void install(std::initializer_list<AgentKind> kinds) {
        agents.clear();
        for (auto agent : kAllAgents) {
            DetectedAgent entry{agent, false, {}};
            for (auto kind : kinds)
                if (kind == agent) entry = {agent, true, {"/usr/bin/" + std::string(rawValue(agent))}};
            agents.push_back(entry);
        }
    }
    // Moves the virtual clock to `seconds` after the start.
    void at(double seconds) { scheduler.advance(start + seconds - clock.now()); }
    // Completes the connection of `agent` now; one that worked is read as
    // connected from then on (unless the agent's settings keep its hooks
    // from running), as the store reads the hooks again before it tells.
    void complete(AgentKind agent, bool ok) {
        auto done = std::move(pending.at(agent));
        pending.erase(agent);
        if (ok) hooked[agent] = doubts[agent] == OnboardingActions::Doubt::none;
        done(ok);
    }
    // The sounds played since the last call.
    std::vector<std::string> takeSounds() { return std::exchange(sounds.played, {}); }

    ManualClock clock;
    Date start = clock.now();
    ManualScheduler scheduler{clock};
    FakeUserDefaults defaults;
    RecordingSounds sounds{clock, start};
    OnboardingActions actions;
    std::vector<DetectedAgent> agents;
    std::map<AgentKind, bool> hooked;
    std::map<AgentKind, OnboardingActions::Doubt> doubts;
    std::set<AgentKind> heard;  // agents whose hooks have reached Quillaro
    std::map<AgentKind, std::function<void(bool)>> pending;
    std::vector<std::string> connectCalls;
    std::vector<std::string> finished;
    std::vector<std::pair<double, OnboardingChange>> changes;
    std::unique_ptr<OnboardingModel> model;
};

}  // namespace quillaro::app
