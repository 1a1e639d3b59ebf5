#include "app/mascot/avatar_store.h"

#include <optional>

#include "core/avatar/avatar_library.h"

namespace quillaro::app {

namespace AvatarStore {

namespace {

std::optional<quillaro::QuillaroPaths>& chosenHome() {
    static std::optional<quillaro::QuillaroPaths> paths;
    return paths;
}

}  // namespace

void useHome(const quillaro::QuillaroPaths& paths) { chosenHome() = paths; }

const quillaro::AvatarPlayer& player() {
    // Made once: the folder set by then is the one read.
    static const quillaro::AvatarPlayer shared(quillaro::AvatarLibrary::load(
        chosenHome().value_or(quillaro::QuillaroPaths::forThisUser()).avatarFile()));
    return shared;
}

}  // namespace AvatarStore

}  // namespace quillaro::app
