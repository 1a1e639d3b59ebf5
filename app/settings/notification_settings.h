// The program that opens the desktop's notification settings: a fixed
// program and argument list per known desktop, started without a shell.
#pragma once

#include <QString>
#include <QStringList>

#include <optional>

struct NotificationSettings {
    QString program;
    QStringList arguments;

    bool operator==(const NotificationSettings&) const = default;

    // From XDG_CURRENT_DESKTOP ("ubuntu:GNOME", "KDE"…); none for a desktop we don't know.
    static std::optional<NotificationSettings> forDesktop(const QString& currentDesktop);
    // Starts it for this session's desktop; false when unknown or it can't start.
    static bool open();
};
