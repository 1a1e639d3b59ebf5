// A session store on a settable clock in a test home folder, with the chats,
// changes and alerts that the watchers and pollers produce.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <vector>

#include "core/model/session_store.h"
#include "core/service/alert.h"
#include "core/service/chat_reads.h"
#include "core/service/service_event.h"
#include "support/temp_dir.h"
#include "tests/core/service/service_fixture.h"

namespace quillaro::testing {

class WatchTest : public ::testing::Test {
protected:
    // A chat whose last hook arrived `secondsAgo` before now.
    Session chat(AgentKind agent, const std::string& id, EventKind kind = EventKind::working, double secondsAgo = 0,
                 std::optional<std::string> transcript = std::nullopt) {
        AgentEvent event = quillaro::serviceEvent({agent, id}, kind, clock.now() - secondsAgo, "hook");
        event.hookEvent = "Hook";
        event.transcriptPath = std::move(transcript);
        return *store.apply(event);
    }
    Session stored(AgentKind agent, const std::string& id) { return *store.session({agent, id}); }
    PendingRequest addPending(const SessionKey& key, PendingKind kind = PendingKind::permission) {
        PendingRequest request{UUID::random(), kind, "Run ls", std::nullopt, clock.now(), clock.now() + 60};
        store.addPending(request, key);
        return request;
    }
    // The chats the store reports changed while `run` runs, in order.
    std::vector<SessionKey> changesDuring(const std::function<void()>& run) {
        std::vector<SessionKey> changed;
        store.onChange = [&](const StoreChange& change) {
            std::lock_guard lock(mutex);
            changed.push_back(change.key);
        };
        run();
        store.onChange = nullptr;
        return changed;
    }
    std::function<void(const Alert&)> collectAlerts() {
        return [this](const Alert& alert) {
            std::lock_guard lock(mutex);
            alerts.push_back(alert);
        };
    }
    std::vector<Alert> alertsSoFar() {
        std::lock_guard lock(mutex);
        return alerts;
    }

    TempDir home;
    ManualClock clock;
    SessionStore store{clock};
    // Where the watchers read the agents' files; a check waits for them.
    ChatReads reads{"qv.test.reads"};
    std::mutex mutex;
    std::vector<Alert> alerts;
};

}  // namespace quillaro::testing
