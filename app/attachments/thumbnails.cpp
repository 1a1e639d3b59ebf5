/*
 * Answers a request from the cache, the set of running decodes or the record of failures, and
 * otherwise queues a decode on the pool. The worker touches none of those containers: it posts its
 * image to finish(), which updates them on this object's thread and emits ready().
 */
#include "app/attachments/thumbnails.h"

#include <sys/stat.h>

#include <cmath>

#include "app/attachments/attachment_image.h"

namespace quillaro::app {

namespace {

std::pair<qint64, qint64> stampOf(const std::filesystem::path& file) {
    struct stat info {};
    if (::stat(file.c_str(), &info) != 0) return {-1, -1};
    return {static_cast<qint64>(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec, info.st_size};
}

}  // namespace

Thumbnails::Thumbnails(Attachments attachments, QObject* parent)
    : QObject(parent), attachments_(std::move(attachments)) {
    pool_.setMaxThreadCount(2);
}

Thumbnails::~Thumbnails() {
    // Decodes not yet started are dropped, then the running ones are waited for, because their
    // lambdas use this object.
    pool_.clear();
    pool_.waitForDone();
}

QString Thumbnails::key(const QString& path, double size) {
    // The size is truncated, so 40.0 and 40.9 share one entry, decoded for whichever was asked
    // first.
    return path + "@" + QString::number(static_cast<long long>(std::trunc(size)));
}

Thumbnails::Lookup Thumbnails::image(const QString& path, double size) {
    using State = Lookup::State;
    if (!std::isfinite(size) || size < 1) return {};
    const QString key = Thumbnails::key(path, size);
    if (auto cached = cache_.constFind(key); cached != cache_.constEnd()) return {State::ready, *cached};
    if (loading_.contains(key)) return {State::loading, {}};
    if (!Attachments::isImageFile(path)) return {};
    const auto file = attachments_.storedFile(path, AttachmentImage::fileSizeLimit);
    if (!file) return {};
    // Taken before the decode, so a file that changes during a failing decode no longer matches
    // its stamp and is tried again.
    const FileStamp stamp = stampOf(*file);
    if (auto failed = failures_.constFind(key); failed != failures_.constEnd() && *failed == stamp) return {};

    loading_.insert(key);
    const int longestEdge = static_cast<int>(std::floor(size * 3));
    pool_.start([this, key, path, file = *file, longestEdge, stamp] {
        QImage image = AttachmentImage::decode(file, longestEdge).image;
        QMetaObject::invokeMethod(
            this, [this, key, path, image, stamp] { finish(key, path, image, stamp); }, Qt::QueuedConnection);
    });
    return {State::loading, {}};
}

void Thumbnails::finish(const QString& key, const QString& path, const QImage& image, FileStamp stamp) {
    loading_.remove(key);
    if (image.isNull()) failures_.insert(key, stamp);
    else cache_.insert(key, image);
    emit ready(path);
}

}  // namespace quillaro::app
