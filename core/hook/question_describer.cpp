/*
 * Turns an agent's tool call that asks the user something into an AgentQuestion, a text with its
 * options. question() first unwraps a call nested in another tool's input, then reads the
 * arguments as an object, parsing them if they come as JSON text, and lets the tool's name decide
 * between a permission request and an ordinary question. Separately, a question can be written as
 * one text with bulleted lines and read back from it. Pointers into parsed text stay good only
 * while the shared pointer owning that document lives.
 */
#include "core/hook/question_describer.h"

#include <initializer_list>

#include "core/base/text.h"

namespace quillaro {
namespace {

constexpr std::string_view kBullet = "\u2022 ";

// The text under the first of `keys` that holds one accepted by `accept`.
template <class Accept>
std::optional<std::string> firstText(const JSONValue& map, std::initializer_list<std::string_view> keys, Accept accept) {
    for (std::string_view key : keys) {
        const JSONValue* v = map.get(key);
        const std::string* text = v ? v->stringValue() : nullptr;
        if (text && accept(*text)) return *text;
    }
    return std::nullopt;
}

// Always yields a question, without options: a stated reason is used as it stands, a target is put
// into a sentence, and an empty object still gives the general wording.
AgentQuestion permissionQuestion(const JSONValue& map) {
    auto reason = firstText(map, {"reason", "Reason", "justification", "description"},
                            [](const std::string& t) { return !t.empty(); });
    if (reason) return {*reason, {}};
    auto target = firstText(map, {"Target", "target", "Action", "action"}, [](const std::string&) { return true; });
    if (target) return {"Wants permission for " + *target, {}};
    return {"Wants more permission", {}};
}

// A list whose elements are all objects, and which has at least one.
const JSONValue* firstOfObjectList(const JSONValue* list) {
    const JSONValue::Array* items = list ? list->arrayValue() : nullptr;
    if (!items || items->empty()) return nullptr;
    // One element of another kind rejects the whole list, and askedQuestion() then reads the input
    // itself as the question.
    for (const JSONValue& item : *items)
        if (!item.isObject()) return nullptr;
    return &items->front();
}

std::optional<std::string> optionText(const JSONValue& element) {
    if (const std::string* text = element.stringValue()) return *text;
    if (!element.isObject()) return std::nullopt;
    for (std::string_view key : {"label", "title", "text", "value"}) {
        if (const JSONValue* v = element.get(key)) {
            if (const std::string* text = v->stringValue()) return *text;
            // The first key present decides, unlike in firstText(): {"label": 3, "title": "A"}
            // yields no option, and the caller leaves that element out.
            return std::nullopt;
        }
    }
    return std::nullopt;
}

std::optional<AgentQuestion> askedQuestion(const JSONValue& input) {
    const JSONValue* first = firstOfObjectList(input.get("questions"));
    const JSONValue& map = first ? *first : input;
    // Blank texts are passed over, so {"question": " ", "title": "Go on?"} asks "Go on?".
    auto text = firstText(map, {"question", "title", "prompt", "text", "header"},
                          [](const std::string& t) { return !trimmed(t).empty(); });
    if (!text) return std::nullopt;
    AgentQuestion question{std::string(trimmed(*text)), {}};
    const JSONValue::Array* list = nullptr;
    for (std::string_view key : {"options", "choices"}) {
        const JSONValue* v = map.get(key);
        // An empty array ends the search too: with "options": [] the "choices" are not read.
        if (v && v->isArray()) { list = v->arrayValue(); break; }
    }
    if (list)
        for (const JSONValue& element : *list)
            if (auto option = optionText(element)) question.options.push_back(std::move(*option));
    return question;
}

}  // namespace

std::string AgentQuestion::recordText() const {
    std::string record = text;
    for (const std::string& option : options) {
        record += '\n';
        record += kBullet;
        record += option;
    }
    return record;
}

// Sorts lines by their bullet, wherever they stand: "Pick one\n• A\n• B" gives the text "Pick one"
// and the options "A" and "B". Lines without a bullet are joined again with line feeds.
AgentQuestion AgentQuestion::fromRecord(std::string_view record) {
    AgentQuestion question;
    std::string rest;
    bool firstLine = true;
    size_t start = 0;
    while (true) {
        size_t end = record.find('\n', start);
        std::string_view line = record.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        if (line.starts_with(kBullet)) {
            question.options.emplace_back(line.substr(kBullet.size()));
        } else {
            if (!firstLine) rest += '\n';
            rest += line;
            firstLine = false;
        }
        // Checked only after the line is handled, so a last line without a line feed still counts.
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    question.text = std::string(trimmed(rest));
    return question;
}

namespace QuestionDescriber {

// Entries must be in lower case, since the tool's name is lowercased before the lookup:
// "AskUserQuestion" is found as "askuserquestion".
const std::set<std::string, std::less<>>& questionNames() {
    static const std::set<std::string, std::less<>> names{
        "askuserquestion", "request_user_input", "request_user_input_async", "askquestion", "ask_question"};
    return names;
}

const std::set<std::string, std::less<>>& permissionNames() {
    static const std::set<std::string, std::less<>> names{"request_permissions", "ask_permission"};
    return names;
}

bool isPermissionTool(const std::optional<std::string>& tool) {
    return tool && permissionNames().contains(asciiLowercased(*tool));
}

bool isQuestionTool(const std::optional<std::string>& tool) {
    if (!tool) return false;
    std::string lowered = asciiLowercased(*tool);
    return questionNames().contains(lowered) || permissionNames().contains(lowered);
}

// The result points into `input` or, when that was JSON text, into the document now owned by
// `read`; the caller must keep whichever it is alive while using the pointer.
const JSONValue* asDict(const JSONValue* input, std::shared_ptr<const JSONValue>& read) {
    if (!input) return nullptr;
    if (input->isObject()) return input;
    if (const std::string* text = input->stringValue()) {
        auto parsed = JSONValue::parse(*text);
        if (parsed.ok() && parsed->isObject()) {
            read = std::make_shared<const JSONValue>(std::move(parsed).value());
            return read.get();
        }
    }
    return nullptr;
}

ToolCall unwrap(const std::optional<std::string>& tool, const JSONValue* input) {
    if (isQuestionTool(tool)) return {tool, input, nullptr};
    std::shared_ptr<const JSONValue> read;
    const JSONValue* map = asDict(input, read);
    if (!map) return {tool, input, nullptr};
    for (std::string_view key : {"toolName", "tool_name", "name"}) {
        const JSONValue* v = map->get(key);
        const std::string* name = v ? v->stringValue() : nullptr;
        if (!name || !isQuestionTool(*name)) continue;
        // The first of these keys present wins, whatever its kind; with none, the wrapper object
        // itself serves as the input. `read` goes back too, as the pointer may lie in the document
        // it owns.
        for (std::string_view inner : {"arguments", "args", "input", "parameters"})
            if (const JSONValue* arguments = map->get(inner)) return {*name, arguments, read};
        return {*name, map, read};
    }
    return {tool, input, nullptr};
}

std::optional<AgentQuestion> question(const std::optional<std::string>& tool, const JSONValue* input) {
    // Must outlive the reading below, as it may own the document that call.input points into.
    // Arguments that are JSON text themselves get a second owner, `read`.
    const ToolCall call = unwrap(tool, input);
    if (!isQuestionTool(call.name)) return std::nullopt;
    static const JSONValue none = JSONValue::object();
    std::shared_ptr<const JSONValue> read;
    const JSONValue* map = asDict(call.input, read);
    if (isPermissionTool(call.name)) return permissionQuestion(map ? *map : none);
    return askedQuestion(map ? *map : none);
}

}  // namespace QuestionDescriber
}  // namespace quillaro
