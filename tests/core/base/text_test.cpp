#include <gtest/gtest.h>
#include <unicode/uchar.h>

#include "core/base/text.h"

namespace quillaro {
namespace {

TEST(TextTest, GraphemesCountWhatUsersSee) {
    struct Case { const char* text; size_t count; };
    const Case cases[] = {
        {"", 0},
        {"abc", 3},
        {"a\r\nb", 3},                                  // CR LF is one cluster
        {"e\xcc\x81", 1},                               // e + combining acute
        {"\xf0\x9f\x91\x8d\xf0\x9f\x8f\xbd", 1},        // thumbs up + skin tone
        {"\xf0\x9f\x87\xa9\xf0\x9f\x87\xaa", 1},        // flag: two regional indicators
        {"\xf0\x9f\x91\xa8\xe2\x80\x8d\xf0\x9f\x91\xa9\xe2\x80\x8d\xf0\x9f\x91\xa7", 1},  // ZWJ family
        {"h\xc3\xa9llo", 5},
    };
    for (const Case& c : cases) EXPECT_EQ(graphemeCount(c.text), c.count) << c.text;
}

TEST(TextTest, PrefixAndSuffixNeverSplitACluster) {
    std::string family = "\xf0\x9f\x91\xa8\xe2\x80\x8d\xf0\x9f\x91\xa9";
    std::string text = "ab" + family + "cd";
    EXPECT_EQ(graphemePrefix(text, 3), "ab" + family);
    EXPECT_EQ(graphemePrefix(text, 2), "ab");
    EXPECT_EQ(graphemePrefix(text, 0), "");
    EXPECT_EQ(graphemePrefix(text, 99), text);
    EXPECT_EQ(graphemeSuffix(text, 3), family + "cd");
    EXPECT_EQ(graphemePrefix("a\r\nb", 2), "a\r\n");
}

// A byte bound holds even for one cluster longer than it: the cluster is cut
// between scalars, never inside one.
TEST(TextTest, ABoundedPrefixFitsItsBytes) {
    const std::string accent = "\xcc\x81";  // U+0301, two bytes
    std::string huge = "a";
    for (int i = 0; i < 1000; ++i) huge += accent;
    struct Case { std::string text; size_t count, maxBytes; std::string prefix; };
    const Case cases[] = {
        {"abcdef", 4, 3, "abc"},
        {"abcdef", 2, 99, "ab"},
        {huge, 5, 6, "a" + accent + accent},      // the cut falls inside the third accent
        {huge, 5, 5, "a" + accent + accent},
        {"x" + huge, 1, 4, "x"},                  // the cut cluster is not the first
        {"\xe2\x82\xac", 1, 2, ""},                // no room for a three-byte scalar
    };
    for (const Case& c : cases) {
        const std::string_view prefix = graphemePrefix(c.text, c.count, c.maxBytes);
        EXPECT_EQ(prefix, c.prefix) << c.count << " " << c.maxBytes;
        EXPECT_TRUE(isValidUTF8(prefix));
    }
    // Bytes alone bound it, without a count.
    EXPECT_EQ(bytePrefix(huge, 6), "a" + accent + accent);
    EXPECT_EQ(bytePrefix("\xe2\x82\xac", 2), "");
    EXPECT_EQ(bytePrefix("abc", 3), "abc");
}

TEST(TextTest, TrimsUnicodeSpaceAndLineBreaks) {
    EXPECT_EQ(trimmed(" \t\n\r\x0b\x0c" "a b" "\xc2\xa0\xe2\x80\xa8\xc2\x85"), "a b");
    EXPECT_EQ(trimmed("\xe3\x80\x80x\xe2\x80\x83"), "x");  // ideographic and em space
    EXPECT_EQ(trimmed("\xe2\x80\x8bx"), "\xe2\x80\x8bx");    // zero-width space is not white space
    EXPECT_EQ(trimmed("   "), "");
}

// Trimming keeps its own table of space separators so that it needs no ICU;
// the table must agree with ICU's category for every scalar.
TEST(TextTest, SpaceSeparatorsAgreeWithUnicode) {
    for (char32_t c = 0; c <= 0x10FFFF; ++c) {
        if (c >= 0xD800 && c <= 0xDFFF) continue;
        const bool separator = u_charType(static_cast<UChar32>(c)) == U_SPACE_SEPARATOR;
        const bool lineBreakOrTab = c == '\t' || c == '\n' || c == 0x0B || c == 0x0C || c == '\r' || c == 0x85 ||
                                    c == 0x2028 || c == 0x2029;
        std::string text = "x";
        appendUTF8(text, c);
        ASSERT_EQ(isTrimmableSpace(c), separator || lineBreakOrTab) << std::hex << static_cast<uint32_t>(c);
        ASSERT_EQ(trimmedSpaces(text) == "x", separator || c == '\t') << std::hex << static_cast<uint32_t>(c);
    }
}

TEST(TextTest, RepairReplacesEachIllFormedSequence) {
    EXPECT_TRUE(isValidUTF8("h\xc3\xa9"));
    EXPECT_FALSE(isValidUTF8("\xc3"));
    EXPECT_FALSE(isValidUTF8("\xed\xa0\x80"));  // encoded surrogate
    EXPECT_FALSE(isValidUTF8("\xc0\xaf"));      // overlong
    EXPECT_EQ(repairUTF8("a\xff" "b"), "a\xef\xbf\xbd" "b");
    EXPECT_EQ(repairUTF8("\xe2\x82"), "\xef\xbf\xbd");          // truncated: one replacement
    EXPECT_EQ(repairUTF8("\xe2\x82x"), "\xef\xbf\xbdx");
    EXPECT_EQ(repairUTF8("ok"), "ok");
    // Bytes are looked at eight at a time while all are ASCII: a bad byte
    // anywhere in or after such a stretch is found.
    const std::string ascii = "0123456789abcdef";
    for (size_t at = 0; at <= ascii.size(); ++at) {
        std::string text = ascii;
        text.insert(at, "\xff");
        EXPECT_FALSE(isValidUTF8(text)) << at;
        EXPECT_EQ(repairUTF8(text), ascii.substr(0, at) + "\xef\xbf\xbd" + ascii.substr(at)) << at;
        text[at] = '\xc3';
        text.insert(at + 1, "\xa9");
        EXPECT_TRUE(isValidUTF8(text)) << at;
    }
}

}  // namespace
}  // namespace quillaro
