// A started service in its own home, and the real quillaro-hook run as a
// child process against it, as an agent's hook would run it.
#pragma once

#include <future>
#include <memory>
#include <string>

#include "child_process.h"
#include "core/service/service_fixture.h"

namespace quillaro::testing {

struct HookRun {
    std::string out;
    int exitCode;
};

class HelperTest : public ServiceTest {
protected:
    HelperTest() { start(); }

    // Variables the helper gets beyond this process's own, as the agent's.
    std::map<std::string, std::string> agentEnvironment;

    void start() {
        auto started = service->start();
        ASSERT_TRUE(started.ok()) << started.error().message;
    }

    // Starts the helper for one hook call; its answer arrives later.
    std::future<HookRun> hook(std::string agent, std::string event, std::string payload,
                              std::shared_ptr<ChildProcess>* process = nullptr) {
        static const std::string helper = std::string(QV_BIN_DIR) + "/quillaro-hook";
        std::map<std::string, std::string> environment = agentEnvironment;
        environment["QUILLARO_HOME"] = home.path().string();
        auto child = std::make_shared<ChildProcess>(
            std::vector<std::string>{helper, "--agent", agent, "--event", event}, environment);
        EXPECT_TRUE(child->started());
        if (process) *process = child;
        child->send(payload);
        child->closeInput();
        return std::async(std::launch::async, [child] {
            std::string out = child->readToEnd(60);
            return HookRun{out, child->exitCode()};
        });
    }
};

}  // namespace quillaro::testing
