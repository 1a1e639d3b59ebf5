// Questions that an agent puts to the user through one of its tools, and the
// one-text form in which a question is kept in a chat's timeline.
#pragma once

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/json/json_value.h"

namespace quillaro {

struct AgentQuestion {
    std::string text;
    std::vector<std::string> options;  // in the agent's order; may be empty

    // The text, then one "• option" line per option, joined with line feeds.
    std::string recordText() const;
    // Reads recordText() back: lines starting with "• " are the options, the
    // other lines (trimmed as a whole) the text. Never fails.
    static AgentQuestion fromRecord(std::string_view record);

    bool operator==(const AgentQuestion&) const = default;
};

namespace QuestionDescriber {

// Lower-cased names of the tools that ask the user a question, and of those
// that ask for more permission.
const std::set<std::string, std::less<>>& questionNames();
const std::set<std::string, std::less<>>& permissionNames();

// A tool name and its input, as a tool call carries them: the input is the
// caller's own, or part of a text input read as the object it holds (kept in
// `read`), never a copy (an input may be megabytes).
struct ToolCall {
    std::optional<std::string> name;
    const JSONValue* input = nullptr;
    std::shared_ptr<const JSONValue> read;
};

// True for a name in questionNames() or permissionNames(), in any letter case.
bool isQuestionTool(const std::optional<std::string>& tool);
bool isPermissionTool(const std::optional<std::string>& tool);

// Looks through a wrapper tool (one whose input names a question tool under
// "toolName", "tool_name" or "name") to the question tool inside it;
// anything else comes back unchanged.
ToolCall unwrap(const std::optional<std::string>& tool, const JSONValue* input);

// The question that a question or permission tool asks, or absent.
std::optional<AgentQuestion> question(const std::optional<std::string>& tool, const JSONValue* input);

// The input as an object: itself, or a text holding a JSON object, read
// into `read`; else null.
const JSONValue* asDict(const JSONValue* input, std::shared_ptr<const JSONValue>& read);

}  // namespace QuestionDescriber
}  // namespace quillaro
