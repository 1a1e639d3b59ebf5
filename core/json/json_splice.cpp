/*
 * Rebuilds a JSON text by walking the old text, the old document and the new one side by side.
 * rewrite() has Scanner record the byte range of each value as a tree of Span, styleOf() reads the
 * layout from the root's first member, and Splicer then descends through all three in step. Equal
 * subtrees are copied as bytes, containers of the same kind are merged member by member, and the
 * rest is printed new. The span tree must have the same shape as the old document, because
 * children are paired with members by index.
 */
#include "core/json/json_splice.h"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

namespace quillaro::JSONSplice {
namespace {

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Where one value of the text lies. For a member of an object `keyStart` is
// where its key begins; `leadStart` is just past the "{", "[" or "," before
// it and `tailEnd` the "," or closing bracket after it, so the white space
// around the member is text[leadStart, keyStart) and text[end, tailEnd).
struct Span {
    // Offsets count bytes from the start of the text, and ends are exclusive. In {"a": 1, "b":2}
    // the second member has leadStart 8, keyStart 9, start 13, and both end and tailEnd 14. For an
    // array element keyStart equals start.
    size_t start = 0, end = 0;
    size_t keyStart = 0, leadStart = 0, tailEnd = 0;
    std::vector<Span> children;
};

// Finds the spans of a text the parser has already accepted, so it checks nothing.
class Scanner {
public:
    explicit Scanner(std::string_view text) : text_(text) {}

    Span root() {
        skipSpace();
        return value();
    }

private:
    void skipSpace() {
        while (pos_ < text_.size() && isSpace(text_[pos_])) ++pos_;
    }

    void skipString() {
        // The character after a backslash is jumped over, so an escaped quote does not end the
        // string. The loop begins past the opening quote, and the step after it passes the closing
        // one.
        for (++pos_; pos_ < text_.size() && text_[pos_] != '"'; ++pos_)
            if (text_[pos_] == '\\') ++pos_;
        ++pos_;
    }

    Span value() {
        Span span;
        span.start = pos_;
        const char c = text_[pos_];
        if (c == '"') {
            skipString();
        } else if (c == '{' || c == '[') {
            const bool isObject = c == '{';
            ++pos_;
            skipSpace();
            // An empty container returns without children, so the white space inside it is not
            // recorded.
            if (text_[pos_] == (isObject ? '}' : ']')) {
                ++pos_;
                span.end = pos_;
                return span;
            }
            size_t leadStart = span.start + 1;
            for (;;) {
                skipSpace();
                const size_t keyStart = pos_;
                if (isObject) {
                    skipString();
                    skipSpace();
                    ++pos_;  // the ":"
                    skipSpace();
                }
                Span child = value();
                child.keyStart = keyStart;
                child.leadStart = leadStart;
                skipSpace();
                child.tailEnd = pos_;
                span.children.push_back(std::move(child));
                // Consumes the comma or the closing bracket, whichever ended the member; after a
                // bracket pos_ is already where span.end belongs.
                if (text_[pos_++] != ',') break;
                leadStart = pos_;
            }
        } else {
            // Numbers, true, false and null have no closing mark, so they run up to white space, a
            // comma, a closing bracket or, for a root value, the end of the text.
            while (pos_ < text_.size() && !isSpace(text_[pos_]) && text_[pos_] != ',' && text_[pos_] != ']' &&
                   text_[pos_] != '}')
                ++pos_;
        }
        span.end = pos_;
        return span;
    }

    std::string_view text_;
    size_t pos_ = 0;
};

// How the text is laid out, for the parts written new.
struct Style {
    std::string newline = "\n";
    std::string unit = "  ";     // one level of indentation
    std::string colon = ": ";    // between a key and its value
    std::string space = " ";     // after a comma on one line
    bool multiLine = true;       // containers hold one member per line
};

// Which old element each new element of an array continues, or -1 for a new
// one: equal elements are matched along their longest common run, and the
// elements between two matches are paired in order, so that an element that
// changed inside is edited in place rather than removed and added.
std::vector<int> alignElements(const JSONValue::Array& old, const JSONValue::Array& now) {
    const size_t n = old.size(), m = now.size();
    std::vector<int> result(m, -1);
    std::vector<std::pair<size_t, size_t>> matches;
    // The table takes a cell for each pair, so above a million pairs it is skipped. The end marker
    // is then the only match, and elements are paired by position.
    if (n * m <= 1'000'000) {
        // at(i, j) is the length of the longest common subsequence of `old` from i and `now` from
        // j. Filling from the back has the neighbours of a cell ready before it, and the extra row
        // and column of zeros stand for a side that has run out.
        std::vector<uint32_t> lengths((n + 1) * (m + 1), 0);
        auto at = [&](size_t i, size_t j) -> uint32_t& { return lengths[i * (m + 1) + j]; };
        for (size_t i = n; i-- > 0;)
            for (size_t j = m; j-- > 0;)
                at(i, j) = old[i] == now[j] ? at(i + 1, j + 1) + 1 : std::max(at(i + 1, j), at(i, j + 1));
        for (size_t i = 0, j = 0; i < n && j < m;) {
            if (old[i] == now[j]) matches.emplace_back(i++, j++);
            else if (at(i + 1, j) >= at(i, j + 1)) ++i;
            else ++j;
        }
    }
    // An end marker past both arrays lets the loop below also pair the elements after the last
    // real match.
    matches.emplace_back(n, m);
    size_t oldFrom = 0, newFrom = 0;
    // For old [1,2,3] and now [1,9,3] the matches are (0,0), (2,2) and the marker (3,3). The gap
    // before (2,2) pairs the 9 with the old 2, so the result is 0, 1, 2. Where a gap has more new
    // elements than old ones, the surplus stays -1.
    for (auto [oldTo, newTo] : matches) {
        for (size_t k = 0; oldFrom + k < oldTo && newFrom + k < newTo; ++k)
            result[newFrom + k] = static_cast<int>(oldFrom + k);
        // The marker's newTo equals m, which has no slot in the result.
        if (newTo < m) result[newTo] = static_cast<int>(oldTo);
        oldFrom = oldTo + 1;
        newFrom = newTo + 1;
    }
    return result;
}

class Splicer {
public:
    Splicer(std::string_view text, Style style) : text_(text), style_(std::move(style)) {}

    // `span` must be the place of `before` in the text. Equality is tested first at each level, so
    // a change deep inside leaves its unchanged siblings as bytes. A changed scalar, or a value
    // that changed kind, is printed new, its further lines indented from the line it starts on.
    void value(std::string& out, const Span& span, const JSONValue& before, const JSONValue& after) {
        if (before == after) {
            out.append(slice(span.start, span.end));
        } else if ((before.isObject() && after.isObject()) || (before.isArray() && after.isArray())) {
            container(out, span, before, after);
        } else {
            print(out, after, lineIndent(span.start));
        }
    }

    // The white space at the start of the line holding `pos`.
    std::string lineIndent(size_t pos) const {
        // The search starts one before `pos`; at 0 the subtraction would wrap around and search
        // the whole text.
        size_t lineStart = text_.rfind('\n', pos == 0 ? 0 : pos - 1);
        lineStart = lineStart == std::string_view::npos ? 0 : lineStart + 1;
        size_t end = lineStart;
        while (end < pos && (text_[end] == ' ' || text_[end] == '\t')) ++end;
        return std::string(slice(lineStart, end));
    }

    std::string_view slice(size_t from, size_t to) const { return text_.substr(from, to - from); }

private:
    struct Item {
        int old = -1;  // the old member or element it continues
        const std::string* key = nullptr;
        const JSONValue* value = nullptr;
    };

    // Items follow the order of `after` and point into it, so it must outlive them. An old member
    // that no item continues is left out of the output, which is how removal works.
    std::vector<Item> plan(const JSONValue& before, const JSONValue& after) const {
        std::vector<Item> items;
        if (after.isObject()) {
            const auto& old = *before.objectPairs();
            // Each old member is taken at most once, so repeated keys pair first with first and
            // second with second.
            std::vector<bool> used(old.size(), false);
            for (const auto& member : *after.objectPairs()) {
                Item item{-1, &member.key, &member.value};
                for (size_t i = 0; i < old.size(); ++i) {
                    if (!used[i] && old[i].key == member.key) {
                        used[i] = true;
                        item.old = static_cast<int>(i);
                        break;
                    }
                }
                items.push_back(item);
            }
        } else {
            const auto& now = *after.arrayValue();
            const auto matched = alignElements(*before.arrayValue(), now);
            for (size_t j = 0; j < now.size(); ++j) items.push_back(Item{matched[j], nullptr, &now[j]});
        }
        return items;
    }

    const JSONValue& oldChild(const JSONValue& before, int index) const {
        return before.isObject() ? (*before.objectPairs())[static_cast<size_t>(index)].value
                                 : (*before.arrayValue())[static_cast<size_t>(index)];
    }

    void container(std::string& out, const Span& span, const JSONValue& before, const JSONValue& after) {
        const bool isObject = after.isObject();
        const auto& old = span.children;
        const std::vector<Item> items = plan(before, after);
        out += isObject ? '{' : '[';
        if (items.empty()) {
            out += isObject ? '}' : ']';
            return;
        }
        auto lead = [&](size_t i) { return slice(old[i].leadStart, old[i].keyStart); };
        // Laid out as the container already is; an empty one as the file is.
        const bool multiLine = old.empty() ? style_.multiLine : lead(0).find('\n') != std::string_view::npos;
        const std::string memberIndent =
            old.empty() || !multiLine ? lineIndent(span.start) + style_.unit : lineIndent(old[0].keyStart);
        const std::string newLead = multiLine ? style_.newline + memberIndent : "";
        const std::string firstLead = old.empty() ? newLead : std::string(lead(0));
        // A member added later is set off like the second old one, whose lead follows a comma and
        // not the bracket: [ 1,2 ] grows to [ 1,2,3 ].
        const std::string otherLead = old.size() >= 2 ? std::string(lead(1))
                                      : multiLine          ? newLead
                                                           : style_.space;
        const std::string closing = old.empty() ? (multiLine ? style_.newline + lineIndent(span.start) : "")
                                                : std::string(slice(old.back().end, old.back().tailEnd));
        const int lastOld = static_cast<int>(old.size()) - 1;

        for (size_t j = 0; j < items.size(); ++j) {
            const Item& item = items[j];
            if (j > 0) out += ',';
            // The first item takes the first old lead whichever member it continues, so dropping
            // the first member keeps the layout after the bracket. Old member 0 moved further back
            // gets otherLead, because its own lead belongs after the bracket.
            out += j == 0 ? firstLead : item.old > 0 ? std::string(lead(static_cast<size_t>(item.old))) : otherLead;
            if (item.old >= 0) {
                const Span& child = old[static_cast<size_t>(item.old)];
                // Key, colon and the spacing between are copied as written, so escapes in the key
                // survive. For an array element this slice is empty.
                out.append(slice(child.keyStart, child.start));
                value(out, child, oldChild(before, item.old), *item.value);
                // White space before a comma is kept only where a comma follows. What stands after
                // the last old member is the space before the bracket, which `closing` holds
                // already: [1, 2 ] with 3 added gives [1, 2, 3 ].
                if (j + 1 < items.size() && item.old != lastOld) out.append(slice(child.end, child.tailEnd));
            } else {
                if (isObject) out += JSONValue::quote(*item.key) + style_.colon;
                // The new value follows the layout of the container it joins, which may differ
                // from that of the file.
                print(out, *item.value, memberIndent, multiLine);
            }
        }
        out += closing;
        out += isObject ? '}' : ']';
    }

    // A new value in the text's style, its lines indented from `indent`.
    void print(std::string& out, const JSONValue& value, const std::string& indent) {
        print(out, value, indent, style_.multiLine);
    }

    void print(std::string& out, const JSONValue& value, const std::string& indent, bool multiLine) {
        const bool isObject = value.isObject();
        if (!isObject && !value.isArray()) {
            out += value.compact();
            return;
        }
        const size_t count = isObject ? value.objectPairs()->size() : value.arrayValue()->size();
        if (count == 0) {
            out += isObject ? "{}" : "[]";
            return;
        }
        const std::string inner = indent + style_.unit;
        out += isObject ? '{' : '[';
        for (size_t i = 0; i < count; ++i) {
            if (i) out += ',';
            out += multiLine ? style_.newline + inner : i ? style_.space : "";
            if (isObject) {
                const auto& member = (*value.objectPairs())[i];
                out += JSONValue::quote(member.key) + style_.colon;
                print(out, member.value, inner, multiLine);
            } else {
                print(out, (*value.arrayValue())[i], inner, multiLine);
            }
        }
        if (multiLine) out += style_.newline + indent;
        out += isObject ? '}' : ']';
    }

    std::string_view text_;
    Style style_;
};

// Only the root's first member is examined, so a root that is empty or a scalar keeps the default
// style apart from the line ending.
Style styleOf(std::string_view text, const Span& root) {
    Style style;
    if (text.find("\r\n") != std::string_view::npos) style.newline = "\r\n";
    if (root.children.empty()) return style;
    const Span& first = root.children.front();
    const std::string_view lead = text.substr(first.leadStart, first.keyStart - first.leadStart);
    const size_t lineBreak = lead.rfind('\n');
    style.multiLine = lineBreak != std::string_view::npos;
    // If the first member stands after a line feed and four spaces, the unit is four spaces. With
    // no indentation there, the default unit stays.
    if (style.multiLine && lineBreak + 1 < lead.size()) style.unit = std::string(lead.substr(lineBreak + 1));
    // Only an object has a key to read the colon from. {"a":1} gives ":" and therefore no space
    // after commas either, while {"a" : 1} gives " : " and keeps it.
    if (text[root.start] == '{') {
        // The text from the key's closing quote to its value, without the quote.
        size_t keyEnd = first.keyStart + 1;
        while (text[keyEnd] != '"') keyEnd += text[keyEnd] == '\\' ? 2 : 1;
        style.colon = std::string(text.substr(keyEnd + 1, first.start - keyEnd - 1));
        if (!style.colon.ends_with(' ')) style.space.clear();
    }
    return style;
}

}  // namespace

std::string rewrite(std::string_view text, const JSONValue& before, const JSONValue& after) {
    if (before == after) return std::string(text);
    const Span root = Scanner(text).root();
    Splicer splicer(text, styleOf(text, root));
    // White space around the root value, such as a final line feed, lies outside its span and is
    // copied here and after the splice.
    std::string out(splicer.slice(0, root.start));
    splicer.value(out, root, before, after);
    out.append(splicer.slice(root.end, text.size()));
    return out;
}

}  // namespace quillaro::JSONSplice
