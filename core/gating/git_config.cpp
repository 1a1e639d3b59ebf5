#include "core/gating/git_config.h"

#include <algorithm>
#include <array>

#include "core/base/text.h"

namespace quillaro {
namespace {

bool isSpace(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool isAlpha(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isKeyChar(int c) { return isAlpha(c) || (c >= '0' && c <= '9') || c == '-'; }
char lower(int c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c); }

// git's own reading, step by step, so that every setting git sees is seen here.
class Reader {
public:
    Reader(std::string_view text, ReadBudget& budget) : text_(text), budget_(budget) {
        if (text_.starts_with("\xEF\xBB\xBF")) text_.remove_prefix(3);
    }

    std::optional<std::vector<GitConfigEntry>> read() {
        std::vector<GitConfigEntry> entries;
        bool comment = false;
        for (;;) {
            int c = next();
            if (c == '\n') {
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
                if (!readSectionHeader()) return std::nullopt;
                continue;
            }
            if (!isAlpha(c) || section_.empty()) return std::nullopt;
            auto entry = readSetting(c);
            // Every setting repeats its section's names: a long one under many
            // settings would otherwise cost far more than the text.
            if (!entry || !budget_.take(kept(*entry), 1)) return std::nullopt;
            entries.push_back(std::move(*entry));
        }
    }

private:
    static size_t kept(const GitConfigEntry& entry) {
        return sizeof entry + entry.section.size() + entry.subsection.size() + entry.name.size() +
               (entry.value ? entry.value->size() : 0);
    }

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
        section_ = base.substr(0, dot);
        // "[a.b \"c\"]" is "a.b.c.<name>" to git.
        if (dot != std::string::npos)
            subsection_ = base.substr(dot + 1) + (subsection_.empty() ? "" : ".") + subsection_;
        return true;
    }

    bool readQuotedSubsection(int c) {
        while (isSpace(c)) {
            if (c == '\n') return false;
            c = next();
        }
        if (c != '"') return false;
        std::string sub;
        for (;;) {
            c = next();
            if (c == '\n') return false;
            if (c == '"') break;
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
                if (!value.empty()) ++spaces;
                continue;
            }
            if (!quoted && (c == ';' || c == '#')) {
                comment = true;
                continue;
            }
            value.append(spaces, ' ');
            spaces = 0;
            if (c == '\\') {
                c = next();
                switch (c) {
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
    ReadBudget& budget_;
    size_t pos_ = 0;
    bool eof_ = false;
    std::string section_;
    std::string subsection_;
};

// A remote git reaches by an ordinary transport. "<helper>::<address>" runs
// git-remote-<helper> ("ext::" a command of its own), another scheme its
// helper, and a leading "-" reads as an option of ssh.
bool isOrdinaryTransport(const std::optional<std::string>& value) {
    if (!value || value->empty() || value->starts_with('-') || value->find("::") != std::string::npos) return false;
    const std::string url = asciiLowercased(*value);
    static constexpr std::array<std::string_view, 7> kSchemes{"https://", "http://", "ssh://", "git://",
                                                              "file://", "git+ssh://", "ssh+git://"};
    for (std::string_view scheme : kSchemes)
        if (url.starts_with(scheme)) return true;
    return url.find("://") == std::string::npos;  // a path, or "host:path"
}

bool isOrdinaryBase(const std::string& subsection) { return isOrdinaryTransport(subsection); }

struct HarmlessKey {
    std::string_view section;
    bool inSubsection;  // "[remote \"origin\"] url", not "[core] url"
    std::string_view name;  // empty: every name of the section
    bool (*valueIsHarmless)(const std::optional<std::string>&) = nullptr;  // any value when absent
    bool (*subsectionIsHarmless)(const std::string&) = nullptr;           // any subsection when absent
};

// What "git init", "git clone", "git submodule" and "git worktree" write,
// the editor's own branch note, and what users commonly keep in their own
// configuration that none of the reading commands turns into a program: an
// editor, a credential helper, a signing key or a diff tool serve only
// commands that commit, reach a remote or start the tool; an alias never
// stands for one of git's own commands; how output looks (colours, dates,
// formats, columns) runs nothing. A remote is reached on a read only through
// settings not here, and a URL is rewritten only to an ordinary transport.
constexpr auto kHarmlessKeys = std::to_array<HarmlessKey>({
    {"core", false, "repositoryformatversion"},
    {"core", false, "filemode"},
    {"core", false, "bare"},
    {"core", false, "logallrefupdates"},
    {"core", false, "ignorecase"},
    {"core", false, "precomposeunicode"},
    {"core", false, "symlinks"},
    {"core", false, "autocrlf"},
    {"core", false, "eol"},
    {"core", false, "safecrlf"},
    {"core", false, "worktree"},  // the scan follows it
    {"core", false, "editor"},
    {"core", false, "excludesfile"},
    {"core", false, "quotepath"},
    {"core", false, "whitespace"},
    {"core", false, "abbrev"},
    {"core", false, "untrackedcache"},
    {"core", false, "preloadindex"},
    {"core", false, "commitgraph"},
    {"core", false, "longpaths"},
    {"extensions", false, "worktreeconfig"},
    {"extensions", false, "objectformat"},
    {"remote", true, "url", isOrdinaryTransport},
    {"remote", true, "pushurl", isOrdinaryTransport},
    {"remote", true, "fetch"},
    {"branch", true, "remote"},
    {"branch", true, "merge"},
    {"branch", true, "vscode-merge-base"},
    {"branch", false, "autosetupmerge"},
    {"branch", false, "autosetuprebase"},
    {"branch", false, "sort"},
    {"submodule", true, "url", isOrdinaryTransport},
    {"submodule", true, "active"},
    {"user", false, "name"},
    {"user", false, "email"},
    {"user", false, "signingkey"},
    {"commit", false, "gpgsign"},
    {"commit", false, "verbose"},
    {"tag", false, "gpgsign"},
    {"tag", false, "sort"},
    {"gpg", false, "format"},
    {"lfs", false, "repositoryformatversion"},
    {"init", false, "defaultbranch"},
    {"pull", false, ""},
    {"push", false, ""},
    {"fetch", false, ""},
    {"rebase", false, ""},
    {"merge", false, "conflictstyle"},
    {"merge", false, "ff"},
    {"merge", false, "tool"},
    {"rerere", false, "enabled"},
    {"color", false, ""},
    {"color", true, ""},
    {"column", false, ""},
    {"diff", false, "colormoved"},
    {"diff", false, "colormovedws"},
    {"diff", false, "algorithm"},
    {"diff", false, "renames"},
    {"diff", false, "mnemonicprefix"},
    {"diff", false, "context"},
    {"diff", false, "indentheuristic"},
    {"diff", false, "submodule"},
    {"diff", false, "wserrorhighlight"},
    {"diff", false, "tool"},
    {"difftool", false, "prompt"},
    {"mergetool", false, "keepbackup"},
    {"mergetool", false, "prompt"},
    {"log", false, "date"},
    {"log", false, "decorate"},
    {"log", false, "abbrevcommit"},
    {"log", false, "follow"},
    {"log", false, "showroot"},
    {"log", false, "showsignature"},  // gpg is found on the PATH, which is judged
    {"log", false, "mailmap"},
    {"status", false, ""},
    {"blame", false, ""},  // how blame shows, and a file of revisions it passes over
    {"pretty", false, ""},
    {"format", false, "pretty"},
    {"advice", false, ""},
    {"help", false, "autocorrect"},
    {"url", true, "insteadof", nullptr, isOrdinaryBase},
    {"url", true, "pushinsteadof", nullptr, isOrdinaryBase},
    {"maintenance", false, ""},
    {"gc", false, "auto"},
    {"safe", false, "directory"},
    {"credential", false, "helper"},
    {"credential", true, "helper"},
});

}  // namespace

std::optional<std::vector<GitConfigEntry>> parseGitConfig(std::string_view text, ReadBudget& budget) {
    return Reader(text, budget).read();
}

bool isHarmless(const GitConfigEntry& entry) {
    return std::any_of(kHarmlessKeys.begin(), kHarmlessKeys.end(), [&](const HarmlessKey& key) {
        return key.section == entry.section && (key.name.empty() || key.name == entry.name) &&
               key.inSubsection == !entry.subsection.empty() && (!key.valueIsHarmless || key.valueIsHarmless(entry.value)) &&
               (!key.subsectionIsHarmless || key.subsectionIsHarmless(entry.subsection));
    });
}

bool isInclude(const GitConfigEntry& entry) {
    return entry.name == "path" && (entry.section == "include" || entry.section == "includeif");
}

}  // namespace quillaro
