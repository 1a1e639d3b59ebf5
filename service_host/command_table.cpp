/*
 * Keeps commands by name and runs the one that a line's first word names, passing it the rest of
 * the line. The handler's result goes back to the caller as the sign to continue or quit; blank
 * lines and unknown names count as continue.
 */
#include "service_host/command_table.h"

namespace quillaro {
namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

std::string_view skipBlanks(std::string_view text) {
    size_t start = 0;
    while (start < text.size() && isBlank(text[start])) ++start;
    return text.substr(start);
}

}  // namespace

std::string_view firstWord(std::string_view text, std::string_view& rest) {
    text = skipBlanks(text);
    size_t end = 0;
    while (end < text.size() && !isBlank(text[end])) ++end;
    // From " deny 7 no " the word is "deny" and `rest` is "7 no ": blanks at the end stay.
    rest = skipBlanks(text.substr(end));
    return text.substr(0, end);
}

void CommandTable::add(std::string name, std::string usage, Handler handler) {
    // Adding a name again replaces its earlier entry.
    commands_[std::move(name)] = Entry{std::move(usage), std::move(handler)};
}

bool CommandTable::run(std::string_view line, const std::function<void(const std::string&)>& onError) const {
    std::string_view arguments;
    std::string_view name = firstWord(line, arguments);
    if (name.empty()) return true;
    auto found = commands_.find(name);
    if (found == commands_.end()) {
        onError("Unknown command \"" + std::string(name) + "\"; the commands are: " + usage());
        return true;
    }
    return found->second.handler(arguments);
}

std::string CommandTable::usage() const {
    std::string text;
    for (const auto& [name, entry] : commands_) {
        if (!text.empty()) text += "; ";
        text += entry.usage;
    }
    return text;
}

}  // namespace quillaro
