// MenuBarIcon: the tray's picture of the mascot — its silhouette 17 pixels
// tall with the eyes cut out, in one ink colour. Linux trays do not recolour
// pictures, so the ink (black or white) is chosen for the panel. With
// attention the eyes are surprised and a dot sits at the top right; with a
// count the dot becomes a badge with the count cut out of it, since a tray
// shows no text beside its icon.
#pragma once

#include <QColor>
#include <QIcon>
#include <QImage>
#include <QSize>

namespace quillaro {
class AvatarPlayer;
}

namespace MenuBarIcon {

struct Look {
    bool attention = false;
    int count = 0;  // with attention: drawn when above 0
    QColor ink = Qt::black;
};

// Logical size: 18 tall, (attention ? 5 : 1) + ⌈W × s⌉ wide, s fitting the
// figure's height into 17; a count of two digits widens it.
QSize size(const quillaro::AvatarPlayer& player, const Look& look);

// The picture at a device pixel ratio (an image of size × ratio pixels).
QImage image(const quillaro::AvatarPlayer& player, const Look& look, qreal ratio);

// The picture at ratios 1 and 2, for the tray.
QIcon icon(const quillaro::AvatarPlayer& player, const Look& look);

// White ink on a dark panel, black on a light one.
QColor inkFor(const QColor& panel);

}  // namespace MenuBarIcon
