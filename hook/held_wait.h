// How long the helper waits for the answer to an event that the application
// may hold for the user.
#pragma once

#include "core/model/quillaro_paths.h"

namespace quillaro {

// As long as the application can hold the call: the longer of 595 s and the
// user's time-outs from "settings.json", plus a margin for the answer to
// travel back. Cutting the wait shorter would let the service record an
// answer that nobody gave.
double heldEventWait(const QuillaroPaths& paths);

}  // namespace quillaro
