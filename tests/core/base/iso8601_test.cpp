/*
 * Checks how date-time text becomes seconds since 1970 in UTC, and which text is refused with
 * nullopt. The table names the fraction rule for each row, while the second test leaves that
 * argument out.
 */
#include <gtest/gtest.h>

#include "core/base/iso8601.h"

namespace quillaro {
namespace {

TEST(InternetDateTimeTest, ReadsTheFormsTheAgentsWrite) {
    struct Case {
        const char* text;
        FractionalSeconds fraction;
        std::optional<Date> expected;
    };
    // Offsets are taken off to reach UTC: 10:15 at +01:00 and 04:15 at -0500 are both 09:15Z, so
    // these rows share 1738314900. 29 February passes in 2024 but not in 2025.
    const Case cases[] = {
        {"1970-01-01T00:00:00Z", FractionalSeconds::forbidden, 0.0},
        {"2025-01-31T09:15:00Z", FractionalSeconds::forbidden, 1738314900.0},
        {"2025-01-31T10:15:00+01:00", FractionalSeconds::forbidden, 1738314900.0},
        {"2025-01-31T04:15:00-0500", FractionalSeconds::forbidden, 1738314900.0},
        {"2024-02-29T00:00:00Z", FractionalSeconds::forbidden, 1709164800.0},
        {"2025-01-31T09:15:00.250Z", FractionalSeconds::required, 1738314900.25},
        // The fraction must be there exactly when asked for.
        {"2025-01-31T09:15:00.123Z", FractionalSeconds::forbidden, std::nullopt},
        {"2025-01-31T09:15:00Z", FractionalSeconds::required, std::nullopt},
        // Not internet date-times.
        {"2025-01-31 09:15:00Z", FractionalSeconds::forbidden, std::nullopt},
        {"2025-01-31T09:15:00", FractionalSeconds::forbidden, std::nullopt},
        {"2025-02-29T00:00:00Z", FractionalSeconds::forbidden, std::nullopt},
        {"2025-13-01T00:00:00Z", FractionalSeconds::forbidden, std::nullopt},
        {"2025-01-31T09:15:00Zjunk", FractionalSeconds::forbidden, std::nullopt},
        {"2025-01-31T09:15:00.Z", FractionalSeconds::required, std::nullopt},
        {"", FractionalSeconds::forbidden, std::nullopt},
    };
    // Exact comparison works because a quarter of a second has an exact binary value.
    for (const auto& c : cases) EXPECT_EQ(parseInternetDateTime(c.text, c.fraction), c.expected) << c.text;
}

// With no rule given, a fraction may be present or absent.
TEST(InternetDateTimeTest, EitherFormTriesTheFractionFirst) {
    EXPECT_EQ(parseInternetDateTime("2025-01-31T09:15:00.5Z"), 1738314900.5);
    EXPECT_EQ(parseInternetDateTime("2025-01-31T09:15:00Z"), 1738314900.0);
    EXPECT_EQ(parseInternetDateTime("yesterday"), std::nullopt);
}

}  // namespace
}  // namespace quillaro
