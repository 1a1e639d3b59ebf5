/*
 * Turns transcript lines into user and assistant events in two passes: each line is first tried as
 * a JSON object, and the plain-text pass runs over the same lines only when the first gave no
 * event. Both passes hand role and text to one function, which decides whether a turn is kept. The
 * notes tell the user how much could be read.
 */
#include "core/records/generic_reader.h"

#include <array>

#include "core/base/text.h"
#include "core/records/transcript_parsing.h"

namespace quillaro {
namespace {

constexpr std::string_view kCouldNotOpen = "This agent's transcript couldn't be opened here. It may not be a text file.";
constexpr std::string_view kLongTranscript = "A long transcript: the middle was skipped.";
constexpr std::string_view kConversationOnly =
    "Only the conversation could be read from this agent's transcript, not individual commands or file edits.";
constexpr std::string_view kUnknownFormat =
    "This agent's transcript isn't in a format Quillaro can read yet, so only what Quillaro saw through hooks is used.";

bool isUserRole(std::string_view role) { return role == "user" || role == "human"; }
bool isAssistantRole(std::string_view role) { return role == "assistant" || role == "model" || role == "ai"; }

// Adds the event of one turn; false when nothing was added.
bool addTurn(std::string_view role, std::string text, std::vector<TranscriptEvent>& events) {
    if (isUserRole(role)) {
        auto cleaned = cleanUserText(text);
        if (!cleaned) return false;
        events.push_back(TranscriptEvent::user(std::move(*cleaned)));
        return true;
    }
    if (isAssistantRole(role)) {
        events.push_back(TranscriptEvent::assistant(std::move(text)));
        return true;
    }
    // Other roles, such as "system", add nothing, and the false lets the caller know.
    return false;
}

bool readJSONLines(const std::vector<std::string>& lines, std::vector<TranscriptEvent>& events) {
    bool added = false;
    for (const auto& line : lines) {
        auto parsed = JSONValue::parseData(line);
        if (!parsed || !parsed->isObject()) continue;
        // The role comes from "role", else from "type": {"type":"Human","text":"Hi"} becomes a
        // user turn "Hi".
        std::string role = asciiLowercased(stringMember(*parsed, "role").value_or(stringMember(*parsed, "type").value_or("")));
        // The first key present decides, even if it holds no text: {"content":5,"text":"Hi"} is
        // skipped.
        const JSONValue* body = parsed->get("content");
        if (!body) body = parsed->get("message");
        if (!body) body = parsed->get("text");
        std::string text = GenericReader::text(body);
        if (text.empty()) continue;
        // With |= the call runs for every line; a short-circuiting || would add no turn after the
        // first.
        added |= addTurn(role, std::move(text), events);
    }
    return added;
}

// Text before the first marker has no role and is dropped. The lines "User:", "Hi", "assistant:",
// "Hello" give a user turn "Hi" and an assistant turn "Hello".
bool readPlainText(const std::vector<std::string>& lines, std::vector<TranscriptEvent>& events) {
    bool added = false;
    std::optional<std::string> role;
    std::string buffer;
    bool bufferEmpty = true;
    auto flush = [&] {
        std::string text(trimmed(buffer));
        if (role && !text.empty()) {
            // Any marker other than "user" is the assistant's.
            added |= addTurn(*role == "user" ? "user" : "assistant", std::move(text), events);
        }
        buffer.clear();
        bufferEmpty = true;
    };
    for (const auto& raw : lines) {
        std::string line = repairUTF8(raw);
        std::string marker = asciiLowercased(trimmedSpaces(line));
        if (marker == "user:" || marker == "assistant:") {
            flush();
            role = marker.substr(0, marker.size() - 1);
            continue;
        }
        if (!bufferEmpty) buffer += '\n';
        buffer += line;
        bufferEmpty = false;
    }
    // No marker follows the last turn, so it is stored here.
    flush();
    return added;
}

}  // namespace

// Nested objects are followed inwards until a string or a list turns up: {"content":{"text":"Hi"}}
// gives "Hi".
std::string GenericReader::text(const JSONValue* value) {
    if (!value) return "";
    if (const std::string* string = value->stringValue()) return *string;
    if (const JSONValue::Array* list = objectList(value)) return joinedTexts(*list);
    if (value->isObject()) {
        const JSONValue* inner = value->get("content");
        if (!inner) inner = value->get("text");
        return text(inner);
    }
    return "";
}

TranscriptRead GenericReader::read(const std::filesystem::path& path) const {
    TranscriptRead out;
    auto file = BoundedFile::lines(path);
    if (!file) {
        out.notes.emplace_back(kCouldNotOpen);
        return out;
    }
    if (file->skippedBytes > 0) out.notes.emplace_back(kLongTranscript);
    bool added = readJSONLines(file->lines, out.events);
    // No event has been added at this point, so one result never mixes the two formats.
    if (!added) added = readPlainText(file->lines, out.events);
    out.notes.emplace_back(added ? kConversationOnly : kUnknownFormat);
    return out;
}

}  // namespace quillaro
