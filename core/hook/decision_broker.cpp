#include "core/hook/decision_broker.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <optional>

namespace quillaro {
namespace {

using SteadyClock = std::chrono::steady_clock;

// A waiting thread looks at its deadline and its client at least this often.
constexpr auto kCheckInterval = std::chrono::milliseconds(250);
// Longer time-outs are cut to this, which keeps the deadline arithmetic finite.
constexpr double kLongestWaitSeconds = 10.0 * 365 * 86400;

}  // namespace

struct DecisionBroker::Waiter {
    std::mutex mutex;  // guards every field
    std::condition_variable wake;
    std::optional<Decision> decision;
    bool stopped = false;
    bool withdrawn = false;
    // Found gone by an answer, which it then did not take.
    bool clientGone = false;
    // The wait's test for a vanished client, while the wait runs.
    const std::function<bool()>* isClientGone = nullptr;
    // Answers asking that test now, without the lock: the wait keeps the
    // test (and the helper's connection it looks at) until they are done.
    int asking = 0;
    std::condition_variable asked;

    bool ended() const { return decision || stopped || withdrawn || clientGone; }
};

void DecisionBroker::expect(const UUID& id) {
    auto waiter = std::make_shared<Waiter>();
    std::lock_guard guard(lock_);
    // After a stop nothing is answered any more.
    waiter->stopped = stopped_;
    waiters_[id] = std::move(waiter);
}

DecisionBroker::Result DecisionBroker::wait(const UUID& id, double timeoutSeconds,
                                            const std::function<bool()>& isClientGone) {
    std::shared_ptr<Waiter> waiter;
    {
        std::lock_guard guard(lock_);
        auto& entry = waiters_[id];
        if (!entry) entry = std::make_shared<Waiter>();
        waiter = entry;
        if (stopped_) {
            waiters_.erase(id);
            return Result::stopped();
        }
    }
    const double seconds = timeoutSeconds > 0 ? std::min(timeoutSeconds, kLongestWaitSeconds) : 0.0;
    const auto deadline =
        SteadyClock::now() + std::chrono::duration_cast<SteadyClock::duration>(std::chrono::duration<double>(seconds));

    std::optional<Result> ended;
    {
        std::unique_lock guard(waiter->mutex);
        if (isClientGone) waiter->isClientGone = &isClientGone;
        while (!waiter->ended()) {
            auto now = SteadyClock::now();
            if (now >= deadline) {
                ended = Result::timedOut();
                break;
            }
            if (isClientGone && isClientGone()) {
                ended = Result::clientGone();
                break;
            }
            waiter->wake.wait_until(guard, std::min(now + kCheckInterval, deadline));
        }
        waiter->asked.wait(guard, [&] { return waiter->asking == 0; });
        waiter->isClientGone = nullptr;
        if (!ended && waiter->decision) ended = Result::decided(*waiter->decision);
        else if (!ended && waiter->clientGone) ended = Result::clientGone();
        else if (!ended) ended = waiter->withdrawn ? Result::withdrawn() : Result::stopped();
    }

    std::lock_guard guard(lock_);
    // Only this wait's own entry: a later wait may have registered the same id.
    if (auto it = waiters_.find(id); it != waiters_.end() && it->second == waiter) waiters_.erase(it);
    return *ended;
}

std::shared_ptr<DecisionBroker::Waiter> DecisionBroker::waiterOf(const UUID& id) const {
    std::lock_guard guard(lock_);
    auto it = waiters_.find(id);
    return it == waiters_.end() ? nullptr : it->second;
}

bool DecisionBroker::endWait(const std::shared_ptr<Waiter>& waiter, const std::function<bool(Waiter&)>& end) {
    if (!waiter) return false;
    std::lock_guard guard(waiter->mutex);
    if (waiter->ended()) return false;
    const bool taken = end(*waiter);
    waiter->wake.notify_all();
    return taken;
}

bool DecisionBroker::resolve(const UUID& id, Decision decision) {
    const std::shared_ptr<Waiter> waiter = waiterOf(id);
    if (!waiter) return false;
    // The waiting thread looks at its client only now and then: an answer
    // given just after the client went must not count as delivered. The
    // client is asked with no lock held, so that the answering thread (the
    // interface's) neither waits for the waiting one nor holds it up.
    const std::function<bool()>* isClientGone = nullptr;
    {
        std::lock_guard guard(waiter->mutex);
        if (waiter->ended()) return false;
        isClientGone = waiter->isClientGone;
        if (isClientGone) ++waiter->asking;
    }
    const bool gone = isClientGone && (*isClientGone)();
    if (isClientGone) {
        std::lock_guard guard(waiter->mutex);
        if (--waiter->asking == 0) waiter->asked.notify_all();
    }
    return endWait(waiter, [&](Waiter& ending) {
        if (gone) {
            ending.clientGone = true;
            return false;
        }
        ending.decision = std::move(decision);
        return true;
    });
}

bool DecisionBroker::withdraw(const UUID& id) {
    return endWait(waiterOf(id), [](Waiter& waiter) {
        waiter.withdrawn = true;
        return true;
    });
}

bool DecisionBroker::isWaiting(const UUID& id) const {
    std::lock_guard guard(lock_);
    return waiters_.contains(id);
}

void DecisionBroker::stop() {
    std::unordered_map<UUID, std::shared_ptr<Waiter>> waiting;
    {
        std::lock_guard guard(lock_);
        stopped_ = true;
        waiting = waiters_;
    }
    for (auto& [id, waiter] : waiting) {
        std::lock_guard guard(waiter->mutex);
        if (waiter->ended()) continue;
        waiter->stopped = true;
        waiter->wake.notify_all();
    }
}

}  // namespace quillaro
