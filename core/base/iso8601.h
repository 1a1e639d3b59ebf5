// ISO 8601 internet date-times ("2025-01-31T09:15:00Z", "…T09:15:00.123+01:00")
// as the agents write them into their files.
#pragma once

#include <optional>
#include <string_view>

#include "core/base/clock.h"

namespace quillaro {

enum class FractionalSeconds {
    required,   // "…:00.123Z" reads, "…:00Z" does not
    forbidden,  // "…:00Z" reads, "…:00.123Z" does not
};

// Date, "T", time to the second (with or without a fraction, as asked) and
// "Z" or a numeric offset ("+01:00" or "+0100"); absent for anything else.
std::optional<Date> parseInternetDateTime(std::string_view text, FractionalSeconds fraction);

// First with a fraction, then without: what the agents' transcripts hold.
std::optional<Date> parseInternetDateTime(std::string_view text);

}  // namespace quillaro
