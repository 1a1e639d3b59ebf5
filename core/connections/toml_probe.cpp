/*
 * Finds one boolean in TOML text by scanning it line by line, without building a document. Each
 * line loses its comment and outer blanks, then either sets the current table or is compared with
 * the wanted key. Section and key are compared as they are written, and a later match replaces an
 * earlier one.
 */
#include "core/connections/toml_probe.h"

namespace quillaro {
namespace {

std::string_view trimSpacesAndTabs(std::string_view text) {
    size_t start = text.find_first_not_of(" \t");
    if (start == std::string_view::npos) return {};
    size_t end = text.find_last_not_of(" \t");
    return text.substr(start, end - start + 1);
}

}  // namespace

std::optional<bool> TOMLProbe::boolValue(std::string_view section, std::string_view key, std::string_view text) {
    std::string_view table;
    std::optional<bool> result;
    while (!text.empty()) {
        size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // The rest of the text is set before any continue below, so each turn moves on and the
        // loop ends.
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        // A file with carriage-return line ends reads like any other.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        line = trimSpacesAndTabs(line.substr(0, line.find('#')));

        if (line.size() >= 2 && line.front() == '[' && line.back() == ']' && !line.starts_with("[[")) {
            table = trimSpacesAndTabs(line.substr(1, line.size() - 2));
            continue;
        }
        if (table != section) continue;
        size_t equals = line.find('=');
        if (equals == std::string_view::npos) continue;
        if (trimSpacesAndTabs(line.substr(0, equals)) != key) continue;
        std::string_view value = trimSpacesAndTabs(line.substr(equals + 1));
        // A value other than these two words leaves an earlier result as it was.
        if (value == "true") result = true;
        else if (value == "false") result = false;
    }
    return result;
}

}  // namespace quillaro
