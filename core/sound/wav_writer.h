// Encodes 16-bit PCM WAV files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace quillaro::WAVWriter {

// The 44-byte header of a 16-bit PCM file whose sample data is `dataBytes`
// long, frames of `channels` interleaved samples.
std::string header(uint32_t sampleRate, uint16_t channels, uint32_t dataBytes);

// A whole mono file. Samples are clamped to [-1, 1] and scaled by 32,767 (so -1 gives -32,767).
std::string data(const std::vector<float>& samples, uint32_t sampleRate);

}  // namespace quillaro::WAVWriter
