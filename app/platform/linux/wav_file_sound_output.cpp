/*
 * Pulls samples from a source on a thread of its own, paced by the monotonic clock, and writes
 * them to a WAV file. start opens the file and hands the descriptor to run, which closes it when
 * it ends; stop asks run to end and joins it. made_ and frames_ outlive a single run, and start
 * stops the old writer before it touches them, so they need no lock.
 */
#include "app/platform/linux/wav_file_sound_output.h"

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "core/base/clock.h"
#include "core/sound/wav_writer.h"

namespace quillaro::app {

using quillaro::Error;
using quillaro::Status;

namespace {

constexpr int blockMilliseconds = 10;
constexpr size_t frameBytes = SoundOutput::channels * sizeof(int16_t);

// pwrite may take only part of the data, so the loop goes on from where it ended. A call
// interrupted by a signal is repeated; a write of nothing counts as a failure.
bool writeAll(int fd, const void* data, size_t size, off_t offset) {
    auto* bytes = static_cast<const char*>(data);
    while (size > 0) {
        ssize_t written = ::pwrite(fd, bytes, size, offset);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        bytes += written;
        size -= static_cast<size_t>(written);
        offset += written;
    }
    return true;
}

std::string header(uint32_t dataBytes) {
    return quillaro::WAVWriter::header(SoundOutput::sampleRate, SoundOutput::channels, dataBytes);
}

}  // namespace

WavFileSoundOutput::WavFileSoundOutput(std::filesystem::path path) : path_(std::move(path)) {}

WavFileSoundOutput::~WavFileSoundOutput() { stop(); }

Status WavFileSoundOutput::start(Source source) {
    stop();
    const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW | (made_ ? 0 : O_TRUNC);
    int fd = ::open(path_.c_str(), flags, 0600);
    if (fd < 0) return quillaro::systemError("Couldn't open the sound file " + path_.string(), errno);
    if (!made_) {
        const std::string empty = header(0);
        if (!writeAll(fd, empty.data(), empty.size(), 0)) {
            // Kept before close, which may change errno.
            int error = errno;
            ::close(fd);
            return quillaro::systemError("Couldn't write the sound file " + path_.string(), error);
        }
        made_ = true;
        frames_ = 0;
    }
    stopping_ = false;
    running_ = true;
    writer_ = std::thread([this, fd, source = std::move(source)] { run(fd, source); });
    return quillaro::success();
}

std::string WavFileSoundOutput::formatDescription() const { return "2 ch, 44100 Hz, Int16, file"; }

void WavFileSoundOutput::run(int fd, Source source) {
    pthread_setname_np(pthread_self(), "quillaro.wav");
    const double started = quillaro::monotonicSeconds();
    const uint64_t before = frames_;  // from earlier starts
    uint64_t& written = frames_;
    std::vector<int16_t> block;
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        // The lock is off while the source and the disk work, so stop can set stopping_ meanwhile.
        lock.unlock();
        // Counted from the whole time since this start, not block by block, so a late wake is
        // caught up: 25 ms after a start at frame 441, due is 441 + 1102 = 1543.
        const auto due =
            before + static_cast<uint64_t>((quillaro::monotonicSeconds() - started) * SoundOutput::sampleRate);
        if (due > written) {
            // A WAV file holds at most 4 GiB; the writing stops there.
            if ((due * frameBytes) > UINT32_MAX - 44) {
                lock.lock();
                break;
            }
            const size_t frames = due - written;
            block.resize(frames * SoundOutput::channels);
            source(block.data(), frames);
            // Frames follow the 44-byte header: with two channels a frame is 4 bytes, so frame 441
            // begins at byte 1808.
            const off_t offset = static_cast<off_t>(44 + written * frameBytes);
            written += frames;
            const std::string updated = header(static_cast<uint32_t>(written * frameBytes));
            if (!writeAll(fd, block.data(), frames * frameBytes, offset) ||
                !writeAll(fd, updated.data(), updated.size(), 0)) {
                lock.lock();
                break;
            }
        }
        lock.lock();
        wake_.wait_for(lock, std::chrono::milliseconds(blockMilliseconds), [this] { return stopping_; });
    }
    ::close(fd);
    running_ = false;
}

void WavFileSoundOutput::stop() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    // A writer that ended by itself, after a failed write or at the size limit, still has to be
    // joined here.
    if (writer_.joinable()) writer_.join();
}

}  // namespace quillaro::app
