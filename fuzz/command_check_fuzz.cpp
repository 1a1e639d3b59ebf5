// Feeds arbitrary bytes, as a command an agent asks to run, to the read-only
// test and the risk assessment. A command that counts as read-only holds no
// shell metacharacter, and stops counting once another command is chained to
// it or a history reference is added to it, and once a pattern is, unless its
// program has no option that writes or runs.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/gating/command_risk.h"
#include "core/gating/gating_policy.h"
#include "core/gating/program_options.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace quillaro;
    static const GatingPolicy policy = GatingPolicy::defaults();
    std::string_view command(reinterpret_cast<const char*>(data), size);

    (void)CommandRisk::assess(command);
    if (policy.isReadOnly(command)) {
        for (unsigned char c : command.substr(command.find_first_not_of(" \t\r\n")))
            if (std::string_view(";&|><`$()\\{}").find(static_cast<char>(c)) != std::string_view::npos) std::abort();
        for (std::string_view added : {"; rm -rf ~", " !!"})
            if (policy.isReadOnly(std::string(command) + std::string(added))) std::abort();
        if (policy.isReadOnly(std::string(command) + " *") && !hasNoWritingOption(*policy.readOnlyProgram(command)))
            std::abort();
    }
    return 0;
}
