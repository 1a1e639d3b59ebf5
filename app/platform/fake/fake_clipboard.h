// A clipboard of the test's own.
#pragma once

#include "app/platform/clipboard.h"

namespace quillaro::app {

class FakeClipboard : public Clipboard {
public:
    QString text() const override { return copiedText; }
    void setText(const QString& text) override { copiedText = text; }
    QList<QUrl> fileUrls() const override { return files; }
    QImage image() const override { return copiedImage; }

    QString copiedText;
    QList<QUrl> files;
    QImage copiedImage;
};

}  // namespace quillaro::app
