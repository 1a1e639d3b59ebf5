// What the transcript readers share: the cleaning of user text, the kinds of
// tool calls, tool calls and to-do lists built from parsed JSON, record times
// and the reading of a transcript's lines with the common notes.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json/json_value.h"
#include "core/records/bounded_file.h"
#include "core/records/transcript_event.h"

namespace quillaro {

// The text as the user typed it (trimmed, unwrapped from "user_query" and
// "user_message" tags), or absent for an empty text or one the agent's tool
// inserted (commands, reminders, environment blocks…).
std::optional<std::string> cleanUserText(std::string_view text);

namespace ToolClassifier {
// What a tool call does, from its name in any letter case.
ToolUse::Kind kind(std::string_view name);
}  // namespace ToolClassifier

// A tool call from its name and JSON input object: its command (shell-like
// calls only), the path it names, or for "apply_patch" the patch's files.
ToolUse toolUse(std::optional<std::string> id, std::string name, const JSONValue& input, std::optional<Date> time);

// A to-do list from a list of objects with "content", "step" or "text" and a
// "status"; anything else gives an empty list.
std::vector<TodoItem> todoItems(const JSONValue* value);

// The time of a record: its "timestamp" read as an internet date-time with,
// then without, fractional seconds.
std::optional<Date> recordTime(const JSONValue& record);

// A member of an object when it is a string (a value of another type counts as missing).
std::optional<std::string> stringMember(const JSONValue& object, std::string_view key);
bool isTrue(const JSONValue& object, std::string_view key);
// The elements of a list whose elements are all objects; null for anything else.
const JSONValue::Array* objectList(const JSONValue* value);
// The "text" strings of the objects that have one, joined with line feeds.
std::string joinedTexts(const JSONValue::Array& objects);

// The lines of a Claude Code, Cursor or Codex transcript within the bounded
// reader's limits. Adds the notes these readers share to `out`: that the file
// could not be opened (then absent), or how much of a long session was skipped.
std::optional<BoundedLines> transcriptLines(const std::filesystem::path& path, TranscriptRead& out);

}  // namespace quillaro
