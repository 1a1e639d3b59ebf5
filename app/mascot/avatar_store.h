// AvatarStore: the application's one avatar player, made on first use from
// the user's "avatar.json" when it is valid, else from the built-in mascot.
// A file written later takes effect at the next start.
#pragma once

#include "core/avatar/avatar_player.h"

namespace AvatarStore {

const quillaro::AvatarPlayer& player();

}  // namespace AvatarStore
