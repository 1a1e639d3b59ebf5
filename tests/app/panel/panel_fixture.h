// An app store over a real session service (see the shell's store fixture)
// filled with chats of every agent and status, for the panel's views.
#pragma once

#include "app/look/motion_gate.h"
#include "app/store/store_fixture.h"
#include "fake_navigator.h"

namespace quillaro::app {

// Faces and pulses hold still while it lives, so pictures do not depend on the time.
struct StillMotion {
    StillMotion() { MotionGate::shared().setReduceMotion(true); }
    ~StillMotion() { MotionGate::shared().setReduceMotion(false); }
};

class PanelTest : public StoreTest {
protected:
    // A chat of `agent` in `project` whose last event is `kind`, `age` seconds ago.
    SessionKey add(const std::string& id, AgentKind agent, EventKind kind, double age = 0,
                   const std::string& project = "site") {
        const Date when = clock.now() - age;
        AgentEvent tool = serviceEvent({agent, id}, EventKind::toolFinished, when - 1, "Read " + id + ".ts");
        tool.projectPath = "/home/u/" + project;
        tool.toolName = "Read";
        service->store().apply(tool);
        if (kind != EventKind::toolFinished) {
            AgentEvent last = serviceEvent({agent, id}, kind, when, "Step of " + id);
            last.projectPath = tool.projectPath;
            service->store().apply(last);
        }
        return {agent, id};
    }

    void hold(const SessionKey& key, PendingKind kind, const std::string& title) {
        service->store().addPending({UUID::random(), kind, title, std::nullopt, clock.now(), clock.now() + 300}, key);
    }

    // Chats of each group the lists show, from every agent. the lists group, from every agent.
    void fill() {
        hold(add("p1", AgentKind::claude, EventKind::toolFinished, 30, "api"), PendingKind::permission, "Run npm test");
        hold(add("q1", AgentKind::cursor, EventKind::toolFinished, 70, "shop"), PendingKind::reply, "Which colour?");
        add("w1", AgentKind::codex, EventKind::toolFinished, 50, "web");
        add("w2", AgentKind::cursor, EventKind::toolFinished, 200, "docs");
        add("f1", AgentKind::codex, EventKind::turnFinished, 400, "infra");
        add("f2", AgentKind::antigravity, EventKind::turnFinished, 90'000, "mobile");
        add("e1", AgentKind::claude, EventKind::error, 4000, "quillaro");
        open().refresh();
    }

    FakeNavigator navigator;
};

}  // namespace quillaro::app
