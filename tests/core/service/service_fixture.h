// A session service in its own home folder, with a settable clock, the
// alerts and updates it raises, and hook calls made on connections whose
// helper end the test holds (so that it can hang up during a hold).
#pragma once

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <functional>
#include <future>
#include <mutex>
#include <vector>

#include "core/service/agent_processes.h"
#include "core/service/quillaro_service.h"
#include "core/service/service_event.h"
#include "support/eventually.h"
#include "support/temp_dir.h"

namespace quillaro::testing {

// One connection as the hook server would hand it to the handler.
class FakeConnection {
public:
    FakeConnection() { ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds_); }
    ~FakeConnection() {
        ::close(fds_[0]);
        hangUp();
    }
    ClientProbe probe() const { return ClientProbe{fds_[0]}; }
    // The helper's end, where the answer arrives.
    int helperEnd() const { return fds_[1]; }
    // The hook helper goes away.
    void hangUp() {
        if (fds_[1] >= 0) ::close(fds_[1]);
        fds_[1] = -1;
    }

private:
    int fds_[2] = {-1, -1};
};

inline HookRequest hookRequest(std::string agent, std::string event, std::string_view payload) {
    HookRequest request;
    request.agent = std::move(agent);
    request.event = std::move(event);
    auto parsed = JSONValue::parse(payload);
    EXPECT_TRUE(parsed.ok()) << payload;
    if (parsed.ok()) request.payload = std::make_shared<const JSONValue>(std::move(*parsed));
    request.pid = 1;
    return request;
}

// `request` with its payload changed by `edit` (a payload is shared, never changed in place).
inline HookRequest edited(HookRequest request, const std::function<void(JSONValue&)>& edit) {
    JSONValue payload = *request.payload;
    edit(payload);
    request.payload = std::make_shared<const JSONValue>(std::move(payload));
    return request;
}

// An event as the service itself makes it, for the chat `id` of `agent`.
inline AgentEvent serviceEvent(AgentKind agent, std::string id, EventKind kind, Date at,
                               std::optional<std::string> detail = std::nullopt) {
    return quillaro::serviceEvent(SessionKey{agent, std::move(id)}, kind, at, std::nullopt, std::move(detail));
}

class ServiceTest : public ::testing::Test {
protected:
    ServiceTest() { makeService(); }
    ~ServiceTest() override { service.reset(); }

    // (Re)builds the service over the same home folder; `steps` stands in
    // for the reading of Antigravity's step files.
    void makeService(AntigravitySync::StepSource steps = nullptr) {
        service.reset();
        service = std::make_unique<QuillaroService>(QuillaroPaths(home.path()), clock, processes, std::move(steps));
        service->setOnAlert([this](const Alert& alert) {
            std::lock_guard lock(mutex);
            raised.push_back(alert);
        });
        service->setOnUpdate([this] { ++updates; });
    }

    HookOutput call(const HookRequest& request) {
        FakeConnection connection;
        return service->handle(request, connection.probe()).output;
    }
    HookOutput call(std::string agent, std::string event, std::string_view payload) {
        return call(hookRequest(std::move(agent), std::move(event), payload));
    }

    // A call that may be held, answered on its own thread.
    struct HeldCall {
        std::unique_ptr<FakeConnection> connection = std::make_unique<FakeConnection>();
        std::future<HookOutput> answer;
    };
    HeldCall callInBackground(const HookRequest& request) {
        HeldCall held;
        ClientProbe probe = held.connection->probe();
        held.answer = std::async(std::launch::async, [this, request, probe] {
            return service->handle(request, probe).output;
        });
        return held;
    }

    // Waits until `count` requests are pending and returns them, earliest first.
    std::vector<QuillaroService::PendingItem> waitForPending(size_t count = 1) {
        EXPECT_TRUE(eventually([&] { return service->pendingRequests().size() >= count; }));
        return service->pendingRequests();
    }

    std::vector<Alert> alertsSoFar() {
        std::lock_guard lock(mutex);
        return raised;
    }

    void setTimeouts(double permission, double reply) {
        service->settings().update([&](QuillaroSettings& s) {
            s.permissionTimeoutSeconds = permission;
            s.replyTimeoutSeconds = reply;
        });
    }

    TempDir home{"qv-service"};
    ManualClock clock{1'700'000'000};
    // The test's own process table: another test of the run may start a
    // stand-in editor or agent.
    FakeAgentProcesses processes;
    std::unique_ptr<QuillaroService> service;
    std::mutex mutex;
    std::vector<Alert> raised;
    std::atomic<int> updates{0};
};

}  // namespace quillaro::testing
