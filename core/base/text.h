// Text helpers. Lengths that users see are counted in extended grapheme
// clusters (ICU), with a fast path for ASCII; all text is UTF-8.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillaro {

size_t graphemeCount(std::string_view text);

// The first `count` grapheme clusters of `text` (all of it when shorter).
std::string_view graphemePrefix(std::string_view text, size_t count);

// The same, in at most `maxBytes` bytes: a cluster that does not fit whole
// is cut between its scalars, so that no cluster (a letter with millions of
// accents) makes a bounded text unbounded in bytes.
std::string_view graphemePrefix(std::string_view text, size_t count, size_t maxBytes);

// At most `maxBytes` bytes of `text`, cut between two scalars: a bound in
// bytes alone, whatever the characters.
std::string_view bytePrefix(std::string_view text, size_t maxBytes);

// The last `count` grapheme clusters of `text` (all of it when shorter).
std::string_view graphemeSuffix(std::string_view text, size_t count);

// Trims white space (Unicode space separators and tab) and line breaks (LF, VT,
// FF, CR, U+0085, U+2028, U+2029) at both ends.
std::string_view trimmed(std::string_view text);
bool isTrimmableSpace(char32_t c);

// Trims white space (space separators and tab) at both ends, but not line breaks.
std::string_view trimmedSpaces(std::string_view text);

bool isValidUTF8(std::string_view bytes);
// The length of the run of ASCII bytes that `bytes` starts with.
size_t asciiRun(std::string_view bytes);

// Decodes bytes as UTF-8, turning each ill-formed sequence into U+FFFD.
std::string repairUTF8(std::string_view bytes);

// Decodes the scalar at `pos` and moves past it; absent (and one byte
// skipped) for an ill-formed sequence.
std::optional<char32_t> decodeUTF8(std::string_view bytes, size_t& pos);

void appendUTF8(std::string& out, char32_t scalar);

std::string asciiLowercased(std::string_view text);

// The parts joined with `separator` between them.
std::string joined(const std::vector<std::string>& parts, std::string_view separator);

}  // namespace quillaro
