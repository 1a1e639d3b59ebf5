/*
 * Sorts single git settings by their key, for two separate questions. userSettingStaysOutside
 * picks the judgement that fits the kind of setting: pager, shell command, data file or plain
 * value. GitReadPrograms::note gathers the command lines that a read can start, adding to its
 * lists call by call. Both build the key the same way and look it up in the same kind of table.
 */
#include "core/gating/git_user_settings.h"

#include <algorithm>
#include <array>
#include <string>

#include "core/base/text.h"
#include "core/gating/value_paths.h"

namespace quillaro {
namespace {

bool isTrueWord(const std::string& value) {
    const std::string word = asciiLowercased(value);
    return word == "true" || word == "yes" || word == "on" || word == "1";
}

bool isBooleanWord(const std::string& value) {
    const std::string word = asciiLowercased(value);
    return isTrueWord(word) || word == "false" || word == "no" || word == "off" || word == "0";
}

template <size_t N>
bool isOneOf(std::string_view key, const std::array<std::string_view, N>& table) {
    return std::find(table.begin(), table.end(), key) != table.end();
}

// "section.name", or "section.*.name" for a setting of a subsection.
std::string keyOf(const GitConfigEntry& entry) {
    // The subsection's own name is dropped, so "diff.foo.textconv" becomes "diff.*.textconv". The
    // tables are compared exactly and hold lower-case keys, so section and name must arrive
    // lower-cased.
    return entry.section + "." + (entry.subsection.empty() ? "" : "*.") + entry.name;
}

constexpr std::array<std::string_view, 8> kDataFiles{
    "blame.ignorerevsfile",       "commit.template",      "core.excludesfile", "gpg.ssh.allowedsignersfile",
    "gpg.ssh.revocationfile",     "mailmap.file",         "safe.directory",    "maintenance.repo"};

// Settings git hands to a shell; fsmonitor's "true" is git's own daemon.
constexpr std::array<std::string_view, 12> kShellCommands{
    "core.fsmonitor",  "core.editor",       "sequence.editor",  "core.sshcommand",
    "diff.external",   "interactive.difffilter", "filter.*.clean", "filter.*.smudge",
    "filter.*.process", "diff.*.textconv",  "diff.*.command",   "merge.*.driver"};

// Of kShellCommands, those a read runs: a driver of the attributes, and fsmonitor.
constexpr std::array<std::string_view, 7> kReadCommands{
    "core.fsmonitor", "diff.external", "filter.*.clean", "filter.*.smudge", "filter.*.process", "diff.*.textconv",
    "diff.*.command"};

bool isPager(const GitConfigEntry& entry) {
    return entry.subsection.empty() &&
           ((entry.section == "core" && entry.name == "pager") || entry.section == "pager");
}

}  // namespace

bool userSettingStaysOutside(const GitConfigEntry& entry, const WorkArea& area, std::string_view home,
                             const VariableValue& variable) {
    const std::string key = keyOf(entry);
    // A key without a value names no path or command. Data files pass here before their value is
    // looked at.
    if (!entry.value || isOneOf(key, kDataFiles)) return true;
    const std::string& value = *entry.value;
    if (isPager(entry) && !isBooleanWord(value)) return pagerOnlyShows(value, area, variable);
    // A boolean word, such as fsmonitor's "true", is no command line and falls through to the path
    // check below.
    if (isOneOf(key, kShellCommands) && !isBooleanWord(value)) return commandLeadsNowhereInside(value, area, variable);
    return !valueMayLeadInside(value, area, home);
}

void GitReadPrograms::note(const GitConfigEntry& entry) {
    const std::string key = keyOf(entry);
    const bool command = entry.value && !isBooleanWord(*entry.value);
    if (isPager(entry)) {
        if (command) pagers.push_back(*entry.value);
        // Only an explicit false word turns paging off; a key without a value means true to git.
        const bool off = entry.value && isBooleanWord(*entry.value) && !isTrueWord(*entry.value);
        // "pager.log = less" is noted in both lists, "pager.log = true" only in this one, and
        // "pager.log = false" in neither. core.pager names no command to page, hence the section
        // test.
        if (entry.section == "pager" && !off) pagedCommands.push_back(entry.name);
    } else if (isOneOf(key, kReadCommands)) {
        if (command) commands.push_back(*entry.value);
    } else if (key == "gpg.program" || key == "gpg.*.program") {
        if (entry.value) signers.push_back(*entry.value);
    } else if (key == "log.showsignature") {
        // Each call overwrites the last answer, so entries have to come in git's order for the
        // final one to win. A value that is no boolean word, such as "2", counts as true.
        showsSignatures = !entry.value || !isBooleanWord(*entry.value) || isTrueWord(*entry.value);
    }
}

}  // namespace quillaro
