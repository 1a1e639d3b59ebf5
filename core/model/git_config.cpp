/*
 * Turns the text of a git configuration file into a flat list of settings, then answers two
 * questions about each one: whether its value is a program git would run, and whether it pulls in
 * another file. The reader takes one character at a time and remembers the current section and
 * subsection, which each setting copies when it is read. One malformed construct rejects the whole
 * text, so a caller never gets a partial list. Sections and names come out lower-cased, and the
 * later checks rely on this because they compare exactly.
 */
#include "core/model/git_config.h"

#include <algorithm>
#include <array>

#include "core/base/text.h"

namespace quillaro {
namespace {

// Line feed counts as a space here, so code that must stop at a line's end has to test for it
// separately.
bool isSpace(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool isAlpha(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isKeyChar(int c) { return isAlpha(c) || (c >= '0' && c <= '9') || c == '-'; }
char lower(int c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c); }

// git's own reading, step by step, so that every setting git sees is seen here.
class Reader {
public:
    explicit Reader(std::string_view text) : text_(text) {
        // A leading UTF-8 byte order mark would otherwise reach read() as a character that is no
        // letter and reject the whole text.
        if (text_.starts_with("\xEF\xBB\xBF")) text_.remove_prefix(3);
    }

    std::optional<std::vector<GitConfigEntry>> read() {
        std::vector<GitConfigEntry> entries;
        bool comment = false;
        for (;;) {
            int c = next();
            if (c == '\n') {
                // A real final line feed leaves eof_ unset; only the call after it sets the flag.
                // A last setting without a line feed is therefore still stored before the loop
                // ends here.
                if (eof_) return entries;
                comment = false;
                continue;
            }
            if (comment || isSpace(c)) continue;
            if (c == '#' || c == ';') {
                comment = true;
                continue;
            }
            if (c == '[') {
                // The loop goes on along the same line after the "]", so "[core] pager = x" yields
                // a setting too.
                if (!readSectionHeader()) return std::nullopt;
                continue;
            }
            // A name must start with a letter, and a setting ahead of the first section header is
            // refused.
            if (!isAlpha(c) || section_.empty()) return std::nullopt;
            auto entry = readSetting(c);
            if (!entry) return std::nullopt;
            entries.push_back(std::move(*entry));
        }
    }

private:
    // A line feed at the end, as git reads it; CR LF reads as a line feed.
    int next() {
        if (pos_ >= text_.size()) {
            eof_ = true;
            return '\n';
        }
        char c = text_[pos_++];
        if (c == '\r' && pos_ < text_.size() && text_[pos_] == '\n') c = text_[pos_++];
        return static_cast<unsigned char>(c);
    }

    // "[section]", "[section.sub]" (sub lower-cased) or "[section \"sub\"]".
    bool readSectionHeader() {
        std::string base;
        // Cleared first, or a plain "[core]" would inherit the subsection of the header before it.
        subsection_.clear();
        for (;;) {
            int c = next();
            if (eof_) return false;
            if (c == ']') break;
            if (isSpace(c)) {
                if (!readQuotedSubsection(c)) return false;
                break;
            }
            if (!isKeyChar(c) && c != '.') return false;
            base += lower(c);
        }
        if (base.empty()) return false;
        size_t dot = base.find('.');
        // For "[a.b \"c\"]" base is "a.b": the section becomes "a" and the subsection "b" + "." +
        // "c". Without a dot the whole of base is the section.
        section_ = base.substr(0, dot);
        // "[a.b \"c\"]" is "a.b.c.<name>" to git.
        if (dot != std::string::npos)
            subsection_ = base.substr(dot + 1) + (subsection_.empty() ? "" : ".") + subsection_;
        return true;
    }

    bool readQuotedSubsection(int c) {
        while (isSpace(c)) {
            // Must be tested inside the loop, since isSpace would skip the line feed and let a
            // header run on to the next line.
            if (c == '\n') return false;
            c = next();
        }
        if (c != '"') return false;
        std::string sub;
        for (;;) {
            c = next();
            if (c == '\n') return false;
            if (c == '"') break;
            // A backslash only keeps the next character as it is, so \" does not end the name and
            // \t gives a plain t. Case is kept, unlike in the dotted form.
            if (c == '\\') {
                c = next();
                if (c == '\n') return false;
            }
            sub += static_cast<char>(c);
        }
        if (next() != ']') return false;
        subsection_ = std::move(sub);
        return true;
    }

    std::optional<GitConfigEntry> readSetting(int c) {
        GitConfigEntry entry{section_, subsection_, std::string(1, lower(c)), std::nullopt};
        for (;;) {
            c = next();
            if (eof_ || !isKeyChar(c)) break;
            entry.name += lower(c);
        }
        while (c == ' ' || c == '\t') c = next();
        // A name alone on its line keeps an absent value, distinct from the empty one of "name =".
        if (c == '\n') return entry;
        if (c != '=') return std::nullopt;
        entry.value = readValue();
        if (!entry.value) return std::nullopt;
        return entry;
    }

    std::optional<std::string> readValue() {
        std::string value;
        bool quoted = false, comment = false;
        size_t spaces = 0;
        for (;;) {
            int c = next();
            if (c == '\n') {
                if (quoted) return std::nullopt;
                return value;
            }
            if (comment) continue;
            if (isSpace(c) && !quoted) {
                // Spaces are only counted until another character follows: leading and trailing
                // ones vanish, while inner ones, tabs included, each come back as one blank.
                if (!value.empty()) ++spaces;
                continue;
            }
            if (!quoted && (c == ';' || c == '#')) {
                comment = true;
                continue;
            }
            // Runs before the quote test, so in a "b" the blank outside the quotes is kept and the
            // value is "a b".
            value.append(spaces, ' ');
            spaces = 0;
            if (c == '\\') {
                c = next();
                switch (c) {
                    // This continues the for loop, not just the switch. A backslash at the very
                    // end of the text also lands here, and the next pass ends the value.
                    case '\n': continue;  // the value goes on on the next line
                    case 't': c = '\t'; break;
                    case 'b': c = '\b'; break;
                    case 'n': c = '\n'; break;
                    case '\\':
                    case '"': break;
                    default: return std::nullopt;
                }
                value += static_cast<char>(c);
                continue;
            }
            if (c == '"') {
                quoted = !quoted;
                continue;
            }
            value += static_cast<char>(c);
        }
    }

    std::string_view text_;
    size_t pos_ = 0;
    bool eof_ = false;
    std::string section_;
    std::string subsection_;
};

// git's reading of a value as a boolean or a number; anything else is a command.
bool isBoolean(const std::optional<std::string>& value) {
    // A name without "=" counts as true.
    if (!value) return true;
    const std::string word = asciiLowercased(*value);
    static constexpr std::array<std::string_view, 7> kWords{"", "true", "false", "yes", "no", "on", "off"};
    if (std::find(kWords.begin(), kWords.end(), word) != kWords.end()) return true;
    std::string_view digits = word;
    if (digits.starts_with('-') || digits.starts_with('+')) digits.remove_prefix(1);
    // One unit letter may follow the digits: "-10k" leaves "10" and passes, while "k" leaves
    // nothing and is taken for a command.
    if (!digits.empty() && std::string_view("kmg").find(digits.back()) != std::string_view::npos) digits.remove_suffix(1);
    return !digits.empty() && digits.find_first_not_of("0123456789") == std::string_view::npos;
}

// When a setting's value counts as a program: whatever it is, unless it reads as a boolean or
// number, or only when it starts with "!".
enum class Names { always, unlessBoolean, whenBang };

struct ProgramSetting {
    std::string_view section;
    std::string_view name;  // "*": every name of the section
    Names names;
};

// Settings whose value git runs as a program (or, with "!", through the shell).
constexpr std::array<ProgramSetting, 39> kProgramSettings{{
    {"core", "fsmonitor", Names::unlessBoolean},
    {"core", "pager", Names::always},
    {"core", "editor", Names::always},
    {"core", "sshcommand", Names::always},
    {"core", "askpass", Names::always},
    {"core", "gitproxy", Names::always},
    {"core", "alternaterefscommand", Names::always},
    {"pager", "*", Names::unlessBoolean},
    {"sequence", "editor", Names::always},
    {"diff", "external", Names::always},
    {"diff", "command", Names::always},
    {"diff", "textconv", Names::always},
    {"interactive", "difffilter", Names::always},
    {"filter", "clean", Names::always},
    {"filter", "smudge", Names::always},
    {"filter", "process", Names::always},
    {"merge", "driver", Names::always},
    {"gpg", "program", Names::always},
    {"gpg", "defaultkeycommand", Names::always},
    {"credential", "helper", Names::always},
    {"difftool", "cmd", Names::always},
    {"difftool", "path", Names::always},
    {"mergetool", "cmd", Names::always},
    {"mergetool", "path", Names::always},
    {"browser", "cmd", Names::always},
    {"browser", "path", Names::always},
    {"man", "cmd", Names::always},
    {"man", "path", Names::always},
    {"guitool", "cmd", Names::always},
    {"trailer", "command", Names::always},
    {"trailer", "cmd", Names::always},
    {"tar", "command", Names::always},
    {"imap", "tunnel", Names::always},
    {"sendemail", "sendmailcmd", Names::always},
    {"remote", "uploadpack", Names::always},
    {"remote", "receivepack", Names::always},
    {"uploadpack", "packobjectshook", Names::always},
    {"alias", "*", Names::whenBang},
    {"submodule", "update", Names::whenBang},
}};

}  // namespace

std::optional<std::vector<GitConfigEntry>> parseGitConfig(std::string_view text) { return Reader(text).read(); }

bool namesProgram(const GitConfigEntry& entry) {
    for (const ProgramSetting& setting : kProgramSettings) {
        // The subsection is not compared, so textconv under [diff "x"] matches just as it does
        // under [diff].
        if (setting.section != entry.section || (setting.name != "*" && setting.name != entry.name)) continue;
        switch (setting.names) {
            case Names::always: return true;
            case Names::unlessBoolean: return !isBoolean(entry.value);
            // An alias "!ls" counts, "status" does not. Quotes can keep blanks ahead of the "!",
            // hence the trimming.
            case Names::whenBang: return entry.value && trimmedSpaces(*entry.value).starts_with('!');
        }
    }
    return false;
}

// The condition of an includeIf stands in the subsection and is not evaluated: the entry counts
// whether or not it would apply.
bool isInclude(const GitConfigEntry& entry) {
    return entry.name == "path" && (entry.section == "include" || entry.section == "includeif");
}

}  // namespace quillaro
