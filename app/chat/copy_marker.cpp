/*
 * Puts text on the clipboard and tracks which message was copied last. Each copy schedules its own
 * clearing, and the handles still pending are kept so that the destructor can cancel them.
 */
#include "app/chat/copy_marker.h"

#include <QClipboard>
#include <QGuiApplication>

#include <algorithm>
#include <memory>

namespace quillaro::app {

CopyMarker::~CopyMarker() {
    for (auto handle : clearings_) scheduler_.cancel(handle);
}

void CopyMarker::copy(const QString& text, const quillaro::UUID& id) {
    copyToClipboard(text);
    set(id);
    // The callback needs its own handle, which exists only once after() returns, so both share
    // this slot.
    auto handle = std::make_shared<quillaro::app::Scheduler::Handle>(0);
    *handle = scheduler_.after(shownFor, [this, id, handle] {
        std::erase(clearings_, *handle);
        if (current_ == id) set(std::nullopt);
    });
    clearings_.push_back(*handle);
}

void CopyMarker::set(std::optional<quillaro::UUID> id) {
    current_ = id;
    emit changed();
}

void copyToClipboard(const QString& text) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setText(text);
}

}  // namespace quillaro::app
