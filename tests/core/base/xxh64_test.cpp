#include "core/base/xxh64.h"

#include <gtest/gtest.h>

#include <string>

namespace quillaro {
namespace {

// 1,000 bytes of every value, in no simple order.
std::string pattern() {
    std::string bytes;
    for (int i = 0; i < 1000; ++i) bytes += char((i * 7 + 3) % 251);
    return bytes;
}

// The published algorithm's values (as xxhsum -H64 prints them), at lengths
// on both sides of each of its steps: the 4- and 8-byte tails and the
// 32-byte stripes. Added in pieces of any length, the bytes hash the same.
TEST(Xxh64, HashesAsThePublishedAlgorithmInPiecesOfAnyLength) {
    struct Case {
        std::string bytes;
        uint64_t hash;
    };
    const std::string p = pattern();
    const Case cases[] = {
        {"", 0xef46db3751d8e999},           {"a", 0xd24ec4f1a98c6e5b},
        {"abc", 0x44bc2cf5ad770999},        {p.substr(0, 4), 0x9bb64b7d66ee9fda},
        {p.substr(0, 5), 0xc7608efddb7051fe}, {p.substr(0, 8), 0xdab99d95c6f90092},
        {p.substr(0, 12), 0xd52e407833af5133}, {p.substr(0, 31), 0xa2aa5f33cc4a6119},
        {p.substr(0, 32), 0x23c3c17ef790fd97}, {p.substr(0, 33), 0x50a7cfc7ba588784},
        {p.substr(0, 63), 0xf1438f15b9ed16e9}, {p.substr(0, 65), 0xc763da59981e980e},
        {p, 0x021f7a7424085ea4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes.size());
        for (size_t piece : {size_t(1000), size_t(1), size_t(7), size_t(31), size_t(33)}) {
            Xxh64 hash;
            for (size_t at = 0; at < c.bytes.size(); at += piece) hash.add(std::string_view(c.bytes).substr(at, piece));
            EXPECT_EQ(hash.digest(), c.hash) << "in pieces of " << piece;
        }
    }
}

}  // namespace
}  // namespace quillaro
