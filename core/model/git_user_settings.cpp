/*
 * Judges whether a git setting keeps clear of the work area, by the first rule that fits. The
 * setting becomes a key for two tables; an absent value or a data-file key passes at once, pagers
 * and shell commands are judged as commands, and the rest as values that may lead to a path
 * inside.
 */
#include "core/model/git_user_settings.h"

#include <algorithm>
#include <array>
#include <string>

#include "core/base/text.h"
#include "core/model/value_paths.h"

namespace quillaro {
namespace {

bool isBooleanWord(const std::string& value) {
    const std::string word = asciiLowercased(value);
    return word == "true" || word == "false" || word == "yes" || word == "no" || word == "on" || word == "off" ||
           word == "1" || word == "0";
}

template <size_t N>
bool isOneOf(std::string_view key, const std::array<std::string_view, N>& table) {
    return std::find(table.begin(), table.end(), key) != table.end();
}

// "section.name", or "section.*.name" for a setting of a subsection.
std::string keyOf(const GitConfigEntry& entry) {
    // The subsection's own text is dropped so that one row covers every driver: "filter", "lfs",
    // "clean" gives "filter.*.clean", while "core" and "editor" give "core.editor".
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

bool isPager(const GitConfigEntry& entry) {
    return entry.subsection.empty() &&
           ((entry.section == "core" && entry.name == "pager") || entry.section == "pager");
}

}  // namespace

bool userSettingStaysOutside(const GitConfigEntry& entry, const WorkArea& area, std::string_view home,
                             const VariableValue& variable) {
    const std::string key = keyOf(entry);
    if (!entry.value || isOneOf(key, kDataFiles)) return true;
    const std::string& value = *entry.value;
    if (isPager(entry) && !isBooleanWord(value)) return pagerOnlyShows(value, area, variable);
    // A boolean word is no command line, so "core.fsmonitor = true" skips this test and is judged
    // as a plain value below. Pagers must come first, since they have a rule of their own.
    if (isOneOf(key, kShellCommands) && !isBooleanWord(value)) return commandLeadsNowhereInside(value, area, variable);
    return !valueMayLeadInside(value, area, home);
}

}  // namespace quillaro
