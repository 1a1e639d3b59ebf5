// The desktop's clipboard through Qt.
#pragma once

#include "app/platform/clipboard.h"

namespace quillaro::app {

class QtClipboard : public Clipboard {
public:
    QString text() const override;
    void setText(const QString& text) override;
    QList<QUrl> fileUrls() const override;
    QImage image() const override;
};

}  // namespace quillaro::app
