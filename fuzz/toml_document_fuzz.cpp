// Arbitrary bytes as Codex's config.toml, which anyone may have edited:
// reading it never crashes and ends in a document or a message naming a
// line, and a text that never spells the key (not even as an escape) gives
// it no value.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/connections/toml_document.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace quillaro;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    auto document = TOMLDocument::parse(text);
    if (!document) {
        if (!document.error().message.starts_with("line ") && document.error().message != "the file is not UTF-8")
            std::abort();
        return 0;
    }
    for (const char* key : {"hooks", "codex_hooks", ""}) (void)document->switchAt({"features", key});
    if (text.find("zq") == std::string_view::npos && text.find('\\') == std::string_view::npos &&
        document->switchAt({"features", "zq"}) != TOMLDocument::Switch::missing)
        std::abort();
    return 0;
}
