// Hook calls as an agent makes them: a real payload of the agent's
// (tests/fixtures/agents) run through the real quillaro-hook, whose answer
// comes later, on a thread of its own.
#pragma once

#include <csignal>
#include <filesystem>
#include <future>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app_support/quillaro_process.h"
#include "core/json/json_value.h"
#include "support/agent_sample.h"
#include "support/temp_dir.h"

namespace quillaro::testing {

// One hook call of an agent through the real helper; its answer comes later.
// The helper runs in a process group of its own, with whatever shell an
// agent runs it through, so that an answer that never comes ends them all.
class HookCall {
public:
    HookCall(const std::vector<std::string>& command, const std::map<std::string, std::string>& environment,
             const std::string& payload)
        : process_(std::make_shared<ChildProcess>(command, environment, true)) {
        process_->send(payload);
        process_->closeInput();
        answer_ = std::async(std::launch::async, [process = process_] {
            std::string answer = process->readToEnd(60);
            if (!process->outputEnded()) process->signalGroup(SIGKILL);
            return answer;
        });
    }

    // The helper run as the agent's settings run it, for a Quillaro whose home is `home`.
    static HookCall helper(const std::filesystem::path& home, const std::string& agent, const std::string& event,
                           const std::string& payload) {
        return HookCall({kHookHelper, "--agent", agent, "--event", event}, {{"HOME", home.string()}}, payload);
    }
    // A real payload of the agent's sent as its own event, as chat `id`'s.
    static HookCall sample(const std::filesystem::path& home, const std::string& agent, const std::string& file,
                           const std::string& id, const std::optional<std::string>& command = std::nullopt) {
        const JSONValue payload = agentSample(agent, file, id, command);
        return helper(home, agent, *payload.get("hook_event_name")->stringValue(), payload.compact());
    }

    // A test that stops early ends the helper rather than wait for its answer.
    ~HookCall() {
        if (answer_.valid()) process_->signalGroup(SIGKILL);
    }
    HookCall(HookCall&&) = default;

    // What the helper printed for the agent, once it has ended (or after a
    // minute without an answer, when it is ended).
    std::string answer() { return answer_.get(); }
    // Whether the helper has ended (it printed its answer).
    bool ended() const { return answer_.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }
    // Signals the helper alone (not the shell or group around it); nothing when it never started.
    void signal(int sig) { process_->signal(sig); }
    int exitCode() { return process_->exitCode(); }

private:
    std::shared_ptr<ChildProcess> process_;
    std::future<std::string> answer_;
};

}  // namespace quillaro::testing
