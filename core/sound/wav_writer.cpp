/*
 * Builds a WAV file in memory: data() takes the 44 bytes from header() and appends the samples,
 * and both write their integers low byte first through put().
 */
#include "core/sound/wav_writer.h"

#include <algorithm>

namespace quillaro::WAVWriter {
namespace {

void put(std::string& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xff);
}

}  // namespace

std::string header(uint32_t sampleRate, uint16_t channels, uint32_t dataBytes) {
    std::string out;
    out.reserve(44);
    out += "RIFF";
    // The RIFF size leaves out its own first eight bytes, so 44 header bytes count as 36.
    put(out, 36 + dataBytes, 4);
    out += "WAVEfmt ";
    put(out, 16, 4);
    put(out, 1, 2);  // integer PCM
    put(out, channels, 2);
    put(out, sampleRate, 4);
    put(out, sampleRate * channels * 2, 4);
    put(out, channels * 2, 2);
    put(out, 16, 2);
    out += "data";
    put(out, dataBytes, 4);
    return out;
}

std::string data(const std::vector<float>& samples, uint32_t sampleRate) {
    uint32_t dataSize = static_cast<uint32_t>(samples.size() * 2);
    std::string out = header(sampleRate, 1, dataSize);
    out.reserve(44 + dataSize);
    for (float x : samples) {
        // Clamping must come before the cast, which is undefined outside the 16-bit range. The
        // cast truncates: 0.5 gives 16383.
        auto value = static_cast<int16_t>(std::clamp(x, -1.0f, 1.0f) * 32767.0f);
        put(out, static_cast<uint16_t>(value), 2);
    }
    return out;
}

}  // namespace quillaro::WAVWriter
