/*
 * Hashes a stream in 32-byte stripes. add mixes each whole stripe into four lanes and holds the
 * rest back, so how the input is divided does not change the result. digest folds the lanes, the
 * total length and the held bytes together without changing the object, so more may be added
 * afterwards.
 */
#include "core/base/xxh64.h"

#include <bit>
#include <cstring>

namespace quillaro {
namespace {

constexpr uint64_t kPrime1 = 0x9E3779B185EBCA87ULL;
constexpr uint64_t kPrime2 = 0xC2B2AE3D27D4EB4FULL;
constexpr uint64_t kPrime3 = 0x165667B19E3779F9ULL;
constexpr uint64_t kPrime4 = 0x85EBCA77C2B2AE63ULL;
constexpr uint64_t kPrime5 = 0x27D4EB2F165667C5ULL;

// The words are read little-endian.
static_assert(std::endian::native == std::endian::little);

uint64_t word64(const unsigned char* p) {
    uint64_t value;
    std::memcpy(&value, p, sizeof value);
    return value;
}

// Widened to 64 bits so that the multiplication in digest does not wrap at 32.
uint64_t word32(const unsigned char* p) {
    uint32_t value;
    std::memcpy(&value, p, sizeof value);
    return value;
}

uint64_t round(uint64_t lane, uint64_t input) { return std::rotl(lane + input * kPrime2, 31) * kPrime1; }

uint64_t merged(uint64_t hash, uint64_t lane) { return (hash ^ round(0, lane)) * kPrime1 + kPrime4; }

void stripe(uint64_t (&lanes)[4], const unsigned char* p) {
    for (int i = 0; i < 4; ++i) lanes[i] = round(lanes[i], word64(p + 8 * i));
}

}  // namespace

// The sum and the difference wrap modulo 2^64 on purpose.
Xxh64::Xxh64() : lanes_{kPrime1 + kPrime2, kPrime2, 0, 0 - kPrime1} {}

void Xxh64::add(std::string_view bytes) {
    auto p = reinterpret_cast<const unsigned char*>(bytes.data());
    size_t left = bytes.size();
    total_ += left;
    if (held_ > 0) {
        const size_t taken = std::min(left, sizeof stripe_ - held_);
        std::memcpy(stripe_ + held_, p, taken);
        held_ += taken;
        p += taken;
        left -= taken;
        // Still short of a stripe: the bytes wait for the next call.
        if (held_ < sizeof stripe_) return;
        stripe(lanes_, stripe_);
        held_ = 0;
    }
    for (; left >= sizeof stripe_; p += sizeof stripe_, left -= sizeof stripe_) stripe(lanes_, p);
    std::memcpy(stripe_, p, left);
    // Always below 32 here: 40 bytes added to a fresh object mix one stripe and hold 8.
    held_ = left;
}

uint64_t Xxh64::digest() const {
    uint64_t hash = kPrime5;
    // Below 32 bytes no stripe was ever mixed, so the lanes hold only their starting values and
    // are left out.
    if (total_ >= sizeof stripe_) {
        hash = std::rotl(lanes_[0], 1) + std::rotl(lanes_[1], 7) + std::rotl(lanes_[2], 12) + std::rotl(lanes_[3], 18);
        for (uint64_t lane : lanes_) hash = merged(hash, lane);
    }
    hash += total_;
    const unsigned char* p = stripe_;
    size_t left = held_;
    // The tail goes in by eights, then at most one four, then single bytes: 15 held bytes are read
    // as 8, 4 and three ones.
    for (; left >= 8; p += 8, left -= 8) hash = std::rotl(hash ^ round(0, word64(p)), 27) * kPrime1 + kPrime4;
    if (left >= 4) {
        hash = std::rotl(hash ^ word32(p) * kPrime1, 23) * kPrime2 + kPrime3;
        p += 4;
        left -= 4;
    }
    for (; left > 0; ++p, --left) hash = std::rotl(hash ^ *p * kPrime5, 11) * kPrime1;
    hash ^= hash >> 33;
    hash *= kPrime2;
    hash ^= hash >> 29;
    hash *= kPrime3;
    return hash ^ hash >> 32;
}

}  // namespace quillaro
