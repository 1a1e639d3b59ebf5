// Numbers read and print the same whatever the process's locale: a user
// whose locale writes "1,5" must read the "1.5" our files hold.
#include <gtest/gtest.h>

#include "core/json/json_value.h"
#include "support/test_locale.h"

namespace quillaro {
namespace {

class JSONNumbersUnderALocale : public ::testing::TestWithParam<const char*> {};

TEST_P(JSONNumbersUnderALocale, ReadAndPrintAsInTheCLocale) {
    // A named local, so it lasts to the end of the body; a temporary would be gone before the
    // first parse.
    testing::ScopedProcessLocale locale(GetParam());
    ASSERT_TRUE(locale.active()) << "could not make " << GetParam();
    const struct {
        const char* literal;
        double value;
    } cases[] = {{"1700000000.25", 1700000000.25}, {"0.5", 0.5},  {"-2.5e-3", -2.5e-3}, {"+1.5", 1.5},
                 {"1E+02", 100},                   {"3", 3},      {"1e-999", 0.0},     {"-1e-999", -0.0}};
    // An empty optional differs from any number, so a literal that gives no value fails here. The
    // two zeros compare equal, so the "-1e-999" row proves zero but not its sign.
    for (const auto& c : cases) EXPECT_EQ(JSONValue::parse(c.literal)->doubleValue(), c.value) << c.literal;
    // Too large for a double means no value, where a number too small gave zero above.
    EXPECT_FALSE(JSONValue::parse("9e764")->doubleValue());
    EXPECT_FALSE(JSONValue::parse("-1.5e400")->doubleValue());
    EXPECT_EQ(JSONValue::parse("2.0")->int64Value(), 2);
    EXPECT_EQ(JSONValue::real(0.1).compact(), "0.1");
    EXPECT_EQ(JSONValue::real(1700000000.25).compact(), "1700000000.25");
}

INSTANTIATE_TEST_SUITE_P(Locales, JSONNumbersUnderALocale, testing::kCommaLocales, testing::localeName);

}  // namespace
}  // namespace quillaro
