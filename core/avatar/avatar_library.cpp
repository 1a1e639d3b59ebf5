/*
 * Tries the override first and falls through to the built-in document when a read, a decode or the
 * check for problems fails, so the result comes whole from one source.
 */
#include "core/avatar/avatar_library.h"

#include <cstdio>
#include <cstdlib>

#include "core/base/file_io.h"

namespace quillaro::AvatarLibrary {

AvatarDefinition load(const std::optional<std::filesystem::path>& overrideAt) {
    if (overrideAt) {
        if (auto bytes = readFile(*overrideAt); bytes.ok()) {
            if (auto definition = AvatarDefinition::decode(*bytes); definition.ok() && definition->problems().empty())
                return std::move(definition).value();
        }
    }
    auto builtIn = AvatarDefinition::decode(DefaultAvatar::json);
    // Without this document there is nothing left to return, so the process ends.
    if (!builtIn.ok()) {
        std::fprintf(stderr, "Quillaro: the built-in avatar cannot be read: %s\n", builtIn.error().message.c_str());
        std::abort();
    }
    return std::move(builtIn).value();
}

}  // namespace quillaro::AvatarLibrary
