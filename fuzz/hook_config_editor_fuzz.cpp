// Arbitrary bytes as an agent's settings file, for every agent's editor: an
// install either refuses the document or yields one holding exactly the
// catalog's events, which a second install leaves as it is and a removal
// clears of every system entry, also when spliced into the user's own text.
// Bytes that are not JSON go to the TOML reader.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/connections/hook_catalog.h"
#include "core/connections/hook_config_editor.h"
#include "core/connections/toml_document.h"
#include "core/json/json_splice.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace quillaro;
    std::string_view text(reinterpret_cast<const char*>(data), size);
    auto document = JSONValue::parseData(text);
    if (!document) {
        (void)TOMLDocument::parse(text);
        return 0;
    }
    for (AgentKind agent : kAllAgents) {
        const HookConfigEditor& editor = HookConfigEditor::forAgent(agent);
        auto command = [agent](const std::string& event) { return HookCatalog::command("/h/quillaro-hook", agent, event); };
        const auto specs = HookCatalog::specs(agent, true);
        (void)editor.isEmptyShell(*document);
        (void)editor.disabledReason(*document);

        auto installed = editor.install(*document, specs, command);
        if (!installed) {
            if (document->isObject() && agent == AgentKind::antigravity) std::abort();
            continue;
        }
        if (editor.installedEvents(*installed) != HookCatalog::installedEvents(agent)) std::abort();
        auto again = editor.install(*installed, specs, command);
        if (!again || !(*again == *installed)) std::abort();
        JSONValue removed = editor.remove(*installed);
        if (!editor.installedEvents(removed).empty()) std::abort();
        if (!(editor.remove(removed) == removed)) std::abort();
        auto reparsed = JSONValue::parse(installed->pretty(0));
        if (!reparsed || !(*reparsed == *installed)) std::abort();
        // Written into the user's own text, the edits read back as the documents,
        // and taking them out again gives back the user's bytes.
        const std::string connected = JSONSplice::rewrite(text, *document, *installed);
        auto reread = JSONValue::parse(connected);
        if (!reread || !(*reread == *installed)) std::abort();
        auto back = JSONValue::parse(JSONSplice::rewrite(connected, *installed, removed));
        if (!back || !(*back == removed)) std::abort();
    }
    return 0;
}
