#include "app/mascot/avatar_store.h"

#include "core/avatar/avatar_library.h"
#include "core/model/quillaro_paths.h"

namespace AvatarStore {

const quillaro::AvatarPlayer& player() {
    // The override lives in the state folder of the home the application
    // serves: QUILLARO_HOME when set, else the user's home.
    static const quillaro::AvatarPlayer shared(
        quillaro::AvatarLibrary::load(quillaro::QuillaroPaths::forThisUser().avatarFile()));
    return shared;
}

}  // namespace AvatarStore
