/*
 * Cuts INI-like text into settings for a callback, strips quotes and loads small settings files.
 * Callers pass what readFile() returns to forEach() and undo quoting themselves.
 */
#include "app/platform/linux/ini_settings.h"

#include <QList>

#include <cerrno>

#include "core/base/file_io.h"
#include "core/base/system_log.h"

namespace quillaro::app::IniSettings {

void forEach(const QByteArray& text, const std::function<void(const Setting&)>& each) {
    // One object is refilled for each call, which carries the group on to the keys below it.
    Setting setting;
    for (const QByteArray& raw : text.split('\n')) {
        const QByteArray line = raw.trimmed();
        if (line.isEmpty() || line.startsWith('#') || line.startsWith(';')) continue;
        if (line.startsWith('[')) {
            setting.group = line;
            continue;
        }
        // The first '=' splits, so "a = b=c" has the value "b=c".
        const qsizetype equals = line.indexOf('=');
        if (equals < 0) continue;
        setting.key = line.left(equals).trimmed();
        setting.value = line.mid(equals + 1).trimmed();
        each(setting);
    }
}

QByteArray unquoted(const QByteArray& value) {
    // A lone quote both starts and ends the value; the size check leaves it alone.
    return value.size() >= 2 && value.startsWith('"') && value.endsWith('"') ? value.mid(1, value.size() - 2) : value;
}

std::optional<QByteArray> readFile(const std::filesystem::path& file) {
    // The files hold a few short settings.
    constexpr size_t kLargest = 64 * 1024;
    auto text = readSmallFile(file, kLargest);
    if (text) return QByteArray::fromStdString(*text);
    // A missing file is ordinary, so it is not logged.
    if (text.error().code != ENOENT)
        logToSystem("the notification server's settings in " + file.string() + " could not be read: " +
                    text.error().message);
    return std::nullopt;
}

}  // namespace quillaro::app::IniSettings
