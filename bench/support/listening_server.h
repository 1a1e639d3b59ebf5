// A hook server in a fresh home for the benchmarks, answering every call at
// once; the home is removed afterwards.
#pragma once

#include <stdlib.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "core/hook/hook_server.h"

namespace quillaro::bench {

// Runs a HookServer that counts each call and passes it to a supplied function. The constructor
// does the whole setup, and started() stays false if the secret or the start fails, so check it
// before sending calls.
class ListeningServer {
public:
    using Answer = std::function<HookResponse(const HookRequest&)>;

    explicit ListeningServer(Answer answer = [](const HookRequest&) { return HookResponse{}; }) {
        char pattern[] = "/tmp/qv-bench-XXXXXX";
        home_ = ::mkdtemp(pattern);
        paths_ = std::make_unique<QuillaroPaths>(home_);
        auto secret = paths_->loadOrCreateSecret();
        if (!secret.ok()) return;
        secret_ = *secret;
        // The handler copies `answer`, since the parameter is gone once the constructor returns.
        server_ = std::make_unique<HookServer>(*paths_, secret_, [this, answer](const HookRequest& request, const ClientProbe&) {
            ++served_;
            return answer(request);
        });
        started_ = server_->start().ok();
    }
    ~ListeningServer() {
        // Reset by hand, before the home goes: in member order served_ would be destroyed before
        // the server whose handler adds to it.
        server_.reset();
        std::filesystem::remove_all(home_);
    }
    // The handler holds `this`, so the object must stay where it was built.
    ListeningServer(const ListeningServer&) = delete;
    ListeningServer& operator=(const ListeningServer&) = delete;

    bool started() const { return started_; }
    const std::filesystem::path& home() const { return home_; }
    const QuillaroPaths& paths() const { return *paths_; }
    const std::string& secret() const { return secret_; }
    long served() const { return served_; }

private:
    std::filesystem::path home_;
    std::unique_ptr<QuillaroPaths> paths_;
    std::string secret_;
    std::unique_ptr<HookServer> server_;
    std::atomic<long> served_{0};
    bool started_ = false;
};

}  // namespace quillaro::bench
