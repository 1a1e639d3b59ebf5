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
// The most pixels a decode may produce: a format that cannot decode straight
// to the size shown decodes the whole picture first, and a small file can
// hold a huge one (8000 x 8000 pixels in 62 KB of PNG).
inline constexpr qint64 pixelBudget = 6144LL * 4096;
// The largest picture a decode may allocate, in megabytes: the budget at
// four bytes a pixel, for a format that does not tell its size beforehand.
inline constexpr int allocationLimitMB = static_cast<int>(pixelBudget * 4 / (1024 * 1024));

struct Decoded {
    QImage image;    // null when the file is not an image that decodes
    QSize fullSize;  // the upright size of the whole picture
};

// The picture reduced to at most `longestEdge` pixels on its longest side
// (0: as large as it is); never enlarged. A picture whose decode would go
// over the pixel budget gives no image, only its size. Blocks: call it on a
// worker thread.
Decoded decode(const std::filesystem::path& file, int longestEdge);

}  // namespace quillaro::app::AttachmentImage
