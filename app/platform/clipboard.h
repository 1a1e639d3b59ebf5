// The desktop's clipboard.
#pragma once

#include <QImage>
#include <QList>
#include <QString>
#include <QUrl>

namespace quillaro::app {

class Clipboard {
public:
    virtual ~Clipboard() = default;

    virtual QString text() const = 0;
    virtual void setText(const QString& text) = 0;
    // Files copied in a file manager, as local file URLs.
    virtual QList<QUrl> fileUrls() const = 0;
    // A copied image; null when there is none.
    virtual QImage image() const = 0;
};

}  // namespace quillaro::app
