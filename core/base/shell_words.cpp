/*
 * Splits shell text into commands with their words, redirections and comments, running and
 * expanding nothing, and quotes a single word for use in such text. One position moves through the
 * text: the command loop hands each piece to the redirection or word reader, and these call the
 * quote and expansion readers, which come back to the command loop for substitutions. The commands
 * of a substitution hang on the word that holds it, while those of a subshell join the surrounding
 * list. Doubts, such as an unclosed quote or too deep a nesting, are flags on the script being
 * filled and are passed outward from nested scripts.
 */
#include "core/base/shell_words.h"

#include <algorithm>
#include <utility>

#include "core/base/text.h"

namespace quillaro {
namespace {

// Substitutions and subshells nested deeper than this are not followed: the
// script is then incomplete, which the gating takes for doubt.
constexpr int kMaxNesting = 64;

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// Characters that end an unquoted word.
bool endsWord(char c) {
    // Quotes, "$" and backquotes are absent here because they continue a word: a"b c"d is one
    // word.
    return isBlank(c) || c == '\n' || c == ';' || c == '&' || c == '|' || c == '<' || c == '>' || c == '(' || c == ')';
}

bool isNameStart(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool isNameChar(char c) { return isNameStart(c) || (c >= '0' && c <= '9'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Gives -1 for anything but a hex digit, which is how a run of digits in an escape finds its end.
int hexValue(char c) {
    if (isDigit(c)) return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Flags are raised here and not lowered, so one doubtful substitution makes the whole script
// doubtful. leftOpen is not copied: a quote left open inside "$(…)" shows on the outer script as
// incomplete, with the open text kept on the inner one.
void mergeInto(ShellScript& outer, const ShellScript& inner) {
    if (!inner.complete) outer.complete = false;
    if (inner.cutShort) outer.cutShort = true;
    if (inner.expandsHistory) outer.expandsHistory = true;
}

// Every reading method starts at pos_ and leaves it just past what it took; the quote readers
// expect it already past their opening quote. Text that a word gathers has its quotes removed, but
// expansions keep their source spelling.
class Reader {
public:
    // The reader keeps a view, so `text` must outlive it. `depth` carries the nesting of the
    // reader that made this one, so the limit counts across readers.
    Reader(std::string_view text, int depth) : text_(text), depth_(depth) {}

    ShellScript read() {
        ShellScript script;
        readCommands(script, false);
        return script;
    }

private:
    bool atEnd() const { return pos_ >= text_.size(); }
    // Past the end this gives '\0', so looking ahead needs no bounds check. A NUL in the text
    // looks the same, which is why loops ask atEnd() instead.
    char peek(size_t ahead = 0) const { return pos_ + ahead < text_.size() ? text_[pos_ + ahead] : '\0'; }

    void skipBlanks() {
        for (;;) {
            // A backslash before a newline joins two lines, so it counts as blank space between
            // words.
            if (isBlank(peek())) ++pos_;
            else if (peek() == '\\' && peek(1) == '\n') pos_ += 2;
            else return;
        }
    }

    // The shell would refuse the rest, or a terminal would wait for more.
    void leaveOpen(ShellScript& script, size_t from) {
        script.complete = false;
        // Callers pass the position just after the opening quote: for echo "ab the text kept is
        // ab. Moving to the end then finishes each enclosing loop.
        script.leftOpen = std::string(text_.substr(from));
        pos_ = text_.size();
    }

    // Nesting deeper than is followed: nothing after it is read.
    bool tooDeep(ShellScript& script) {
        // Callers raise the depth after this test, so from depth 0 to 63 another level may open:
        // 64 levels are read and the 65th is refused.
        if (depth_ < kMaxNesting) return false;
        script.complete = false;
        script.cutShort = true;
        pos_ = text_.size();
        return true;
    }

    // Commands up to the end, or (nested) past the ")" that closes a
    // substitution or subshell.
    void readCommands(ShellScript& script, bool nested) {
        ShellCommand command;
        // Ends the command gathered so far and starts an empty one. A command with neither words
        // nor redirections is not stored, so blank lines and the second ";" of ";;" add nothing.
        // For "a | b", a is stored with pipesOn true and b with false.
        auto finish = [&](bool pipes) {
            if (!command.words.empty() || !command.redirections.empty()) {
                command.pipesOn = pipes;
                script.commands.push_back(std::move(command));
            } else if (pipes && !script.commands.empty()) {
                script.commands.back().pipesOn = true;  // "( … ) |" and "{ …; } |"
            }
            command = ShellCommand{};
        };
        for (;;) {
            skipBlanks();
            if (atEnd()) {
                finish(false);
                // A nested list must end at its ")", so reaching the end of the text means it was
                // not closed.
                if (nested) script.complete = false;
                return;
            }
            const char c = peek();
            if (c == ')') {
                ++pos_;
                finish(false);
                if (nested) return;
                continue;  // a stray ")", which the shell would refuse
            }
            // A "#" gets here at the start of a word; within one, as in a#b, readWord takes it.
            // The newline is left in place, so that the next turn ends the command and passes over
            // here-documents.
            if (c == '#') {
                const size_t end = std::min(text_.find('\n', pos_), text_.size());
                script.comments.emplace_back(text_.substr(pos_ + 1, end - pos_ - 1));
                pos_ = end;
                continue;
            }
            // "&>" is left for readRedirection, and "&&" is taken whole.
            if (c == '\n' || c == ';' || (c == '&' && peek(1) != '>')) {
                pos_ += (c == '&' && peek(1) == '&') ? 2 : 1;
                // This has to follow the step past the newline, because the bodies are found by
                // comparing the position with their first character.
                if (c == '\n') skipHereDocuments();
                finish(false);
                continue;
            }
            // "||" separates two commands without a pipe; "|&" pipes just as "|" does.
            if (c == '|') {
                if (peek(1) == '|') {
                    pos_ += 2;
                    finish(false);
                } else {
                    pos_ += peek(1) == '&' ? 2 : 1;
                    finish(true);
                }
                continue;
            }
            if (c == '(') {
                // A subshell, or the "()" of a function: its commands join this list.
                ++pos_;
                // What stands before the "(" becomes a command of its own: in "f() { ls; }" that
                // is f.
                finish(false);
                if (tooDeep(script)) return;
                ++depth_;
                // The same script is passed on, so the inner commands land in this list. A
                // redirection after the ")" then forms a command without words.
                readCommands(script, true);
                --depth_;
                continue;
            }
            // This comes before readRedirection, which would take the "<" or ">" for an operator.
            if ((c == '<' || c == '>') && peek(1) == '(') {
                command.words.push_back(processSubstitution(script));
                continue;
            }
            // Redirections are tried first because "2>x" begins like a word. When the answer is
            // false the position has not moved, so readWord starts at the same character.
            if (readRedirection(command, script)) continue;
            command.words.push_back(readWord(script));
        }
    }

    // A here-document's body: the lines after the current one up to the
    // delimiter's line, which the reader passes over when it gets there.
    // Unless the delimiter is quoted, its substitutions run.
    ShellWord hereDocument(const std::string& delimiter, bool stripTabs, bool quoted, ShellScript& script) {
        ShellWord body;
        size_t at = std::min(text_.find('\n', pos_), text_.size());
        // With "cat <<A <<B" both bodies follow the same line. If the last body read starts there,
        // this one starts where that one ended; the 1 taken off is added again below.
        if (!hereDocuments_.empty() && hereDocuments_.back().first == at + 1) at = hereDocuments_.back().second - 1;
        size_t start = std::min(at + 1, text_.size());
        const size_t bodyStart = start;
        bool closed = false;
        while (start < text_.size()) {
            const size_t end = std::min(text_.find('\n', start), text_.size());
            std::string_view line = text_.substr(start, end - start);
            // "<<-" drops leading tabs from the delimiter's line as well as the body. For a line
            // of tabs alone the search finds nothing, and the minimum removes the whole line.
            if (stripTabs) line.remove_prefix(std::min(line.find_first_not_of('\t'), line.size()));
            start = std::min(end + 1, text_.size());
            if (line == delimiter) {
                closed = true;
                break;
            }
            body.text += std::string(line) + "\n";
        }
        // The text ended before the delimiter's line.
        if (!closed) script.complete = false;
        // Recorded even when the delimiter is missing, so that the body is not read as commands
        // later.
        hereDocuments_.emplace_back(bodyStart, start);
        if (!quoted && !tooDeep(script)) {
            const std::string text = body.text;  // the reader keeps a view of it while the word grows
            Reader expansions(text, depth_ + 1);
            ShellScript inner;
            expansions.expansionsOnly(body, inner);
            mergeInto(script, inner);
        }
        return body;
    }

    // Reading a here-document's body: only its substitutions.
    void expansionsOnly(ShellWord& word, ShellScript& script) {
        // Reading an expansion appends its spelling to the word, whose text already holds the
        // whole body. The saved copy is put back at the end, so that what remains of the reading
        // is the flag and the nested scripts.
        std::string kept = word.text;
        while (!atEnd()) {
            // Skipping the character after a backslash keeps "\$(ls)" from being taken for a
            // substitution.
            if (peek() == '\\') pos_ = std::min(pos_ + 2, text_.size());
            else if (peek() == '$') dollar(word, script, true);
            else if (peek() == '`') backquoted(word, script);
            else ++pos_;
        }
        word.text = std::move(kept);
    }

    // At the start of a line: past the bodies of the here-documents read on the line before.
    void skipHereDocuments() {
        // Bodies are recorded in reading order, so one pass follows a chain: the end of the first
        // body is the start of the second.
        for (const auto& [start, end] : hereDocuments_)
            if (pos_ == start) pos_ = end;
    }

    // "<(…)" or ">(…)": a word naming a pipe to the commands inside.
    ShellWord processSubstitution(ShellScript& script) {
        ShellWord word;
        const size_t start = pos_;
        pos_ += 2;
        substitutionBody(word, script);
        // The word's text is the source itself, from the "<" or ">" through the closing ")".
        word.text = std::string(text_.substr(start, pos_ - start));
        return word;
    }

    // Expects the position just past the "(". The commands go into a script of their own, and the
    // outer one receives just the flags. When the nesting is too deep, the word is marked as
    // expanding but gets no script.
    void substitutionBody(ShellWord& word, ShellScript& script) {
        word.expands = true;
        if (tooDeep(script)) return;
        ShellScript body;
        ++depth_;
        readCommands(body, true);
        --depth_;
        mergeInto(script, body);
        word.scripts.push_back(std::move(body));
    }

    // An optional descriptor ("2", "{fd}") and an operator, then its target.
    bool readRedirection(ShellCommand& command, ShellScript& script) {
        // The look ahead uses `at`, leaving pos_ alone until an operator is certain. For "2>x" it
        // stops at the ">"; for "{a,b}" no "}" follows the name, so it stays on the "{" and the
        // answer is false.
        size_t at = pos_;
        if (isDigit(peek())) {
            while (at < text_.size() && isDigit(text_[at])) ++at;
        } else if (peek() == '{' && isNameStart(peek(1))) {
            size_t close = at + 1;
            while (close < text_.size() && isNameChar(text_[close])) ++close;
            if (close < text_.size() && text_[close] == '}') at = close + 1;
        }
        if (at >= text_.size() || (text_[at] != '<' && text_[at] != '>' && text_[at] != '&')) return false;
        // The first match wins, so longer operators stand before their own beginnings: "<<-"
        // before "<<", and "<<" before "<".
        static constexpr std::string_view kOperators[] = {"&>>", "<<<", "<<-", "&>", ">>", ">|", "<>", "<<",
                                                          "<&",  ">&",  "<",   ">"};
        const std::string_view rest = text_.substr(at);
        for (std::string_view op : kOperators) {
            if (!rest.starts_with(op)) continue;
            if (op.starts_with('&') && at != pos_) return false;  // "2&>" is no operator
            pos_ = at + op.size();
            skipBlanks();
            // The descriptor is not kept: "2>x" and ">x" both give the operator ">" with the
            // target x.
            ShellRedirection redirection{std::string(op), {}};
            const size_t targetStart = pos_;
            if ((peek() == '<' || peek() == '>') && peek(1) == '(') redirection.target = processSubstitution(script);
            else if (!atEnd() && !endsWord(peek())) redirection.target = readWord(script);
            if (op == "<<" || op == "<<-") {
                // readWord has already removed the quotes, so <<'EOF' and <<EOF both give EOF.
                // Whether the delimiter was quoted can be told from its source spelling alone.
                const std::string_view spelled = text_.substr(targetStart, pos_ - targetStart);
                redirection.target = hereDocument(redirection.target.text, op == "<<-",
                                                  spelled.find_first_of("'\"\\") != std::string_view::npos, script);
            }
            command.redirections.push_back(std::move(redirection));
            return true;
        }
        return false;
    }

    // Quoted and bare pieces run together into one word: a"b"'c' gives abc. Cases that `continue`
    // have added their own text; those that `break` leave the switch and have the character added
    // below.
    ShellWord readWord(ShellScript& script) {
        ShellWord word;
        const size_t start = pos_;
        while (!atEnd()) {
            const char c = peek();
            if (endsWord(c)) break;
            switch (c) {
                case '\\':
                    ++pos_;
                    if (atEnd()) {
                        word.text += '\\';
                    } else if (peek() == '\n') {
                        ++pos_;  // the line goes on
                    } else {
                        // An escaped character is added without a look at its meaning, so "\*"
                        // does not mark the word as a pattern.
                        word.text += text_[pos_++];
                    }
                    continue;
                case '\'':
                    ++pos_;
                    singleQuoted(word, script);
                    continue;
                case '"':
                    ++pos_;
                    doubleQuoted(word, script);
                    continue;
                case '$':
                    dollar(word, script, false);
                    continue;
                case '`':
                    backquoted(word, script);
                    continue;
                case '!':
                    script.expandsHistory = true;
                    break;
                case '*':
                case '?':
                case '[':
                case '^':  // zsh's extendedglob: "^x" is every name but x
                case '#':  // zsh's extendedglob: "x#", "x##"
                    word.hasPattern = true;
                    break;
                case '~': {
                    // A leading "~" or "~/" is the home folder; any other "~"
                    // names another folder or, in zsh, excludes a pattern.
                    const char next = peek(1);
                    // "~" and "~/x" are not patterns, while "~name" and "a~b" are.
                    if (pos_ != start || !(next == '/' || next == '\0' || endsWord(next))) word.hasPattern = true;
                    break;
                }
                case '=':
                    if (pos_ == start) word.hasPattern = true;  // zsh: "=cmd" is cmd's path
                    break;
                default:
                    break;
            }
            word.text += c;
            ++pos_;
        }
        return word;
    }

    // Nothing is special before the closing quote, not even a backslash. Without a closing quote
    // the word takes the rest of the text.
    void singleQuoted(ShellWord& word, ShellScript& script) {
        const size_t close = text_.find('\'', pos_);
        if (close == std::string_view::npos) {
            word.text += text_.substr(pos_);
            leaveOpen(script, pos_);
            return;
        }
        word.text += text_.substr(pos_, close - pos_);
        pos_ = close + 1;
    }

    void doubleQuoted(ShellWord& word, ShellScript& script) {
        const size_t open = pos_;
        while (!atEnd()) {
            const char c = peek();
            if (c == '"') {
                ++pos_;
                return;
            }
            if (c == '\\' && pos_ + 1 < text_.size()) {
                const char next = peek(1);
                if (next == '\n') {
                    pos_ += 2;
                    continue;
                }
                // Before any other character the backslash stays in the text: "\n" in double
                // quotes gives a backslash and an n.
                if (next == '$' || next == '`' || next == '"' || next == '\\') {
                    word.text += next;
                    pos_ += 2;
                    continue;
                }
            }
            if (c == '$') {
                // Passing true keeps "$'" and a "$" before the closing quote from opening a new
                // quote.
                dollar(word, script, true);
                continue;
            }
            if (c == '`') {
                backquoted(word, script);
                continue;
            }
            if (c == '!') script.expandsHistory = true;
            word.text += c;
            ++pos_;
        }
        leaveOpen(script, open);
    }

    // An expansion's value is unknown here, so its source is added instead: $HOME gives the text
    // "$HOME" and sets `expands`. The branches that return early either add their own text or stop
    // at the nesting limit.
    void dollar(ShellWord& word, ShellScript& script, bool quoted) {
        const size_t start = pos_++;
        const char c = peek();
        if (c == '(') {
            ++pos_;  // "$((…))" reads as a substitution holding a subshell
            substitutionBody(word, script);
        } else if (c == '{') {
            ++pos_;
            if (tooDeep(script)) return;
            ++depth_;
            braced(word, script);
            --depth_;
        } else if (!quoted && c == '\'') {
            ++pos_;
            ansiQuoted(word, script);
            return;
        } else if (!quoted && c == '"') {
            ++pos_;  // "$"…"" is translated text
            doubleQuoted(word, script);
            return;
        } else if (isNameStart(c)) {
            while (isNameChar(peek())) ++pos_;
            word.expands = true;
        } else if (isDigit(c) || (c != '\0' && std::string_view("@*#?$!-").find(c) != std::string_view::npos)) {
            ++pos_;
            word.expands = true;
        } else {
            word.text += '$';  // a lone dollar stays as it is
            return;
        }
        word.text += text_.substr(start, pos_ - start);
    }

    // "${…}", which may hold quotes and substitutions of its own.
    void braced(ShellWord& word, ShellScript& script) {
        word.expands = true;
        // Text gathered in here is dropped, since dollar() adds the source of the whole "${…}".
        // The scripts found inside are moved to the real word at the end.
        ShellWord inner;
        // Counts braces, so in "${a:-{b}}" the first "}" closes the inner one and the second ends
        // the expansion.
        int open = 1;
        while (!atEnd()) {
            const char c = peek();
            if (c == '}') {
                ++pos_;
                if (--open == 0) break;
            } else if (c == '{') {
                ++open;
                ++pos_;
            } else if (c == '\\') {
                // Taking two characters keeps an escaped "}" from closing the expansion; the
                // minimum guards a backslash at the very end.
                pos_ = std::min(pos_ + 2, text_.size());
            } else if (c == '\'') {
                ++pos_;
                singleQuoted(inner, script);
            } else if (c == '"') {
                ++pos_;
                doubleQuoted(inner, script);
            } else if (c == '$') {
                dollar(inner, script, true);
            } else if (c == '`') {
                backquoted(inner, script);
            } else {
                ++pos_;
            }
        }
        if (open > 0) script.complete = false;
        for (ShellScript& nested : inner.scripts) word.scripts.push_back(std::move(nested));
    }

    // "`…`": its body, with the backslashes that guard "$", "`" and "\"
    // removed, is read as a script of its own.
    void backquoted(ShellWord& word, ShellScript& script) {
        const size_t start = pos_++;
        std::string body;
        while (!atEnd() && peek() != '`') {
            // Just the backslash is skipped here; the character it guards is added next. A nested
            // pair written with "\`" thus becomes a plain pair, which the inner reader handles as
            // a substitution one level deeper.
            if (peek() == '\\' && (peek(1) == '$' || peek(1) == '`' || peek(1) == '\\')) ++pos_;
            body += text_[pos_++];
        }
        if (atEnd()) script.complete = false;
        else ++pos_;
        word.expands = true;
        word.text += text_.substr(start, pos_ - start);
        if (tooDeep(script)) return;
        // The body no longer matches the source character for character, so it needs a reader of
        // its own. `body` lives until read() is done, as the view requires.
        ShellScript inner = Reader(body, depth_ + 1).read();
        mergeInto(script, inner);
        word.scripts.push_back(std::move(inner));
    }

    // "$'…'" with bash's escapes: "$'\x72m'" is "rm".
    void ansiQuoted(ShellWord& word, ShellScript& script) {
        const size_t open = pos_;
        bool cut = false;  // after "\0" bash keeps nothing more of the quote
        // Bytes as they are; "\u" and "\U" name a character, written in UTF-8.
        auto add = [&](unsigned long byte) {
            // Once `cut` is set the loop still runs to the closing quote, so that reading goes on
            // at the right place.
            if (byte == 0) cut = true;
            if (!cut) word.text += static_cast<char>(byte & 0xFF);
        };
        auto addScalar = [&](unsigned long scalar) {
            if (scalar == 0) cut = true;
            // Values past the last Unicode code point, 0x10FFFF, add nothing.
            if (!cut && scalar < 0x110000) appendUTF8(word.text, static_cast<char32_t>(scalar));
        };
        while (!atEnd()) {
            const char c = text_[pos_++];
            if (c == '\'') return;
            if (c != '\\' || atEnd()) {
                add(static_cast<unsigned char>(c));
                continue;
            }
            const char e = text_[pos_++];
            // Reads up to `most` digits and stops at the first that does not fit the base. In
            // "\x72m" it takes 7 and 2, giving 7 * 16 + 2 = 114, which is "r", and leaves the m.
            auto digits = [&](int base, int most) {
                unsigned long value = 0;
                for (int n = 0; n < most && !atEnd(); ++n) {
                    const int d = base == 8 ? (peek() >= '0' && peek() <= '7' ? peek() - '0' : -1) : hexValue(peek());
                    if (d < 0) break;
                    value = value * base + d;
                    ++pos_;
                }
                return value;
            };
            switch (e) {
                case 'a': add(7); break;
                case 'b': add(8); break;
                case 'e':
                case 'E': add(27); break;
                case 'f': add(12); break;
                case 'n': add(10); break;
                case 'r': add(13); break;
                case 't': add(9); break;
                case 'v': add(11); break;
                case 'x': add(digits(16, 2)); break;
                case 'u': addScalar(digits(16, 4)); break;
                case 'U': addScalar(digits(16, 8)); break;
                case 'c':
                    // Keeps the low five bits: "\cA" is 0x41 & 0x1F = 1.
                    if (!atEnd()) add(static_cast<unsigned char>(text_[pos_++]) & 0x1F);
                    break;
                case '\\':
                case '\'':
                case '"':
                case '?': add(static_cast<unsigned char>(e)); break;
                default:
                    if (e >= '0' && e <= '7') {
                        // The first octal digit was already taken as `e`, so step back and count
                        // it: "\101" is 64 + 0 + 1 = 65, which is "A".
                        --pos_;
                        add(digits(8, 3) & 0xFF);
                    } else {
                        // An unknown escape keeps its backslash.
                        add('\\');
                        add(static_cast<unsigned char>(e));
                    }
            }
        }
        leaveOpen(script, open);
    }

    std::string_view text_;
    size_t pos_ = 0;
    int depth_;
    std::vector<std::pair<size_t, size_t>> hereDocuments_;  // where each body starts and where its delimiter line ends
};

// Characters that stand for themselves anywhere in a word, for bash and zsh.
bool isPlain(char c) {
    // "~", "*", "?" and "#" are left out because they can be special to a shell. "=" is in, so
    // shellQuoted tests for it at the front of a word itself.
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || isDigit(c) ||
           std::string_view("_@%+=:,./-").find(c) != std::string_view::npos;
}

}  // namespace

ShellScript readShellScript(std::string_view text) { return Reader(text, 0).read(); }

// Picks the simplest form that keeps the word literal: bare, then single quotes, then double
// quotes, then single quotes with each inner quote spelled out. An empty word becomes '' so that
// it still counts as an argument, and "=ls" is quoted because zsh would replace it.
std::string shellQuoted(std::string_view word) {
    if (!word.empty() && word.front() != '=' && std::all_of(word.begin(), word.end(), isPlain)) return std::string(word);
    if (word.find('\'') == std::string_view::npos) return "'" + std::string(word) + "'";
    // Reached when the word holds a single quote: it's becomes "it's", as long as nothing in it is
    // special inside double quotes.
    if (word.find_first_of("\"$`\\!") == std::string_view::npos) return "\"" + std::string(word) + "\"";
    std::string quoted = "'";
    // A single quote cannot be escaped inside single quotes, so each one closes the quote, adds an
    // escaped quote and opens it again: it's $5 becomes 'it'\''s $5'.
    for (char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

}  // namespace quillaro
