#include "app/attachments/attachment_image.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QImageIOHandler>
#include <QImageReader>

namespace quillaro::app::AttachmentImage {

Decoded decode(const std::filesystem::path& file, int longestEdge) {
    // O_NONBLOCK: a FIFO put in the file's place since it was checked does not hold us.
    const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return {};
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || static_cast<uintmax_t>(info.st_size) > fileSizeLimit) {
        ::close(fd);
        return {};
    }
    QFile device;
    if (!device.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return {};
    }
    QImageReader reader(&device);
    reader.setAutoTransform(true);
    reader.setAllocationLimit(allocationLimitMB);
    const QSize stored = reader.size();
    Decoded decoded;
    decoded.fullSize = reader.transformation() & QImageIOHandler::TransformationRotate90 ? stored.transposed() : stored;
    QSize target = stored;
    if (longestEdge > 0 && stored.isValid() && std::max(stored.width(), stored.height()) > longestEdge) {
        target = stored.scaled(longestEdge, longestEdge, Qt::KeepAspectRatio);
        reader.setScaledSize(target);
    }
    // Only JPEG decodes straight to a smaller size, down to an eighth on each
    // side; the others reduce the whole picture after decoding it.
    const QSize eighth((stored.width() + 7) / 8, (stored.height() + 7) / 8);
    const QSize produced = reader.format() == "jpeg" ? target.expandedTo(eighth) : stored;
    if (static_cast<qint64>(produced.width()) * produced.height() > pixelBudget) return decoded;
    decoded.image = reader.read();
    if (!decoded.fullSize.isValid()) decoded.fullSize = decoded.image.size();
    return decoded;
}

}  // namespace quillaro::app::AttachmentImage
