// Attachments: the files a reply carries. The agents read files with their
// own tools, so nothing is uploaded: each attached file is copied (or, for
// image types the agents may not read, re-encoded as PNG) into the state
// folder's "Attachments", and the message ends with a block listing the
// copies' paths. Here: taking files in (picked, pasted, dropped), the block's
// text both ways, a one-line summary, and erasing the folder.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <filesystem>
#include <functional>
#include <optional>

#include "core/base/clock.h"
#include "core/base/result.h"
#include "core/base/scoped_fd.h"
#include "core/model/quillaro_paths.h"

class QImage;
class QMimeData;
class QUrl;

namespace quillaro::app {

class Attachments {
public:
    // Files of this size and more are attached where they are, uncopied.
    static constexpr uintmax_t copyLimit = 200'000'000;
    // A folder is copied whole only while it holds at most this many entries
    // and `copyLimit` bytes, and nothing but files, folders and links: copying
    // a home folder or a pipe would never end.
    static constexpr int folderEntryLimit = 1000;
    static constexpr const char* header = "Attached files (open them with your tools):";
    static constexpr const char* noTextRequest = "Please look at these files.";

    explicit Attachments(const QuillaroPaths& paths, const Clock& clock = SystemClock::shared());

    // The folder, created 0700 with its parents when missing (a failure shows
    // later, when a copy into it fails).
    std::filesystem::path folder() const;
    // Whether the path is the folder or lies inside it, by whole components
    // after normalisation ("Attachments-old/x" and "Attachments/../x" do not).
    bool isInFolder(const std::filesystem::path& path) const;

    // The real path of `path` when it is a regular file in the folder of at
    // most `sizeLimit` bytes (links followed only while they stay inside);
    // none for anything else: a FIFO, a device, a folder, a link out. Reads
    // nothing but the file's metadata, so it returns at once.
    std::optional<std::filesystem::path> storedFile(const QString& path, uintmax_t sizeLimit) const;

    // The path to attach for a file: a new copy in the folder, a PNG made from
    // an image of another type, or the file itself when it is in the folder
    // already, is missing, is too large or cannot be copied. Control
    // characters in a copied name are replaced, so no name adds a line to the
    // message. A folder over the bounds above is refused: empty. Nothing is
    // written through a folder that is a link: the file is then attached
    // where it is. Works on the caller's thread.
    QString keep(const QString& path) const;
    // The kept paths, refused folders left out.
    QStringList keep(const QStringList& paths) const;
    // The local files among the URLs, kept.
    QStringList keepFiles(const QList<QUrl>& urls) const;

    // Pasting: the files on the clipboard, kept; or its image, stored as PNG.
    QStringList urls(const QMimeData& data) const;
    std::optional<QString> saveImage(const QMimeData& data) const;
    std::optional<QString> saveImage(const QImage& image) const;
    // Stores PNG data as "image-<ms>.png" (a counter keeps names apart).
    std::optional<QString> writePNG(const QByteArray& png) const;

    // What a drop gave: the kept files, and the folders too large to copy.
    struct Loaded {
        QStringList files;
        QStringList refused;
        // The failure to tell the user; empty when everything came in.
        QString notice() const;
    };
    // Dropping: the existing files of the drop, or else its image (stored as
    // PNG) or its PDF document. Files are copied on a worker thread; `done`
    // runs once on the GUI thread unless `context` has gone by then.
    void load(const QMimeData& drop, QObject* context, std::function<void(Loaded)> done) const;
    // Whether a drag carries anything `load` can read.
    static bool loadable(const QMimeData& drop);

    // Deletes everything in the folder (links themselves, never their
    // targets) and keeps the folder; makes nothing when it is missing. Goes
    // on past a failure and reports the first.
    Status eraseAll() const;

    // The outgoing text: trimmed, then the block with one "- " line per file.
    static QString compose(const QString& text, const QStringList& files);
    struct Parts {
        QString text;
        QStringList files;
    };
    // A sent text's own words and files; the text unchanged when it has no block.
    static Parts split(const QString& text);
    // One line for lists: the words, then "· 📎 2 images" (or files).
    static QString readable(const QString& text);
    // Whether the name's extension names an image type.
    static bool isImageFile(const QString& path);
    // The name the user knows the file by: a copy kept in the folder loses
    // the time stamp its name begins with ("1712…-notes.pdf" is "notes.pdf").
    QString shownName(const QString& path) const;

private:
    // The folder to write into, made when missing and opened, so that every
    // write goes into that very folder; refused (and logged) when it is not
    // a real folder: what a link points at is not ours to fill.
    Result<ScopedFd> openFolder() const;
    QString timeStamp() const;
    std::optional<QString> storeNew(const QString& stem, const QByteArray& bytes, const QString& extension = "png") const;
    std::optional<QString> reencoded(const std::filesystem::path& source, const QString& stamp) const;

    std::filesystem::path folder_;
    const Clock& clock_;
};

}  // namespace quillaro::app
