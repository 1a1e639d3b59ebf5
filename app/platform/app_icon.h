// The application's icon, as the windows in the task bar and the
// notifications show it: the one installed in the hicolor theme beside the
// program (PREFIX/share/icons for PREFIX/bin/Quillaro), else the one the
// build renders into its own tree when the program runs from there.
#pragma once

#include <QIcon>
#include <QImage>

namespace quillaro::app {

namespace AppIcon {

// The icon's name in the icon theme.
inline constexpr char kName[] = "quillaro";

QIcon icon();
// The icon's picture for a notification server, which finds an icon by name
// only where it is installed: given only when running from the build tree.
QImage buildTreePicture();

}  // namespace AppIcon

}  // namespace quillaro::app
