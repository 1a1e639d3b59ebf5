// The neutral events into which every agent's transcript is read, whatever
// the agent's own format. The hand-off bridge, the title lookup and the
// transcript library consume these and never look at an agent's format.
#pragma once

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "core/base/clock.h"
#include "core/base/enum_names.h"

namespace quillaro {

// One tool call of the agent.
struct ToolUse {
    enum class Kind { shell, edit, write, read, search, other };

    std::optional<std::string> id;  // the agent's id of the call, which a later result carries
    std::string name;               // exactly as the agent wrote it
    Kind kind = Kind::other;
    std::optional<std::string> command;  // the full command text of a shell call
    std::vector<std::string> paths;      // at most one, except for patches
    std::optional<Date> time;

    bool operator==(const ToolUse&) const = default;
};

template <>
struct EnumNames<ToolUse::Kind> {
    static constexpr std::array<std::string_view, 6> names{"shell", "edit", "write", "read", "search", "other"};
};

struct TodoItem {
    enum class Status { pending, inProgress, completed };

    std::string text;
    Status status = Status::pending;

    bool operator==(const TodoItem&) const = default;
};

struct TranscriptEvent {
    // A message the user typed, already cleaned by cleanUserText().
    struct User {
        std::string text;
        std::optional<Date> time;
        bool operator==(const User&) const = default;
    };
    // Text the agent wrote.
    struct Assistant {
        std::string text;
        std::optional<Date> time;
        bool operator==(const Assistant&) const = default;
    };
    // The outcome of a tool call; `snippet` is the start of the output, at most 400 characters.
    struct ToolResult {
        std::optional<std::string> id;
        bool isError = false;
        std::string snippet;
        bool operator==(const ToolResult&) const = default;
    };
    // The agent's whole to-do list as it stood at that point.
    struct Todos {
        std::vector<TodoItem> items;
        bool operator==(const Todos&) const = default;
    };
    // A summary of earlier conversation written by the agent's own tool.
    struct Summary {
        std::string text;
        bool operator==(const Summary&) const = default;
    };
    // A title the user gave the chat inside the agent's tool.
    struct Title {
        std::string text;
        bool operator==(const Title&) const = default;
    };
    struct Meta {
        std::optional<std::string> cwd;
        std::optional<std::string> branch;
        std::optional<std::string> sessionId;
        bool operator==(const Meta&) const = default;
    };

    using Payload = std::variant<User, Assistant, ToolUse, ToolResult, Todos, Summary, Title, Meta>;
    Payload payload;

    static TranscriptEvent user(std::string text, std::optional<Date> time = std::nullopt) { return {User{std::move(text), time}}; }
    static TranscriptEvent assistant(std::string text, std::optional<Date> time = std::nullopt) { return {Assistant{std::move(text), time}}; }
    static TranscriptEvent tool(ToolUse use) { return {std::move(use)}; }
    static TranscriptEvent result(std::optional<std::string> id, bool isError, std::string snippet) {
        return {ToolResult{std::move(id), isError, std::move(snippet)}};
    }
    static TranscriptEvent todos(std::vector<TodoItem> items) { return {Todos{std::move(items)}}; }
    static TranscriptEvent summary(std::string text) { return {Summary{std::move(text)}}; }
    static TranscriptEvent title(std::string text) { return {Title{std::move(text)}}; }
    static TranscriptEvent meta(std::optional<std::string> cwd, std::optional<std::string> branch, std::optional<std::string> sessionId) {
        return {Meta{std::move(cwd), std::move(branch), std::move(sessionId)}};
    }

    // The payload when the event is of that case, else null.
    template <class T>
    const T* as() const { return std::get_if<T>(&payload); }

    bool operator==(const TranscriptEvent&) const = default;
};

// The result of reading one transcript. A note is a whole sentence for the
// user on what was left unread or may be missing.
struct TranscriptRead {
    std::vector<TranscriptEvent> events;
    std::vector<std::string> notes;

    bool operator==(const TranscriptRead&) const = default;
};

}  // namespace quillaro
