// Decoding an attached image for a thumbnail or the preview, off the GUI
// thread: only a regular file (opened without following a link and without
// waiting on a FIFO), within a memory limit for the decoded picture, reduced
// while it decodes when the format allows, and turned upright.
#pragma once

#include <QImage>
#include <QSize>

#include <filesystem>

namespace quillaro::app::AttachmentImage {

// Files larger than this are never decoded.
inline constexpr uintmax_t fileSizeLimit = 64 * 1024 * 1024;
// The largest picture a decode may allocate, in megabytes.
inline constexpr int allocationLimitMB = 256;

struct Decoded {
    QImage image;    // null when the file is not an image that decodes
    QSize fullSize;  // the upright size of the whole picture
};

// The picture reduced to at most `longestEdge` pixels on its longest side
// (0: as large as it is); never enlarged. Blocks: call it on a worker thread.
Decoded decode(const std::filesystem::path& file, int longestEdge);

}  // namespace quillaro::app::AttachmentImage
