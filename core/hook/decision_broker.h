// DecisionBroker: where a held hook call meets the user's answer. The
// connection thread serving a held request opens the request's id with
// expect() before the request is shown anywhere, then blocks in wait() under
// it; whoever gets the user's answer calls resolve() with that id, and an
// answer that comes before the wait has begun is kept for it.
// The wait also ends at its deadline, when the helper hangs up, or when the
// broker is stopped. The broker knows nothing of chats or agents. Its owner
// stops it and lets every wait return before destroying it.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <variant>

#include "core/model/decision.h"
#include "core/model/uuid.h"

namespace quillaro {

class DecisionBroker {
public:
    // How one wait ended.
    struct Result {
        struct Decided {
            Decision decision;
            bool operator==(const Decided&) const = default;
        };
        struct TimedOut { bool operator==(const TimedOut&) const = default; };
        struct ClientGone { bool operator==(const ClientGone&) const = default; };
        // The broker was stopped: the owner is going away and answers with its fail-safe.
        struct Stopped { bool operator==(const Stopped&) const = default; };
        // The request was answered elsewhere (in the agent itself): nobody decided here.
        struct Withdrawn { bool operator==(const Withdrawn&) const = default; };

        std::variant<Decided, TimedOut, ClientGone, Stopped, Withdrawn> value;

        static Result decided(Decision decision) { return {Decided{std::move(decision)}}; }
        static Result timedOut() { return {TimedOut{}}; }
        static Result clientGone() { return {ClientGone{}}; }
        static Result stopped() { return {Stopped{}}; }
        static Result withdrawn() { return {Withdrawn{}}; }

        template <class Case>
        const Case* as() const { return std::get_if<Case>(&value); }
        template <class Case>
        bool is() const { return std::holds_alternative<Case>(value); }

        bool operator==(const Result&) const = default;
    };

    DecisionBroker() = default;
    DecisionBroker(const DecisionBroker&) = delete;
    DecisionBroker& operator=(const DecisionBroker&) = delete;

    // Opens `id` for answers: from now on resolve() and withdraw() of it are
    // kept for the wait() that must follow on the same thread. Use a fresh id
    // for every request.
    void expect(const UUID& id);
    // Blocks until an answer for `id` arrives (or has arrived since
    // expect()), `timeoutSeconds` pass, or `isClientGone` (asked at least
    // every 0.25 s and by every answer, from any thread, at times from two at
    // once, so it must be quick and must not call back into the broker)
    // says the helper has hung up. Opens `id` itself when
    // expect() was not called. The id is closed when the wait returns.
    Result wait(const UUID& id, double timeoutSeconds, const std::function<bool()>& isClientGone);

    // Stores the answer for an open id and wakes its thread. False when the
    // id is not open or it already has an answer (the first answer wins), and
    // when its wait's client test says the helper has hung up: the wait then
    // ends as `clientGone`.
    bool resolve(const UUID& id, Decision decision);
    // Ends the wait of `id` without an answer (`withdrawn`). False when
    // the id is not open or it already has an answer: the first one wins,
    // so a withdrawn request can no longer be answered and the other way round.
    bool withdraw(const UUID& id);

    // Whether `id` is open: expected or waited on, and its wait not over.
    bool isWaiting(const UUID& id) const;

    // Ends every wait with `stopped`, now and from then on; resolve() then refuses.
    void stop();

private:
    struct Waiter;
    // The waiter of an open id; null for one not open.
    std::shared_ptr<Waiter> waiterOf(const UUID& id) const;
    // Ends the wait of `waiter` (none: nothing) with `end`, under the
    // waiter's lock, as long as nothing has ended it; whether `end` took its answer.
    bool endWait(const std::shared_ptr<Waiter>& waiter, const std::function<bool(Waiter&)>& end);

    mutable std::mutex lock_;  // guards waiters_ and stopped_; never held with a waiter's lock
    std::unordered_map<UUID, std::shared_ptr<Waiter>> waiters_;
    bool stopped_ = false;
};

}  // namespace quillaro
