// The service host's commands: one per line on standard input, the first word
// naming the command and the rest of the line its arguments. Other parts of
// the host add their own commands to the same table.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace quillaro {

class CommandTable {
public:
    // Runs one command; returns false when the host should quit.
    using Handler = std::function<bool(std::string_view arguments)>;

    void add(std::string name, std::string usage, Handler handler);

    // Runs the command of one input line. An empty line does nothing; an
    // unknown command reports an error through `onError` and changes nothing.
    bool run(std::string_view line, const std::function<void(const std::string&)>& onError) const;

    // One usage line per command, in name order.
    std::string usage() const;

private:
    struct Entry {
        std::string usage;
        Handler handler;
    };
    std::map<std::string, Entry, std::less<>> commands_;
};

// Splits off the first word of `text` (words are separated by blanks and
// tabs); `rest` receives what follows, without its leading blanks.
std::string_view firstWord(std::string_view text, std::string_view& rest);

}  // namespace quillaro
