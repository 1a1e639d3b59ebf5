// The icon artwork: the mascot standing on a rounded cream tile with a soft
// shadow, designed on 1024 units square. The developer switch QV_ICON writes
// it to a PNG (runIconExport); the installed application icons of every size
// come from it too (QV_ICON_PIXELS).
#pragma once

#include <QImage>
#include <QString>

#include <optional>
#include <string>

#include "core/base/result.h"

class QProcessEnvironment;

namespace quillaro {
class AvatarPlayer;
}

namespace quillaro::app {

struct IconOptions {
    double canvas = 560;                  // QV_ICON_SIZE: side of the mascot's square
    double shift = 16;                    // QV_ICON_DY: the mascot's downward shift
    std::string animation = "listening";  // QV_ICON_ANIM: whose pose is drawn
    double time = 0;                      // QV_ICON_T: seconds into it
    int pixels = 1024;                    // QV_ICON_PIXELS: side of the PNG

    // A number that is not exactly one decimal number (no blanks) takes its
    // default; a PNG side that is not a whole number from 16 to 4096 is an
    // error, since the caller asked for a file of that size.
    static quillaro::Result<IconOptions> fromEnvironment(const QProcessEnvironment& environment);
};

namespace IconRender {

QImage render(const quillaro::AvatarPlayer& player, const IconOptions& options);

// Writes the PNG in place of whatever is at the path, all or nothing; the
// message of a failure is one line for the user.
quillaro::Status write(const QImage& image, const QString& path);

}  // namespace IconRender

// What the program does when QV_ICON is set: renders the icon of the
// definition in use to that path and returns the exit status — 0, or 1
// after one line on standard error.
int runIconExport(const QProcessEnvironment& environment);

}  // namespace quillaro::app
