// AgentProcesses: what the service asks about the agents' processes and how
// it signals them. SystemAgentProcesses reads /proc and uses kill(2);
// FakeAgentProcesses is made up by a test.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "core/model/agent_kind.h"

namespace quillaro {

class AgentProcesses {
public:
    virtual ~AgentProcesses() = default;
    // The process exists and is the agent's.
    virtual bool isAgentRunning(int32_t pid, AgentKind agent) const = 0;
    // A stop signal to this process may be used to end the agent's turn.
    virtual bool canInterrupt(int32_t pid, AgentKind agent) const = 0;
    // Whether the agent's editor runs; absent for agents without one.
    virtual std::optional<bool> isEditorRunning(AgentKind agent) const = 0;
    // Whether the agent's desktop application holds Codex chats.
    virtual bool isCodexAppRunning() const = 0;
    // A process that has gone is simply not there: no result.
    virtual void sendSignal(int32_t pid, int signal) const = 0;
};

class SystemAgentProcesses final : public AgentProcesses {
public:
    bool isAgentRunning(int32_t pid, AgentKind agent) const override;
    bool canInterrupt(int32_t pid, AgentKind agent) const override;
    std::optional<bool> isEditorRunning(AgentKind agent) const override;
    bool isCodexAppRunning() const override;
    void sendSignal(int32_t pid, int signal) const override;
    static const SystemAgentProcesses& shared();
};

// Processes and editors a test starts and ends; every signal sent and every
// process asked about is kept, and nothing is really signalled.
class FakeAgentProcesses final : public AgentProcesses {
public:
    void start(int32_t pid, AgentKind agent, bool interruptible = true);
    void end(int32_t pid);
    void setEditorRunning(AgentKind agent, std::optional<bool> running);
    void setCodexAppRunning(bool running);

    // Each (process id, signal) sent, in order.
    std::vector<std::pair<int32_t, int>> signalsSent() const;
    // Each (process id, agent) isAgentRunning was asked about, in order.
    std::vector<std::pair<int32_t, AgentKind>> processesAskedAbout() const;

    bool isAgentRunning(int32_t pid, AgentKind agent) const override;
    bool canInterrupt(int32_t pid, AgentKind agent) const override;
    std::optional<bool> isEditorRunning(AgentKind agent) const override;
    bool isCodexAppRunning() const override;
    void sendSignal(int32_t pid, int signal) const override;

private:
    struct Process {
        AgentKind agent;
        bool interruptible;
    };

    mutable std::mutex mutex_;  // guards everything below
    std::map<int32_t, Process> processes_;
    std::map<AgentKind, bool> editors_;
    bool codexApp_ = false;
    mutable std::vector<std::pair<int32_t, int>> signals_;
    mutable std::vector<std::pair<int32_t, AgentKind>> asked_;
};

}  // namespace quillaro
