// The parser of JSONValue: one pass over the UTF-8 bytes with a cursor.
// It is looser than strict JSON about numbers and escapes (kept as written)
// and refuses nesting deeper than kMaxDepth.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <unordered_set>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/base/text.h"
#include "core/json/json_value.h"

namespace quillaro {
namespace {

struct ParseFailure {
    std::string message;
};

class Parser {
public:
    explicit Parser(std::string_view bytes, bool refuseDuplicates = false)
        : bytes_(bytes), refuseDuplicates_(refuseDuplicates) {}

    JSONValue document() {
        JSONValue result = prefix();
        skipSpace();
        if (pos_ < bytes_.size()) fail("Unexpected content after the JSON value", pos_);
        return result;
    }

    JSONValue prefix() {
        skipSpace();
        return value(0);
    }

    size_t position() const { return pos_; }

private:
    [[noreturn]] void fail(const char* base, size_t offset) {
        throw ParseFailure{std::string(base) + " at byte " + std::to_string(offset)};
    }

    bool atEnd() const { return pos_ >= bytes_.size(); }
    char peek() const { return bytes_[pos_]; }

    void skipSpace() {
        while (pos_ < bytes_.size()) {
            char c = bytes_[pos_];
            if (c != ' ' && c != '\t' && c != '\n' && c != '\r') return;
            ++pos_;
        }
    }

    JSONValue value(int depth) {
        if (atEnd()) fail("Unexpected end of JSON", pos_);
        switch (peek()) {
            case '"': return JSONValue::string(string());
            case '[': return array(depth + 1);
            case '{': return object(depth + 1);
            case 't': literal("true"); return JSONValue::boolean(true);
            case 'f': literal("false"); return JSONValue::boolean(false);
            case 'n': literal("null"); return JSONValue::null();
            default: return number();
        }
    }

    void literal(std::string_view word) {
        if (bytes_.substr(pos_, word.size()) != word) fail("Invalid literal", pos_);
        pos_ += word.size();
    }

    static bool isNumberByte(char c) {
        return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.' || c == 'e' || c == 'E';
    }

    // An optional sign; digits with at most one full stop and at least one
    // digit; optionally e/E, an optional sign and at least one digit.
    static bool isDecimalLiteral(std::string_view run) {
        size_t i = 0;
        if (i < run.size() && (run[i] == '+' || run[i] == '-')) ++i;
        size_t digits = 0, stops = 0;
        for (; i < run.size() && run[i] != 'e' && run[i] != 'E'; ++i) {
            if (run[i] >= '0' && run[i] <= '9') ++digits;
            else if (run[i] == '.' && ++stops <= 1) continue;
            else return false;
        }
        if (digits == 0) return false;
        if (i == run.size()) return true;
        ++i;  // the exponent mark
        if (i < run.size() && (run[i] == '+' || run[i] == '-')) ++i;
        if (i == run.size()) return false;
        for (; i < run.size(); ++i)
            if (run[i] < '0' || run[i] > '9') return false;
        return true;
    }

    JSONValue number() {
        size_t start = pos_;
        while (pos_ < bytes_.size() && isNumberByte(bytes_[pos_])) ++pos_;
        std::string_view run = bytes_.substr(start, pos_ - start);
        if (run.empty() || !isDecimalLiteral(run)) fail("Invalid number", pos_);
        return JSONValue::number(std::string(run));
    }

    int hexDigit(char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    }

    // Reads the four digits after the "u" at `uOffset`; -1 when they are not there.
    int readHex4(size_t uOffset) {
        if (uOffset + 4 >= bytes_.size()) return -1;
        int value = 0;
        for (size_t i = 1; i <= 4; ++i) {
            int d = hexDigit(bytes_[uOffset + i]);
            if (d < 0) return -1;
            value = value * 16 + d;
        }
        return value;
    }

    // pos_ is at the "u"; leaves pos_ after the escape (and its low half, if paired).
    void unicodeEscape(std::string& out) {
        size_t u = pos_;
        int value = readHex4(u);
        if (value < 0) fail("Invalid \\u escape", u);
        pos_ = u + 5;
        char32_t scalar = static_cast<char32_t>(value);
        if (value >= 0xD800 && value <= 0xDBFF && pos_ + 1 < bytes_.size() && bytes_[pos_] == '\\' &&
            bytes_[pos_ + 1] == 'u') {
            int low = readHex4(pos_ + 1);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                scalar = 0x10000 + ((static_cast<char32_t>(value) - 0xD800) << 10) + (static_cast<char32_t>(low) - 0xDC00);
                pos_ += 6;
            }
        }
        if (scalar >= 0xD800 && scalar <= 0xDFFF) scalar = 0xFFFD;
        appendUTF8(out, scalar);
    }

    // Where the run of bytes from `pos` that are neither a quotation mark nor
    // a backslash ends; `ascii` turns false if one of them is not ASCII.
    // Sixteen, then eight bytes at a time while none of them is either mark.
    size_t plainRunEnd(size_t pos, bool& ascii) const {
        constexpr uint64_t kOnes = 0x0101010101010101ull, kHighs = 0x8080808080808080ull;
        constexpr uint64_t kQuotes = kOnes * '"', kBackslashes = kOnes * '\\';
        uint64_t highs = 0;
#if defined(__SSE2__)
        // Sixteen at a time first: most of a saved history's bytes are long texts.
        const __m128i quotes16 = _mm_set1_epi8('"'), backslashes16 = _mm_set1_epi8('\\');
        int highs16 = 0;
        for (; pos + 16 <= bytes_.size(); pos += 16) {
            const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes_.data() + pos));
            const __m128i marks = _mm_or_si128(_mm_cmpeq_epi8(chunk, quotes16), _mm_cmpeq_epi8(chunk, backslashes16));
            if (_mm_movemask_epi8(marks)) break;
            highs16 |= _mm_movemask_epi8(chunk);
        }
        if (highs16) highs = kHighs;
#endif
        for (uint64_t word; pos + 8 <= bytes_.size(); pos += 8) {
            std::memcpy(&word, bytes_.data() + pos, 8);
            // A byte equal to the mark leaves a zero byte, which these find.
            const uint64_t quotes = word ^ kQuotes, backslashes = word ^ kBackslashes;
            if (((quotes - kOnes) & ~quotes & kHighs) | ((backslashes - kOnes) & ~backslashes & kHighs)) break;
            highs |= word & kHighs;
        }
        while (pos < bytes_.size() && bytes_[pos] != '"' && bytes_[pos] != '\\') {
            highs |= static_cast<unsigned char>(bytes_[pos]) & 0x80;
            ++pos;
        }
        if (highs) ascii = false;
        return pos;
    }

    std::string string() {
        ++pos_;  // the opening quotation mark
        std::string raw;
        bool ascii = true;
        for (;;) {
            // Take the run of plain bytes up to the next quotation mark or backslash at once.
            size_t start = pos_;
            pos_ = plainRunEnd(pos_, ascii);
            raw.append(bytes_.data() + start, pos_ - start);
            if (atEnd()) fail("Unterminated string", bytes_.size());
            if (bytes_[pos_++] == '"') break;
            if (atEnd()) fail("Unterminated string", bytes_.size());
            char e = bytes_[pos_];
            switch (e) {
                case 'b': raw += '\b'; ++pos_; break;
                case 'f': raw += '\f'; ++pos_; break;
                case 'n': raw += '\n'; ++pos_; break;
                case 'r': raw += '\r'; ++pos_; break;
                case 't': raw += '\t'; ++pos_; break;
                case 'u': unicodeEscape(raw); ascii = false; break;
                default: raw += e; ++pos_; break;
            }
        }
        if (ascii || isValidUTF8(raw)) return raw;
        return repairUTF8(raw);
    }

    void checkDepth(int depth) {
        if (depth > JSONValue::kMaxDepth) fail("Nesting deeper than 512 levels", pos_);
    }

    JSONValue array(int depth) {
        checkDepth(depth);
        ++pos_;
        skipSpace();
        JSONValue::Array elements;
        if (!atEnd() && peek() == ']') {
            ++pos_;
            return JSONValue::array(std::move(elements));
        }
        for (;;) {
            elements.push_back(value(depth));
            skipSpace();
            if (atEnd()) fail("Unterminated array", pos_);
            char c = bytes_[pos_];
            if (c == ',') {
                ++pos_;
                skipSpace();
            } else if (c == ']') {
                ++pos_;
                return JSONValue::array(std::move(elements));
            } else {
                fail("Expected , or ]", pos_);
            }
        }
    }

    JSONValue object(int depth) {
        checkDepth(depth);
        ++pos_;
        skipSpace();
        JSONValue::Object members;
        if (!atEnd() && peek() == '}') {
            ++pos_;
            return JSONValue::object(std::move(members));
        }
        // Room for a record's few members at once, not grown one by one.
        members.reserve(8);
        std::unordered_set<std::string> keys;
        for (;;) {
            if (atEnd() || peek() != '"') fail("Expected a string key", pos_);
            const size_t keyAt = pos_;
            std::string key = string();
            if (refuseDuplicates_ && !keys.insert(key).second) failDuplicate(key, keyAt);
            skipSpace();
            if (atEnd() || peek() != ':') fail("Expected :", pos_);
            ++pos_;
            skipSpace();
            members.push_back(JSONValue::Member{std::move(key), value(depth)});
            skipSpace();
            if (atEnd()) fail("Unterminated object", pos_);
            char c = bytes_[pos_];
            if (c == ',') {
                ++pos_;
                skipSpace();
            } else if (c == '}') {
                ++pos_;
                return JSONValue::object(std::move(members));
            } else {
                fail("Expected , or }", pos_);
            }
        }
    }

    // Another program that reads the text keeps only one of the two: which
    // one is its own choice, so an edit of the other may never be seen.
    [[noreturn]] void failDuplicate(const std::string& key, size_t at) {
        const auto line = 1 + std::count(bytes_.begin(), bytes_.begin() + static_cast<std::ptrdiff_t>(at), '\n');
        throw ParseFailure{"the key \"" + key + "\" appears twice in one object, the second time on line " +
                           std::to_string(line)};
    }

    std::string_view bytes_;
    bool refuseDuplicates_ = false;
    size_t pos_ = 0;
};

}  // namespace

Result<JSONValue> JSONValue::parse(std::string_view text) {
    try {
        return Parser(text).document();
    } catch (const ParseFailure& failure) {
        return Error{failure.message};
    }
}

Result<JSONValue::Prefix> JSONValue::parsePrefix(std::string_view text) {
    try {
        Parser parser(text);
        JSONValue value = parser.prefix();
        return Prefix{std::move(value), parser.position()};
    } catch (const ParseFailure& failure) {
        return Error{failure.message};
    }
}

Result<JSONValue> JSONValue::parseData(std::string_view bytes) {
    if (!isValidUTF8(bytes)) return Error{"File is not UTF-8"};
    return parse(bytes);
}

Result<JSONValue> JSONValue::parseDataWithUniqueKeys(std::string_view bytes) {
    if (!isValidUTF8(bytes)) return Error{"File is not UTF-8"};
    try {
        return Parser(bytes, true).document();
    } catch (const ParseFailure& failure) {
        return Error{failure.message};
    }
}

}  // namespace quillaro
