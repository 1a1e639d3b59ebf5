/*
 * Measures, cuts, trims, checks and repairs UTF-8 text. The cutting and trimming functions return
 * views into the caller's bytes, so a result lives only as long as the text it came from. Grapheme
 * work first asks asciiRun whether the text is pure ASCII and walks it by hand if so; other text
 * goes through forEachBoundary and the thread's ICU iterator. Trimming, validation and repair
 * share decodeUTF8, which moves past ill-formed bytes too, so that loops built on it end.
 */
#include "core/base/text.h"

#include <cstdint>
#include <cstring>

#include <unicode/ubrk.h>
#include <unicode/utext.h>

namespace quillaro {
namespace {

bool isASCII(std::string_view text) { return asciiRun(text) == text.size(); }

// One character break iterator per thread; ICU iterators are not shareable.
// The grapheme rules are ICU's: only a text that is not ASCII touches them,
// so a program that never meets one (the hook helper, mostly) never pages
// them in.
UBreakIterator* characterBreaks() {
    // The destructor closes the iterator when its thread ends, so callers must not close what they
    // are given.
    struct Holder {
        UBreakIterator* it = nullptr;
        ~Holder() { if (it) ubrk_close(it); }
    };
    thread_local Holder holder;
    if (!holder.it) {
        UErrorCode status = U_ZERO_ERROR;
        holder.it = ubrk_open(UBRK_CHARACTER, "", nullptr, 0, &status);
        // A failed open leaves the pointer null, so the next call on this thread tries again.
        if (U_FAILURE(status)) holder.it = nullptr;
    }
    return holder.it;
}

// Calls `visit(byteOffset)` at each grapheme boundary after the start until it
// returns false. Ill-formed UTF-8 is first repaired by the callers that need it.
template <class Visit>
void forEachBoundary(std::string_view text, Visit visit) {
    UErrorCode status = U_ZERO_ERROR;
    UText* ut = utext_openUTF8(nullptr, text.data(), static_cast<int64_t>(text.size()), &status);
    UBreakIterator* it = characterBreaks();
    // With no iterator nothing is visited: graphemeCount then gives 0 and graphemePrefix the whole
    // text.
    if (U_FAILURE(status) || !it) {
        if (ut) utext_close(ut);
        return;
    }
    ubrk_setUText(it, ut, &status);
    // The walk starts after offset 0 and takes in the end of the text, so there is one visit per
    // cluster: a two-byte letter followed by "a" visits 2 and 3.
    for (int32_t b = ubrk_next(it); b != UBRK_DONE; b = ubrk_next(it))
        if (!visit(static_cast<size_t>(b))) break;
    // The iterator outlives this call, so it is pointed away from the caller's bytes before the
    // UText over them is closed.
    ubrk_setText(it, nullptr, 0, &status);
    utext_close(ut);
}

// The space separators (Unicode general category Zs), a set unchanged since
// Unicode 6.3; kept here so trimming needs no ICU.
bool isSpaceSeparator(char32_t c) {
    return c == 0x20 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x202F || c == 0x205F ||
           c == 0x3000;
}

// ASCII: every byte is a cluster except that CR LF is one.
size_t asciiBoundaryAfter(std::string_view text, size_t pos) {
    // "a\r\nb" steps through 1, 3 and 4: three clusters in four bytes.
    if (text[pos] == '\r' && pos + 1 < text.size() && text[pos + 1] == '\n') return pos + 2;
    return pos + 1;
}

}  // namespace

size_t graphemeCount(std::string_view text) {
    size_t count = 0;
    if (isASCII(text)) {
        for (size_t pos = 0; pos < text.size(); pos = asciiBoundaryAfter(text, pos)) ++count;
        return count;
    }
    forEachBoundary(text, [&](size_t) { ++count; return true; });
    return count;
}

std::string_view graphemePrefix(std::string_view text, size_t count) {
    if (count == 0) return text.substr(0, 0);
    if (isASCII(text)) {
        size_t pos = 0;
        for (size_t n = 0; n < count && pos < text.size(); ++n) pos = asciiBoundaryAfter(text, pos);
        return text.substr(0, pos);
    }
    // Stays at the full size when the text has fewer than `count` clusters, since the visitor then
    // never sets it.
    size_t end = text.size();
    size_t seen = 0;
    forEachBoundary(text, [&](size_t b) {
        if (++seen == count) { end = b; return false; }
        return true;
    });
    return text.substr(0, end);
}

std::string_view graphemePrefix(std::string_view text, size_t count, size_t maxBytes) {
    // The byte cut comes first, so that the search for clusters reads no more than `maxBytes`
    // bytes.
    return graphemePrefix(bytePrefix(text, maxBytes), count);
}

std::string_view bytePrefix(std::string_view text, size_t maxBytes) {
    if (text.size() <= maxBytes) return text;
    // text[end] is the first byte left out. While it is a continuation byte the cut would split a
    // scalar, so the end moves back: a two-byte letter limited to 1 byte gives an empty view.
    size_t end = maxBytes;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    return text.substr(0, end);
}

std::string_view graphemeSuffix(std::string_view text, size_t count) {
    size_t total = graphemeCount(text);
    if (count >= total) return text;
    // Of five clusters with two wanted, the first three are measured in bytes and skipped. The
    // early return above keeps the subtraction from going below zero.
    size_t start = graphemePrefix(text, total - count).size();
    return text.substr(start);
}

bool isTrimmableSpace(char32_t c) {
    switch (c) {
        case '\t': case '\n': case 0x0B: case 0x0C: case '\r':
        case 0x85: case 0x2028: case 0x2029:
            return true;
        default:
            return isSpaceSeparator(c);
    }
}

namespace {

// Trims the scalars that `isSpace` accepts at both ends.
template <class IsSpace>
std::string_view trimmedBy(std::string_view text, IsSpace isSpace) {
    size_t start = 0;
    while (start < text.size()) {
        size_t pos = start;
        auto c = decodeUTF8(text, pos);
        // Ill-formed bytes are not space, so trimming stops at them and keeps them.
        if (!c || !isSpace(*c)) break;
        start = pos;
    }
    size_t end = text.size();
    while (end > start) {
        // Step back to the start of the last scalar.
        size_t begin = end - 1;
        while (begin > start && (static_cast<unsigned char>(text[begin]) & 0xC0) == 0x80) --begin;
        size_t pos = begin;
        auto c = decodeUTF8(text, pos);
        // The scalar must end exactly at `end`. For a space followed by a stray 0x80, the step
        // back lands on the space, which decodes to one byte short of the end, so both bytes stay.
        if (!c || pos != end || !isSpace(*c)) break;
        end = begin;
    }
    return text.substr(start, end - start);
}

}  // namespace

std::string_view trimmed(std::string_view text) { return trimmedBy(text, isTrimmableSpace); }

std::string_view trimmedSpaces(std::string_view text) {
    return trimmedBy(text, [](char32_t c) { return c == '\t' || isSpaceSeparator(c); });
}

std::optional<char32_t> decodeUTF8(std::string_view bytes, size_t& pos) {
    auto byte = [&](size_t i) { return static_cast<unsigned char>(bytes[i]); };
    // The caller must make sure that `pos` is inside the text; there is no check here.
    unsigned char b0 = byte(pos);
    if (b0 < 0x80) { ++pos; return b0; }
    size_t length;
    char32_t c;
    unsigned char low = 0x80, high = 0xBF;
    // 0xC0 and 0xC1 could only begin overlong forms, so they fall to the last branch with the
    // stray continuation bytes.
    if (b0 >= 0xC2 && b0 <= 0xDF) { length = 2; c = b0 & 0x1F; }
    else if (b0 >= 0xE0 && b0 <= 0xEF) {
        length = 3; c = b0 & 0x0F;
        // The narrower range for the second byte refuses overlong forms after 0xE0 and 0xF0,
        // surrogates after 0xED, and values above U+10FFFF after 0xF4.
        if (b0 == 0xE0) low = 0xA0;
        if (b0 == 0xED) high = 0x9F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        length = 4; c = b0 & 0x07;
        if (b0 == 0xF0) low = 0x90;
        if (b0 == 0xF4) high = 0x8F;
    } else { ++pos; return std::nullopt; }
    size_t i = pos + 1;
    for (size_t k = 1; k < length; ++k, ++i) {
        if (i >= bytes.size()) { pos = i; return std::nullopt; }
        unsigned char b = byte(i);
        unsigned char lo = (k == 1) ? low : 0x80, hi = (k == 1) ? high : 0xBF;
        // The byte that does not fit is left unread, as it may start a scalar of its own: E2 82 41
        // gives one failure, then "A".
        if (b < lo || b > hi) { pos = i; return std::nullopt; }  // maximal subpart ends here
        c = (c << 6) | (b & 0x3F);
    }
    pos = i;
    return c;
}

size_t asciiRun(std::string_view bytes) {
    size_t pos = 0;
    // Eight bytes at a time while none has its high bit set.
    for (uint64_t word; pos + 8 <= bytes.size(); pos += 8) {
        std::memcpy(&word, bytes.data() + pos, 8);
        // This word holds a byte that is not ASCII; the loop below finds which one, byte by byte.
        if (word & 0x8080808080808080ull) break;
    }
    while (pos < bytes.size() && static_cast<unsigned char>(bytes[pos]) < 0x80) ++pos;
    return pos;
}

bool isValidUTF8(std::string_view bytes) {
    for (size_t pos = 0; pos < bytes.size();) {
        // The run may reach the end of the text, hence the second bounds check before decoding.
        pos += asciiRun(bytes.substr(pos));
        if (pos < bytes.size() && !decodeUTF8(bytes, pos)) return false;
    }
    return true;
}

std::string repairUTF8(std::string_view bytes) {
    if (isValidUTF8(bytes)) return std::string(bytes);
    std::string out;
    out.reserve(bytes.size() + 8);
    for (size_t pos = 0; pos < bytes.size();) {
        size_t start = pos;
        // Well-formed scalars are copied as they were spelled; each failed decode adds one U+FFFD,
        // however many bytes it passed over.
        if (auto c = decodeUTF8(bytes, pos)) out.append(bytes.substr(start, pos - start));
        else appendUTF8(out, 0xFFFD);
    }
    return out;
}

// The value is not checked: a surrogate or a number past U+10FFFF would be written as ill-formed
// bytes.
void appendUTF8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        // U+20AC becomes E2 82 AC: its top 4 bits, then 6, then 6.
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

std::string asciiLowercased(std::string_view text) {
    std::string out(text);
    // Bytes of longer UTF-8 sequences lie outside A to Z, so other letters pass unchanged.
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

std::string joined(const std::vector<std::string>& parts, std::string_view separator) {
    std::string out;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i) out += separator;
        out += parts[i];
    }
    return out;
}

}  // namespace quillaro
