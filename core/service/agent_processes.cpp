/*
 * Answers questions about agent processes and sends them signals, in two interchangeable forms.
 * The system form passes questions to ProcessProbe and signals to the operating system. The fake
 * form answers from tables that its setters fill, and notes signals instead of delivering them;
 * one mutex guards all its state, so it can be driven and queried from different threads.
 */
#include "core/service/agent_processes.h"

#include <signal.h>

#include "core/service/process_probe.h"

namespace quillaro {

bool SystemAgentProcesses::isAgentRunning(int32_t pid, AgentKind agent) const {
    return ProcessProbe::isRunning(pid, agent);
}

bool SystemAgentProcesses::canInterrupt(int32_t pid, AgentKind agent) const {
    return ProcessProbe::canInterrupt(pid, agent);
}

std::optional<bool> SystemAgentProcesses::isEditorRunning(AgentKind agent) const {
    return ProcessProbe::editorRunning(agent);
}

bool SystemAgentProcesses::isCodexAppRunning() const { return ProcessProbe::codexAppRunning(); }

// The number must be that of a single process: kill() takes zero and negative numbers as process
// groups.
void SystemAgentProcesses::sendSignal(int32_t pid, int signal) const { ::kill(pid, signal); }

const SystemAgentProcesses& SystemAgentProcesses::shared() {
    // Created on first use, and the language makes that happen once even with several threads
    // calling.
    static const SystemAgentProcesses processes;
    return processes;
}

void FakeAgentProcesses::start(int32_t pid, AgentKind agent, bool interruptible) {
    std::lock_guard lock(mutex_);
    // Starting a number that is already there replaces its agent and its interruptible flag.
    processes_[pid] = {agent, interruptible};
}

void FakeAgentProcesses::end(int32_t pid) {
    std::lock_guard lock(mutex_);
    processes_.erase(pid);
}

void FakeAgentProcesses::setEditorRunning(AgentKind agent, std::optional<bool> running) {
    std::lock_guard lock(mutex_);
    // An absent value removes the entry, after which isEditorRunning() answers absent again, which
    // is distinct from false.
    if (running) editors_[agent] = *running;
    else editors_.erase(agent);
}

void FakeAgentProcesses::setCodexAppRunning(bool running) {
    std::lock_guard lock(mutex_);
    codexApp_ = running;
}

std::vector<std::pair<int32_t, int>> FakeAgentProcesses::signalsSent() const {
    std::lock_guard lock(mutex_);
    return signals_;
}

std::vector<std::pair<int32_t, AgentKind>> FakeAgentProcesses::processesAskedAbout() const {
    std::lock_guard lock(mutex_);
    return asked_;
}

bool FakeAgentProcesses::isAgentRunning(int32_t pid, AgentKind agent) const {
    std::lock_guard lock(mutex_);
    // Noted before the lookup, so questions about unknown processes are recorded too.
    // canInterrupt() leaves no such trace.
    asked_.emplace_back(pid, agent);
    auto found = processes_.find(pid);
    return found != processes_.end() && found->second.agent == agent;
}

bool FakeAgentProcesses::canInterrupt(int32_t pid, AgentKind agent) const {
    std::lock_guard lock(mutex_);
    auto found = processes_.find(pid);
    return found != processes_.end() && found->second.agent == agent && found->second.interruptible;
}

std::optional<bool> FakeAgentProcesses::isEditorRunning(AgentKind agent) const {
    std::lock_guard lock(mutex_);
    auto found = editors_.find(agent);
    if (found == editors_.end()) return std::nullopt;
    return found->second;
}

bool FakeAgentProcesses::isCodexAppRunning() const {
    std::lock_guard lock(mutex_);
    return codexApp_;
}

void FakeAgentProcesses::sendSignal(int32_t pid, int signal) const {
    std::lock_guard lock(mutex_);
    // The signal does not end the fake process; it stays in the table until end() is called.
    signals_.emplace_back(pid, signal);
}

}  // namespace quillaro
