/*
 * Turns pieces of transcript JSON into the shared values that transcript readers use: clean user
 * text, classified tool calls, to-do lists and record times. The JSON helpers treat a missing
 * member and one of the wrong type alike, so an odd record yields less data instead of an error. A
 * tool call combines ToolDescriber's command with the kind found here, and a to-do list passes
 * through the all-objects check before its items are read. The code keeps no state between calls;
 * only opening a transcript touches the disk, and it reports trouble as notes for the user.
 */
#include "core/records/transcript_parsing.h"

#include <unicode/uchar.h>

#include <array>

#include "core/base/iso8601.h"
#include "core/base/text.h"
#include "core/model/tool_describer.h"

namespace quillaro {
namespace {

// Messages that start like this were inserted by the agent's tool, not typed.
constexpr std::array<std::string_view, 13> kInsertedPrefixes{
    "<command-name>", "<local-command-", "<system-reminder>", "<environment_context>", "<user_instructions>",
    "# AGENTS.md", "Caveat: The messages below", "[Request interrupted", "<ide_", "<attached_files>",
    "<permissions", "<turn_aborted>", "<external_"};

// Cuts out what lies between the first opening tag and the first closing tag, dropping any text
// around them. A missing tag, or a closing tag that comes first, leaves the text as it is. The
// result is a view into the caller's text, so it must not outlive that text.
std::string_view unwrapped(std::string_view text, std::string_view tag) {
    const std::string open = "<" + std::string(tag) + ">";
    const std::string close = "</" + std::string(tag) + ">";
    size_t openAt = text.find(open);
    size_t closeAt = text.find(close);
    if (openAt == std::string_view::npos || closeAt == std::string_view::npos || closeAt < openAt + open.size()) return text;
    return trimmed(text.substr(openAt + open.size(), closeAt - openAt - open.size()));
}

template <size_t N>
bool isOneOf(std::string_view name, const std::array<std::string_view, N>& names) {
    for (auto candidate : names)
        if (candidate == name) return true;
    return false;
}

}  // namespace

std::optional<std::string> cleanUserText(std::string_view text) {
    // "<user_query> fix it </user_query>" becomes "fix it". The prefixes are compared only after
    // unwrapping, since a tag around an inserted message would otherwise hide its start. The
    // comparison is case-sensitive.
    std::string_view current = trimmed(text);
    current = unwrapped(current, "user_query");
    current = unwrapped(current, "user_message");
    if (current.empty()) return std::nullopt;
    for (auto prefix : kInsertedPrefixes)
        if (current.starts_with(prefix)) return std::nullopt;
    return std::string(current);
}

ToolUse::Kind ToolClassifier::kind(std::string_view name) {
    // Names in these tables must be in lower case, because they are compared with the lowered
    // name: "MultiEdit" is looked up as "multiedit" and gives edit.
    static constexpr std::array<std::string_view, 2> moreShell{"awaitshell", "bashoutput"};
    static constexpr std::array<std::string_view, 10> edit{
        "edit", "multiedit", "strreplace", "notebookedit", "apply_patch", "str_replace_editor",
        "str_replace_based_edit_tool", "replace_file_content", "multi_replace_file_content", "editnotebook"};
    static constexpr std::array<std::string_view, 3> write{"write", "write_to_file", "create_file"};
    static constexpr std::array<std::string_view, 4> read{"read", "view_file", "read_file", "readlints"};
    static constexpr std::array<std::string_view, 7> search{
        "grep", "glob", "ls", "search", "grep_search", "find_by_name", "codebase_search"};

    const std::string lower = asciiLowercased(name);
    // Shell names are tested first, so a name that ToolDescriber counts as a shell stays one even
    // if a later table holds it too.
    if (ToolDescriber::shellNames().contains(lower) || isOneOf(lower, moreShell)) return ToolUse::Kind::shell;
    if (isOneOf(lower, edit)) return ToolUse::Kind::edit;
    if (isOneOf(lower, write)) return ToolUse::Kind::write;
    if (isOneOf(lower, read)) return ToolUse::Kind::read;
    if (isOneOf(lower, search)) return ToolUse::Kind::search;
    return ToolUse::Kind::other;
}

ToolUse toolUse(std::optional<std::string> id, std::string name, const JSONValue& input, std::optional<Date> time) {
    ToolUse use;
    use.command = ToolDescriber::describe(name, &input).command;

    // The first path key present decides, even when its value is not a string.
    for (std::string_view key : {"file_path", "path", "notebook_path", "filePath"}) {
        if (const JSONValue* value = input.get(key)) {
            if (const std::string* path = value->stringValue()) use.paths = {*path};
            break;
        }
    }
    // The files named inside the patch replace a path found above. "patch" is consulted only when
    // "input" is missing; an "input" that is not a string leaves the paths alone.
    if (asciiLowercased(name) == "apply_patch") {
        const JSONValue* patch = input.get("input");
        if (!patch) patch = input.get("patch");
        if (patch && patch->isString()) use.paths = ToolDescriber::patchedFiles(*patch->stringValue());
    }

    // The kind must be taken before the name is moved into the result, as must the description at
    // the top.
    use.kind = ToolClassifier::kind(name);
    use.id = std::move(id);
    use.name = std::move(name);
    use.time = time;
    return use;
}

std::vector<TodoItem> todoItems(const JSONValue* value) {
    const JSONValue::Array* list = objectList(value);
    if (!list) return {};
    std::vector<TodoItem> items;
    for (const auto& object : *list) {
        // The first of the three keys that is present decides. If its value is not a string the
        // item is skipped, without trying the next key.
        const JSONValue* text = object.get("content");
        if (!text) text = object.get("step");
        if (!text) text = object.get("text");
        if (!text || !text->isString()) continue;
        const JSONValue* status = object.get("status");
        // A missing status, or one that is not a string, counts as pending. Matching on part of
        // the word accepts several spellings: "completed" and "complete" both give completed,
        // "in_progress" and "In Progress" both give inProgress.
        std::string word = status && status->isString() ? asciiLowercased(*status->stringValue()) : "pending";
        TodoItem::Status parsed = TodoItem::Status::pending;
        if (word.find("complete") != std::string::npos) parsed = TodoItem::Status::completed;
        else if (word.find("progress") != std::string::npos) parsed = TodoItem::Status::inProgress;
        items.push_back({*text->stringValue(), parsed});
    }
    return items;
}

std::optional<Date> recordTime(const JSONValue& record) {
    const JSONValue* stamp = record.get("timestamp");
    if (!stamp || !stamp->isString()) return std::nullopt;
    return parseInternetDateTime(*stamp->stringValue());
}

std::optional<std::string> stringMember(const JSONValue& object, std::string_view key) {
    const JSONValue* value = object.get(key);
    if (value && value->isString()) return *value->stringValue();
    return std::nullopt;
}

bool isTrue(const JSONValue& object, std::string_view key) {
    const JSONValue* value = object.get(key);
    return value && value->boolValue() == true;
}

const JSONValue::Array* objectList(const JSONValue* value) {
    const JSONValue::Array* list = value ? value->arrayValue() : nullptr;
    if (!list) return nullptr;
    // One element of another type rejects the whole list, so callers can use get() on each element
    // without checking it again.
    for (const auto& element : *list)
        if (!element.isObject()) return nullptr;
    return list;
}

std::string joinedTexts(const JSONValue::Array& objects) {
    std::string joined;
    // A flag is needed because an empty text still counts as a part: "" followed by "a" gives a
    // line feed and then "a", which a test for an empty result would lose.
    bool first = true;
    for (const auto& object : objects) {
        if (auto text = stringMember(object, "text")) {
            if (!first) joined += '\n';
            joined += *text;
            first = false;
        }
    }
    return joined;
}

std::optional<BoundedLines> transcriptLines(const std::filesystem::path& path, TranscriptRead& out) {
    auto file = BoundedFile::lines(path);
    if (!file) {
        out.notes.emplace_back("The transcript file couldn't be opened.");
        return std::nullopt;
    }
    // The division drops the remainder, so 2'500'000 skipped bytes are reported as about 2 MB.
    if (file->skippedBytes > 0)
        out.notes.push_back("This was a long session, so about " + std::to_string(file->skippedBytes / 1'000'000) +
                            " MB from the middle was skipped. The beginning and the most recent work were read.");
    return file;
}

}  // namespace quillaro
