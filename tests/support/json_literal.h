// A JSON value written in a test as text; a text that does not parse fails the test.
#pragma once

#include <gtest/gtest.h>

#include <string_view>

#include "core/json/json_value.h"

namespace quillaro {

inline JSONValue jsonLiteral(std::string_view text) {
    auto value = JSONValue::parse(text);
    EXPECT_TRUE(value.ok()) << text;
    return value.ok() ? *value : JSONValue();
}

}  // namespace quillaro
