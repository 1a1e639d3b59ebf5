/*
 * Hands made-up property values, a pair of item format and raw bytes, to the readers of struts,
 * window lists, single windows and process ids, and compares what comes back. The bytes come from
 * items(), so no display is involved. A value in another form than the reader expects has to read
 * as absent, and numbers that are too large have to be cut to the root.
 */
#include "app/platform/linux/x11_properties.h"

#include <gtest/gtest.h>

#include <string>

namespace quillaro::app {
namespace {

using namespace X11Properties;

// Spans are inclusive, so they end at 1919 and 1079 at most, while a depth may be the full 1920 or
// 1080.
const QSize kRoot(1920, 1080);

// The bytes of 32-bit items as the server hands them over.
std::string items(std::initializer_list<uint32_t> values) {
    std::string bytes;
    // The length is passed because the items are full of zero bytes, which would end a C string
    // early. Twelve items make 48 bytes, in the byte order of this machine.
    for (uint32_t value : values) bytes.append(reinterpret_cast<const char*>(&value), sizeof value);
    return bytes;
}

// A format of 0 with no bytes stands for a property that isn't set.
struct StrutCase {
    const char* name;
    uint8_t partialFormat;
    std::string partial;
    uint8_t wholeFormat;
    std::string whole;
    std::optional<EdgeStrut> strut;
};

// A field added to EdgeStrut has to go into both ties, at the same place, or a difference in it
// passes unnoticed.
bool same(const EdgeStrut& a, const EdgeStrut& b) {
    return std::tie(a.left, a.right, a.top, a.bottom, a.leftStartY, a.leftEndY, a.rightStartY, a.rightEndY,
                    a.topStartX, a.topEndX, a.bottomStartX, a.bottomEndX) ==
           std::tie(b.left, b.right, b.top, b.bottom, b.leftStartY, b.leftEndY, b.rightStartY, b.rightEndY,
                    b.topStartX, b.topEndX, b.bottomStartX, b.bottomEndX);
}

// Any client may set any bytes under the struts' names.
TEST(X11Properties, AStrutIsReadOnlyInItsFormAndHeldToTheRoot) {
    // Four depths (left, right, top, bottom), then a start and end for each edge in the same
    // order: 24 pixels deep at the top, from x 0 to 1919.
    const EdgeStrut topBar{0, 0, 24, 0, 0, 0, 0, 0, 0, 1919, 0, 0};
    const std::string topBarBytes = items({0, 0, 24, 0, 0, 0, 0, 0, 0, 1919, 0, 0});
    // A twelve-item value in the wrong format gives way to a good four-item one. The 44 bytes kept
    // by substr are eleven items, one too few. Depths are cut to the root's size and spans to its
    // last pixel: 5000 becomes 1920, 70000 becomes 1919.
    const StrutCase cases[] = {
        {"a bar along the top", 32, topBarBytes, 0, "", topBar},
        {"the partial form wins", 32, topBarBytes, 32, items({0, 0, 0, 30}), topBar},
        {"the older form alone", 0, "", 32, items({0, 0, 24, 0}), EdgeStrut::wholeEdges(0, 0, 24, 0, kRoot)},
        {"the partial form in 16-bit items", 16, topBarBytes, 32, items({0, 0, 24, 0}),
         EdgeStrut::wholeEdges(0, 0, 24, 0, kRoot)},
        {"eleven items", 32, topBarBytes.substr(0, 44), 0, "", std::nullopt},
        {"three items of the older form", 0, "", 32, items({0, 0, 24}), std::nullopt},
        {"neither", 0, "", 0, "", std::nullopt},
        // Beyond the root, or what a signed reading would make negative.
        {"depths and spans past the root", 32,
         items({5000, 0xffffffff, 0, 0x80000000, 0, 0xffffffff, 0, 0, 0, 0, 70000, 0x7fffffff}), 0, "",
         EdgeStrut{1920, 1920, 0, 1080, 0, 1079, 0, 0, 0, 0, 1919, 1919}},
        {"the older form past the root", 0, "", 32, items({0xffffffff, 0, 4000, 0}),
         EdgeStrut::wholeEdges(1920, 0, 1080, 0, kRoot)},
    };
    for (const StrutCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto read = strut({c.partialFormat, c.partial}, {c.wholeFormat, c.whole}, kRoot);
        ASSERT_EQ(read.has_value(), c.strut.has_value());
        if (read) {
            EXPECT_TRUE(same(*read, *c.strut));
        }
    }
    // A strut that claims the whole screen leaves an empty area, not one past the screen.
    const auto all = strut({32, items({0xffffffff, 0, 0, 0, 0, 0xffffffff, 0, 0, 0, 0, 0, 0})}, {}, kRoot);
    ASSERT_TRUE(all);
    // The left depth is cut to 1920 over rows 0 to 1079, which leaves a width of zero.
    EXPECT_TRUE(areaClearOf(QRect(QPoint(0, 0), kRoot), {*all}, kRoot).isEmpty());
}

TEST(X11Properties, WindowsAndProcessIdsOnlyInTheirForm) {
    EXPECT_EQ(windows({32, items({0x400001, 0x600003})}), (std::vector<uint32_t>{0x400001, 0x600003}));
    EXPECT_EQ(windows({8, items({0x400001, 0x600003})}), std::vector<uint32_t>{});
    // Six bytes are not a whole number of items, so the good id in front is dropped too.
    EXPECT_EQ(windows({32, items({0x400001}) + "ab"}), std::vector<uint32_t>{});
    EXPECT_EQ(windows({32, ""}), std::vector<uint32_t>{});

    EXPECT_EQ(window({32, items({0x400001})}), 0x400001u);
    EXPECT_EQ(window({32, items({0})}), std::nullopt);  // none active
    EXPECT_EQ(window({16, items({0x400001})}), std::nullopt);
    EXPECT_EQ(window({32, items({0x400001, 0x600003})}), std::nullopt);

    EXPECT_EQ(processId({32, items({4242})}), 4242);
    EXPECT_EQ(processId({32, items({0})}), std::nullopt);
    EXPECT_EQ(processId({32, items({0xffffffff})}), std::nullopt);  // never -1
    // Four bytes are the right length for one item, so it is the format of 8 that rules this out.
    EXPECT_EQ(processId({8, "1234"}), std::nullopt);
}

}  // namespace
}  // namespace quillaro::app
