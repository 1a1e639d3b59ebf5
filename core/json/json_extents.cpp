/*
 * Finds where an object in a text ends by walking its grammar, without building values. The
 * constructor lists every opening brace and bracket, and objectEnd() turns a position into an
 * index in that list and asks containerAt() for the answer. That walk keeps its own stack of open
 * containers, so deep nesting does not use the call stack. What it learns about each container it
 * enters stays in answers_, so later questions change the object's state and often need no walk.
 */
#include "core/json/json_extents.h"

#include <algorithm>

#include "core/json/json_value.h"

namespace quillaro {
namespace {

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

bool isNumberByte(char c) {
    return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.' || c == 'e' || c == 'E';
}

}  // namespace

JSONExtents::JSONExtents(std::string_view text) : text_(text) {
    // Braces inside strings are listed too; they stay unknown unless a walk begins there or
    // reaches them as a value.
    for (size_t at = text.find_first_of("{["); at != std::string_view::npos; at = text.find_first_of("{[", at + 1))
        starts_.push_back(at);
    // Sized once and never grown, so the references to answers that containerAt() holds stay valid
    // while it writes others.
    answers_.resize(starts_.size());
}

std::optional<size_t> JSONExtents::objectEnd(size_t pos) {
    if (pos >= text_.size() || text_[pos] != '{') return std::nullopt;
    const Answer& answer = containerAt(indexOf(pos));
    if (answer.state != Answer::State::whole) return std::nullopt;
    return answer.end;
}

size_t JSONExtents::indexOf(size_t pos) const {
    return static_cast<size_t>(std::lower_bound(starts_.begin(), starts_.end(), pos) - starts_.begin());
}

std::optional<size_t> JSONExtents::scalarEnd(size_t pos) const {
    const char c = text_[pos];
    if (c == '"') {
        // A backslash and the byte after it are stepped over together, so an escaped quotation
        // mark does not end the string: in "a\"b" the backslash is at 2, the search resumes at 4,
        // and the result is 6.
        for (size_t at = pos + 1;; at += 2) {
            at = text_.find_first_of("\"\\", at);
            if (at == std::string_view::npos) return std::nullopt;
            if (text_[at] == '"') return at + 1;
        }
    }
    for (std::string_view word : {"true", "false", "null"})
        if (c == word[0]) return text_.substr(pos, word.size()) == word ? std::optional(pos + word.size()) : std::nullopt;
    // Takes any run of number bytes, so 1-2 passes here although the parser refuses it.
    size_t end = pos;
    while (end < text_.size() && isNumberByte(text_[end])) ++end;
    if (end == pos) return std::nullopt;
    return end;
}

void JSONExtents::breakOpen() {
    // A container cannot be whole when one inside it fails, so the failure goes to the whole
    // stack; those already closed keep their answers.
    for (const Frame& frame : open_) answers_[frame.index].state = Answer::State::broken;
    open_.clear();
}

// One pass with a stack of the containers still open; a container met again
// (as a start asked for, or inside another) is skipped by its known answer.
const JSONExtents::Answer& JSONExtents::containerAt(size_t index) {
    const Answer& asked = answers_[index];
    if (asked.state != Answer::State::unknown) return asked;
    auto open = [&](size_t at) {
        const bool isObject = text_[starts_[at]] == '{';
        open_.push_back(Frame{at, 1, isObject, isObject ? Expect::firstKeyOrClose : Expect::firstValueOrClose});
    };
    open(index);
    size_t pos = starts_[index] + 1;
    while (!open_.empty()) {
        while (pos < text_.size() && isSpace(text_[pos])) ++pos;
        if (pos >= text_.size()) {
            breakOpen();
            break;
        }
        Frame& top = open_.back();
        const char c = text_[pos];
        bool closes = false, fails = false;
        switch (top.expect) {
            case Expect::firstKeyOrClose:
                if (c == '}') {
                    closes = true;
                    break;
                }
                [[fallthrough]];
            case Expect::key: {
                auto end = c == '"' ? scalarEnd(pos) : std::nullopt;
                fails = !end;
                pos = end.value_or(pos);
                top.expect = Expect::colon;
                break;
            }
            case Expect::colon:
                fails = c != ':';
                ++pos;
                top.expect = Expect::value;
                break;
            case Expect::firstValueOrClose:
                if (c == ']') {
                    closes = true;
                    break;
                }
                [[fallthrough]];
            case Expect::value: {
                // Set before open() below, whose push_back may move the frames and leave `top`
                // dangling.
                top.expect = Expect::commaOrClose;
                if (c != '{' && c != '[') {
                    auto end = scalarEnd(pos);
                    fails = !end;
                    pos = end.value_or(pos);
                    break;
                }
                const size_t inner = indexOf(pos);
                const Answer& known = answers_[inner];
                if (known.state == Answer::State::unknown) {
                    open(inner);
                    ++pos;
                } else if (known.state == Answer::State::broken) {
                    fails = true;
                } else {
                    top.height = std::max<uint32_t>(top.height, known.height + 1);
                    pos = known.end;
                }
                break;
            }
            case Expect::commaOrClose:
                if (c == ',') {
                    ++pos;
                    // A key or value must follow a comma, so [1,] fails.
                    top.expect = top.isObject ? Expect::key : Expect::value;
                } else {
                    closes = c == (top.isObject ? '}' : ']');
                    fails = !closes;
                }
                break;
        }
        // Too deep for the parser when it closes: so is everything around it.
        if (closes && top.height > static_cast<uint32_t>(JSONValue::kMaxDepth)) fails = true;
        if (fails) {
            breakOpen();
            break;
        }
        if (!closes) continue;
        // Copied because pop_back() ends the life of what `top` refers to.
        const Frame closed = top;
        open_.pop_back();
        // For {"a":[1]} the array gets end 8 and height 1, then the object end 9 and height 2.
        answers_[closed.index] = Answer{pos + 1, closed.height, Answer::State::whole};
        if (!open_.empty()) open_.back().height = std::max<uint32_t>(open_.back().height, closed.height + 1);
        ++pos;
    }
    return answers_[index];
}

}  // namespace quillaro
