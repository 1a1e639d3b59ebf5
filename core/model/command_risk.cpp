#include "core/model/command_risk.h"

#include <algorithm>
#include <initializer_list>
#include <vector>

#include "core/base/text.h"

namespace quillaro::CommandRisk {
namespace {

std::vector<std::string_view> split(std::string_view text, std::string_view separators) {
    std::vector<std::string_view> pieces;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = std::min(text.find_first_of(separators, start), text.size());
        if (end > start) pieces.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return pieces;
}

std::string replaceAll(std::string_view text, std::string_view what, std::string_view with) {
    std::string out;
    for (size_t pos = 0;;) {
        size_t found = text.find(what, pos);
        out.append(text.substr(pos, found - pos));
        if (found == std::string_view::npos) return out;
        out.append(with);
        pos = found + what.size();
    }
}

bool isOneOf(std::string_view word, std::initializer_list<std::string_view> words) {
    return std::find(words.begin(), words.end(), word) != words.end();
}

// Commands that only print or search text: their quoted arguments are
// messages and patterns, not commands.
bool quotesAreText(std::string_view first, std::string_view second) {
    return isOneOf(first, {"echo", "printf", "grep", "rg", "ag"}) ||
           (first == "git" && isOneOf(second, {"commit", "tag", "log", "notes", "grep", "stash"}));
}

// Each double- or single-quoted stretch becomes one space; an unclosed quote stays.
std::string blankQuoted(std::string_view text) {
    std::string out;
    for (size_t pos = 0; pos < text.size(); ++pos) {
        char c = text[pos];
        size_t close = (c == '"' || c == '\'') ? text.find(c, pos + 1) : std::string_view::npos;
        if (close == std::string_view::npos) {
            out += c;
        } else {
            out += ' ';
            pos = close;
        }
    }
    return out;
}

class Command {
public:
    explicit Command(std::string_view command) {
        std::string text = replaceAll(asciiLowercased(command), "\n", " ; ");
        const auto pieces = split(text, " ");
        const std::string_view first = pieces.size() > 0 ? pieces[0] : "";
        const std::string_view second = pieces.size() > 1 ? pieces[1] : "";
        if (quotesAreText(first, second)) text = blankQuoted(text);
        padded_ = " " + text + " ";
        words_ = split(padded_, " ;&|()`");
    }
    Command(const Command&) = delete;  // the words point into padded_

    bool has(std::string_view word) const { return std::find(words_.begin(), words_.end(), word) != words_.end(); }
    bool hasAny(std::initializer_list<std::string_view> words) const {
        return std::any_of(words.begin(), words.end(), [&](std::string_view w) { return has(w); });
    }
    bool contains(std::string_view text) const { return padded_.find(text) != std::string::npos; }
    bool containsAny(std::initializer_list<std::string_view> texts) const {
        return std::any_of(texts.begin(), texts.end(), [&](std::string_view t) { return contains(t); });
    }
    bool anyWordStartsWith(std::string_view prefix) const {
        return std::any_of(words_.begin(), words_.end(), [&](std::string_view w) { return w.starts_with(prefix); });
    }

    // The flag words that directly follow the first occurrence of `word`.
    std::vector<std::string_view> flags(std::string_view word) const {
        std::vector<std::string_view> found;
        auto it = std::find(words_.begin(), words_.end(), word);
        if (it == words_.end()) return found;
        for (++it; it != words_.end() && it->starts_with('-'); ++it) found.push_back(*it);
        return found;
    }

private:
    std::string padded_;
    std::vector<std::string_view> words_;
};

// A long flag must be spelled out; a short cluster counts when it holds the letter.
bool flagMeans(std::string_view flag, std::string_view longName, char letter) {
    return flag.starts_with("--") ? flag == longName : flag.find(letter) != std::string_view::npos;
}

std::optional<std::string_view> reason(const Command& c) {
    if (c.hasAny({"sudo", "doas"})) return "runs with admin rights";
    if (c.has("rm")) {
        const auto flags = c.flags("rm");
        bool recursiveOrForce = std::any_of(flags.begin(), flags.end(), [](std::string_view f) {
            return flagMeans(f, "--recursive", 'r') || flagMeans(f, "--force", 'f');
        });
        if (recursiveOrForce || c.containsAny({" rm /", " rm ~"})) return "deletes files for good";
    }
    if (c.contains("|") && c.containsAny({"| sh", "|sh", "| bash", "|bash", "| zsh", "| sudo"}) &&
        c.hasAny({"curl", "wget"}))
        return "downloads and runs a script";
    if (c.has("git") && c.contains("push") && c.containsAny({" --force", " -f ", "--force-with-lease"}))
        return "overwrites the remote history";
    if (c.has("git") && c.contains("reset --hard")) return "throws away local changes";
    if (c.has("git") && c.contains(" clean ") && c.containsAny({" -f", " -d"})) return "deletes untracked files";
    if (c.hasAny({"chmod", "chown"})) {
        const auto flags = c.flags(c.has("chmod") ? "chmod" : "chown");
        if (std::any_of(flags.begin(), flags.end(), [](std::string_view f) { return f == "-r" || f == "--recursive"; }))
            return "changes permissions on a whole folder";
    }
    if (c.has("dd") && c.contains(" of=")) return "writes raw data to a disk or file";
    // Disk devices of Linux and of other systems alike.
    if (c.anyWordStartsWith("mkfs") ||
        c.containsAny({" > /dev/sd", " > /dev/disk", " > /dev/nvme", " > /dev/vd", " > /dev/mmcblk"}))
        return "can wipe a disk";
    if (c.contains(":(){")) return "fork bomb";
    if (c.containsAny({"drop table", "drop database"}) || c.has("truncate")) return "deletes database data";
    if (c.hasAny({"shutdown", "reboot", "halt", "poweroff"})) return "restarts or turns off this computer";
    if (c.has("npm") && c.has("publish")) return "publishes a package publicly";
    return std::nullopt;
}

}  // namespace

std::optional<Finding> assess(std::optional<std::string_view> command) {
    if (!command || command->empty()) return std::nullopt;
    if (auto found = reason(Command(*command))) return Finding{std::string(*found)};
    return std::nullopt;
}

}  // namespace quillaro::CommandRisk
