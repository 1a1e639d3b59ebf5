// AgentAdapter: what every agent's hook adapter does. It reads one hook call
// into an event with its hold kind, turns the user's decision into the
// agent's own answer, gives the safe answer when the application cannot be
// asked, and says which events must not wait. Adapters hold no state and may
// be used from any thread.
#pragma once

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "core/base/clock.h"
#include "core/hook/payload.h"
#include "core/model/agent_event.h"
#include "core/model/decision.h"
#include "core/model/hook_output.h"

namespace quillaro {

class AgentAdapter {
public:
    virtual ~AgentAdapter() = default;

    virtual AgentKind kind() const = 0;

    // The event made from one hook call, with its hold; absent when the call
    // is not one this adapter records (no session id, an unknown event…).
    // `event` is the event name the hook request carries.
    std::optional<ParsedHook> parse(std::string_view event, const Payload& payload,
                                    const Clock& clock = SystemClock::shared()) const {
        return read(event, payload, clock.now());
    }

    // The answer to a parsed call; `decision` is absent when nobody decided.
    virtual HookOutput output(const ParsedHook& parsed, const std::optional<Decision>& decision) const = 0;

    // The answer when the application cannot be asked; by event name alone.
    virtual HookOutput failSafe(std::string_view event) const = 0;

    // Events whose call must not wait on the application.
    virtual bool isFireAndForget(std::string_view event) const = 0;

    // Events whose call the application may hold for the user, by the
    // helper's --event name; every other call is answered at once.
    virtual bool mayHold(std::string_view event) const = 0;

protected:
    virtual std::optional<ParsedHook> read(std::string_view event, const Payload& payload, Date now) const = 0;
};

// What every adapter finds in a call, wherever its agent keeps it.
struct HookFields {
    std::string hookEvent;
    std::string sessionId;
    std::optional<std::string> projectPath;
    std::optional<std::string> transcriptPath;
    std::optional<std::string> model;
};

// One row of an adapter's event table.
struct HookRow {
    HookRow(EventKind eventKind, std::optional<std::string> eventTitle = std::nullopt,
            std::optional<std::string> eventDetail = std::nullopt, std::optional<std::string> tool = std::nullopt,
            HoldKind holdKind = HoldKind::none)
        : kind(eventKind), title(std::move(eventTitle)), detail(std::move(eventDetail)), toolName(std::move(tool)),
          hold(holdKind) {}

    EventKind kind;
    std::optional<std::string> title;
    std::optional<std::string> detail;
    std::optional<std::string> toolName;
    HoldKind hold = HoldKind::none;
    std::optional<std::string> workingFolder;  // of a shell command
    std::optional<std::string> description;    // the agent's own words on a shell command
    std::vector<std::string> workspaceRoots;    // the folders open in the agent's editor
};

// The event of a call: the fields, the row, and the decision its hold asks for.
ParsedHook makeParsedHook(AgentKind agent, HookFields fields, HookRow row, Date receivedAt);

// An answer printed as compact JSON, exit code 0.
HookOutput jsonAnswer(const JSONValue& answer);
// A flat object of texts, keys in the given order.
HookOutput jsonAnswer(std::initializer_list<std::pair<std::string_view, std::string_view>> members);

// The first of two lookups that found something.
inline std::optional<std::string> firstOf(std::optional<std::string> a, std::optional<std::string> b) {
    return a ? std::move(a) : std::move(b);
}

// The message of a denial: the user's own, even when empty; else `fallback`.
std::string denyMessage(const Decision::Deny& deny, std::string_view fallback);

}  // namespace quillaro
