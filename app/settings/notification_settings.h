// The program that opens the desktop's notification settings: a fixed
// program and argument list per known desktop, started without a shell.
#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace quillaro::app {

struct NotificationSettings {
    QString program;
    QStringList arguments;

    bool operator==(const NotificationSettings&) const = default;

    // From XDG_CURRENT_DESKTOP ("ubuntu:GNOME", "KDE"…); none for a desktop we don't know.
    static std::optional<NotificationSettings> forDesktop(const QString& currentDesktop);
    // This session's desktop's, with its program found in an absolute entry
    // of `searchPath` (PATH's form); none when the desktop is unknown or the
    // program is not installed, so nothing offers to open it.
    static std::optional<NotificationSettings> forThisDesktop(const QString& currentDesktop, const QString& searchPath);
    // Starts it; false when it can't start.
    bool open() const;
};

}  // namespace quillaro::app
