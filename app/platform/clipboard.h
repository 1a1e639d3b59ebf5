// The desktop's clipboard, and the selection that X11 users paste with the
// middle button.
#pragma once

#include <QImage>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>

namespace quillaro::app {

// What a paste found: files copied in a file manager (local file URLs),
// else text, else a picture; all empty when the owner gave nothing usable
// or did not answer in time.
struct ClipboardContents {
    QList<QUrl> files;
    QString text;
    QImage image;  // null when there is none

    bool isEmpty() const { return files.isEmpty() && text.isEmpty() && image.isNull(); }
};

class Clipboard {
public:
    enum class Selection { clipboard, primary };
    using Done = std::function<void(const ClipboardContents&)>;

    virtual ~Clipboard() = default;

    virtual void setText(const QString& text) = 0;
    // Reads what `selection` holds, once. The owner is another program that
    // may answer slowly, in pieces or never: the read never holds up the
    // event loop, ends within one time limit, and `done` gets what came
    // (nothing, past the limit). `done` is not called once `context` is gone.
    virtual void read(Selection selection, QObject* context, Done done) = 0;
};

}  // namespace quillaro::app
