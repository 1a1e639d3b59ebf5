/*
 * Reads a whole TOML text into a tree of nodes and answers which boolean stands at a path of keys.
 * The parser moves through the text with a single position: a header picks the current table, and
 * the key lines after it fill that table until the next header. Flags on the nodes record how a
 * table came to be, and the header and key code test them to refuse a second definition. The first
 * error throws a Failure, which parse turns into a message with a line number, so no half-read
 * tree gets out. Keys and strings are copied out of the text.
 */
#include "core/connections/toml_document.h"

#include <algorithm>
#include <unordered_map>

#include "core/base/text.h"

namespace quillaro {

// Each node owns its children through unique_ptr, so the raw pointers in byName and in the parser
// stay valid when the vectors grow. byName owns nothing and has to match members.
struct TOMLDocument::Node {
    enum class Kind { table, array, boolean, string, other };
    Kind kind = Kind::table;
    bool boolean = false;
    std::string text;
    std::vector<std::pair<std::string, std::unique_ptr<Node>>> members;  // a table's, in order
    std::unordered_map<std::string, Node*> byName;                        // the same, to look up
    std::vector<std::unique_ptr<Node>> elements;                          // an array's

    // How a table came to be, for TOML's rules against defining one twice.
    bool byHeader = false;       // named by a [header], or on the way to one
    bool defined = false;        // by its own [header] or by a dotted key
    bool closed = false;         // an inline table, or inside one
    bool arrayOfTables = false;  // an array made by [[headers]]

    Node() = default;
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;
    // Frees the tree below from a list rather than by recursion, so that no
    // depth of tables can exhaust the stack.
    ~Node() {
        std::vector<std::unique_ptr<Node>> pending;
        moveChildrenTo(pending);
        while (!pending.empty()) {
            std::unique_ptr<Node> node = std::move(pending.back());
            pending.pop_back();
            // The children are moved out before the node dies, so its own destructor finds nothing
            // left below it and the calls do not nest any deeper.
            node->moveChildrenTo(pending);
        }
    }
    void moveChildrenTo(std::vector<std::unique_ptr<Node>>& into) {
        for (auto& [name, member] : members) into.push_back(std::move(member));
        for (auto& element : elements) into.push_back(std::move(element));
        members.clear();
        elements.clear();
        byName.clear();
    }

    // By name, so that a file of many keys reads in time linear in its length.
    Node* find(const std::string& key) const {
        auto found = byName.find(key);
        return found == byName.end() ? nullptr : found->second;
    }
    // The caller must have looked the name up first: for a duplicate, emplace would keep the old
    // pointer while members gained a second entry. The key is copied into the map before it is
    // moved into the list.
    Node* add(std::string key, std::unique_ptr<Node> node) {
        Node* added = node.get();
        byName.emplace(key, added);
        members.emplace_back(std::move(key), std::move(node));
        return added;
    }
    Node* add(std::string key, Kind of) {
        auto node = std::make_unique<Node>();
        node->kind = of;
        return add(std::move(key), std::move(node));
    }
};

namespace {

using Node = TOMLDocument::Node;

// Thrown by the parser and caught in parse; pos is a byte offset into the text after any byte
// order mark, from which the line number is counted.
struct Failure {
    size_t pos;
    std::string message;
};

bool isBareKeyByte(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isHex(char c) { return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// A control character that may not stand in a comment or a string.
bool isForbiddenControl(unsigned char c) { return (c < 0x20 && c != '\t') || c == 0x7f; }

// Digits with single underscores between them, from `digit`.
bool isDigitRun(std::string_view s, bool (*digit)(char)) {
    // With a digit at both ends, the looks at i - 1 and i + 1 below stay within the text. So
    // "1_000" passes, while "_1", "1_" and "1__0" do not.
    if (s.empty() || !digit(s.front()) || !digit(s.back())) return false;
    for (size_t i = 0; i < s.size(); ++i)
        if (!digit(s[i]) && !(s[i] == '_' && digit(s[i - 1]) && digit(s[i + 1]))) return false;
    return true;
}
bool isDecimalRun(std::string_view s) { return isDigitRun(s, isDigit); }

bool isInteger(std::string_view s) {
    // The prefix is tested before a sign is taken off, so "0x1F" is an integer and "+0x1F" is not.
    if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'o' || s[1] == 'b')) {
        std::string_view digits = s.substr(2);
        if (s[1] == 'x') return isDigitRun(digits, isHex);
        if (s[1] == 'o') return isDigitRun(digits, [](char c) { return c >= '0' && c <= '7'; });
        return isDigitRun(digits, [](char c) { return c == '0' || c == '1'; });
    }
    if (!s.empty() && (s[0] == '+' || s[0] == '-')) s.remove_prefix(1);
    // A leading zero is refused unless it is the whole number: "0" and "-0" pass, "007" does not.
    return isDecimalRun(s) && (s.size() == 1 || s[0] != '0');
}

// Splits the text at the exponent and the dot and checks the parts as digit runs: "6.02e-23" gives
// "6", "02" and, without its sign, "23". A plain "42" has neither dot nor exponent and is no
// float.
bool isFloat(std::string_view s) {
    if (!s.empty() && (s[0] == '+' || s[0] == '-')) s.remove_prefix(1);
    if (s == "inf" || s == "nan") return true;
    const size_t exponent = s.find_first_of("eE");
    std::string_view mantissa = s.substr(0, exponent);
    const size_t dot = mantissa.find('.');
    std::string_view whole = mantissa.substr(0, dot);
    if (!isDecimalRun(whole) || (whole.size() > 1 && whole[0] == '0')) return false;
    if (dot != std::string_view::npos && !isDecimalRun(mantissa.substr(dot + 1))) return false;
    if (exponent == std::string_view::npos) return dot != std::string_view::npos;
    std::string_view power = s.substr(exponent + 1);
    if (!power.empty() && (power[0] == '+' || power[0] == '-')) power.remove_prefix(1);
    return isDecimalRun(power);
}

// `count` digits at `at` read as a number no greater than `most`.
bool digitsAt(std::string_view s, size_t at, size_t count, int least, int most) {
    if (at + count > s.size()) return false;
    int value = 0;
    for (size_t i = at; i < at + count; ++i) {
        if (!isDigit(s[i])) return false;
        value = value * 10 + (s[i] - '0');
    }
    return value >= least && value <= most;
}

// "07:32", or "07:32:00" with an optional fraction (TOML 1.1 lets the
// seconds out), from `at` to the end or an offset.
size_t timeEnd(std::string_view s, size_t at) {
    if (!digitsAt(s, at, 2, 0, 23) || s.size() < at + 5 || s[at + 2] != ':' || !digitsAt(s, at + 3, 2, 0, 59))
        return std::string_view::npos;
    size_t end = at + 5;
    // Anything but a colon is left to the caller, which decides whether it is an offset: in
    // "1979-05-27T07:32Z", read from 11, the result is 16.
    if (end >= s.size() || s[end] != ':') return end;
    if (!digitsAt(s, end + 1, 2, 0, 60)) return std::string_view::npos;
    end += 3;
    if (end < s.size() && s[end] == '.') {
        size_t digits = end + 1;
        while (digits < s.size() && isDigit(s[digits])) ++digits;
        if (digits == end + 1) return std::string_view::npos;
        end = digits;
    }
    return end;
}

bool isDateTime(std::string_view s) {
    // A colon at the third byte marks a time alone, which must use up the whole text, so it cannot
    // carry an offset.
    if (s.size() >= 5 && s[2] == ':') return timeEnd(s, 0) == s.size();
    if (s.size() < 10 || !digitsAt(s, 0, 4, 0, 9999) || s[4] != '-' || !digitsAt(s, 5, 2, 1, 12) || s[7] != '-' ||
        !digitsAt(s, 8, 2, 1, 31))
        return false;
    if (s.size() == 10) return true;
    if (s[10] != 'T' && s[10] != 't' && s[10] != ' ') return false;
    size_t end = timeEnd(s, 11);
    if (end == std::string_view::npos || end == s.size()) return end == s.size();
    std::string_view offset = s.substr(end);
    if (offset == "Z" || offset == "z") return true;
    return offset.size() == 6 && (offset[0] == '+' || offset[0] == '-') && digitsAt(offset, 1, 2, 0, 23) &&
           offset[3] == ':' && digitsAt(offset, 4, 2, 0, 59);
}

// Recursive descent over one view of the text. A reading method starts at pos_ and leaves it just
// after what it read. pos_ may reach the end of the text, but startsWith needs it not to go
// beyond, since substr throws there.
class Parser {
public:
    explicit Parser(std::string_view text) : text_(text) {}

    std::unique_ptr<Node> document() {
        auto root = std::make_unique<Node>();
        root->byHeader = root->defined = true;
        Node* current = root.get();
        for (;;) {
            skipBlank();
            if (atEnd()) break;
            if (peek() == '#' || peek() == '\n' || peek() == '\r') {
                endOfLine();
                continue;
            }
            if (peek() == '[') current = header(*root);
            else keyValue(*current);
            endOfLine();
        }
        return root;
    }

private:
    [[noreturn]] void fail(std::string message) const { throw Failure{pos_, std::move(message)}; }

    bool atEnd() const { return pos_ >= text_.size(); }
    // Gives a zero byte past the end. The text may hold a zero byte itself, so code that has to
    // tell the two apart asks atEnd too.
    char peek(size_t ahead = 0) const { return pos_ + ahead < text_.size() ? text_[pos_ + ahead] : '\0'; }
    bool startsWith(std::string_view word) const { return text_.substr(pos_, word.size()) == word; }

    void skipBlank() {
        while (!atEnd() && (peek() == ' ' || peek() == '\t')) ++pos_;
    }

    // White space, an optional comment, then a line break or the end.
    void endOfLine() {
        skipBlank();
        if (peek() == '#') {
            // The loop stops before a carriage return that has a line feed after it, so one that
            // reaches the test stands alone and is refused with the other control characters.
            for (++pos_; !atEnd() && peek() != '\n' && !startsWith("\r\n"); ++pos_)
                if (isForbiddenControl(static_cast<unsigned char>(peek()))) fail("a comment holds a control character");
        }
        if (atEnd()) return;
        if (peek() == '\n') ++pos_;
        else if (startsWith("\r\n")) pos_ += 2;
        else fail("unexpected text after a value");
    }

    // Inside an array: white space, comments and line breaks.
    void skipArraySpace() {
        for (;;) {
            skipBlank();
            if (peek() == '#' || peek() == '\n' || peek() == '\r') endOfLine();
            else return;
        }
    }

    // Reads a dotted key into its parts and leaves pos_ at the first non-blank byte after it,
    // where the callers expect "=" or a closing bracket. Blanks around the dots are allowed, and a
    // quoted part may itself hold dots: a."b.c" has two parts.
    std::vector<std::string> key() {
        std::vector<std::string> parts;
        for (;;) {
            skipBlank();
            if (peek() == '"') {
                if (startsWith("\"\"\"")) fail("a key cannot be a multi-line string");
                parts.push_back(basicString());
            } else if (peek() == '\'') {
                if (startsWith("'''")) fail("a key cannot be a multi-line string");
                parts.push_back(literalString());
            } else {
                size_t start = pos_;
                while (!atEnd() && isBareKeyByte(peek())) ++pos_;
                if (pos_ == start) fail("a key is missing");
                parts.emplace_back(text_.substr(start, pos_ - start));
            }
            skipBlank();
            if (peek() != '.') return parts;
            // Each part is a table deeper: bounded as nesting is.
            if (parts.size() == kMaxKeyParts) fail("a key has more than " + std::to_string(kMaxKeyParts) + " parts");
            ++pos_;
        }
    }

    static std::string dotted(const std::vector<std::string>& path, size_t count) {
        std::string name;
        for (size_t i = 0; i < count; ++i) name += (i ? "." : "") + path[i];
        return name;
    }

    // The table a header names, each table on the way made or entered.
    Node* header(Node& root) {
        const bool ofArray = startsWith("[[");
        pos_ += ofArray ? 2 : 1;
        const std::vector<std::string> path = key();
        if (!startsWith(ofArray ? "]]" : "]")) fail("a table header is not closed");
        pos_ += ofArray ? 2 : 1;
        const std::string name = "[" + dotted(path, path.size()) + "]";
        Node* table = &root;
        for (size_t i = 0; i + 1 < path.size(); ++i) {
            Node* next = table->find(path[i]);
            if (!next) {
                next = table->add(path[i], Node::Kind::table);
                // Marked as made by a header but not as defined, so that [a.b] may be followed by
                // one [a], while a dotted key may not enter the table.
                next->byHeader = true;
            } else if (next->kind == Node::Kind::array && next->arrayOfTables) {
                // A header below an array of tables means its latest element: after two [[a]]
                // headers, [a.b] goes into the second one. The array has an element by then, as
                // one is added right after the array is made.
                next = next->elements.back().get();
            } else if (next->kind != Node::Kind::table || next->closed) {
                fail(name + " reaches into " + dotted(path, i + 1) + ", which is already a value");
            }
            table = next;
        }
        Node* existing = table->find(path.back());
        if (ofArray) {
            if (!existing) {
                existing = table->add(path.back(), Node::Kind::array);
                existing->arrayOfTables = true;
            } else if (existing->kind != Node::Kind::array || !existing->arrayOfTables) {
                fail("[" + name + "] names " + dotted(path, path.size()) + ", which is already a value");
            }
            existing->elements.push_back(std::make_unique<Node>());
            Node* element = existing->elements.back().get();
            element->byHeader = element->defined = true;
            return element;
        }
        // A table that exists only because a longer header passed through it can still be defined
        // here, once. After that, or after a dotted key has made it, the same header fails.
        if (!existing) existing = table->add(path.back(), Node::Kind::table);
        else if (existing->kind != Node::Kind::table || existing->defined || existing->closed)
            fail("the table " + name + " is defined twice");
        existing->byHeader = existing->defined = true;
        return existing;
    }

    void keyValue(Node& table) {
        const std::vector<std::string> path = key();
        if (peek() != '=') fail("a key is not followed by \"=\"");
        ++pos_;
        skipBlank();
        Node* parent = &table;
        for (size_t i = 0; i + 1 < path.size(); ++i) {
            Node* next = parent->find(path[i]);
            if (!next) {
                next = parent->add(path[i], Node::Kind::table);
                // A table made by a dotted key counts as defined, so a later [header] cannot
                // reopen it, but further dotted keys can: a.b = 1 and then a.c = 2 both fill a.
                next->defined = true;
            } else if (next->kind != Node::Kind::table || next->byHeader || next->closed) {
                fail("the key " + dotted(path, path.size()) + " reaches into " + dotted(path, i + 1) +
                     ", which is already defined");
            }
            parent = next;
        }
        // The name is looked up before the value is added, which add relies on. With a = 1
        // followed by a.b = 2, the loop above has already failed, since a is no table.
        if (parent->find(path.back())) fail("the key " + dotted(path, path.size()) + " is defined twice");
        parent->add(path.back(), value());
    }

    std::unique_ptr<Node> value() {
        auto node = std::make_unique<Node>();
        const char c = peek();
        // Nesting is bounded, so that no text can exhaust the stack.
        struct Depth {
            // The counter goes down again on every way out of value, thrown failures included.
            int& depth;
            explicit Depth(int& d) : depth(d) { ++depth; }
            ~Depth() { --depth; }
        } depth(depth_);
        if (depth_ > kMaxDepth) fail("values nest too deeply");
        if (c == '"' || c == '\'') {
            node->kind = Node::Kind::string;
            if (startsWith("\"\"\"")) node->text = multiLineString('"');
            else if (startsWith("'''")) node->text = multiLineString('\'');
            else node->text = c == '"' ? basicString() : literalString();
        } else if (c == '[') {
            node->kind = Node::Kind::array;
            ++pos_;
            // A comma may stand before the closing bracket, since the loop looks for the bracket
            // first. Two commas in a row fail, as value finds nothing to read.
            for (;;) {
                skipArraySpace();
                if (peek() == ']') break;
                node->elements.push_back(value());
                skipArraySpace();
                if (peek() != ',') break;
                ++pos_;
            }
            if (peek() != ']') fail("an array is not closed");
            ++pos_;
        } else if (c == '{') {
            // TOML 1.1: over several lines, with comments, and a comma after the last pair.
            ++pos_;
            for (;;) {
                skipArraySpace();
                if (peek() == '}') break;
                // The table is still open while its pairs are read, so { a.b = 1, a.c = 2 } can
                // add to a twice; closing comes after the last pair.
                keyValue(*node);
                skipArraySpace();
                if (peek() != ',') break;
                ++pos_;
            }
            if (peek() != '}') fail("an inline table is not closed");
            ++pos_;
            // From here on neither a header nor a dotted key can add to this table or to anything
            // in it.
            close(*node);
        } else if (startsWith("true") && !isBareKeyByte(peek(4))) {
            node->kind = Node::Kind::boolean;
            node->boolean = true;
            pos_ += 4;
        } else if (startsWith("false") && !isBareKeyByte(peek(5))) {
            node->kind = Node::Kind::boolean;
            pos_ += 5;
        } else {
            node->kind = Node::Kind::other;
            const size_t start = pos_;
            // The bare key bytes bring in the minus sign, the letters and the underscore, so this
            // takes the longest run that could be a number, date or time and leaves the judgement
            // to the tests below.
            auto scalarByte = [](char b) { return isBareKeyByte(b) || b == '+' || b == '.' || b == ':'; };
            while (!atEnd() && scalarByte(peek())) ++pos_;
            // A date and a time may be parted by one space.
            if (pos_ - start == 10 && peek() == ' ' && isDigit(peek(1))) {
                ++pos_;
                while (!atEnd() && scalarByte(peek())) ++pos_;
            }
            std::string_view token = text_.substr(start, pos_ - start);
            if (token.empty()) fail("a value is missing");
            if (!isInteger(token) && !isFloat(token) && !isDateTime(token)) {
                pos_ = start;
                fail("\"" + std::string(token) + "\" is not a TOML value");
            }
        }
        return node;
    }

    // From a list rather than by recursion, as the tree is freed.
    static void close(Node& top) {
        std::vector<Node*> pending{&top};
        while (!pending.empty()) {
            Node* node = pending.back();
            pending.pop_back();
            node->closed = true;
            for (auto& [name, member] : node->members) pending.push_back(member.get());
            for (auto& element : node->elements) pending.push_back(element.get());
        }
    }

    std::string literalString() {
        std::string out;
        for (++pos_; peek() != '\''; ++pos_) {
            if (atEnd() || peek() == '\n' || isForbiddenControl(static_cast<unsigned char>(peek())))
                fail("a string is not closed on its line");
            out += peek();
        }
        ++pos_;
        return out;
    }

    std::string basicString() {
        std::string out;
        // The loop head takes no step: escape moves pos_ past a whole sequence by itself, so an
        // escaped quote does not end the string.
        for (++pos_; peek() != '"';) {
            if (atEnd() || peek() == '\n' || isForbiddenControl(static_cast<unsigned char>(peek())))
                fail("a string is not closed on its line");
            if (peek() == '\\') escape(out);
            else out += text_[pos_++];
        }
        ++pos_;
        return out;
    }

    void escape(std::string& out) {
        const char c = peek(1);
        pos_ += 2;
        switch (c) {
            case 'b': out += '\b'; return;
            case 't': out += '\t'; return;
            case 'n': out += '\n'; return;
            case 'f': out += '\f'; return;
            case 'r': out += '\r'; return;
            case '"': out += '"'; return;
            case '\\': out += '\\'; return;
            case 'e': out += '\x1b'; return;  // TOML 1.1
            case 'x':                           // TOML 1.1: two digits
            case 'u':
            case 'U': {
                const size_t digits = c == 'x' ? 2 : c == 'u' ? 4 : 8;
                uint32_t code = 0;
                for (size_t i = 0; i < digits; ++i) {
                    const char h = peek(i);
                    if (!isHex(h))
                        fail(std::string("a \\") + c + " escape needs " + std::to_string(digits) + " hexadecimal digits");
                    // Setting bit 0x20 turns a capital letter into a small one: for F, 'f' - 'a' +
                    // 10 is 15. Eight digits fill the 32 bits exactly, so the number cannot
                    // overflow; 00E9 gives 14 * 16 + 9 = 233.
                    code = code * 16 + static_cast<uint32_t>(isDigit(h) ? h - '0' : (h | 0x20) - 'a' + 10);
                }
                // Surrogates and numbers above 0x10FFFF have no valid UTF-8 form.
                if (code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) fail("an escape names no character");
                pos_ += digits;
                appendUTF8(out, static_cast<char32_t>(code));
                return;
            }
            // Steps back to the backslash, so that the failure's position lies within the text
            // even when the backslash was its last byte.
            default: pos_ -= 2; fail("a string holds an unknown escape");
        }
    }

    // """…""" or '''…''': a line break just after the opening is left out;
    // in the basic form a backslash at a line's end joins it to the next
    // line's first non-blank character.
    std::string multiLineString(char quote) {
        std::string out;
        pos_ += 3;
        if (peek() == '\n') ++pos_;
        else if (startsWith("\r\n")) pos_ += 2;
        for (;;) {
            if (atEnd()) fail("a multi-line string is not closed");
            const char c = peek();
            if (c == quote && peek(1) == quote && peek(2) == quote) {
                // Up to two quotes may stand right before the closing three, and they belong to
                // the string: a run of five appends two, a run of six is refused.
                size_t run = 3;
                while (peek(run) == quote) ++run;
                if (run > 5) fail("a multi-line string ends in too many quotes");
                out.append(run - 3, quote);
                pos_ += run;
                return out;
            }
            if (startsWith("\r\n")) {
                out += "\n";
                pos_ += 2;
            } else if (c == '\\' && quote == '"') {
                size_t after = pos_ + 1;
                while (after < text_.size() && (text_[after] == ' ' || text_[after] == '\t')) ++after;
                // A backslash with other text after it on the line is read as an escape, so the
                // blanks are looked over with a separate index while pos_ still stands at the
                // backslash.
                if (after < text_.size() && (text_[after] == '\n' || text_.substr(after, 2) == "\r\n")) {
                    pos_ = after;
                    while (!atEnd() && (peek() == ' ' || peek() == '\t' || peek() == '\n' || startsWith("\r\n")))
                        pos_ += peek() == '\r' ? 2 : 1;
                } else {
                    escape(out);
                }
            } else if (c != '\n' && isForbiddenControl(static_cast<unsigned char>(c))) {
                fail("a string holds a control character");
            } else {
                out += c;
                ++pos_;
            }
        }
    }

    // Both limits are inclusive: 128 levels or key parts are accepted, one more fails.
    static constexpr int kMaxDepth = 128;
    static constexpr size_t kMaxKeyParts = 128;
    std::string_view text_;
    size_t pos_ = 0;
    int depth_ = 0;
};

}  // namespace

Result<TOMLDocument> TOMLDocument::parse(std::string_view text) {
    // The whole text is checked first, so the parser can copy bytes of 0x80 and above into keys
    // and strings as they stand.
    if (!isValidUTF8(text)) return Error{"the file is not UTF-8"};
    // Codex reads a file that opens with a byte order mark as if it had none.
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    try {
        return TOMLDocument(Parser(text).document());
    } catch (const Failure& failure) {
        const size_t line = 1 + static_cast<size_t>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(
                                                                                   std::min(failure.pos, text.size())), '\n'));
        return Error{"line " + std::to_string(line) + ": " + failure.message};
    }
}

// An array of tables on the way counts as no table. An empty path stops at the root and gives
// notABoolean.
TOMLDocument::Switch TOMLDocument::switchAt(const std::vector<std::string>& path) const {
    const Node* node = root_.get();
    for (const auto& key : path) {
        if (node->kind != Node::Kind::table) return Switch::missing;
        node = node->find(key);
        if (!node) return Switch::missing;
    }
    if (node->kind != Node::Kind::boolean) return Switch::notABoolean;
    return node->boolean ? Switch::on : Switch::off;
}

}  // namespace quillaro
