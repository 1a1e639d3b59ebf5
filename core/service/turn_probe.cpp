/*
 * Reads the agents' transcripts and step databases and reduces them to a turn state, an open
 * question or the user's messages. For the transcript states and questions, a bounded tail is
 * split into lines and walked from the newest record back until one decides. Antigravity's state
 * comes from one row of its SQLite database, opened read-only after a check of the files. User
 * messages are instead read forwards from the start in chunks, and hasNewMessage compares them
 * with replies already sent.
 */
#include "core/service/turn_probe.h"

#include <sqlite3.h>
#include <sys/stat.h>
#include <unicode/uchar.h>

#include <algorithm>
#include <array>
#include <system_error>

#include "core/base/text.h"
#include "core/json/json_value.h"
#include "core/records/transcript_parsing.h"
#include "core/records/file_slice.h"

namespace quillaro::TurnProbe {
namespace {

namespace fs = std::filesystem;

// Antigravity keeps its step databases under one of these, tried in order.
constexpr std::array<std::string_view, 2> kAntigravityFolders{"antigravity-ide", "antigravity"};
// The highest idx is the newest step, so one row is enough. The cast gives the details as text
// whatever type the column holds.
constexpr const char* kNewestStatusQuery =
    "SELECT status, CAST(error_details AS TEXT) FROM steps ORDER BY idx DESC LIMIT 1";
constexpr const char* kNewestStepQuery = "SELECT idx, status FROM steps ORDER BY idx DESC LIMIT 1";
// The step status with which Antigravity waits for the user.
constexpr int kWaitingStatus = 9;
// Antigravity may be writing; a locked database is waited for this long.
constexpr int kBusyMilliseconds = 50;

fs::path antigravityDatabase(const fs::path& home, std::string_view folder, std::string_view conversation) {
    return home / ".gemini" / folder / "conversations" / (std::string(conversation) + ".db");
}

// Whether the database and the side files SQLite may open with it are
// regular files: SQLite would wait for ever on a pipe at any of them.
bool isPlainDatabase(const fs::path& database) {
    // The empty suffix stands for the database itself, which has to exist. The side files may be
    // missing, but one that is there must be a regular file too.
    for (std::string_view suffix : {"", "-wal", "-shm", "-journal"}) {
        struct stat st{};
        if (::stat((database.string() + std::string(suffix)).c_str(), &st) != 0) {
            if (suffix.empty()) return false;
            continue;
        }
        if (!S_ISREG(st.st_mode)) return false;
    }
    return true;
}

// One read-only database and one prepared statement of a fixed text, both
// released on every way out.
class StepQuery {
public:
    // Any step that fails leaves statement_ null, so a caller has to see prepared() return true
    // before it calls nextRow() or reads a column.
    StepQuery(const fs::path& database, const char* sql) {
        if (!isPlainDatabase(database)) return;
        // SQLite usually hands back a handle even when opening fails. It stays in db_ for the
        // destructor to close.
        if (sqlite3_open_v2(database.c_str(), &db_, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) return;
        sqlite3_busy_timeout(db_, kBusyMilliseconds);
        if (sqlite3_prepare_v2(db_, sql, -1, &statement_, nullptr) != SQLITE_OK) {
            sqlite3_finalize(statement_);
            statement_ = nullptr;
        }
    }
    ~StepQuery() {
        // The statement goes first, because sqlite3_close refuses to close a connection that still
        // has one. Both calls accept null, which covers a constructor that returned early.
        sqlite3_finalize(statement_);
        sqlite3_close(db_);
    }
    // A copy would finalize the same statement and close the same connection twice.
    StepQuery(const StepQuery&) = delete;
    StepQuery& operator=(const StepQuery&) = delete;

    bool prepared() const { return statement_ != nullptr; }
    // An error or a database still locked after the wait gives false, just as an empty result
    // does.
    bool nextRow() { return sqlite3_step(statement_) == SQLITE_ROW; }
    sqlite3_stmt* statement() const { return statement_; }

private:
    sqlite3* db_ = nullptr;
    sqlite3_stmt* statement_ = nullptr;
};

// The lines of a transcript's tail, bad bytes (or a character cut by the
// tail's start) turned into U+FFFD so that the lines around them still count.
std::optional<FileLines> tailLines(const fs::path& transcript, int64_t bytes) {
    auto tail = readTailLines(transcript, bytes, static_cast<size_t>(bytes));
    if (tail)
        for (std::string& line : tail->lines) line = repairUTF8(line);
    return tail;
}

// The views point into `lines`, so the strings must outlive them. The callers here keep the tail
// in a local for that reason.
std::vector<std::string_view> viewsOf(const std::vector<std::string>& lines) {
    return std::vector<std::string_view>(lines.begin(), lines.end());
}

// Each line as a JSON object; lines that are not one are skipped.
template <typename Visit>
void forEachRecordFromEnd(const std::vector<std::string_view>& lines, Visit visit) {
    // Newest first; `visit` returns true to end the walk. A first line cut by the tail's start
    // does not parse as an object as a rule, and is passed over.
    for (auto line = lines.rbegin(); line != lines.rend(); ++line) {
        auto record = JSONValue::parse(*line);
        if (!record || !record->isObject()) continue;
        if (visit(*record)) return;
    }
}

bool hasPrefixText(const JSONValue::Array& items, std::string_view prefix) {
    return std::any_of(items.begin(), items.end(), [&](const JSONValue& item) {
        auto text = stringMember(item, "text");
        return text && text->starts_with(prefix);
    });
}

// Letters and digits only, lower-cased: how a reply is recognised in a line.
std::string squashed(std::string_view text) {
    // "Yes, go on!" becomes "yesgoon", so punctuation, spaces and JSON quoting around a reply do
    // not hinder the match.
    std::string out;
    size_t pos = 0;
    while (pos < text.size()) {
        auto scalar = decodeUTF8(text, pos);
        if (scalar && u_isalnum(static_cast<UChar32>(*scalar)))
            appendUTF8(out, static_cast<char32_t>(u_tolower(static_cast<UChar32>(*scalar))));
    }
    return out;
}

}  // namespace

bool isSafeConversationId(std::string_view id) {
    // The id becomes part of a path. A "/" or ".." could lead out of the conversations folder, and
    // a NUL would cut the path short where it is passed as a C string. ".." is refused anywhere,
    // so "a..b" fails as well.
    return !id.empty() && id != "." && id != ".." && id.find('/') == std::string_view::npos &&
           id.find('\0') == std::string_view::npos && id.find("..") == std::string_view::npos;
}

TurnState claudeState(const std::vector<std::string_view>& lines) {
    TurnState state = TurnState::unknown;
    forEachRecordFromEnd(lines, [&](const JSONValue& record) {
        auto type = stringMember(record, "type");
        const JSONValue* message = record.get("message");
        // Only the main agent's messages decide. Sidechain records and other types are passed
        // over, and the walk goes on to an older line.
        if (!type || (*type != "user" && *type != "assistant") || isTrue(record, "isSidechain") || !message ||
            !message->isObject())
            return false;
        static const JSONValue::Array kNone;
        const JSONValue::Array* items = objectList(message->get("content"));
        // Content that gives no list counts as no items, so such a user record reads as running.
        if (!items) items = &kNone;
        if (*type == "user") {
            // A user record that is not an interruption means the agent still has something to
            // answer.
            state = hasPrefixText(*items, "[Request interrupted by user") ? TurnState::stopped : TurnState::running;
            return true;
        }
        auto stopReason = stringMember(*message, "stop_reason");
        // The order matters: a synthetic message is stopped whatever else it holds, and a tool
        // call keeps the turn running whatever its stop reason. A missing or other stop reason
        // also counts as running.
        if (stringMember(*message, "model") == "<synthetic>")
            state = TurnState::stopped;
        else if (std::any_of(items->begin(), items->end(),
                             [](const JSONValue& item) { return stringMember(item, "type") == "tool_use"; }))
            state = TurnState::running;
        else if (stopReason == "end_turn" || stopReason == "stop_sequence")
            state = TurnState::finished;
        else
            state = TurnState::running;
        return true;
    });
    return state;
}

TurnState codexState(const std::vector<std::string_view>& lines) {
    TurnState state = TurnState::unknown;
    forEachRecordFromEnd(lines, [&](const JSONValue& record) {
        const JSONValue* payload = record.get("payload");
        if (stringMember(record, "type") != "event_msg" || !payload || !payload->isObject()) return false;
        auto kind = stringMember(*payload, "type");
        // The newest of these three kinds decides. With task_started followed by task_complete,
        // the walk meets task_complete first and gives finished. Other events do not end the walk.
        if (kind == "turn_aborted") state = TurnState::stopped;
        else if (kind == "task_complete") state = TurnState::finished;
        else if (kind == "task_started") state = TurnState::running;
        else return false;
        return true;
    });
    return state;
}

std::optional<TurnReading> state(AgentKind agent, const fs::path& transcript) {
    if (agent != AgentKind::claude && agent != AgentKind::codex) return std::nullopt;
    auto tail = tailLines(transcript, kTailBytes);
    if (!tail) return std::nullopt;
    const auto lines = viewsOf(tail->lines);
    // A tail with no deciding record still gives a reading, with the state unknown. Absent is kept
    // for a transcript that could not be read.
    return TurnReading{agent == AgentKind::claude ? claudeState(lines) : codexState(lines), tail->modified};
}

std::optional<TurnReading> antigravity(std::string_view conversation, const fs::path& home) {
    if (!isSafeConversationId(conversation)) return std::nullopt;
    for (std::string_view folder : kAntigravityFolders) {
        fs::path database = antigravityDatabase(home, folder, conversation);
        // Taken before the query, so a step written in between is not credited to a later time
        // than the one seen here.
        auto modified = modificationTime(database);
        if (!modified) continue;
        StepQuery query(database, kNewestStatusQuery);
        // A database that cannot be opened or queried in this folder does not end the search; the
        // next folder is tried.
        if (!query.prepared()) continue;
        // Once a query is prepared, its folder settles the answer: no row gives unknown, and the
        // other folder is not tried.
        if (!query.nextRow()) return TurnReading{TurnState::unknown, *modified};
        // The column may be NULL, which SQLite returns as a null pointer; it is then searched as
        // empty text.
        const unsigned char* details = sqlite3_column_text(query.statement(), 1);
        std::string lowered = asciiLowercased(details ? reinterpret_cast<const char*>(details) : "");
        bool cancelled = lowered.find("context canceled") != std::string::npos ||
                         lowered.find("context cancelled") != std::string::npos;
        return TurnReading{cancelled ? TurnState::stopped : TurnState::unknown, *modified};
    }
    return std::nullopt;
}

std::optional<NewestStep> antigravityNewestStep(std::string_view conversation, const fs::path& home) {
    if (!isSafeConversationId(conversation)) return std::nullopt;
    for (std::string_view folder : kAntigravityFolders) {
        fs::path database = antigravityDatabase(home, folder, conversation);
        StepQuery query(database, kNewestStepQuery);
        if (!query.prepared()) continue;
        // As in antigravity(), the first folder with a usable database ends the search, here with
        // absent when it gives no row.
        if (!query.nextRow()) return std::nullopt;
        return NewestStep{sqlite3_column_int(query.statement(), 0),
                          sqlite3_column_int(query.statement(), 1) == kWaitingStatus};
    }
    return std::nullopt;
}

std::optional<std::string> cursorTranscript(std::string_view conversation, const fs::path& home) {
    if (!isSafeConversationId(conversation)) return std::nullopt;
    const fs::path projects = home / ".cursor" / "projects";
    std::error_code error;
    const std::string file = std::string(conversation) + ".jsonl";
    // A projects folder that cannot be opened sets `error`, and the loop does not start. An error
    // while moving on ends it.
    for (fs::directory_iterator entry(projects, error), end; !error && entry != end; entry.increment(error)) {
        fs::path candidate = entry->path() / "agent-transcripts" / conversation / file;
        // Kept apart from `error`, which the loop tests: a project without this transcript must
        // not stop the search.
        std::error_code missing;
        if (fs::is_regular_file(candidate, missing)) return candidate.string();
    }
    return std::nullopt;
}

std::optional<OpenQuestion> cursorPendingQuestion(const fs::path& transcript) {
    auto tail = tailLines(transcript, kQuestionTailBytes);
    if (!tail) return std::nullopt;
    const auto lines = viewsOf(tail->lines);
    std::optional<OpenQuestion> found;
    forEachRecordFromEnd(lines, [&](const JSONValue& record) {
        // A turn that ended after the last message leaves no question open, so the walk stops with
        // nothing found.
        if (stringMember(record, "type") == "turn_ended") return true;
        const JSONValue* role = record.get("role");
        // Records without a role are no messages and are passed over. The first one with a role
        // settles the answer: if it is not the assistant's, `found` stays absent.
        if (!role) return false;
        if (!role->isString()) return false;
        if (*role->stringValue() != "assistant") return true;
        const JSONValue* message = record.get("message");
        const JSONValue::Array* items = message && message->isObject() ? objectList(message->get("content")) : nullptr;
        if (!items || items->empty()) return true;
        // Only the last item counts, since a tool call followed by further content is not what the
        // message ends on.
        const JSONValue& last = items->back();
        if (stringMember(last, "type") != "tool_use") return true;
        if (auto question = QuestionDescriber::question(stringMember(last, "name"), last.get("input")))
            found = OpenQuestion{static_cast<int64_t>(lines.size()), std::move(*question)};
        return true;
    });
    return found;
}

std::optional<std::vector<std::string>> userMessages(AgentKind agent, const fs::path& transcript) {
    // The marker is looked for in the raw line, without parsing, so it has to match the record's
    // exact spelling and spacing.
    std::string_view marker;
    switch (agent) {
        case AgentKind::cursor: marker = R"({"role":"user")"; break;
        case AgentKind::antigravity: marker = R"("type":"USER_INPUT")"; break;
        case AgentKind::claude:
        case AgentKind::codex: return std::nullopt;
    }
    // A chunk at a time into a buffer of the chunk's size, and only the lines
    // that hold the marker repaired and kept: a hook call may be waiting.
    std::vector<std::string> found;
    LineCursor cursor;
    while (cursor.offset < kUserMessageBytes) {
        auto read = readNewLines(transcript, [&](int64_t) { return cursor; }, kUserMessageChunk, kUserMessageChunk - 1);
        // A failed read discards the lines found so far: the caller gets absent rather than a
        // count that is too low.
        if (!read || read->size == 0) return std::nullopt;
        for (const std::string& line : read->lines)
            if (line.find(marker) != std::string::npos) found.push_back(repairUTF8(line));
        // An unchanged cursor means nothing more was taken in, and another turn of the loop would
        // read the same place again.
        if (read->next == cursor) break;
        cursor = read->next;
    }
    return found;
}

std::optional<size_t> userMessageCount(AgentKind agent, const fs::path& transcript) {
    auto lines = userMessages(agent, transcript);
    if (!lines) return std::nullopt;
    return lines->size();
}

bool hasNewMessage(const std::vector<std::string>& lines, size_t count, const std::vector<std::string>& sent) {
    // `count` may exceed the lines there are now, for instance when the file was replaced by a
    // shorter one; nothing is new then.
    if (count >= lines.size()) return false;
    std::vector<std::string> replies;
    // A reply without letters or digits is left out. Squashed it would be empty, an empty text is
    // found in any line, and no message could then count as new.
    for (const auto& text : sent)
        if (auto reply = squashed(text); !reply.empty()) replies.push_back(std::move(reply));
    // With `count` 2 and three lines, only the third is looked at. If "Yes, go on!" was sent and
    // that line holds it, "yesgoon" is found and the result is false.
    for (size_t i = count; i < lines.size(); ++i) {
        std::string line = squashed(lines[i]);
        bool repeatsReply = std::any_of(replies.begin(), replies.end(),
                                        [&](const std::string& reply) { return line.find(reply) != std::string::npos; });
        if (!repeatsReply) return true;
    }
    return false;
}

}  // namespace quillaro::TurnProbe
