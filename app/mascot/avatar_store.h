// AvatarStore: the application's one avatar player, made on first use from
// the "avatar.json" of the state folder the application serves when it is
// valid, else from the built-in mascot. A file written later takes effect
// at the next start.
#pragma once

#include "core/avatar/avatar_player.h"
#include "core/model/quillaro_paths.h"

namespace quillaro::app {

namespace AvatarStore {

// The state folder whose override the player is made from; call before the
// first player(). Without it, the user's (or QUILLARO_HOME's) state folder.
void useHome(const quillaro::QuillaroPaths& paths);

const quillaro::AvatarPlayer& player();

}  // namespace AvatarStore

}  // namespace quillaro::app
