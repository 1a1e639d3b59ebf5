/*
 * Holds the lists of X targets a paste may ask for, and turns one target's bytes into files, text
 * or a picture. A caller picks a target from a list, fetches its bytes and passes them with the
 * target's kind to contents, which fills the one matching field and leaves the others empty.
 */
#include "app/platform/linux/selection_data.h"

#include <QImage>
#include <QString>

namespace quillaro::app {

namespace SelectionData {

// The UTF-8 forms stand before STRING, since Latin-1 has no room for most characters.
const std::vector<Target>& wanted() {
    static const std::vector<Target> targets{
        {"text/uri-list", Kind::files},       {"UTF8_STRING", Kind::utf8Text},
        {"text/plain;charset=utf-8", Kind::utf8Text}, {"text/plain", Kind::utf8Text},
        {"STRING", Kind::latin1Text},         {"image/png", Kind::image},
        {"image/jpeg", Kind::image},          {"image/bmp", Kind::image},
    };
    return targets;
}

const std::vector<Target>& unlisted() {
    static const std::vector<Target> targets{{"UTF8_STRING", Kind::utf8Text}, {"STRING", Kind::latin1Text}};
    return targets;
}

namespace {

// A list of URIs (RFC 2483): one a line, lines of "#" are comments. Only
// local files count; links elsewhere are pasted as the text beside them.
QList<QUrl> localFiles(const QByteArray& bytes) {
    QList<QUrl> files;
    for (const QByteArray& raw : bytes.split('\n')) {
        const QByteArray line = raw.trimmed();
        if (line.isEmpty() || line.startsWith('#')) continue;
        const QUrl url = QUrl::fromEncoded(line, QUrl::StrictMode);
        if (url.isValid() && url.isLocalFile()) files.append(url);
    }
    return files;
}

}  // namespace

ClipboardContents contents(Kind kind, const QByteArray& bytes) {
    switch (kind) {
        case Kind::files: return {localFiles(bytes), {}, {}};
        case Kind::utf8Text: return {{}, QString::fromUtf8(bytes), {}};
        case Kind::latin1Text: return {{}, QString::fromLatin1(bytes), {}};
        case Kind::image: return {{}, {}, QImage::fromData(bytes)};
    }
    return {};
}

}  // namespace SelectionData

}  // namespace quillaro::app
