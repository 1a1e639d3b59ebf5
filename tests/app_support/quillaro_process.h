// The Quillaro program as a child process of a test, in a home folder of the
// test's own, its standard error merged into the output the test reads.
#pragma once

#include <filesystem>
#include <map>
#include <string>

#include "core/model/quillaro_paths.h"
#include "e2e/child_process.h"
#include "support/temp_dir.h"

namespace quillaro::testing {

inline const std::string kQuillaro = std::string(QV_BIN_DIR) + "/Quillaro";
inline const std::string kHookHelper = std::string(QV_BIN_DIR) + "/quillaro-hook";

class QuillaroProcess {
public:
    // `home` holds both Quillaro's state and the agents' files, unless the
    // environment names another HOME for the agents.
    QuillaroProcess(const std::filesystem::path& home, std::map<std::string, std::string> environment = {})
        : process_({"/bin/sh", "-c", "exec \"$0\" \"$@\" 2>&1", kQuillaro, "--home", home.string()},
                   withHome(std::move(environment), home)) {}

    ChildProcess& process() { return process_; }

    // Reads output until a line holds `text`; false when the output ends or goes quiet for `timeout` s.
    bool waitForLine(const std::string& text, double timeout = 20) {
        while (auto line = process_.readLine(timeout))
            if (line->find(text) != std::string::npos) return true;
        return false;
    }

    // Ends it as the desktop would at logout; its exit code.
    int stop() {
        process_.signal(SIGTERM);
        return process_.exitCode();
    }

private:
    static std::map<std::string, std::string> withHome(std::map<std::string, std::string> environment,
                                                       const std::filesystem::path& home) {
        environment.emplace("HOME", home.string());
        return environment;
    }

    ChildProcess process_;
};

// Waits until `path` exists (a socket the program makes once it runs).
inline bool waitForFile(const std::filesystem::path& path, double seconds = 20) {
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!std::filesystem::exists(path)) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

}  // namespace quillaro::testing
