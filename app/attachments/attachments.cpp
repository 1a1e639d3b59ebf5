#include "app/attachments/attachments.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QMimeData>
#include <QMimeDatabase>
#include <QPointer>
#include <QRegularExpression>
#include <QUrl>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <system_error>
#include <vector>

#include "app/base/background.h"
#include "core/base/file_io.h"
#include "core/base/scoped_fd.h"
#include "core/base/system_log.h"

namespace quillaro::app {

namespace fs = std::filesystem;

namespace {

// Image types every agent reads as they are; other image types become PNG.
const QStringList keptImageExtensions{"png", "jpg", "jpeg", "gif", "webp"};
const QString pdfType = QStringLiteral("application/pdf");

fs::path toPath(const QString& path) { return fs::path(path.toStdString()); }
QString toQString(const fs::path& path) { return QString::fromStdString(path.string()); }

bool isControl(QChar c) {
    return c.category() == QChar::Other_Control || c == QChar::LineSeparator || c == QChar::ParagraphSeparator;
}

// Names and paths with their control characters (line breaks above all)
// replaced, so they always stay on their one line of the message.
QString withoutControls(QString text) {
    for (QChar& c : text)
        if (isControl(c)) c = u'_';
    return text;
}

// Whether `path` is `folder` or lies inside it, by whole components after
// normalisation.
bool contains(const fs::path& folder, const fs::path& path) {
    fs::path base = folder.lexically_normal();
    if (!base.has_filename()) base = base.parent_path();
    const fs::path relative = path.lexically_normal().lexically_relative(base);
    return !relative.empty() && *relative.begin() != "..";
}

std::optional<QByteArray> pngOf(const QImage& image) {
    if (image.isNull()) return std::nullopt;
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG")) return std::nullopt;
    return png;
}

bool writeAll(int fd, const char* bytes, size_t left) {
    while (left > 0) {
        ssize_t written = ::write(fd, bytes, left);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        bytes += written;
        left -= static_cast<size_t>(written);
    }
    return true;
}

// A new file `name` in the open folder `dir`, never through a link and never
// over a file that is there.
int createIn(int dir, const std::string& name) {
    return ::openat(dir, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
}

// Writes `data` to a temporary file in the open folder `dir` and links it in
// as `name`; never replaces a file.
enum class Placed { placed, nameTaken, failed };
Placed placeNew(int dir, const std::string& name, const QByteArray& data) {
    static std::atomic<unsigned> counter{0};
    std::string temporary;
    ScopedFd file;
    // A name left by an earlier run is passed over.
    for (int attempt = 0; attempt < 100 && !file.isOpen(); ++attempt) {
        temporary = ".incoming-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
        file.reset(createIn(dir, temporary));
        if (!file.isOpen() && errno != EEXIST) return Placed::failed;
    }
    if (!file.isOpen()) return Placed::failed;
    const bool written = writeAll(file.get(), data.constData(), static_cast<size_t>(data.size())) &&
                         ::fsync(file.get()) == 0;
    file.reset();
    Placed placed = Placed::failed;
    if (written) {
        if (::linkat(dir, temporary.c_str(), dir, name.c_str(), 0) == 0) placed = Placed::placed;
        else if (errno == EEXIST) placed = Placed::nameTaken;
    }
    ::unlinkat(dir, temporary.c_str(), 0);
    return placed;
}

// Copies the regular file `source` (at most `byteLimit` bytes) to a new
// file `name` in the open folder `dir`; a half-made copy goes.
Placed copyNew(const fs::path& source, int dir, const std::string& name, uintmax_t byteLimit) {
    // Non-blocking, so that a pipe at the path is refused rather than waited on.
    ScopedFd in(::open(source.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    struct stat info {};
    if (!in.isOpen() || ::fstat(in.get(), &info) != 0 || !S_ISREG(info.st_mode)) return Placed::failed;
    ScopedFd out(createIn(dir, name));
    if (!out.isOpen()) return errno == EEXIST ? Placed::nameTaken : Placed::failed;
    std::vector<char> buffer(1 << 20);
    uintmax_t copied = 0;
    while (true) {
        const ssize_t got = ::read(in.get(), buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR) continue;
        if (got == 0) return Placed::placed;
        if (got < 0) break;
        copied += static_cast<uintmax_t>(got);
        if (copied > byteLimit || !writeAll(out.get(), buffer.data(), static_cast<size_t>(got))) break;
    }
    ::unlinkat(dir, name.c_str(), 0);
    return Placed::failed;
}

// The path of an entry of the open folder `dir` that stays in that folder
// even if the folder's own path is made a link meanwhile.
fs::path throughFd(int dir, const std::string& name) {
    return fs::path("/proc/self/fd") / std::to_string(dir) / name;
}

// Copies a folder entry by entry, in the same walk that counts it, so a
// folder that grows meanwhile still stops at the bounds: at most
// `entryLimit` entries and `byteLimit` bytes, only files, folders and links
// (copied as links, never followed). A half-made copy is the caller's to remove.
enum class FolderCopy { copied, nameTaken, tooLarge, failed };
FolderCopy copyFolder(const fs::path& from, const fs::path& to, int entryLimit, uintmax_t byteLimit) {
    std::error_code error;
    if (!fs::create_directory(to, error)) return error ? FolderCopy::failed : FolderCopy::nameTaken;
    int entries = 0;
    uintmax_t bytes = 0;
    for (fs::recursive_directory_iterator it(from, error), end; it != end; it.increment(error)) {
        if (error) return FolderCopy::failed;
        if (++entries > entryLimit) return FolderCopy::tooLarge;
        const fs::path target = to / it->path().lexically_relative(from);
        const fs::file_status status = it->symlink_status(error);
        if (error) return FolderCopy::failed;
        if (fs::is_directory(status)) {
            fs::create_directory(target, error);
        } else if (fs::is_symlink(status)) {
            fs::copy_symlink(it->path(), target, error);
        } else if (fs::is_regular_file(status)) {
            const uintmax_t size = it->file_size(error);
            if (error) return FolderCopy::failed;
            if (size > byteLimit - bytes) return FolderCopy::tooLarge;
            bytes += size;
            fs::copy_file(it->path(), target, fs::copy_options::none, error);
        } else {
            return FolderCopy::tooLarge;  // a pipe or a device has no end to copy
        }
        if (error) return FolderCopy::failed;
    }
    return error ? FolderCopy::failed : FolderCopy::copied;
}

}  // namespace

Attachments::Attachments(const QuillaroPaths& paths, const Clock& clock)
    : folder_(paths.attachmentsDirectory()), clock_(clock) {}

fs::path Attachments::folder() const {
    (void)makeDirectories(folder_, 0700);
    return folder_;
}

Result<ScopedFd> Attachments::openFolder() const {
    (void)makeDirectories(folder_, 0700);
    ScopedFd dir(::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (dir.isOpen()) return dir;
    if (errno != ELOOP && errno != ENOTDIR) return systemError("Couldn't open " + folder_.string(), errno);
    Error refused{folder_.string() + " is not a real folder (a link?): attached files are not written through it",
                  ENOTDIR};
    logToSystem(refused.message);
    return refused;
}

bool Attachments::isInFolder(const fs::path& path) const { return contains(folder_, path); }

std::optional<fs::path> Attachments::storedFile(const QString& path, uintmax_t sizeLimit) const {
    std::error_code error;
    const fs::path folder = fs::canonical(folder_, error);
    if (error) return std::nullopt;
    const fs::path file = fs::canonical(toPath(path), error);
    if (error || file == folder || !contains(folder, file)) return std::nullopt;
    const fs::file_status status = fs::status(file, error);
    if (error || !fs::is_regular_file(status)) return std::nullopt;
    const uintmax_t size = fs::file_size(file, error);
    if (error || size > sizeLimit) return std::nullopt;
    return file;
}

QString Attachments::shownName(const QString& path) const {
    const QString name = QFileInfo(path).fileName();
    // The stamp is the milliseconds of timeStamp(): 13 digits until the year 2286.
    static const QRegularExpression stamped(QStringLiteral("^[0-9]{13}-(.+)$"));
    if (!isInFolder(toPath(path))) return name;
    const auto match = stamped.match(name);
    return match.hasMatch() ? match.captured(1) : name;
}

QString Attachments::timeStamp() const {
    return QString::number(static_cast<long long>(std::trunc(clock_.now() * 1000)));
}

std::optional<QString> Attachments::storeNew(const QString& stem, const QByteArray& bytes, const QString& extension) const {
    const auto dir = openFolder();
    if (!dir) return std::nullopt;
    for (int counter = 1; counter <= 100; ++counter) {
        const QString name = stem + (counter == 1 ? QString() : QStringLiteral("-%1").arg(counter)) + "." + extension;
        switch (placeNew(dir->get(), name.toStdString(), bytes)) {
        case Placed::placed: return toQString(folder_ / toPath(name));
        case Placed::failed: return std::nullopt;
        case Placed::nameTaken: break;
        }
    }
    return std::nullopt;
}

std::optional<QString> Attachments::reencoded(const fs::path& source, const QString& stamp) const {
    QImageReader reader(toQString(source));
    reader.setAutoTransform(true);
    auto png = pngOf(reader.read());
    if (!png) return std::nullopt;
    QString stem = QFileInfo(toQString(source.filename())).completeBaseName();
    stem.replace(u'/', u'-');
    return storeNew(stamp + "-" + withoutControls(stem), *png);
}

QString Attachments::keep(const QString& path) const {
    fs::path source = toPath(path);
    // A folder named with a trailing slash still gives its name to the copy.
    if (!source.has_filename()) source = source.parent_path();
    if (isInFolder(source)) return path;
    std::error_code error;
    if (!fs::exists(source, error)) return path;
    const uintmax_t size = fs::file_size(source, error);
    if (!error && size >= copyLimit) return path;

    const QString stamp = timeStamp();
    const QString extension = QFileInfo(path).suffix().toLower();
    if (isImageFile(path) && !keptImageExtensions.contains(extension))
        if (auto png = reencoded(source, stamp)) return *png;

    const auto dir = openFolder();
    if (!dir) return path;
    const std::string name = (stamp + "-" + withoutControls(toQString(source.filename()))).toStdString();
    const QString target = toQString(folder_ / name);
    const fs::path resolved = fs::canonical(source, error);
    if (error) return path;
    // A folder holding the attachments folder would copy into itself.
    if (contains(resolved, folder_)) return path;
    if (fs::is_directory(resolved, error)) {
        // Written through the open folder; a name that another keep took
        // stays, a half-made copy goes.
        const fs::path copy = throughFd(dir->get(), name);
        switch (copyFolder(resolved, copy, folderEntryLimit, copyLimit)) {
            case FolderCopy::copied: return target;
            case FolderCopy::nameTaken: return path;
            case FolderCopy::tooLarge: fs::remove_all(copy, error); return QString();
            case FolderCopy::failed: fs::remove_all(copy, error); return path;
        }
    }
    return copyNew(resolved, dir->get(), name, copyLimit) == Placed::placed ? target : path;
}

QStringList Attachments::keep(const QStringList& paths) const {
    QStringList kept;
    for (const QString& path : paths)
        if (QString one = keep(path); !one.isEmpty()) kept << one;
    return kept;
}

QStringList Attachments::keepFiles(const QList<QUrl>& urls) const {
    QStringList paths;
    for (const QUrl& url : urls)
        if (url.isLocalFile()) paths << url.toLocalFile();
    return keep(paths);
}

QStringList Attachments::urls(const QMimeData& data) const { return keepFiles(data.urls()); }

std::optional<QString> Attachments::saveImage(const QImage& image) const {
    auto png = pngOf(image);
    return png ? writePNG(*png) : std::nullopt;
}

std::optional<QString> Attachments::saveImage(const QMimeData& data) const {
    if (data.hasImage()) return saveImage(qvariant_cast<QImage>(data.imageData()));
    for (const QString& format : data.formats())
        if (format.startsWith(QLatin1String("image/"))) return saveImage(QImage::fromData(data.data(format)));
    return std::nullopt;
}

std::optional<QString> Attachments::writePNG(const QByteArray& png) const {
    return storeNew("image-" + timeStamp(), png);
}

QString Attachments::Loaded::notice() const {
    if (!refused.isEmpty())
        return QStringLiteral("Couldn't attach that folder · %1 holds more than %2 files or %3 MB, or something that isn't a file")
            .arg(withoutControls(QFileInfo(QDir::cleanPath(refused.first())).fileName()))
            .arg(folderEntryLimit)
            .arg(copyLimit / 1'000'000);
    if (files.isEmpty()) return QStringLiteral("Couldn't attach that · save it as a file, then drop the file");
    return {};
}

void Attachments::load(const QMimeData& drop, QObject* context, std::function<void(Loaded)> done) const {
    // The drop's data lives only as long as the drop event: take what is
    // needed now, copy later.
    QStringList files;
    for (const QUrl& url : drop.urls()) {
        std::error_code error;
        if (url.isLocalFile() && fs::exists(toPath(url.toLocalFile()), error)) files << url.toLocalFile();
    }
    QImage image;
    QByteArray pdf;
    if (files.isEmpty()) {
        if (drop.hasImage()) image = qvariant_cast<QImage>(drop.imageData());
        for (const QString& format : drop.formats())
            if (image.isNull() && format.startsWith(QLatin1String("image/")))
                image = QImage::fromData(drop.data(format));
        if (image.isNull() && drop.hasFormat(pdfType)) pdf = drop.data(pdfType);
    }
    QPointer<QObject> receiver(context);
    runInBackground(
        backgroundPool(), BackgroundPriority::userInitiated,
        [attachments = *this, files, image, pdf] {
            Loaded loaded;
            for (const QString& file : files) {
                const QString kept = attachments.keep(file);
                if (kept.isEmpty()) loaded.refused << file;
                else loaded.files << kept;
            }
            if (auto stored = attachments.saveImage(image)) loaded.files << *stored;
            // A document dragged out of a viewer comes without a name of its own.
            if (!pdf.isEmpty() && static_cast<uintmax_t>(pdf.size()) < copyLimit)
                if (auto stored = attachments.storeNew(attachments.timeStamp() + "-document", pdf, "pdf"))
                    loaded.files << *stored;
            return loaded;
        },
        [receiver, done = std::move(done)](Loaded loaded) {
            if (receiver) done(std::move(loaded));
        });
}

bool Attachments::loadable(const QMimeData& drop) {
    for (const QUrl& url : drop.urls())
        if (url.isLocalFile()) return true;
    if (drop.hasImage() || drop.hasFormat(pdfType)) return true;
    for (const QString& format : drop.formats())
        if (format.startsWith(QLatin1String("image/"))) return true;
    return false;
}

namespace {

// remove_all removes a link itself and never descends through one.
void removeEntry(const fs::path& path, Status& first) {
    std::error_code error;
    fs::remove_all(path, error);
    if (error && first) first = systemError("Couldn't erase " + path.filename().string(), error.value());
}

}  // namespace

Status Attachments::eraseAll() const {
    const fs::path& folder = folder_;
    Status first = success();
    std::error_code error;
    const fs::file_status status = fs::symlink_status(folder, error);
    // A folder that is a link is removed as a link: what it points at is not ours.
    if (!fs::is_directory(status)) {
        if (fs::exists(status)) removeEntry(folder, first);
        return first;
    }
    std::vector<fs::path> entries;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        entries.push_back(it->path());
    if (error) first = systemError("Couldn't list the attached files", error.value());
    for (const fs::path& entry : entries) removeEntry(entry, first);
    return first;
}

QString Attachments::compose(const QString& text, const QStringList& files) {
    const QString words = text.trimmed();
    if (files.isEmpty()) return words;
    QStringList lines{words.isEmpty() ? QString::fromLatin1(noTextRequest) : words, QString(),
                      QString::fromLatin1(header)};
    for (const QString& file : files) lines << "- " + withoutControls(file);
    return lines.join(u'\n');
}

Attachments::Parts Attachments::split(const QString& text) {
    // The block is the last thing compose() writes: the user's own words may
    // hold the header too, and stay whole before it.
    const QString line = QString::fromLatin1(header) + "\n";
    qsizetype at = text.lastIndexOf("\n\n" + line);
    qsizetype length = line.size() + 2;
    if (at < 0 && text.startsWith(line)) {
        at = 0;
        length = line.size();
    }
    if (at < 0) return {text, {}};
    Parts parts;
    parts.text = text.left(at).trimmed();
    if (parts.text == QLatin1String(noTextRequest)) parts.text.clear();
    for (const QString& entry : text.mid(at + length).split(u'\n', Qt::SkipEmptyParts)) {
        if (!entry.startsWith(QLatin1String("- /"))) continue;
        qsizetype first = 2, last = entry.size();
        while (first < last && (entry[first] == u' ' || entry[first] == u'\t')) ++first;
        while (last > first && (entry[last - 1] == u' ' || entry[last - 1] == u'\t')) --last;
        parts.files << entry.mid(first, last - first);
    }
    return parts;
}

QString Attachments::readable(const QString& text) {
    const Parts parts = split(text);
    if (parts.files.isEmpty()) return text;
    const bool images = std::all_of(parts.files.begin(), parts.files.end(), isImageFile);
    const qsizetype count = parts.files.size();
    const QString label = count == 1 ? (images ? QStringLiteral("1 image") : QStringLiteral("1 file"))
                                     : QString::number(count) + (images ? " images" : " files");
    const QString clip = QStringLiteral("\U0001F4CE ");
    return parts.text.isEmpty() ? clip + label : parts.text + QStringLiteral(" · ") + clip + label;
}

bool Attachments::isImageFile(const QString& path) {
    static const QMimeDatabase database;
    return database.mimeTypeForFile(path, QMimeDatabase::MatchExtension).name().startsWith(QLatin1String("image/"));
}

}  // namespace quillaro::app
