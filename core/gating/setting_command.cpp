/*
 * Splits one command line into its pipe-joined commands and their words in a single left-to-right
 * pass, and gives an absent result at the first form it cannot follow. The loop in read() hands
 * characters to home() or unquoted(), which move pos_ past what they take and append to word_. A
 * blank, a pipe or the end of the line closes the word into the last command. So "less -R | cat"
 * gives {less, -R} and {cat}.
 */
#include "core/gating/setting_command.h"

namespace quillaro {
namespace {

using Commands = std::vector<std::vector<std::string>>;

bool isNameStart(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool isNameChar(char c) { return isNameStart(c) || (c >= '0' && c <= '9'); }

// Characters the reader leaves to the shell alone: other operators,
// substitutions, patterns and groups.
constexpr std::string_view kUnread = "&;<>()`\n{}*?[";

class Reader {
public:
    Reader(std::string_view line, const VariableValue& variable) : line_(line), variable_(variable) {}

    std::optional<Commands> read() {
        Commands commands(1);
        while (pos_ < line_.size()) {
            const char c = line_[pos_];
            if (c == ' ' || c == '\t') {
                endWord(commands.back());
                ++pos_;
            } else if (c == '|') {
                endWord(commands.back());
                ++pos_;
                // pos_ is already past the first bar, so a second one here means "||". A pipe with
                // nothing before it, as in "| cat", is refused too.
                if (commands.back().empty() || (pos_ < line_.size() && line_[pos_] == '|')) return std::nullopt;
                commands.emplace_back();
            } else if (kUnread.find(c) != std::string_view::npos || (c == '#' && !inWord_)) {
                // Inside quotes these characters are plain text, taken before this test sees them;
                // so is a "#" within a word, as in "a#b".
                return std::nullopt;
            } else if (!(c == '~' && !inWord_ ? home() : unquoted())) {
                return std::nullopt;
            }
        }
        endWord(commands.back());
        // Catches a blank line and a pipe with nothing after it.
        if (commands.back().empty()) return std::nullopt;
        return commands;
    }

private:
    // inWord_ decides, not the text: '' is an empty word the program receives, while repeated
    // blanks add none.
    void endWord(std::vector<std::string>& words) {
        if (inWord_) words.push_back(std::move(word_));
        word_.clear();
        inWord_ = false;
    }

    // One unquoted character, a quoted string or an expansion.
    bool unquoted() {
        inWord_ = true;
        const char c = line_[pos_++];
        switch (c) {
            case '\'': {
                const size_t end = line_.find('\'', pos_);
                if (end == std::string_view::npos) return false;
                word_ += line_.substr(pos_, end - pos_);
                pos_ = end + 1;
                return true;
            }
            case '"': return doubleQuoted();
            case '\\':
                if (pos_ >= line_.size()) return false;
                word_ += line_[pos_++];
                return true;
            case '$': {
                auto value = expansion();
                // Unquoted, the shell splits it and reads its patterns.
                if (!value || value->find_first_of(" \t\n*?[") != std::string::npos) return false;
                word_ += *value;
                return true;
            }
            default: word_ += c; return true;
        }
    }

    bool doubleQuoted() {
        while (pos_ < line_.size()) {
            const char c = line_[pos_++];
            if (c == '"') return true;
            if (c == '`') return false;
            if (c == '$') {
                auto value = expansion();
                if (!value) return false;
                // Quoted, the value stays in one word whatever blanks or patterns it holds, so the
                // check in unquoted() has no place here.
                word_ += *value;
            } else if (c == '\\' && pos_ < line_.size() && std::string_view("$`\"\\").find(line_[pos_]) != std::string_view::npos) {
                word_ += line_[pos_++];
            } else {
                word_ += c;
            }
        }
        return false;
    }

    // "$NAME" or "${NAME}", past the "$"; absent for any other form.
    std::optional<std::string> expansion() {
        const bool braced = pos_ < line_.size() && line_[pos_] == '{';
        if (braced) ++pos_;
        const size_t start = pos_;
        if (pos_ >= line_.size() || !isNameStart(line_[pos_])) return std::nullopt;
        while (pos_ < line_.size() && isNameChar(line_[pos_])) ++pos_;
        const std::string_view name = line_.substr(start, pos_ - start);
        // The comparison also steps past the closing brace. "${A:-b}" stops at ":" and is refused.
        if (braced && (pos_ >= line_.size() || line_[pos_++] != '}')) return std::nullopt;
        return variable_(name);
    }

    // "~" or "~/…" at the start of a word: the home folder.
    bool home() {
        ++pos_;
        // "~ada" would name another user's home, so it is refused.
        if (pos_ < line_.size() && std::string_view("/ \t|").find(line_[pos_]) == std::string_view::npos) return false;
        auto value = variable_("HOME");
        if (!value || value->empty()) return false;
        inWord_ = true;
        // The shell does not split what a tilde gives, so a home folder with a blank in it stays
        // one word.
        word_ += *value;
        return true;
    }

    std::string_view line_;
    const VariableValue& variable_;
    size_t pos_ = 0;
    std::string word_;
    bool inWord_ = false;
};

}  // namespace

std::optional<Commands> settingCommands(std::string_view line, const VariableValue& variable) {
    // A Reader serves one read, since pos_ is not reset.
    return Reader(line, variable).read();
}

}  // namespace quillaro
