/*
 * Judges a single option word by its spelling alone, whatever program it belongs to.
 */
#include "core/gating/command_options.h"

namespace quillaro {

bool clusterHolds(std::string_view word, std::string_view letters) {
    return word.size() >= 2 && word[0] == '-' && word[1] != '-' &&
           word.find_first_of(letters, 1) != std::string_view::npos;
}

bool abbreviates(std::string_view word, std::string_view name) {
    if (!word.starts_with("--")) return false;
    word.remove_prefix(2);
    word = word.substr(0, word.find('='));
    // "--" or "--=x" leaves an empty word, which would otherwise begin every name.
    return !word.empty() && name.starts_with(word);
}

}  // namespace quillaro
