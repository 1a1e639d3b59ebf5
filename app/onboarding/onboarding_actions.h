// OnboardingActions: the ways the onboarding model reaches the rest of
// the application. The controller binds them to the agent detector and the
// app store; tests bind them to fakes.
#pragma once

#include <functional>
#include <vector>

#include "core/connections/agent_detector.h"
#include "core/model/agent_kind.h"

namespace quillaro::app {

struct OnboardingActions {
    // Detects the agents now: one entry per kind, no kind twice.
    std::function<std::vector<DetectedAgent>()> detect;
    // Whether the agent's hooks are connected, as the store last read them.
    std::function<bool(AgentKind)> isConnected;
    // Has the store read the agents' hooks again; `done` runs once, later, on
    // the GUI thread. Absent: the last reading stands.
    std::function<void(std::function<void()> done)> readConnections;
    // Hooks in place that may not run, as the store last read them.
    enum class Doubt { none, turnedOff, cannotTell };
    std::function<Doubt(AgentKind)> hooksInDoubt;
    // Connects the agent's hooks; the completion runs once, later, on the GUI
    // thread, with true on success.
    std::function<void(AgentKind, std::function<void(bool)>)> connect;
    // The agents whose hooks are connected, as the store last read them.
    std::function<std::vector<AgentKind>()> connectedNow;
    // Whether a hook of the agent has reached Quillaro (Codex's, once the
    // user trusted them in Codex); absent reads as not yet.
    std::function<bool(AgentKind)> heardFrom;
    // Ends the onboarding: closes the window and records it as seen.
    std::function<void()> finish;
};

}  // namespace quillaro::app
