// Other programs for tests: which applications run or are installed is set
// by the test, and every request is written down in `calls`.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "app/platform/workspace.h"

namespace quillaro::app {

class FakeWorkspace : public Workspace {
public:
    bool isRunning(std::string_view appId) const override { return running.count(std::string(appId)) > 0; }
    // A running application counts as installed too, so a test need not list it in both sets.
    bool isInstalled(std::string_view appId) const override {
        return installed.count(std::string(appId)) > 0 || isRunning(appId);
    }
    bool activate(std::string_view appId) override {
        calls.push_back("activate " + std::string(appId));
        return isRunning(appId);
    }
    // Succeeds for an installed application but does not add it to `running`; a later activate()
    // still fails until the test does that.
    bool launch(std::string_view appId) override {
        calls.push_back("launch " + std::string(appId));
        return isInstalled(appId);
    }
    bool openFolder(const std::string& path, std::string_view appId) override {
        calls.push_back("open " + path + " in " + std::string(appId));
        return isInstalled(appId);
    }
    // Succeeds for every path, unlike openFolder(), which depends on the application.
    bool revealFolder(const std::string& path) override {
        calls.push_back("reveal " + path);
        return true;
    }
    bool openTerminal() override {
        calls.push_back("terminal");
        return hasTerminal;
    }

    std::set<std::string> running;
    std::set<std::string> installed;
    bool hasTerminal = true;
    // Oldest first and written before the result is known, so refused requests appear too: opening
    // "/a" in "x" leaves "open /a in x".
    std::vector<std::string> calls;
};

}  // namespace quillaro::app
