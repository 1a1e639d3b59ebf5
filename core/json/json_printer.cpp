// The two printers of JSONValue (compact and pretty) and the platform writer
// that the system's own files and the hook channel use.
#include <algorithm>
#include <cstdio>

#include "core/base/text.h"
#include "core/json/json_value.h"

namespace quillaro {
namespace {

struct Style {
    bool pretty = false;
    bool sortedKeys = false;
    bool escapeSlash = false;
    const char* colon = ":";
};

// Takes an unsigned char because bytes from 0x80 up, as in UTF-8 text, would be negative as a
// signed char and fall under the c < 0x20 test. As it is, they go out unescaped.
bool needsEscape(unsigned char c, bool escapeSlash) {
    return c < 0x20 || c == '"' || c == '\\' || (escapeSlash && c == '/');
}

void appendQuoted(std::string& out, std::string_view text, bool escapeSlash) {
    out += '"';
    size_t i = 0;
    while (i < text.size()) {
        // Copy the run of bytes that need no escape in one go.
        size_t start = i;
        while (i < text.size() && !needsEscape(static_cast<unsigned char>(text[i]), escapeSlash)) ++i;
        // The run may be empty, as when two characters that need an escape stand side by side;
        // then nothing is appended.
        out.append(text.data() + start, i - start);
        if (i == text.size()) break;
        unsigned char c = static_cast<unsigned char>(text[i++]);
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\b': out += "\\b"; break;
            case '\t': out += "\\t"; break;
            case '\n': out += "\\n"; break;
            case '\f': out += "\\f"; break;
            case '\r': out += "\\r"; break;
            case '/': out += "\\/"; break;
            default: {
                char buffer[8];
                std::snprintf(buffer, sizeof buffer, "\\u%04x", c);
                out += buffer;
            }
        }
    }
    out += '"';
}

// Appends the value by recursion. `indent` is the indentation of the line the value starts on:
// members go two deeper and the closing bracket returns to it. The opening bracket gets no
// indentation of its own, since the caller has already placed what stands before it.
void print(std::string& out, const JSONValue& value, int indent, const Style& style) {
    switch (value.kind()) {
        case JSONValue::Kind::boolean: out += *value.boolValue() ? "true" : "false"; return;
        // The literal goes out as stored, so 1.50 or 1e3 keeps its spelling.
        case JSONValue::Kind::number: out += *value.numberText(); return;
        case JSONValue::Kind::string: appendQuoted(out, *value.stringValue(), style.escapeSlash); return;
        case JSONValue::Kind::null: out += "null"; return;
        case JSONValue::Kind::array: {
            const auto& elements = *value.arrayValue();
            if (elements.empty()) { out += "[]"; return; }
            out += '[';
            for (size_t i = 0; i < elements.size(); ++i) {
                if (i) out += ',';
                if (style.pretty) { out += '\n'; out.append(static_cast<size_t>(indent + 2), ' '); }
                print(out, elements[i], indent + 2, style);
            }
            if (style.pretty) { out += '\n'; out.append(static_cast<size_t>(indent), ' '); }
            out += ']';
            return;
        }
        case JSONValue::Kind::object: {
            const auto& members = *value.objectPairs();
            if (members.empty()) { out += "{}"; return; }
            // Sorting pointers leaves the document in its own order and copies no members. The
            // sort is stable so that repeated keys keep their relative order, and with it which of
            // them comes first.
            std::vector<const JSONValue::Member*> order;
            order.reserve(members.size());
            for (const auto& m : members) order.push_back(&m);
            if (style.sortedKeys)
                std::stable_sort(order.begin(), order.end(), [](auto* a, auto* b) { return a->key < b->key; });
            out += '{';
            for (size_t i = 0; i < order.size(); ++i) {
                if (i) out += ',';
                if (style.pretty) { out += '\n'; out.append(static_cast<size_t>(indent + 2), ' '); }
                appendQuoted(out, order[i]->key, style.escapeSlash);
                out += style.colon;
                print(out, order[i]->value, indent + 2, style);
            }
            if (style.pretty) { out += '\n'; out.append(static_cast<size_t>(indent), ' '); }
            out += '}';
            return;
        }
    }
}

}  // namespace

// Leaves slashes as they are, in line with compact(); only written() escapes them.
std::string JSONValue::quote(std::string_view text) {
    std::string out;
    appendQuoted(out, text, false);
    return out;
}

std::string JSONValue::compact() const {
    std::string out;
    print(out, *this, 0, Style{});
    return out;
}

// Only the lines after the first are indented, so the result can follow a key already written on
// its line. With indent 4, {"a":1} gives a bare "{", the member after six spaces and "}" after
// four.
std::string JSONValue::pretty(int indent) const {
    std::string out;
    print(out, *this, indent, Style{.pretty = true, .colon = ": "});
    return out;
}

std::string JSONValue::written(JSONWriteOptions options) const {
    std::string out;
    print(out, *this, 0,
          Style{.pretty = options.pretty, .sortedKeys = options.sortedKeys, .escapeSlash = true,
                .colon = options.pretty ? ": " : ":"});
    return out;
}

}  // namespace quillaro
