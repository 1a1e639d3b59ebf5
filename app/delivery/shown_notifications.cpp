/*
 * Keeps the list of shown notifications in a file as a JSON array, so that it can be read back
 * later. Reading and writing share a copy of the list last read or saved, which spares the file a
 * write when nothing has changed.
 */
#include "app/delivery/shown_notifications.h"

#include "core/json/json_value.h"

namespace quillaro::app {

// With an empty path there is no file: read() gives an empty list and write() does nothing.
ShownNotifications::ShownNotifications(std::filesystem::path file) {
    if (!file.empty()) file_.emplace(std::move(file));
}

std::vector<ShownNotification> ShownNotifications::read() {
    if (!file_) return {};
    auto data = file_->read();
    // Either level of the result may be empty; neither case marks the file as damaged.
    if (!data || !*data) return {};
    auto json = JSONValue::parseData(**data);
    if (!json || !json->arrayValue()) {
        file_->markDamaged();
        return {};
    }
    std::vector<ShownNotification> shown;
    for (const JSONValue& entry : *json->arrayValue()) {
        const JSONValue* request = entry.get("request");
        const JSONValue* id = entry.get("id");
        const JSONValue* by = entry.get("shownBy");
        ShownNotification read;
        // A missing or non-integer id becomes 0, which the range check below refuses.
        const int64_t number = id ? id->int64Value().value_or(0) : 0;
        if (!request || !fromJSON(*request, read.request) || number <= 0 || number > int64_t(UINT32_MAX) || !by ||
            !by->stringValue()) {
            // One bad entry costs only itself: the loop goes on and keeps the good ones.
            file_->markDamaged();
            continue;
        }
        read.id = uint32_t(number);
        read.shownBy = QString::fromStdString(*by->stringValue());
        shown.push_back(std::move(read));
    }
    written_ = shown;
    return shown;
}

void ShownNotifications::write(const std::vector<ShownNotification>& shown) {
    if (!file_ || shown == written_) return;
    JSONValue::Array entries;
    for (const ShownNotification& one : shown)
        entries.push_back(JSONValue::object({{"request", toJSON(one.request)},
                                             {"id", JSONValue::integer(one.id)},
                                             {"shownBy", JSONValue::string(one.shownBy.toStdString())}}));
    // The copy changes only after a successful write, so after a failure the same list is tried
    // again on the next call.
    if (file_->write(JSONValue::array(std::move(entries)).compact())) written_ = shown;
}

}  // namespace quillaro::app
