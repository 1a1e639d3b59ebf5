// A clipboard of the test's own. It answers a read at once, or, while
// `holding`, when the test calls answer().
#pragma once

#include <QPointer>

#include <vector>

#include "app/platform/clipboard.h"

namespace quillaro::app {

class FakeClipboard : public Clipboard {
public:
    void setText(const QString& text) override { copiedText = text; }
    void read(Selection selection, QObject* context, Done done) override {
        ++reads;
        waiting.push_back({selection, context, std::move(done)});
        if (!holding) answer();
    }

    // Answers the reads that wait, with what the clipboard holds now.
    void answer() {
        auto answered = std::move(waiting);
        waiting.clear();
        for (auto& read : answered)
            if (read.context)
                read.done(read.selection == Selection::primary ? ClipboardContents{{}, selectedText, {}}
                                                               : ClipboardContents{files, copiedText, copiedImage});
    }

    QString copiedText;
    QList<QUrl> files;
    QImage copiedImage;
    QString selectedText;  // the primary selection's
    bool holding = false;
    int reads = 0;

private:
    struct Waiting {
        Selection selection;
        QPointer<QObject> context;
        Done done;
    };
    std::vector<Waiting> waiting;
};

}  // namespace quillaro::app
