// Fonts at the sizes the views name, in logical pixels with fractions kept
// (a 10.5-pixel label stays 10.5): Inter for text, with Hebrew and Arabic in
// faces the app carries at the same weights, where Inter is installed, else
// the desktop's own font; DejaVu Sans Mono for commands, else the desktop's
// fixed-width font.
#pragma once

#include <QFont>

namespace quillaro::app {

QFont uiFont(double pixelSize, QFont::Weight weight = QFont::Normal);
QFont monoFont(double pixelSize, QFont::Weight weight = QFont::Normal);

// Whether the interface font is installed; without it text still shows, in the
// desktop's font, a little wider or narrower than the views were laid out for.
bool interfaceFontInstalled();

// Makes the interface font the application's font, at 13 pixels, so that a
// widget that names no font of its own shows it too.
void useInterfaceFont();

}  // namespace quillaro::app
