// The short words a user sees for one tool call, whatever agent made it and
// whatever shape its arguments take.
#pragma once

#include <cstddef>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/json/json_value.h"

namespace quillaro {

struct ToolDescription {
    ToolDescription() = default;
    ToolDescription(std::string titleText, std::optional<std::string> detailText = std::nullopt, bool shell = false,
                    std::optional<std::string> commandText = std::nullopt)
        : title(std::move(titleText)), detail(std::move(detailText)), isShell(shell), command(std::move(commandText)) {}

    std::string title;                   // one short line: what the tool does and to what
    std::optional<std::string> detail;   // the whole command, path(s), query, or the input as JSON
    bool isShell = false;
    std::optional<std::string> command;  // shell calls only

    bool operator==(const ToolDescription&) const = default;
};

namespace ToolDescriber {

// Lower-cased names of the tools that run a shell command.
const std::set<std::string, std::less<>>& shellNames();

bool isShellTool(const std::optional<std::string>& tool);

// Never fails; an absent name reads as "tool", an input that is not an
// object as the empty object.
ToolDescription describe(const std::optional<std::string>& tool, const JSONValue* input);

// The text itself when it has at most `limit` characters (grapheme clusters),
// else its first limit - 1 characters and "…". `limit` is at least 1.
std::string truncate(std::string_view text, size_t limit);

// "Run " and the command on one line, cut to 60 characters.
std::string runTitle(std::string_view command);

// The paths an apply_patch text names, in order, duplicates kept.
std::vector<std::string> patchedFiles(std::string_view patch);

// The command line a "command" value carries: a text, or an argument list.
// A list whose first word is a shell named bare ("bash", not "./bash") with
// -c gives only its script; any other list all its elements, each written
// as one shell word. Else absent.
std::optional<std::string> commandText(const JSONValue* value);

// The values of every key of an object that spells `lowercaseName` in any
// case, in order: an agent may read a key twice, or in another case, and
// take the last.
std::vector<const JSONValue*> valuesNamed(const JSONValue& object, std::string_view lowercaseName);

// The last component of a path, as file managers name it: trailing slashes
// are ignored and "/" stays "/".
std::string lastPathComponent(std::string_view path);

}  // namespace ToolDescriber
}  // namespace quillaro
