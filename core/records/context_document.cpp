/*
 * Renders a ContextDocument as Markdown. render() picks a set of limits for the level, collects
 * one block per section in a fixed order, leaves out most sections that have nothing to show, and
 * joins the blocks with blank lines. Text from the record goes through small helpers that flatten
 * it to one line or put it in a quote, so that it can't form headings of its own. Comparison is
 * built on render(), so a change to the output also changes which documents count as equal.
 */
#include "core/records/context_document.h"

#include <unicode/ureldatefmt.h>
#include <unicode/ustring.h>

#include <cmath>
#include <memory>

#include "core/base/text.h"
#include "core/records/clip.h"

namespace quillaro {
namespace {

// The two sets below are filled by position, so a reordered or inserted field silently shifts
// their values.
struct Limits {
    size_t instructions, instructionLength, listItems, changedFiles, errors, lastMessage, nextSteps;
};
// Quick keeps 3 instructions of up to 220, 6 items per task list, 8 changed files, 3 errors, 600
// of the last message and 5 next steps.
constexpr Limits kQuick{3, 220, 6, 8, 3, 600, 5};
constexpr Limits kFull{12, 400, 30, 40, 8, 1800, 12};
constexpr size_t kTaskLength = 160, kCommandLength = 160, kErrorLength = 260, kStepLength = 300;
// These apply to sections that only the full level shows.
constexpr size_t kLookedAtFiles = 20, kFullCommands = 15, kSummaryLength = 2500;

// The agent's text on one line of the Markdown: a line end inside it (a CR
// alone is one too) would let it start a line that reads as a heading of
// this document.
std::string oneLine(std::string text) {
    // Replaces single bytes, so "a\r\nb" becomes "a  b" with two spaces. In UTF-8 no part of a
    // longer character equals CR or LF.
    for (char& c : text)
        if (c == '\n' || c == '\r') c = ' ';
    return text;
}

// Flattens before clipping, so the limit applies to the text as it will be shown.
std::string itemText(std::string text, size_t max) { return clip(oneLine(std::move(text)), max); }

// Every line of the text inside the quote, whatever its line ends.
std::string quoted(std::string_view text) {
    std::string out = "> ";
    for (size_t i = 0; i < text.size(); ++i) {
        // The CR of a CR LF pair is skipped so the pair makes one break: "a\r\nb" gives "> a\n>
        // b".
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        if (text[i] == '\n' || text[i] == '\r') out += "\n> ";
        else out += text[i];
    }
    return out;
}

std::string fromUTF16(const UChar* text, int32_t length) {
    // One UTF-16 unit needs at most 3 bytes in UTF-8, and a surrogate pair needs 4 for its two
    // units. The extra byte leaves room for the terminator: 10 units reserve 31 bytes.
    std::string out(static_cast<size_t>(length) * 3 + 1, '\0');
    int32_t written = 0;
    UErrorCode status = U_ZERO_ERROR;
    u_strToUTF8(out.data(), static_cast<int32_t>(out.size()), &written, text, length, &status);
    if (U_FAILURE(status)) return "";
    out.resize(static_cast<size_t>(written));
    return out;
}

// "2 hours ago", "in 3 days"…: the largest whole unit between the two dates,
// worded by ICU in the default locale.
std::string relativePhrase(Date date, Date now) {
    // In seconds, and negative when the date lies in the past.
    const double delta = date - now;
    const double magnitude = std::fabs(delta);
    struct Step {
        double seconds;
        URelativeDateTimeUnit unit;
    };
    // Must stay ordered from largest to smallest, because the loop stops at the first unit that
    // fits. A year counts as 365 days and a month as 30.
    static constexpr Step steps[] = {{365 * 86400.0, UDAT_REL_UNIT_YEAR}, {30 * 86400.0, UDAT_REL_UNIT_MONTH},
                                     {7 * 86400.0, UDAT_REL_UNIT_WEEK},   {86400.0, UDAT_REL_UNIT_DAY},
                                     {3600.0, UDAT_REL_UNIT_HOUR},        {60.0, UDAT_REL_UNIT_MINUTE}};
    // Used as it is when the gap is under a minute; the unit is then seconds.
    double count = std::trunc(magnitude);
    URelativeDateTimeUnit unit = UDAT_REL_UNIT_SECOND;
    for (const auto& step : steps) {
        if (magnitude >= step.seconds) {
            // Rounds toward zero: a date 9000 seconds ago is 2.5 hours away, so the count is 2 and
            // the offset -2, "2 hours ago" in English.
            count = std::trunc(magnitude / step.seconds);
            unit = step.unit;
            break;
        }
    }
    const double offset = delta < 0 ? -count : count;

    UErrorCode status = U_ZERO_ERROR;
    // The deleter closes the formatter on every return path.
    std::unique_ptr<URelativeDateTimeFormatter, decltype(&ureldatefmt_close)> formatter(
        ureldatefmt_open(nullptr, nullptr, UDAT_STYLE_LONG, UDISPCTX_CAPITALIZATION_NONE, &status), &ureldatefmt_close);
    if (U_FAILURE(status) || !formatter) return "";
    UChar buffer[128];
    int32_t length = ureldatefmt_formatNumeric(formatter.get(), offset, unit, buffer, 128, &status);
    // A phrase longer than the buffer is reported as a failure too, and gives an empty phrase
    // instead of a cut one.
    if (U_FAILURE(status)) return "";
    return fromUTF16(buffer, length);
}

// A list cut to its first or last `count` entries.
template <class T>
std::vector<T> first(const std::vector<T>& items, size_t count) {
    // The smaller of the two counts keeps the iterator within the list when it is shorter than
    // asked.
    return {items.begin(), items.begin() + static_cast<ptrdiff_t>(std::min(count, items.size()))};
}
template <class T>
std::vector<T> last(const std::vector<T>& items, size_t count) {
    // The entries kept stay in their order, oldest first.
    return {items.end() - static_cast<ptrdiff_t>(std::min(count, items.size())), items.end()};
}

std::string listLines(const std::vector<std::string>& items, size_t length) {
    std::vector<std::string> lines;
    for (const auto& item : items) lines.push_back("- " + itemText(item, length));
    return joined(lines, "\n");
}

std::string codeSpan(const std::string& command) { return "`" + itemText(command, kCommandLength) + "`"; }

}  // namespace

// The level is decided once here. It sets the limits and also whether the summary, the files
// looked at, the command list and the stated decisions appear at all.
std::string ContextDocument::render(ContextDetail detail, Date now) const {
    const bool full = detail == ContextDetail::full;
    const Limits& limits = full ? kFull : kQuick;
    const std::string agentName(displayName(agent));
    std::vector<std::string> blocks;

    blocks.push_back("# Continue this work (handed off from " + agentName + ")");
    blocks.push_back(
        "You are picking up a coding session that was in progress in another AI agent. Everything below was extracted "
        "from that session's local record by Quillaro; nothing was invented, and anything unknown says so. Check the "
        "repository before relying on any of it, then continue from \"Next steps\".");

    // The folder line is always present, so the Project section is never empty.
    std::vector<std::string> project{"- Folder: " + oneLine(projectPath.value_or("unknown"))};
    if (branch) project.push_back("- Branch: " + oneLine(*branch));
    if (title) project.push_back("- Session: " + oneLine(*title));
    if (startedAt) {
        std::string started = "- Started " + relativePhrase(*startedAt, now) + " in " + agentName;
        if (full)
            started += " \u00b7 " + std::to_string(messageCounts.user) + " of your messages, " +
                       std::to_string(messageCounts.assistant) + " replies";
        project.push_back(std::move(started));
    }
    blocks.push_back("## Project\n" + joined(project, "\n"));

    if (originalRequest) blocks.push_back("## What the user originally asked for\n" + quoted(*originalRequest));

    if (!userInstructions.empty())
        blocks.push_back(std::string(full ? "## Their later instructions (in order)\n" : "## Their later instructions (most recent)\n") +
                         listLines(last(userInstructions, limits.instructions), limits.instructionLength));

    if (full && earlierSummary)
        blocks.push_back("## Summary the agent wrote of earlier work\n" + quoted(clip(*earlierSummary, kSummaryLength)));

    std::vector<std::string> standing;
    // The number in brackets is the whole count, not the lines shown: 10 finished tasks at the
    // quick level give "(10)" above 6 lines.
    if (!completed.empty())
        standing.push_back("**Done** (" + std::to_string(completed.size()) + "):\n" + listLines(first(completed, limits.listItems), kTaskLength));
    if (!pending.empty())
        standing.push_back("**Still to do** (" + std::to_string(pending.size()) + "):\n" + listLines(first(pending, limits.listItems), kTaskLength));
    if (lastTestResult) standing.push_back("**Last test run** " + oneLine(*lastTestResult));
    if (!standing.empty()) blocks.push_back("## Where things stand\n" + joined(standing, "\n\n"));

    std::vector<FileTouch> changed, lookedAt;
    // A file that was both read and edited is listed as changed only.
    for (const auto& file : files) (file.edits >= 1 ? changed : lookedAt).push_back(file);
    if (!changed.empty()) {
        std::vector<std::string> lines;
        for (const auto& file : first(changed, limits.changedFiles)) {
            std::string line = "- " + oneLine(file.path);
            if (file.created) line += " (created)";
            // A single edit is left unsaid, since being in this list already implies it.
            if (file.edits >= 2) line += " \u2014 " + std::to_string(file.edits) + " edits";
            lines.push_back(std::move(line));
        }
        // With 11 changed files, the quick level lists 8 and adds "and 3 more".
        if (changed.size() > limits.changedFiles)
            lines.push_back("- \u2026and " + std::to_string(changed.size() - limits.changedFiles) + " more");
        blocks.push_back("## Files changed\n" + joined(lines, "\n"));
    }
    if (full && !lookedAt.empty()) {
        std::vector<std::string> lines;
        for (const auto& file : first(lookedAt, kLookedAtFiles)) lines.push_back("- " + oneLine(file.path));
        blocks.push_back("## Files it looked at\n" + joined(lines, "\n"));
    }

    if (full && !commands.empty()) {
        std::vector<std::string> lines;
        // The newest 15 commands, still oldest first.
        for (const auto& run : last(commands, kFullCommands))
            lines.push_back("- " + codeSpan(run.command) + (run.failed ? " \u2014 **failed**" : ""));
        blocks.push_back("## Recent commands\n" + joined(lines, "\n"));
    } else if (!full) {
        // The quick level has no command list. It searches from the newest back and shows just the
        // latest failure, if there is one.
        for (auto run = commands.rbegin(); run != commands.rend(); ++run) {
            if (!run->failed) continue;
            blocks.push_back("## Last failing command\n- " + codeSpan(run->command));
            break;
        }
    }

    if (!errors.empty()) blocks.push_back("## Errors and blockers\n" + listLines(first(errors, limits.errors), kErrorLength));

    if (full && !statedDecisions.empty()) {
        std::vector<std::string> lines;
        for (const auto& decision : statedDecisions) lines.push_back("- " + oneLine(decision));
        blocks.push_back("## Decisions the agent stated (quoted, not verified)\n" + joined(lines, "\n"));
    }

    if (lastAssistantMessage)
        blocks.push_back("## The agent's last message\n" + quoted(clip(*lastAssistantMessage, limits.lastMessage)));

    // This section appears even without steps, because the introduction sends the reader to it by
    // name.
    if (nextSteps.empty()) {
        blocks.push_back("## Next steps\nNone were recorded. Ask the user what to do next.");
    } else {
        std::vector<std::string> lines;
        size_t number = 0;
        for (const auto& step : first(nextSteps, limits.nextSteps))
            lines.push_back(std::to_string(++number) + ". " + itemText(step, kStepLength));
        blocks.push_back("## Next steps\n" + joined(lines, "\n"));
    }

    // Not shortened by any limit, so every gap that was noted reaches the reader at both levels.
    if (!unavailable.empty()) {
        std::vector<std::string> lines;
        for (const auto& sentence : unavailable) lines.push_back("- " + oneLine(sentence));
        blocks.push_back("## What this handoff could not determine\n" + joined(lines, "\n"));
    }

    blocks.push_back("_Generated by Quillaro on this computer. No data left it._");
    return joined(blocks, "\n\n");
}

// Both sides use the same fixed moment, so the wording of the start time doesn't depend on when
// they are compared. Documents that differ only in sessionId or lastActivityAt are equal, and so
// are those that differ only beyond a limit. Each comparison renders two full texts.
bool ContextDocument::operator==(const ContextDocument& other) const {
    return render(ContextDetail::full, kDistantPast) == other.render(ContextDetail::full, kDistantPast);
}

}  // namespace quillaro
