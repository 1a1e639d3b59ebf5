#include "core/model/tool_describer.h"

#include <algorithm>
#include <initializer_list>

#include "core/base/shell_words.h"
#include "core/base/text.h"

namespace quillaro {
namespace ToolDescriber {
namespace {

const std::string* textValue(const JSONValue* value) { return value ? value->stringValue() : nullptr; }

// The value of the first of `keys` present in `map` (whatever it holds), or null pointer.
const JSONValue* firstPresent(const JSONValue& map, std::initializer_list<std::string_view> keys) {
    for (std::string_view key : keys)
        if (const JSONValue* v = map.get(key)) return v;
    return nullptr;
}

std::string firstPresentText(const JSONValue& map, std::initializer_list<std::string_view> keys) {
    const std::string* text = textValue(firstPresent(map, keys));
    return text ? *text : std::string();
}

std::string_view trimmedSpacesAndTabs(std::string_view text) {
    size_t start = text.find_first_not_of(" \t");
    if (start == std::string_view::npos) return {};
    return text.substr(start, text.find_last_not_of(" \t") - start + 1);
}

// Object keys sorted at every level, so the same input always reads the same.
JSONValue withSortedKeys(const JSONValue& value) {
    if (const JSONValue::Array* items = value.arrayValue()) {
        JSONValue::Array sorted;
        sorted.reserve(items->size());
        for (const JSONValue& item : *items) sorted.push_back(withSortedKeys(item));
        return JSONValue::array(std::move(sorted));
    }
    if (const JSONValue::Object* members = value.objectPairs()) {
        JSONValue::Object sorted;
        sorted.reserve(members->size());
        for (const JSONValue::Member& m : *members) sorted.push_back({m.key, withSortedKeys(m.value)});
        std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.key < b.key; });
        return JSONValue::object(std::move(sorted));
    }
    return value;
}

ToolDescription describePatch(const JSONValue& map) {
    const std::string* patch = nullptr;
    for (std::string_view key : {"input", "patch", "command"})
        if ((patch = textValue(map.get(key)))) break;
    if (!patch) return {"Apply patch"};
    std::vector<std::string> files = patchedFiles(*patch);
    if (files.empty()) return {"Apply patch", *patch};
    std::vector<std::string> shown;
    for (size_t i = 0; i < files.size() && i < 2; ++i) shown.push_back(lastPathComponent(files[i]));
    return {"Patch " + joined(shown, ", "), joined(files, "\n")};
}

bool isOneOf(std::string_view lowered, std::initializer_list<std::string_view> names) {
    return std::find(names.begin(), names.end(), lowered) != names.end();
}

// "-c", or "-c" with "-l" ("-lc"): the next word is the script.
bool isScriptOption(std::string_view word) {
    return word.size() >= 2 && word[0] == '-' && word.find('c') != std::string_view::npos &&
           word.find_first_not_of("lc", 1) == std::string_view::npos;
}

}  // namespace

const std::set<std::string, std::less<>>& shellNames() {
    static const std::set<std::string, std::less<>> names{
        "bash", "shell", "run_command", "local_shell", "exec_command", "shell_command", "terminal", "powershell"};
    return names;
}

bool isShellTool(const std::optional<std::string>& tool) {
    return tool && shellNames().contains(asciiLowercased(*tool));
}

std::string truncate(std::string_view text, size_t limit) {
    if (limit == 0) return {};
    if (graphemePrefix(text, limit).size() == text.size()) return std::string(text);
    return std::string(graphemePrefix(text, limit - 1)) + "\u2026";
}

std::string runTitle(std::string_view command) {
    std::string oneLine(command);
    std::replace(oneLine.begin(), oneLine.end(), '\n', ' ');
    return "Run " + truncate(oneLine, 60);
}

std::vector<std::string> patchedFiles(std::string_view patch) {
    static constexpr std::string_view kMarkers[] = {
        "*** Update File: ", "*** Add File: ", "*** Delete File: ", "*** Move to: "};
    std::vector<std::string> paths;
    size_t start = 0;
    while (start <= patch.size()) {
        size_t end = std::min(patch.find('\n', start), patch.size());
        std::string_view line = patch.substr(start, end - start);
        for (std::string_view marker : kMarkers) {
            if (line.starts_with(marker)) {
                paths.emplace_back(trimmedSpacesAndTabs(line.substr(marker.size())));
                break;
            }
        }
        start = end + 1;
    }
    return paths;
}

std::optional<std::string> commandText(const JSONValue* value) {
    if (!value) return std::nullopt;
    if (const std::string* text = value->stringValue()) {
        if (text->empty()) return std::nullopt;
        return *text;
    }
    const JSONValue::Array* items = value->arrayValue();
    if (!items) return std::nullopt;
    // An element that is no text is written as JSON: the list stays whole.
    std::vector<std::string> words;
    for (const JSONValue& item : *items) {
        const std::string* text = item.stringValue();
        words.push_back(text ? *text : item.compact());
    }
    if (std::none_of(items->begin(), items->end(), [](const JSONValue& item) { return item.isString(); }))
        return std::nullopt;
    // ["bash", "-lc", "script"]: the shell runs the script. Words after it
    // are the script's $0, $1…, which it may run: then the whole vector is
    // the command, shown and judged as it is. A shell with any other option
    // ("--rcfile", "-ic"), or one given by a path ("./bash" may be the
    // repository's own), is the whole vector too.
    if (words.size() == 3 && isOneOf(words[0], {"bash", "sh", "zsh"}) && isScriptOption(words[1])) {
        if (words[2].empty()) return std::nullopt;
        return words[2];
    }
    // The agent runs the list as it is: every element is one word, whatever
    // quotes or blanks it holds.
    std::vector<std::string> quoted;
    for (const std::string& word : words) quoted.push_back(shellQuoted(word));
    std::string command = joined(quoted, " ");
    if (command.empty()) return std::nullopt;
    return command;
}

std::vector<const JSONValue*> valuesNamed(const JSONValue& object, std::string_view lowercaseName) {
    std::vector<const JSONValue*> values;
    if (const JSONValue::Object* members = object.objectPairs())
        for (const JSONValue::Member& member : *members)
            if (asciiLowercased(member.key) == lowercaseName) values.push_back(&member.value);
    return values;
}

std::string lastPathComponent(std::string_view path) {
    size_t end = path.find_last_not_of('/');
    if (end == std::string_view::npos) return path.empty() ? "" : "/";
    std::string_view trimmedPath = path.substr(0, end + 1);
    size_t slash = trimmedPath.rfind('/');
    return std::string(slash == std::string_view::npos ? trimmedPath : trimmedPath.substr(slash + 1));
}

ToolDescription describe(const std::optional<std::string>& tool, const JSONValue* input) {
    static const JSONValue kEmpty = JSONValue::object();
    const JSONValue& map = input && input->isObject() ? *input : kEmpty;
    const std::string name = tool.value_or("tool");
    const std::string lowered = asciiLowercased(name);

    // apply_patch carries its patch under "command" too; it is still a patch.
    bool looksLikeShell = isShellTool(name) || (map.get("command") && !map.get("file_path"));
    if (looksLikeShell && lowered != "apply_patch") {
        // The agent may run any of its command fields. When they disagree the
        // user sees every one, a line each, and a command of several lines is
        // never taken for a read-only one. A field given twice, or in two
        // spellings, is doubt: each of its values is a line of its own.
        std::vector<std::string> commands;
        for (std::string_view key : {"command", "cmd", "commandline"}) {
            const std::vector<const JSONValue*> values = valuesNamed(map, key);
            for (const JSONValue* value : values) {
                auto command = commandText(value);
                if (values.size() > 1) commands.push_back(command.value_or(value->compact()));
                else if (command && std::find(commands.begin(), commands.end(), *command) == commands.end())
                    commands.push_back(std::move(*command));
            }
        }
        if (!commands.empty()) {
            std::string command = joined(commands, "\n");
            return {runTitle(command), command, true, command};
        }
    }

    const std::string* pathText =
        textValue(firstPresent(map, {"file_path", "path", "notebook_path", "filePath", "AbsolutePath", "TargetFile"}));
    std::optional<std::string> path = pathText ? std::optional<std::string>(*pathText) : std::nullopt;
    auto onFile = [&](std::string_view verb) {
        return ToolDescription{std::string(verb) + " " + (path ? lastPathComponent(*path) : "file"), path};
    };

    if (isOneOf(lowered, {"edit", "multiedit", "strreplace", "str_replace_editor", "str_replace_based_edit_tool",
                          "notebookedit", "replace_file_content", "multi_replace_file_content"}))
        return onFile("Edit");
    if (isOneOf(lowered, {"write", "write_to_file", "create_file"})) return onFile("Write");
    if (isOneOf(lowered, {"read", "view_file", "read_file", "readlints"})) return onFile("Read");
    if (lowered == "apply_patch") return describePatch(map);
    if (isOneOf(lowered, {"grep", "glob", "ls", "search", "grep_search", "find_by_name"})) {
        std::string query = firstPresentText(map, {"pattern", "query", "Pattern", "Query"});
        return {std::string(trimmedSpacesAndTabs(name + " " + truncate(query, 40))), query};
    }
    if (isOneOf(lowered, {"webfetch", "web_fetch", "websearch", "web_search", "read_url_content"})) {
        std::string target = firstPresentText(map, {"url", "query", "Url"});
        return {std::string(trimmedSpacesAndTabs(name + " " + truncate(target, 50))), target};
    }
    if (path) return {name + " " + lastPathComponent(*path), path};
    std::optional<std::string> detail;
    if (!map.objectPairs()->empty()) detail = truncate(withSortedKeys(map).compact(), 600);
    return {name, detail};
}

}  // namespace ToolDescriber
}  // namespace quillaro
