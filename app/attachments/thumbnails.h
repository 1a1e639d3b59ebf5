// Thumbnails: small pictures of attached image files for the attachment
// strip. A picture is at most three times the asked size in pixels on its
// longest edge, decoded on worker threads and kept for the life of the
// process under "<path>@<whole size>", so a repaint decodes nothing. Only
// regular files inside the attachments folder are read (see
// Attachments::storedFile); anything else is answered at once with none, and
// the strip shows a plain chip. GUI thread only.
#pragma once

#include <QHash>
#include <QImage>
#include <QObject>
#include <QSet>
#include <QString>
#include <QThreadPool>

#include <utility>

#include "app/attachments/attachments.h"

namespace quillaro::app {

class Thumbnails : public QObject {
    Q_OBJECT
public:
    struct Lookup {
        enum class State { ready, loading, none };
        State state = State::none;
        QImage image;  // when ready
    };

    explicit Thumbnails(Attachments attachments, QObject* parent = nullptr);
    ~Thumbnails() override;

    // The cached picture; or, the first time, starts decoding it and answers
    // loading (ready() follows); none for what cannot be a thumbnail. A file
    // that failed to decode is tried again only once it has changed.
    Lookup image(const QString& path, double size);

    static QString key(const QString& path, double size);

signals:
    // A decode of this file finished, with a picture or without.
    void ready(const QString& path);

private:
    // What a file was when it failed: modification time and size.
    using FileStamp = std::pair<qint64, qint64>;

    void finish(const QString& key, const QString& path, const QImage& image, FileStamp stamp);

    Attachments attachments_;
    QHash<QString, QImage> cache_;
    QHash<QString, FileStamp> failures_;
    QSet<QString> loading_;
    QThreadPool pool_;  // last: its work posts to this object, so it stops first
};

}  // namespace quillaro::app
