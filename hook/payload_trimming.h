// Trimming of a hook payload before it travels: every string is cut to a
// number of user-perceived characters so that large tool results do not make
// the request line large.
#pragma once

#include <cstddef>

#include "core/json/json_value.h"

namespace quillaro {

// Cuts every string inside `value` (at any depth, keys excepted) that is
// longer than `limit` characters to its first `limit` characters plus "…".
void trimStrings(JSONValue& value, size_t limit);

// Tool results get 2000 characters a string, the whole payload 50000.
void trimPayload(JSONValue& payload);

}  // namespace quillaro
