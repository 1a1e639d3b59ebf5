// The settings of an INI-like text, as KDE's, Qt's and dunst's files keep
// them: "[group]" lines, then "key = value" lines, each trimmed; lines
// that start with '#' or ';' are comments. The bytes as they are: no
// escapes or quotes are undone.
#pragma once

#include <QByteArray>

#include <filesystem>
#include <functional>
#include <optional>

namespace quillaro::app::IniSettings {

struct Setting {
    QByteArray group;  // the group's line as written ("[Notifications][$i]"); empty before the first
    QByteArray key;
    QByteArray value;
};

// Each setting of `text`, in order.
void forEach(const QByteArray& text, const std::function<void(const Setting&)>& each);

// `value` without a pair of double quotes around it.
QByteArray unquoted(const QByteArray& value);

// Another program's settings file, of a few short settings: its text; absent
// when it is missing, and also (with a line in the system log) when it
// cannot be read or is larger than any such file.
std::optional<QByteArray> readFile(const std::filesystem::path& file);

}  // namespace quillaro::app::IniSettings
