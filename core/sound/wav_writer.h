// Encodes mono samples as a 16-bit PCM WAV file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace quillaro::WAVWriter {

// Samples are clamped to [-1, 1] and scaled by 32,767 (so -1 gives -32,767).
std::string data(const std::vector<float>& samples, uint32_t sampleRate);

}  // namespace quillaro::WAVWriter
