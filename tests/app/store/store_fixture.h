// An app store over a real session service, connection manager and usage
// reader in a temporary home, with a settable clock, timers moved by hand,
// its own user defaults and fakes of the services the application lends it.
#pragma once

#include <gtest/gtest.h>

#include <QTest>

#include <atomic>
#include <future>
#include <map>
#include <memory>
#include <vector>

#include "app/platform/fake/fake_login_item.h"
#include "app/platform/fake/fake_user_defaults.h"
#include "app/store/app_store.h"
#include "app/store/draft_store.h"
#include "app/store/scripted_processes.h"
#include "app_support/qt_printing.h"
#include "core/connections/connection_manager.h"
#include "core/service/quillaro_service.h"
#include "core/service/service_event.h"
#include "e2e/child_process.h"
#include "support/temp_dir.h"

namespace quillaro::app {

class FakeSound final : public SoundControl {
public:
    void setMuted(bool on) override { muted = on; }
    void playAlert(Alert::Kind kind) override { played.push_back(kind); }
    std::optional<bool> muted;
    std::vector<Alert::Kind> played;
};

class FakeNotificationPermission final : public NotificationPermission {
public:
    void sendTest(std::function<void(bool)> done) override {
        ++tests;
        done(refused);
    }
    void checkBlocked(std::function<void(bool)> done) override {
        ++checks;
        done(refused);
    }
    bool refused = false;
    int tests = 0, checks = 0;
};

class FakeUpdates final : public UpdateChecks {
public:
    void setAutomatic(bool on) override { calls.push_back(on); }
    std::vector<bool> calls;
};

// What one run of quillaro-hook printed, and how it exited.
struct HookRun {
    std::string out;
    int exitCode;
};

class StoreTest : public ::testing::Test {
protected:
    StoreTest() {
        processes.interruptible = [this](int32_t, AgentKind) {
            ++processQuestions;
            return false;
        };
    }
    ~StoreTest() override { store.reset(); }

    AppStore& open(bool withBackend = true, bool demoAllowed = false) {
        store.reset();
        AppStoreOptions options;
        options.clock = &clock;
        options.scheduler = &scheduler;
        options.drafts = &drafts;
        options.defaults = &defaults;
        options.demoAllowed = demoAllowed;
        options.processes = &processes;
        options.paths = paths;
        std::optional<StoreBackend> backend;
        if (withBackend) backend.emplace(StoreBackend{*service, connections, usage});
        store = std::make_unique<AppStore>(backend, services(), options);
        return *store;
    }
    StoreServices services() { return {&notifications, &loginItem, soundControl ? soundControl : &sound, &updates}; }

    // A chat with one tool entry at the current time (a shown chat).
    SessionKey addChat(const std::string& id, AgentKind agent = AgentKind::claude) {
        AgentEvent event = serviceEvent({agent, id}, EventKind::toolFinished, clock.now(), "Read " + id + ".ts");
        event.projectPath = "/home/u/" + id;
        event.toolName = "Read";
        service->store().apply(event);
        return {agent, id};
    }
    // Runs quillaro-hook for one call as Claude Code (or `agent`) would, with
    // this process's environment and `environment`; its answer comes later.
    std::future<HookRun> hook(const std::string& event, const std::string& payload, const std::string& agent = "claude",
                              std::map<std::string, std::string> environment = {}) {
        environment["QUILLARO_HOME"] = paths.home().string();
        auto child = std::make_shared<quillaro::testing::ChildProcess>(
            std::vector<std::string>{std::string(QV_BIN_DIR) + "/quillaro-hook", "--agent", agent, "--event", event},
            environment);
        EXPECT_TRUE(child->started());
        child->send(payload);
        child->closeInput();
        return std::async(std::launch::async, [child] {
            std::string out = child->readToEnd(60);
            return HookRun{out, child->exitCode()};
        });
    }
    const Session* listed(const SessionKey& key) const {
        for (const Session& chat : store->sessions())
            if (chat.key == key) return &chat;
        return nullptr;
    }
    // Runs the GUI thread's queued work until `condition` holds.
    static bool eventually(const std::function<bool()>& condition) { return QTest::qWaitFor(condition, 20000); }

    quillaro::testing::TempDir root{"qv-store"};
    QuillaroPaths paths{root.path()};
    ManualClock clock{1'700'000'000};
    ManualScheduler scheduler{clock};
    // The service's own process table: another test of the run may start a
    // stand-in editor or agent.
    FakeAgentProcesses serviceProcesses;
    std::unique_ptr<QuillaroService> service = std::make_unique<QuillaroService>(paths, clock, serviceProcesses);
    ConnectionManager connections{paths, AgentDetector(paths.home(), {}, {}),
                                  std::filesystem::path(QV_BIN_DIR) / "quillaro-hook", clock};
    UsageReader usage{paths.home(), paths.claudeLimitsFile(), clock};
    DraftStore drafts{paths.draftsFile(), scheduler};
    FakeUserDefaults defaults;
    ScriptedProcesses processes;
    std::atomic<int> processQuestions{0};
    FakeSound sound;
    SoundControl* soundControl = nullptr;  // in place of `sound` when set
    FakeNotificationPermission notifications;
    FakeLoginItem loginItem;
    FakeUpdates updates;
    std::unique_ptr<AppStore> store;
};

}  // namespace quillaro::app
