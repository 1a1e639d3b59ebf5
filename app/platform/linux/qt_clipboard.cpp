/*
 * Passes each call straight to Qt's application clipboard and keeps no copy, so every read sees
 * the current contents.
 */
#include "app/platform/linux/qt_clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace quillaro::app {

QString QtClipboard::text() const { return QGuiApplication::clipboard()->text(); }

void QtClipboard::setText(const QString& text) { QGuiApplication::clipboard()->setText(text); }

QList<QUrl> QtClipboard::fileUrls() const {
    QList<QUrl> files;
    // Null data gives the same empty list as a clipboard without local files.
    if (const QMimeData* data = QGuiApplication::clipboard()->mimeData())
        for (const QUrl& url : data->urls())
            if (url.isLocalFile()) files.append(url);
    return files;
}

QImage QtClipboard::image() const { return QGuiApplication::clipboard()->image(); }

}  // namespace quillaro::app
