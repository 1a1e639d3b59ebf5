// Agent processes whose answers a test sets as functions; unset ones say no.
#pragma once

#include <functional>

#include "core/service/agent_processes.h"

namespace quillaro::app {

// The functions are asked anew at each call, so a test can change an answer while a store is open.
struct ScriptedProcesses final : quillaro::AgentProcesses {
    std::function<bool(int32_t, quillaro::AgentKind)> running, interruptible;
    std::function<bool()> codexApp;

    // Calling an empty std::function throws, so each one is tested first.
    bool isAgentRunning(int32_t pid, quillaro::AgentKind agent) const override { return running && running(pid, agent); }
    bool canInterrupt(int32_t pid, quillaro::AgentKind agent) const override {
        return interruptible && interruptible(pid, agent);
    }
    // No value, which is neither yes nor no.
    std::optional<bool> isEditorRunning(quillaro::AgentKind) const override { return std::nullopt; }
    bool isCodexAppRunning() const override { return codexApp && codexApp(); }
    // Does nothing, so the made-up process ids of the tests never signal a real program.
    void sendSignal(int32_t, int) const override {}
};

}  // namespace quillaro::app
