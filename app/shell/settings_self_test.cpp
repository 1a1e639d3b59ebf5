/*
 * Gathers one report line per setting in a shared run object, then hands that object along a chain
 * of callbacks. The synchronous lines come first, the optional login switch adds two more from
 * timers, and the notification check comes last because its callback writes the file. The inputs
 * are copied or moved into the run, but the objects behind its pointers, and the scheduler, must
 * outlive the pending steps.
 */
#include "app/shell/settings_self_test.h"

#include <QStringList>

#include <memory>

#include "app/store/store_services.h"
#include "core/base/file_io.h"

namespace quillaro::app {

namespace {

QString flag(bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); }

struct Run {
    SelfTestInputs in;
    QString path;
    QStringList lines;
    std::function<void(const QString&)> done;

    // Asks afresh on each call, so the lines before and after a switch can differ; without a
    // callback it counts as 0.
    int loginStatus() const { return in.startsAtLogin && in.startsAtLogin() ? 1 : 0; }

    void finish(bool blocked) {
        lines << QStringLiteral("notifications setting=%1 blockedByMacOS=%2")
                     .arg(flag(in.settings.systemNotificationsEnabled), flag(blocked));
        const QString report = lines.join(QLatin1Char('\n'));
        const auto written = writeFileAtomically(path.toStdString(), report.toStdString(), 0644);
        // The callback runs only after a successful write, so its caller can rely on the file
        // being there.
        if (written && done) done(report);
    }
};

void finishAfterNotifications(const std::shared_ptr<Run>& run) {
    if (!run->in.notifications) return run->finish(false);
    run->in.notifications->checkBlocked([run](bool blocked) { run->finish(blocked); });
}

}  // namespace

QString quotedList(const std::vector<std::string>& items) {
    QStringList quoted;
    for (const auto& item : items) {
        QString text = QString::fromStdString(item);
        // Backslashes are doubled before quotes are escaped. In the other order, the backslash
        // added for a quote would be doubled too: a" would become a\\" instead of a\".
        text.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('"'), QStringLiteral("\\\""));
        quoted << QLatin1Char('"') + text + QLatin1Char('"');
    }
    return QLatin1Char('[') + quoted.join(QStringLiteral(", ")) + QLatin1Char(']');
}

void runSettingsSelfTest(SelfTestInputs inputs, const QString& path, Scheduler& scheduler,
                         std::function<void(const QString&)> done) {
    auto run = std::make_shared<Run>(Run{std::move(inputs), path, {}, std::move(done)});
    const auto& s = run->in.settings;
    auto* mirrors = run->in.mirrors;
    QString caps;
    for (const auto& cap : run->in.keycaps) caps += QString::fromStdString(cap);
    // Passing both texts to one arg call fills them in a single pass, so a percent sign in a
    // keycap is not taken for a placeholder.
    run->lines << QStringLiteral("shortcut %1 registered=%2").arg(caps, flag(run->in.shortcutRegistered))
               << QStringLiteral("glow setting=%1 store=%2").arg(flag(s.glowEnabled), flag(mirrors && mirrors->glowEnabled()))
               << QStringLiteral("sound setting=%1 engineMuted=%2").arg(flag(s.soundEnabled), flag(run->in.engineMuted))
               << QStringLiteral("waitForAnswer=%1s store=%2min")
                      .arg(qint64(s.permissionTimeoutSeconds))
                      .arg(qint64(mirrors ? mirrors->hookTimeoutMinutes() : 0))
               << QStringLiteral("quickReplies=") + quotedList(s.quickReplies)
               << QStringLiteral("updates available=%1 checkAutomatically=%2 version=%3")
                      .arg(flag(run->in.updatesAvailable), flag(s.checkForUpdates), run->in.version)
               << QStringLiteral("launchAtLogin setting=%1 status=%2").arg(flag(s.launchAtLogin)).arg(run->loginStatus());
    // The switch below ends with launch at login off, so it runs only when the setting is already
    // off.
    if (s.launchAtLogin || !mirrors) return finishAfterNotifications(run);
    (void)mirrors->setLaunchAtLogin(true);
    scheduler.after(1.0, [run, &scheduler] {
        run->lines << QStringLiteral("  after on: status=%1 (1=enabled 3=requiresApproval)").arg(run->loginStatus());
        (void)run->in.mirrors->setLaunchAtLogin(false);
        scheduler.after(1.0, [run] {
            run->lines << QStringLiteral("  after off: status=%1 (0=notRegistered)").arg(run->loginStatus());
            finishAfterNotifications(run);
        });
    });
}

}  // namespace quillaro::app
