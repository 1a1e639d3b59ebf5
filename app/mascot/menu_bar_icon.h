// MenuBarIcon: the tray's picture of the mascot. A Linux tray neither
// recolours pictures nor tells its own colour, and panels are light or dark,
// so the mascot keeps its own colours (the dark body, the light eyes) inside
// a cream outline: the body reads on a light panel, the outline on a dark one.
// With attention the eyes are surprised and an amber dot sits at the top
// right; with a count the dot becomes a badge with the count in it, since a
// tray shows no text beside its icon. Its digits are drawn for the size the
// tray gives, at least 8 pixels tall on the small icons of 16 to 24 pixels.
#pragma once

#include <QIcon>
#include <QImage>

namespace quillaro {
class AvatarPlayer;
}

namespace quillaro::app {

namespace MenuBarIcon {

struct Look {
    bool attention = false;
    int count = 0;  // with attention: drawn when above 0
};

// The picture, `side` logical pixels square, at a device pixel ratio (an
// image of side × ratio pixels).
QImage image(const quillaro::AvatarPlayer& player, const Look& look, int side, qreal ratio);

// The picture drawn anew at whatever size a tray asks for, in device
// pixels; it offers the usual tray sizes. The player outlives the icon.
QIcon icon(const quillaro::AvatarPlayer& player, const Look& look);

}  // namespace MenuBarIcon

}  // namespace quillaro::app
