// UsageStyle: the short texts of an agent's token use and rate limit, for the
// rail's pills, the chat's meter and their tooltips. Figures the readers
// could not make sense of (not finite) count as unknown; huge ones are held
// to a printable range.
#pragma once

#include <QString>

#include <cstdint>

#include "core/records/usage_reader.h"

namespace quillaro::app::UsageStyle {

// "999", "45k" (whole thousands), "2.5M".
QString tokens(int64_t n);
// The limit's percentage when known, else tokens in the last 5 hours.
QString shortText(const PlatformUsage& usage);
// "1m" at least, "1h 2m" from an hour on.
QString duration(double seconds);
// The pill's tooltip.
QString detail(const PlatformUsage& usage, const QString& name);

}  // namespace quillaro::app::UsageStyle
