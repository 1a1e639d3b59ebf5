/*
 * Builds the hand-off document for one chat from its transcript and the activity seen live.
 * build() copies the identity fields, reads the transcript if it can, then passes one document
 * through three steps: extract() sorts the events into fields, fillGaps() supplies commands,
 * files, last message and errors that are still empty, and finish() derives the next steps and the
 * notes on what is missing. The order matters because each later step tests what the earlier ones
 * left empty.
 */
#include "core/records/context_bridge.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <unordered_map>
#include <unordered_set>

#include "core/base/text.h"
#include "core/records/clip.h"
#include "core/records/transcript_parsing.h"
#include "core/records/transcript_reader.h"

namespace quillaro::ContextBridge {
namespace {

constexpr std::string_view kNoTranscriptPath =
    "Quillaro doesn't know where this session's record is stored, so only what it saw through hooks is used.";
constexpr std::string_view kTranscriptGone =
    "The agent's session record wasn't found on this computer (it may have been moved or deleted).";
constexpr std::string_view kObservedCommands =
    "The commands listed were observed live by Quillaro; whether each succeeded isn't known.";
// Goes into the document's errors, unlike the sentences around it, which go into `unavailable`.
constexpr std::string_view kEndedWithError = "The session ended with an error (details weren't recorded).";
constexpr std::string_view kNoOriginalRequest =
    "The original request wasn't found in the record, so the goal below is incomplete.";
constexpr std::string_view kNoTaskList =
    "The agent kept no task list, so \"done\" and \"still to do\" can't be separated reliably. Check the repository state.";
constexpr std::string_view kNoTestRun = "No test run was recorded, so whether the code passes is unknown.";
constexpr std::string_view kNoProjectFolder = "The project folder isn't known.";

using Texts = std::vector<std::string>;

// The first occurrence keeps its place: {a, b, a} gives {a, b}.
Texts dedupe(const Texts& texts) {
    Texts out;
    std::unordered_set<std::string> seen;
    for (const auto& text : texts)
        if (seen.insert(text).second) out.push_back(text);
    return out;
}

// Drops from the front, so the newest entries stay in their order: 7 texts with a count of 5 lose
// the first 2.
Texts lastOf(Texts texts, size_t count) {
    if (texts.size() > count) texts.erase(texts.begin(), texts.end() - static_cast<ptrdiff_t>(count));
    return texts;
}

// The search is case-sensitive. matchingPieces passes lowercased text, so the phrases given to it
// must be lower case too.
bool containsAny(const std::string& text, std::initializer_list<std::string_view> phrases) {
    for (auto phrase : phrases)
        if (text.find(phrase) != std::string::npos) return true;
    return false;
}

// Pieces of `text` ended by any of `separators`, trimmed of white space (not
// line breaks), kept when their length fits and they name one of `phrases`.
Texts matchingPieces(const Texts& texts, std::string_view separators, size_t minLength, size_t maxLength,
                     std::initializer_list<std::string_view> phrases) {
    Texts out;
    for (const auto& text : texts) {
        size_t start = 0;
        // When a text ends with a separator, start equals size() for one last round. That piece is
        // empty and the minimum length drops it.
        while (start <= text.size()) {
            size_t end = text.find_first_of(separators, start);
            if (end == std::string::npos) end = text.size();
            std::string piece(trimmedSpaces(std::string_view(text).substr(start, end - start)));
            // Length is counted in graphemes after trimming, not in bytes, so accented text isn't
            // measured as longer than it looks. Only the comparison uses the lowercased copy; the
            // piece is kept as written.
            const size_t length = graphemeCount(piece);
            if (length >= minLength && length <= maxLength && containsAny(asciiLowercased(piece), phrases))
                out.push_back(std::move(piece));
            start = end + 1;
        }
    }
    return dedupe(out);
}

Texts statedDecisions(const Texts& agentTexts) {
    return matchingPieces(agentTexts, ".\n", 40, 240,
                          {"i'll use", "i will use", "going with", "decided to", "instead of", "rather than",
                           "switched to", "i chose", "the reason"});
}

// Splits at line feeds only, so a full stop inside an error line doesn't cut it. extract() uses
// this only when no tool result reported an error.
Texts errorLines(const Texts& agentTexts) {
    return lastOf(matchingPieces(agentTexts, "\n", 20, 260, {"error", "failed", "failure", "couldn't", "cannot"}), 5);
}

// Walks from the newest command back, and the first test command met decides. A run counts as
// failed only if an error result was matched to it, hence the careful wording for the others.
std::optional<std::string> lastTestResult(const std::vector<ContextDocument::CommandRun>& commands) {
    for (auto run = commands.rbegin(); run != commands.rend(); ++run) {
        if (!isTestCommand(run->command)) continue;
        const std::string shown = "`" + clip(run->command, 100) + "`";
        return run->failed ? "failed: " + shown : "ran: " + shown + " (no failure recorded)";
    }
    return std::nullopt;
}

// What a walk over the events collects before it is put into the document.
struct Extraction {
    Texts userTexts, agentTexts, errorSnippets;
    std::unordered_map<std::string, ContextDocument::FileTouch> files;
    // The map has no order of its own, so this keeps the paths in the order they were first seen.
    std::vector<std::string> fileOrder;
    std::vector<ContextDocument::CommandRun> commands;
    // Call id to index in `commands`. An index stays valid when the vector grows, where a pointer
    // would not.
    std::unordered_map<std::string, size_t> commandById;
    std::vector<TodoItem> todos;

    // Counts one call against a path. A write marks the file as created only if no earlier call
    // named it: write then edit gives 2 edits and created, read then write gives 1 read, 1 edit
    // and not created.
    void touch(const std::string& path, ToolUse::Kind kind) {
        auto [entry, isNew] = files.try_emplace(path, ContextDocument::FileTouch{path, 0, false, 0});
        if (isNew) fileOrder.push_back(path);
        auto& file = entry->second;
        switch (kind) {
            case ToolUse::Kind::read: ++file.reads; break;
            case ToolUse::Kind::write:
                ++file.edits;
                if (isNew) file.created = true;
                break;
            case ToolUse::Kind::edit: ++file.edits; break;
            // Other kinds still leave an entry with zero counts, which extract() filters out
            // later.
            default: break;
        }
    }
};

// Walks the events once in order, then fills the document from what was collected. Fields that
// build() already set, such as the title and the project path, win over the transcript's.
void extract(const std::vector<TranscriptEvent>& events, ContextDocument& doc) {
    Extraction x;
    for (const auto& event : events) {
        if (auto user = event.as<TranscriptEvent::User>()) {
            x.userTexts.push_back(user->text);
        } else if (auto agent = event.as<TranscriptEvent::Assistant>()) {
            x.agentTexts.push_back(agent->text);
        } else if (auto tool = event.as<ToolUse>()) {
            for (const auto& path : tool->paths) x.touch(path, tool->kind);
            if (tool->kind == ToolUse::Kind::shell && tool->command) {
                x.commands.push_back({*tool->command, false});
                // A command without an id is still listed but can't be matched to a result, so it
                // never gets marked as failed. If an id repeats, it points to the newest command.
                if (tool->id) x.commandById[*tool->id] = x.commands.size() - 1;
            }
        } else if (auto result = event.as<TranscriptEvent::ToolResult>()) {
            // Successful results leave no trace; a failed one adds its snippet even when its id
            // matches no command.
            if (!result->isError) continue;
            x.errorSnippets.push_back(result->snippet);
            if (result->id)
                if (auto found = x.commandById.find(*result->id); found != x.commandById.end()) x.commands[found->second].failed = true;
        } else if (auto todos = event.as<TranscriptEvent::Todos>()) {
            // Each list replaces the one before it, but an empty list doesn't wipe the last one
            // that had items.
            if (!todos->items.empty()) x.todos = todos->items;
        } else if (auto summary = event.as<TranscriptEvent::Summary>()) {
            doc.earlierSummary = summary->text;
        } else if (auto title = event.as<TranscriptEvent::Title>()) {
            if (!doc.title) doc.title = title->text;
        } else if (auto meta = event.as<TranscriptEvent::Meta>()) {
            // The first known folder stays, while the branch follows the latest record that names
            // one.
            if (!doc.projectPath) doc.projectPath = meta->cwd;
            if (meta->branch) doc.branch = meta->branch;
        }
    }

    // Counted before clipping and removing repeats, so a message sent twice counts twice.
    doc.messageCounts = {static_cast<int>(x.userTexts.size()), static_cast<int>(x.agentTexts.size())};
    for (const auto& text : x.userTexts) {
        // The first message of at least 12 graphemes is taken as the request, so an opening
        // "hello" is passed over. If none is long enough the field stays empty and finish() says
        // so.
        if (graphemeCount(text) > 11) {
            doc.originalRequest = clip(text, 900);
            break;
        }
    }
    Texts instructions;
    for (const auto& text : x.userTexts) instructions.push_back(clip(text, 500));
    // Repeats are removed after clipping, so long messages that become equal once clipped are
    // listed once.
    doc.userInstructions = dedupe(instructions);
    // Any status other than completed counts as still to do.
    for (const auto& item : x.todos) (item.status == TodoItem::Status::completed ? doc.completed : doc.pending).push_back(item.text);
    for (const auto& path : x.fileOrder) {
        const auto& file = x.files.at(path);
        if (file.edits >= 1 || file.reads >= 1) doc.files.push_back(file);
    }
    doc.commands = x.commands;
    Texts errors;
    for (const auto& snippet : x.errorSnippets) errors.push_back(clip(snippet, 300));
    doc.errors = lastOf(dedupe(errors), 8);
    if (!x.agentTexts.empty()) doc.lastAssistantMessage = clip(x.agentTexts.back(), 1800);
    doc.statedDecisions = lastOf(statedDecisions(x.agentTexts), 8);
    // Fallback for a record without failed results: error-like lines from the last three agent
    // messages.
    if (doc.errors.empty()) doc.errors = errorLines(lastOf(x.agentTexts, 3));
    // Runs before fillGaps(), so commands seen only through hooks never produce a test result.
    doc.lastTestResult = lastTestResult(doc.commands);
}

void fillGaps(const ContextSource& source, ContextDocument& doc) {
    std::vector<ActivityRecord> records = source.observed;
    // The records come in any order. A stable sort keeps those with equal times as they were
    // given.
    std::stable_sort(records.begin(), records.end(), [](const auto& a, const auto& b) { return a.time < b.time; });

    if (doc.commands.empty()) {
        for (const auto& record : records) {
            if (record.kind != TimelineKind::shell) continue;
            std::string command = record.detail.value_or(record.text);
            if (!command.empty()) doc.commands.push_back({std::move(command), false});
        }
        if (!doc.commands.empty()) doc.unavailable.emplace_back(kObservedCommands);
    }
    if (doc.files.empty()) {
        std::unordered_set<std::string> seen;
        for (const auto& record : records) {
            // Only edits whose detail contains a slash are taken as paths. Each path is added once
            // with 1 edit, however many records name it.
            if (record.kind != TimelineKind::edit || !record.detail || record.detail->find('/') == std::string::npos) continue;
            if (seen.insert(*record.detail).second) doc.files.push_back({*record.detail, 1, false, 0});
        }
    }
    if (!doc.lastAssistantMessage && source.lastMessage) doc.lastAssistantMessage = clip(*source.lastMessage, 1800);
    if (source.hadError && doc.errors.empty()) doc.errors = {std::string(kEndedWithError)};
}

// The text after the last blank-line break, scanning from the start.
std::string_view lastParagraph(std::string_view text) {
    size_t start = 0;
    // For "a\n\nb\n\nc" start ends at "c"; a text without a blank line is returned whole.
    for (size_t found = text.find("\n\n"); found != std::string_view::npos; found = text.find("\n\n", start)) start = found + 2;
    return text.substr(start);
}

void finish(ContextDocument& doc) {
    if (doc.lastAssistantMessage) {
        std::string_view paragraph = lastParagraph(*doc.lastAssistantMessage);
        // A question mark anywhere in the last paragraph counts as an open question. It is added
        // before the pending items so that it becomes step 1.
        if (paragraph.find('?') != std::string_view::npos)
            doc.nextSteps.push_back("The agent was waiting on this: " + clip(paragraph, 400));
    }
    doc.nextSteps.insert(doc.nextSteps.end(), doc.pending.begin(), doc.pending.end());
    if (!doc.originalRequest) doc.unavailable.emplace_back(kNoOriginalRequest);
    if (doc.pending.empty() && doc.completed.empty()) doc.unavailable.emplace_back(kNoTaskList);
    // Looks at the observed commands too, so this note can be absent while lastTestResult is
    // empty.
    if (std::none_of(doc.commands.begin(), doc.commands.end(), [](const auto& run) { return isTestCommand(run.command); }))
        doc.unavailable.emplace_back(kNoTestRun);
    if (!doc.projectPath) doc.unavailable.emplace_back(kNoProjectFolder);
    doc.unavailable = dedupe(doc.unavailable);
}

}  // namespace

ContextDocument build(const ContextSource& source) {
    ContextDocument doc;
    doc.agent = source.agent;
    doc.sessionId = source.sessionId;
    doc.projectPath = source.projectPath;
    doc.title = source.title;
    doc.startedAt = source.startedAt;
    doc.lastActivityAt = source.lastActivityAt;

    std::vector<TranscriptEvent> events;
    if (!source.transcriptPath) {
        // The events stay empty here, and the steps below still run on the defaults and the
        // observed activity.
        doc.unavailable = {std::string(kNoTranscriptPath)};
    } else if (std::error_code error; !std::filesystem::exists(*source.transcriptPath, error)) {
        doc.unavailable = {std::string(kTranscriptGone)};
    } else {
        TranscriptRead read = TranscriptReaders::read(source.agent, *source.transcriptPath);
        events = std::move(read.events);
        doc.unavailable = std::move(read.notes);
    }
    extract(events, doc);
    fillGaps(source, doc);
    finish(doc);
    return doc;
}

bool isTestCommand(std::string_view command) {
    // `line` is a view into this string, so it must live until the function returns.
    const std::string lower = asciiLowercased(command);
    std::string_view line;
    for (size_t start = 0; start < lower.size();) {
        size_t end = lower.find('\n', start);
        if (end == std::string::npos) end = lower.size();
        if (end > start) {
            line = std::string_view(lower).substr(start, end - start);
            break;
        }
        start = end + 1;
    }
    // Such lines can mention a runner without running it: `echo npm test` is not a test run.
    if (line.find("<<") != std::string_view::npos || line.starts_with("python") || line.starts_with("cat ") ||
        line.starts_with("echo "))
        return false;
    // Matched anywhere in the line, so `cd app && cargo test` counts. Keep the size equal to the
    // number of entries: a spare slot would be an empty view, which is found in every line.
    static constexpr std::array<std::string_view, 16> runners{
        "swift test", "npm test", "npm run test", "pnpm test", "pnpm run test", "yarn test", "pytest", "jest",
        "vitest", "xcodebuild test", "go test", "cargo test", "rspec", "mocha", "bun test", "make test"};
    for (auto runner : runners)
        if (line.find(runner) != std::string_view::npos) return true;
    return false;
}

}  // namespace quillaro::ContextBridge
