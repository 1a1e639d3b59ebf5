/*
 * Checks, through one table of path, home folder and expected text, when a path is shortened to
 * begin with a tilde and when it is left alone.
 */
#include <gtest/gtest.h>

#include "core/base/home_abbreviated.h"

namespace quillaro {
namespace {

// The match must end at a folder boundary: /home/anna/shop shares its first characters with
// /home/ann yet stays whole.
TEST(HomeAbbreviatedTest, OnlyTheHomeFolderAndWhatIsBelowIt) {
    struct Case {
        const char* path;
        // An empty home, or the root, shortens nothing.
        const char* home;
        const char* shown;
    } cases[] = {
        {"/home/ann/shop", "/home/ann", "~/shop"},
        {"/home/ann", "/home/ann", "~"},
        {"/home/ann/", "/home/ann", "~"},
        {"/home/ann/shop", "/home/ann/", "~/shop"},
        {"/home/ann//shop/./x", "/home/ann", "~/shop/x"},
        {"/home/anna/shop", "/home/ann", "/home/anna/shop"},
        {"/home/ann2", "/home/ann", "/home/ann2"},
        {"/home/ann/../bob", "/home/ann", "/home/ann/../bob"},
        {"/etc/x.json", "/home/ann", "/etc/x.json"},
        {"shop", "/home/ann", "shop"},
        {"/home/ann/shop", "", "/home/ann/shop"},
        {"/home/ann/shop", "/", "/home/ann/shop"},
    };
    for (const auto& c : cases) EXPECT_EQ(homeAbbreviated(c.path, c.home), c.shown) << c.path << " in " << c.home;
}

}  // namespace
}  // namespace quillaro
