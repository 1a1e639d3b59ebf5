// Arbitrary bytes as a command line, read once by the shell-word reader that
// the gating and the risk check share. Both see the same words: a command the
// gating lets through is the one command the risk check reads from the line
// itself, word for word. A command chained after a whole line is always
// judged. And every list of words, written as shell words, reads back whole.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/shell_words.h"
#include "core/gating/command_risk.h"
#include "core/gating/gating_policy.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace quillaro;
    static const GatingPolicy policy = GatingPolicy::defaults();
    const std::string_view line(reinterpret_cast<const char*>(data), size);

    const auto judged = CommandRisk::judgedCommands(line);
    if (auto words = policy.readOnlyWords(line)) {
        size_t ofTheLine = 0;
        for (const CommandRisk::JudgedCommand& command : judged)
            if (command.depth == 0 && (++ofTheLine > 1 || command.words != *words)) std::abort();
        if (ofTheLine != 1) std::abort();
    }

    const ShellScript script = readShellScript(line);
    if (script.complete && !line.ends_with('\\') && !CommandRisk::assess(std::string(line) + "\nrm -rf ~"))
        std::abort();

    // The bytes split at 0x01 as an argument list, as an agent may send one.
    std::vector<std::string> arguments(1);
    for (char c : line) {
        if (c == '\x01') arguments.emplace_back();
        else arguments.back() += c;
    }
    std::string written;
    for (const std::string& argument : arguments) written += (written.empty() ? "" : " ") + shellQuoted(argument);
    const ShellScript back = readShellScript(written);
    if (!back.complete || back.commands.size() != 1 || back.commands[0].words.size() != arguments.size()) std::abort();
    for (size_t i = 0; i < arguments.size(); ++i) {
        const ShellWord& word = back.commands[0].words[i];
        if (word.text != arguments[i] || word.hasPattern || word.expands) std::abort();
    }
    return 0;
}
