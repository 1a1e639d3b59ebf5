// CopyMarker: which message of one thread reads "Copied": the one copied
// last, until 1.4 s after its copy. Each copy clears the marker 1.4 s later
// only if the marker still names that message, so copying another message
// meanwhile moves the marker and the older clearing leaves it alone.
#pragma once

#include <QObject>
#include <QString>

#include <optional>
#include <vector>

#include "app/base/scheduler.h"
#include "core/model/uuid.h"

namespace quillaro::app {

class CopyMarker : public QObject {
    Q_OBJECT
public:
    static constexpr double shownFor = 1.4;

    explicit CopyMarker(quillaro::app::Scheduler& scheduler) : scheduler_(scheduler) {}
    ~CopyMarker() override;

    const std::optional<quillaro::UUID>& current() const { return current_; }
    // Puts exactly `text` on the clipboard and marks the message.
    void copy(const QString& text, const quillaro::UUID& id);

signals:
    void changed();

private:
    void set(std::optional<quillaro::UUID> id);

    quillaro::app::Scheduler& scheduler_;
    std::optional<quillaro::UUID> current_;
    std::vector<quillaro::app::Scheduler::Handle> clearings_;
};

// Clears the clipboard, then puts `text` on it as plain text.
void copyToClipboard(const QString& text);

}  // namespace quillaro::app
