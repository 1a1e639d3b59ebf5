/*
 * Lets the host's input answer held requests, list chats, have a chat read again and quit, and
 * turns alerts and expired requests into JSON. The three answering commands share one path: it
 * parses the request's id, asks the command for a decision and hands that to the service, whose
 * result tells whether the answer was taken. Bad input prints an error and returns true, so of
 * these commands only "quit" stops the host. The handlers keep references to the service and the
 * output, which must both outlive the table's use.
 */
#include "service_host/service_commands.h"

#include "core/base/text.h"

namespace quillaro {
namespace {

// Answers the request named by the first word of `arguments` with the
// decision made from the rest of the line.
bool answer(QuillaroService& service, HostOutput& output, std::string_view command, std::string_view arguments,
            const std::function<std::optional<Decision>(std::string_view rest)>& decide) {
    std::string_view rest;
    std::string_view idText = firstWord(arguments, rest);
    auto id = UUID::parse(idText);
    if (!id) {
        output.error("\"" + std::string(command) + "\" needs the id of a pending request, not \"" + std::string(idText) + "\".");
        return true;
    }
    auto decision = decide(rest);
    // No decision means `decide` has printed its own error, as "reply" does without a text; the
    // request is left unanswered.
    if (!decision) return true;
    if (!service.answerRequest(*id, *decision)) {
        output.error("No pending request " + std::string(idText) + " waits for \"" + std::string(command) + "\".");
        return true;
    }
    JSONValue line = JSONValue::object();
    line.set("answered", JSONValue::string(id->uuidString()));
    line.set("with", JSONValue::string(std::string(command)));
    output.json(line);
    return true;
}

std::string_view kindName(Alert::Kind kind) {
    switch (kind) {
        case Alert::Kind::needsPermission: return "needsPermission";
        case Alert::Kind::waitingReply: return "waitingReply";
        case Alert::Kind::finished: return "finished";
        case Alert::Kind::error: return "error";
    }
    // With no default case above, a compiler can warn when a kind is left out; this serves a value
    // that matches none.
    return "";
}

}  // namespace

void addServiceCommands(CommandTable& table, QuillaroService& service, HostOutput& output) {
    table.add("allow", "allow REQUEST", [&](std::string_view arguments) {
        return answer(service, output, "allow", arguments, [](std::string_view) { return Decision::allow(); });
    });
    table.add("deny", "deny REQUEST [message]", [&](std::string_view arguments) {
        return answer(service, output, "deny", arguments, [](std::string_view rest) {
            // The message is optional: blanks alone count as none, and the request is still
            // denied.
            std::string_view message = trimmed(rest);
            return Decision::deny(message.empty() ? std::nullopt : std::optional<std::string>(message));
        });
    });
    table.add("reply", "reply REQUEST text", [&](std::string_view arguments) {
        return answer(service, output, "reply", arguments, [&](std::string_view rest) -> std::optional<Decision> {
            std::string_view text = trimmed(rest);
            // Unlike a denial, a reply means nothing without its text, so the service is not
            // called.
            if (text.empty()) {
                output.error("Nothing to send.");
                return std::nullopt;
            }
            return Decision::reply(std::string(text));
        });
    });
    table.add("sessions", "sessions", [&](std::string_view) {
        JSONValue::Array chats;
        for (const auto& chat : service.store().chats()) chats.push_back(toJSON(*chat));
        output.json(JSONValue::array(std::move(chats)));
        return true;
    });
    // A chat whose file stuck in an earlier run is read again, at the user's word.
    table.add("read-again", "read-again AGENT SESSION", [&](std::string_view arguments) {
        std::string_view rest;
        const std::string_view agentText = firstWord(arguments, rest);
        const auto agent = fromRaw<AgentKind>(agentText);
        // The id is the whole rest of the line, not one word, so blanks inside it are kept.
        const std::string_view id = trimmed(rest);
        // The agent is tested first, because the key on the right reads `*agent`, which must hold
        // a value.
        if (!agent || !service.store().chat(SessionKey{*agent, std::string(id)})) {
            output.error("\"read-again\" needs an agent and the id of one of its chats, not \"" +
                         std::string(trimmed(arguments)) + "\".");
            return true;
        }
        service.readAgain(SessionKey{*agent, std::string(id)});
        output.json(JSONObjectBuilder().add("readingAgain", std::string(id)).build());
        return true;
    });
    table.add("quit", "quit", [](std::string_view) { return false; });
}

JSONValue alertLine(const Alert& alert) {
    return JSONObjectBuilder()
        .add("alert", kindName(alert.kind))
        .add("agent", alert.key.agent)
        .add("session", alert.key.id)
        .add("request", alert.requestId)
        .add("title", alert.title)
        .add("detail", alert.detail)
        .add("informational", alert.informational)
        .add("turnEnded", alert.turnEnded)
        .build();
}

std::optional<JSONValue> expiredLine(const QuillaroService::EndedRequest& ended) {
    // A request that ended in any other way gives no value, and the caller then prints nothing.
    if (!std::holds_alternative<SessionStore::Outcome::TimedOut>(ended.outcome.value)) return std::nullopt;
    // "after" is the time the request was allowed, not a measured wait: created at 100 with its
    // deadline at 160, it gives 60.
    return JSONObjectBuilder()
        .add("expired", ended.request.id)
        .add("agent", ended.key.agent)
        .add("session", ended.key.id)
        .add("title", ended.request.title)
        .add("after", ended.request.deadline - ended.request.createdAt)
        .build();
}

}  // namespace quillaro
