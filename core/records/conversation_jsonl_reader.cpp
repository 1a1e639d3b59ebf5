/*
 * Turns a JSON Lines transcript into a flat list of events in file order. read() parses each line,
 * drops records that aren't part of the main conversation, and handles summaries and titles
 * itself. Message content goes to addText() when it is a plain string and to readBlock() when it
 * is a list; both append to the same event list.
 */
#include "core/records/conversation_jsonl_reader.h"

#include "core/records/clip.h"
#include "core/records/transcript_parsing.h"

namespace quillaro {
namespace {

constexpr std::string_view kCursorNote =
    "Cursor's transcript records what it ran but not what each command printed, so test and build results may be missing.";

// Assistant text is kept as it is unless empty. Any other kind is treated as the user's and is
// dropped when cleaning leaves nothing, so callers must filter the kinds first.
void addText(const std::string& kind, const std::string& text, std::optional<Date> time, std::vector<TranscriptEvent>& events) {
    if (kind == "assistant") {
        if (!text.empty()) events.push_back(TranscriptEvent::assistant(text, time));
    } else if (auto cleaned = cleanUserText(text)) {
        events.push_back(TranscriptEvent::user(std::move(*cleaned), time));
    }
}

// A tool result's output: a text, or the "text" strings of a list of objects.
std::string resultText(const JSONValue* content) {
    // Missing or unusable output gives an empty text, so a failed call is still reported.
    if (!content) return "";
    if (const std::string* text = content->stringValue()) return *text;
    const JSONValue::Array* blocks = objectList(content);
    return blocks ? joinedTexts(*blocks) : "";
}

void readBlock(const std::string& kind, const JSONValue& block, std::optional<Date> time, std::vector<TranscriptEvent>& events) {
    auto type = stringMember(block, "type");
    if (!type) return;
    if (*type == "text") {
        if (auto text = stringMember(block, "text")) addText(kind, *text, time, events);
    } else if (*type == "tool_use") {
        std::string name = stringMember(block, "name").value_or("tool");
        const JSONValue* inputMember = block.get("input");
        // A missing or malformed input becomes an empty object, so the lookups below need no check
        // of their own.
        JSONValue input = inputMember && inputMember->isObject() ? *inputMember : JSONValue::object();
        // The task list becomes its own event and isn't reported as a tool call.
        if (name == "TodoWrite") events.push_back(TranscriptEvent::todos(todoItems(input.get("todos"))));
        else events.push_back(TranscriptEvent::tool(toolUse(stringMember(block, "id"), std::move(name), input, time)));
    } else if (*type == "tool_result") {
        const JSONValue* isError = block.get("is_error");
        // The id is the one its tool_use block carried, which lets a reader of the events pair the
        // two. A missing is_error counts as success.
        events.push_back(TranscriptEvent::result(stringMember(block, "tool_use_id"), isError && isError->boolValue() == true,
                                                 clip(resultText(block.get("content")), 400)));
    }
}

}  // namespace

TranscriptRead ConversationJSONLReader::read(const std::filesystem::path& path) const {
    TranscriptRead out;
    auto file = transcriptLines(path, out);
    // Returns `out` as transcriptLines() left it, without the Cursor note.
    if (!file) return out;

    bool metaGiven = false;
    for (const auto& line : file->lines) {
        auto parsed = JSONValue::parseData(line);
        // A line that doesn't parse, such as one cut off in writing, is skipped and the rest is
        // still read.
        if (!parsed || !parsed->isObject()) continue;
        const JSONValue& record = *parsed;
        if (isTrue(record, "isSidechain")) continue;

        std::string kind = stringMember(record, "type").value_or(stringMember(record, "role").value_or(""));
        std::optional<Date> time = recordTime(record);

        // Tested before the kind is looked at, so a bookkeeping record can supply the folder too.
        // Only the first record with a cwd counts.
        if (!metaGiven) {
            if (auto cwd = stringMember(record, "cwd")) {
                out.events.push_back(TranscriptEvent::meta(std::move(cwd), stringMember(record, "gitBranch"), stringMember(record, "sessionId")));
                metaGiven = true;
            }
        }
        if (kind == "summary") {
            if (auto text = stringMember(record, "summary")) out.events.push_back(TranscriptEvent::summary(std::move(*text)));
            continue;
        }
        if (kind == "custom-title") {
            if (auto text = stringMember(record, "customTitle")) out.events.push_back(TranscriptEvent::title(std::move(*text)));
            continue;
        }
        if (kind != "user" && kind != "assistant") continue;
        const JSONValue* message = record.get("message");
        if (isTrue(record, "isMeta") || !message || !message->isObject()) continue;

        const JSONValue* content = message->get("content");
        if (content && content->isString()) {
            addText(kind, *content->stringValue(), time, out.events);
            continue;
        }
        // Content that is neither a string nor a list of objects adds no event.
        if (const JSONValue::Array* blocks = objectList(content))
            for (const auto& block : *blocks) readBlock(kind, block, time, out.events);
    }
    if (agent_ == AgentKind::cursor) out.notes.emplace_back(kCursorNote);
    return out;
}

}  // namespace quillaro
