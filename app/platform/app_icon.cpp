/*
 * Finds the icon's PNG files by paths relative to the program's directory, trying the installed
 * tree before the build's, and otherwise asks the icon theme by name.
 */
#include "app/platform/app_icon.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace quillaro::app {

namespace {

constexpr int kSizes[] = {16, 24, 32, 48, 64, 128, 256, 512};
constexpr int kPictureSize = 64;

// For size 64 this gives theme/64x64/apps/quillaro.png.
QString file(const QString& theme, int size) {
    return QStringLiteral("%1/%2x%2/apps/%3.png").arg(theme).arg(size).arg(QLatin1String(AppIcon::kName));
}

// The 64 pixel file stands for the whole tree: without it a tree is skipped, even if it has other
// sizes.
bool holdsIcon(const QString& theme) { return QFileInfo::exists(file(theme, kPictureSize)); }

QString installedTheme() { return QCoreApplication::applicationDirPath() + QStringLiteral("/../share/icons/hicolor"); }
QString buildTheme() { return QCoreApplication::applicationDirPath() + QStringLiteral("/../app/icons/hicolor"); }

}  // namespace

QIcon AppIcon::icon() {
    for (const QString& theme : {installedTheme(), buildTheme()}) {
        if (!holdsIcon(theme)) continue;
        QIcon icon;
        for (int size : kSizes)
            if (QFileInfo::exists(file(theme, size))) icon.addFile(file(theme, size), QSize(size, size));
        // The first tree that qualifies supplies every size, so the two are not mixed.
        return icon;
    }
    return QIcon::fromTheme(QLatin1String(kName));
}

QImage AppIcon::buildTreePicture() {
    if (holdsIcon(installedTheme()) || !holdsIcon(buildTheme())) return {};
    return QImage(file(buildTheme(), kPictureSize));
}

}  // namespace quillaro::app
