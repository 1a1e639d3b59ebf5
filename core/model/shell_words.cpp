/*
 * Splits the line in one pass over its bytes, carrying only the open quote and the word being
 * built.
 */
#include "core/model/shell_words.h"

namespace quillaro {

std::optional<ShellLine> readShellLine(std::string_view line) {
    ShellLine result;
    // Absent between words, so a run of blanks adds nothing, while a bare '' still yields an empty
    // word.
    std::optional<ShellWord> word;
    char quote = 0;
    for (char c : line) {
        if (c == '!' && quote != '\'') result.expandsHistory = true;
        if (quote) {
            // The other quote mark is plain text here: "it's" gives it's.
            if (c == quote) quote = 0;
            else word->text += c;
            continue;
        }
        if (c == ' ' || c == '\t') {
            if (word) result.words.push_back(std::move(*word));
            word.reset();
            continue;
        }
        // Quotes join what they touch: a"b c"d is the one word ab cd.
        if (!word) word.emplace();
        if (c == '"' || c == '\'') {
            quote = c;
            continue;
        }
        // Empty quotes before it ("''*") leave the pattern first.
        if (word->text.empty() && (c == '*' || c == '?' || c == '[')) word->opensWithPattern = true;
        word->text += c;
    }
    if (quote) return std::nullopt;
    if (word) result.words.push_back(std::move(*word));
    return result;
}

}  // namespace quillaro
