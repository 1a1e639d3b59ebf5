#include "core/model/uuid.h"

#include <sys/random.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <random>

namespace quillaro {
namespace {

// Each byte's value as a hexadecimal digit, or -1: a start reads a hundred
// thousand ids.
constexpr std::array<int8_t, 256> kHexDigits = [] {
    std::array<int8_t, 256> digits{};
    digits.fill(-1);
    for (int i = 0; i < 10; ++i) digits['0' + i] = static_cast<int8_t>(i);
    for (int i = 0; i < 6; ++i) digits['a' + i] = digits['A' + i] = static_cast<int8_t>(10 + i);
    return digits;
}();

int hexDigit(char c) { return kHexDigits[static_cast<unsigned char>(c)]; }

// Where each byte's two digits start in the text form.
constexpr std::array<size_t, 16> kByteOffsets = {0, 2, 4, 6, 9, 11, 14, 16, 19, 21, 24, 26, 28, 30, 32, 34};

void fillRandom(std::array<uint8_t, 16>& bytes) {
    size_t filled = 0;
    while (filled < bytes.size()) {
        ssize_t n = ::getrandom(bytes.data() + filled, bytes.size() - filled, 0);
        if (n > 0) {
            filled += static_cast<size_t>(n);
        } else if (n < 0 && errno != EINTR) {
            // Only a kernel without getrandom gets here; an identity still has to be made.
            std::random_device device;
            for (auto& b : bytes) b = static_cast<uint8_t>(device());
            return;
        }
    }
}

}  // namespace

UUID UUID::random() {
    UUID id;
    fillRandom(id.bytes);
    id.bytes[6] = static_cast<uint8_t>((id.bytes[6] & 0x0f) | 0x40);  // version 4
    id.bytes[8] = static_cast<uint8_t>((id.bytes[8] & 0x3f) | 0x80);  // RFC 4122 variant
    return id;
}

std::optional<UUID> UUID::parse(std::string_view text) {
    if (text.size() != 36 || text[8] != '-' || text[13] != '-' || text[18] != '-' || text[23] != '-')
        return std::nullopt;
    UUID id;
    int bad = 0;  // negative once any digit is not one
    for (size_t i = 0; i < kByteOffsets.size(); ++i) {
        const int high = hexDigit(text[kByteOffsets[i]]), low = hexDigit(text[kByteOffsets[i] + 1]);
        bad |= high | low;
        id.bytes[i] = static_cast<uint8_t>(high << 4 | low);
    }
    if (bad < 0) return std::nullopt;
    return id;
}

std::string UUID::uuidString() const {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(36);
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) text += '-';
        text += digits[bytes[i] >> 4];
        text += digits[bytes[i] & 0x0f];
    }
    return text;
}

JSONValue toJSON(const UUID& id) { return JSONValue::string(id.uuidString()); }

bool fromJSON(const JSONValue& value, UUID& id) {
    const std::string* text = value.stringValue();
    if (!text) return false;
    auto parsed = UUID::parse(*text);
    if (!parsed) return false;
    id = *parsed;
    return true;
}

}  // namespace quillaro
