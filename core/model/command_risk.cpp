/*
 * Matches a shell command against an ordered table of rules and names the harm of the first that
 * fits. assess lets lineCommands split the text into commands, then tries one rule on the commands
 * before it goes to the next rule, so the order of kRules, not the place in the line, picks the
 * reason. The rules are small predicates without state; most read options and operands through
 * Arguments, those about git through gitCommand, and the fork bomb rule reads the raw text.
 * judgedCommands hands out the same split without judging it.
 */
#include "core/model/command_risk.h"

#include <algorithm>
#include <array>
#include <initializer_list>

#include "core/base/text.h"
#include "core/model/command_options.h"
#include "core/model/line_commands.h"

namespace quillaro::CommandRisk {
namespace {

bool isOneOf(std::string_view word, std::initializer_list<std::string_view> words) {
    return std::find(words.begin(), words.end(), word) != words.end();
}

// A command's arguments from one word on, read as GNU programs and git read
// them: an option anywhere before "--", short letters combined in a cluster,
// long names cut to a prefix.
class Arguments {
public:
    // For rm -rf -- -x, -rf becomes an option, the first -- ends the options and -x becomes an
    // operand counted in afterEnd_. A lone dash is an operand too.
    Arguments(const LineCommand& command, size_t from) {
        bool ended = false;
        for (size_t i = from; i < command.words.size(); ++i) {
            const std::string& word = command.words[i];
            if (!ended && word == "--") {
                ended = true;
            } else if (!ended && word.size() >= 2 && word[0] == '-') {
                // A view into command.words, so an Arguments must not outlive its command. Options
                // keep their case, because -d and -D differ to git.
                options_.push_back(word);
            } else {
                operands_.push_back(asciiLowercased(word));
                if (ended) ++afterEnd_;
            }
        }
    }

    bool has(std::string_view letters, std::initializer_list<std::string_view> longNames = {}) const {
        return std::any_of(options_.begin(), options_.end(), [&](std::string_view option) {
            return (!letters.empty() && clusterHolds(option, letters)) ||
                   std::any_of(longNames.begin(), longNames.end(),
                               [&](std::string_view name) { return abbreviates(option, name); });
        });
    }
    // Compares the whole word, for long names behind a single dash: has would take find's -delete
    // for a cluster of letters.
    bool hasOption(std::string_view word) const { return std::find(options_.begin(), options_.end(), word) != options_.end(); }
    bool hasOperand(std::initializer_list<std::string_view> words) const {
        return std::any_of(operands_.begin(), operands_.end(), [&](const std::string& o) { return isOneOf(o, words); });
    }
    bool anyOperand(bool (*test)(std::string_view)) const {
        return std::any_of(operands_.begin(), operands_.end(), [&](const std::string& o) { return test(o); });
    }
    std::string_view firstOperand() const { return operands_.empty() ? std::string_view() : operands_.front(); }
    size_t operandsAfterEnd() const { return afterEnd_; }

private:
    std::vector<std::string_view> options_;
    std::vector<std::string> operands_;  // lower-cased
    size_t afterEnd_ = 0;
};

Arguments argumentsOf(const LineCommand& command) { return Arguments(command, command.program + 1); }

// git's own command past its options ("git -C dir push" is push), with its arguments.
struct GitCommand {
    std::string name;
    Arguments arguments;
};

// In git -C dir push -f, -C takes the next word, so dir is skipped, push becomes the name and the
// arguments start at -f. --git-dir=x is one word, equals no entry and skips nothing. Absent when
// no subcommand follows.
std::optional<GitCommand> gitCommand(const LineCommand& command) {
    if (command.name != "git") return std::nullopt;
    for (size_t i = command.program + 1; i < command.words.size(); ++i) {
        const std::string& word = command.words[i];
        if (!word.starts_with('-')) return GitCommand{asciiLowercased(word), Arguments(command, i + 1)};
        if (isOneOf(word, {"-C", "-c", "--git-dir", "--work-tree", "--namespace", "--super-prefix", "--config-env",
                           "--attr-source"}))
            ++i;
    }
    return std::nullopt;
}

// Compares beginnings, so /dev/sd covers /dev/sda and its partition /dev/sda1.
bool isBlockDevice(std::string_view path) {
    static constexpr std::array<std::string_view, 13> kDisks{
        "/dev/sd", "/dev/hd", "/dev/vd", "/dev/xvd", "/dev/nvme", "/dev/mmcblk", "/dev/disk",
        "/dev/rdisk", "/dev/loop", "/dev/dm-", "/dev/md", "/dev/mapper/", "/dev/sr"};
    return std::any_of(kDisks.begin(), kDisks.end(), [&](std::string_view disk) { return path.starts_with(disk); });
}

bool isAbsoluteOrHome(std::string_view path) { return path.starts_with('/') || path.starts_with('~'); }

bool runsAsAdmin(const LineCommand& c) { return isOneOf(c.name, {"sudo", "doas", "pkexec", "run0", "su", "runuser"}); }

bool deletesFiles(const LineCommand& c) {
    if (c.name == "rm") {
        const Arguments a = argumentsOf(c);
        // Without these options rm counts only for a path from the root or a home folder: rm
        // notes.txt is not matched, rm ~/notes.txt and rm -r notes are.
        return a.has("rRf", {"recursive", "force"}) || a.anyOperand(isAbsoluteOrHome);
    }
    if (c.name == "find") return argumentsOf(c).hasOption("-delete");
    return c.name == "shred";
}

bool downloadsAndRuns(const LineCommand& c) {
    return c.feedsInterpreter && isOneOf(c.name, {"curl", "wget", "fetch", "http", "https", "xh"});
}

bool runsPipedScript(const LineCommand& c) { return c.fedByPipe && readsProgramFromInput(c); }

bool forcePushes(const LineCommand& c) {
    auto git = gitCommand(c);
    // A + before a refspec forces that one ref without any option, as in git push origin +main.
    return git && git->name == "push" &&
           (git->arguments.has("f", {"force", "force-with-lease", "force-if-includes", "mirror"}) ||
            git->arguments.anyOperand([](std::string_view o) { return o.starts_with('+'); }));
}

bool deletesRemoteBranches(const LineCommand& c) {
    auto git = gitCommand(c);
    // Pushing an empty source deletes the target, as in git push origin :old. A lone colon means
    // matching branches and is left out by the size test.
    return git && git->name == "push" &&
           (git->arguments.has("d", {"delete", "prune"}) ||
            git->arguments.anyOperand([](std::string_view o) { return o.size() > 1 && o.starts_with(':'); }));
}

bool throwsAwayChanges(const LineCommand& c) {
    auto git = gitCommand(c);
    if (!git) return false;
    const Arguments& a = git->arguments;
    if (git->name == "reset") return a.has("", {"hard"});
    // Words after -- are paths, whose local changes checkout overwrites, as it does for the path
    // "." and with force; a plain branch name is not matched.
    if (git->name == "checkout") return a.operandsAfterEnd() > 0 || a.hasOperand({"."}) || a.has("f", {"force"});
    // restore writes the working tree unless told to touch the index alone: --staged a is not
    // matched, --staged --worktree a and plain a are.
    if (git->name == "restore") return !a.has("S", {"staged"}) || a.has("W", {"worktree"});
    if (git->name == "stash") return isOneOf(a.firstOperand(), {"clear", "drop"});
    // -d refuses an unmerged branch, so it counts only together with force, which makes it equal
    // to -D.
    if (git->name == "branch") return a.has("D") || (a.has("d", {"delete"}) && a.has("f", {"force"}));
    return false;
}

bool deletesUntracked(const LineCommand& c) {
    auto git = gitCommand(c);
    return git && git->name == "clean" && git->arguments.has("fdxX", {"force"});
}

bool changesPermissionsRecursively(const LineCommand& c) {
    return isOneOf(c.name, {"chmod", "chown", "chgrp", "setfacl"}) && argumentsOf(c).has("R", {"recursive"});
}

bool writesRaw(const LineCommand& c) {
    return c.name == "dd" && argumentsOf(c).anyOperand([](std::string_view o) { return o.starts_with("of="); });
}

bool wipesDisk(const LineCommand& c) {
    if (c.name.starts_with("mkfs") || isOneOf(c.name, {"mke2fs", "mkswap", "wipefs", "blkdiscard"})) return true;
    if (std::any_of(c.writes.begin(), c.writes.end(), isBlockDevice)) return true;
    return isOneOf(c.name, {"tee", "cp"}) && argumentsOf(c).anyOperand(isBlockDevice);
}

bool isForkBomb(std::string_view line) {
    std::string packed;
    // Blanks go first, so that : () { and :(){ look the same; the search then needs just the
    // opening of the function.
    for (char ch : line)
        if (ch != ' ' && ch != '\t' && ch != '\n') packed += ch;
    return packed.find(":(){") != std::string::npos;
}

bool deletesDatabaseData(const LineCommand& c) {
    if (isOneOf(c.name, {"truncate", "dropdb"})) return true;
    const Arguments a = argumentsOf(c);
    if (c.name == "mysqladmin" && a.hasOperand({"drop"})) return true;
    if (c.name == "redis-cli" && a.hasOperand({"flushall", "flushdb"})) return true;
    // The tools named above are judged before this exit, whatever takesText says; the SQL search
    // below is skipped for commands that have it set.
    if (c.takesText) return false;
    // SQL in any of its words, however it is spaced.
    std::string text;
    // Runs of blanks shrink to one space and each word ends in one, so a quoted "DROP  TABLE t"
    // and the separate words DROP TABLE both yield drop table.
    for (const std::string& word : c.words) {
        for (char ch : asciiLowercased(word)) {
            const bool blank = ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r';
            if (!blank) text += ch;
            else if (!text.ends_with(' ')) text += ' ';
        }
        if (!text.ends_with(' ')) text += ' ';
    }
    static constexpr std::array<std::string_view, 4> kStatements{"drop table", "drop database", "drop schema",
                                                                 "truncate table"};
    return std::any_of(kStatements.begin(), kStatements.end(),
                       [&](std::string_view statement) { return text.find(statement) != std::string::npos; });
}

bool deletesClusterResources(const LineCommand& c) {
    return isOneOf(c.name, {"kubectl", "oc"}) && argumentsOf(c).hasOperand({"delete"});
}

bool destroysInfrastructure(const LineCommand& c) {
    if (!isOneOf(c.name, {"terraform", "tofu", "terragrunt"})) return false;
    const Arguments a = argumentsOf(c);
    // Terraform takes long options with one dash or two, so both spellings are compared as whole
    // words; terraform apply -destroy matches like terraform destroy.
    return a.hasOperand({"destroy"}) || a.hasOption("-destroy") || a.hasOption("--destroy");
}

bool deletesContainerData(const LineCommand& c) {
    return isOneOf(c.name, {"docker", "podman", "nerdctl"}) && argumentsOf(c).hasOperand({"prune"});
}

bool turnsOff(const LineCommand& c) {
    if (isOneOf(c.name, {"shutdown", "reboot", "halt", "poweroff"})) return true;
    const Arguments a = argumentsOf(c);
    if (isOneOf(c.name, {"systemctl", "loginctl"})) return a.hasOperand({"reboot", "poweroff", "halt", "kexec", "soft-reboot"});
    // Runlevel 0 halts the machine and 6 restarts it.
    return isOneOf(c.name, {"init", "telinit"}) && a.hasOperand({"0", "6"});
}

bool publishes(const LineCommand& c) {
    return isOneOf(c.name, {"npm", "pnpm", "yarn"}) && argumentsOf(c).hasOperand({"publish"});
}

// Each entry sets exactly one of the two functions. assess takes line when it is set and calls
// command otherwise, so an entry with neither would call a null pointer.
struct Rule {
    std::string_view reason;
    bool (*command)(const LineCommand&);
    bool (*line)(std::string_view) = nullptr;  // a rule on the text itself
};

// In order: the first rule that any command matches gives the reason.
constexpr std::array<Rule, 18> kRules{{
    {"runs with admin rights", runsAsAdmin},
    {"deletes files for good", deletesFiles},
    {"downloads and runs a script", downloadsAndRuns},
    {"runs a script sent through a pipe", runsPipedScript},
    {"overwrites the remote history", forcePushes},
    {"deletes branches on the remote", deletesRemoteBranches},
    {"throws away local changes", throwsAwayChanges},
    {"deletes untracked files", deletesUntracked},
    {"changes permissions on a whole folder", changesPermissionsRecursively},
    {"writes raw data to a disk or file", writesRaw},
    {"can wipe a disk", wipesDisk},
    {"fork bomb", nullptr, isForkBomb},
    {"deletes database data", deletesDatabaseData},
    {"deletes cluster resources", deletesClusterResources},
    {"destroys cloud infrastructure", destroysInfrastructure},
    {"deletes container data", deletesContainerData},
    {"restarts or turns off this computer", turnsOff},
    {"publishes a package publicly", publishes},
}};

}  // namespace

std::optional<Finding> assess(std::optional<std::string_view> command) {
    if (!command || command->empty()) return std::nullopt;
    const LineCommands read = lineCommands(*command);
    for (const Rule& rule : kRules) {
        // For git push -f; sudo ls the admin rule comes first in the table and gives the reason,
        // though sudo stands second.
        const bool matches = rule.line ? rule.line(*command)
                                       : std::any_of(read.commands.begin(), read.commands.end(), rule.command);
        if (matches) return Finding{std::string(rule.reason)};
    }
    // What was not read may hold anything.
    if (!read.whole) return Finding{"holds more commands than can be checked"};
    return std::nullopt;
}

std::vector<JudgedCommand> judgedCommands(std::optional<std::string_view> command) {
    std::vector<JudgedCommand> judged;
    if (!command) return judged;
    // The loop keeps the temporary result alive through its commands member, so the words can be
    // moved out of it.
    for (LineCommand& line : lineCommands(*command).commands) judged.push_back({std::move(line.words), line.depth});
    return judged;
}

}  // namespace quillaro::CommandRisk
