// A test home for the connection manager: its own home folder, a stand-in
// helper program to install, a settable clock and a detector that looks only
// at the home folder's configuration folders.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <memory>
#include <string>

#include "core/base/clock.h"
#include "core/connections/connection_manager.h"
#include "editor_test_support.h"
#include "support/temp_dir.h"

namespace quillaro::testing {

class ConnectionTestHome : public ::testing::Test {
protected:
    ConnectionTestHome() : paths(root / "home") {
        std::filesystem::create_directories(paths.home());
        writeTextFile(standIn, "#!/bin/sh\necho stand-in\n");
        ::chmod(standIn.c_str(), 0755);
        clock.set(1'772'600'767.0);  // 2026-03-04T05-06-07Z
    }

    // A fresh manager, as after a restart: it loads the record file again.
    ConnectionManager& manager() {
        if (!current) current = makeManager();
        return *current;
    }
    std::unique_ptr<ConnectionManager> makeManager(std::optional<std::filesystem::path> helper = std::nullopt) {
        return std::make_unique<ConnectionManager>(paths, AgentDetector(paths.home(), {}, {}),
                                                   helper ? helper : std::optional(standIn), clock);
    }
    void restart() { current.reset(); }

    std::filesystem::path home() const { return paths.home(); }
    std::filesystem::path settings(AgentKind agent) const {
        return HookConfigEditor::forAgent(agent).configURL(paths.home());
    }
    // Marks the agent as installed through its configuration folder.
    void install(AgentKind agent) {
        std::filesystem::create_directories(settings(agent).parent_path());
        if (agent == AgentKind::antigravity) std::filesystem::create_directories(paths.home() / ".gemini/antigravity");
    }

    TempDir root;
    QuillaroPaths paths;
    std::filesystem::path standIn = root / "bundle/quillaro-hook";
    ManualClock clock;
    std::unique_ptr<ConnectionManager> current;
};

inline std::string fixture(const std::string& name) {
    return readTextFile(std::filesystem::path(QV_FIXTURES_DIR) / "connections" / name);
}

}  // namespace quillaro::testing
