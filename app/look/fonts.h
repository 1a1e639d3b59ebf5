// Fonts at the sizes the views name, in logical pixels with fractions kept
// (a 10.5-pixel label stays 10.5): the application's font family for text,
// the fixed-width system font for commands.
#pragma once

#include <QFont>

QFont uiFont(double pixelSize, QFont::Weight weight = QFont::Normal);
QFont monoFont(double pixelSize, QFont::Weight weight = QFont::Normal);
